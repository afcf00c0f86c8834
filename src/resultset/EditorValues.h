#pragma once

#include "client/VornResultset.h"

#include <QString>
#include <QStringList>

#include <functional>

class ConnectedController;

// The values a cell editor inserts on command: the current date or moment in the pattern values are
// shown in, and the next value of a sequence that fits a sortable column of the rows. Sequences are read
// through the backend browser of the connection. Main thread.
class EditorValues
{
public:
    // resultset gives the model's current result set (null without one).
    EditorValues(ConnectedController &connection, std::function<VornResultsetPtr()> resultset);

    // Today, at midnight unless midnight is rounded away, in the preferred timestamp pattern.
    QString dateValueForEditor() const;
    QString timeValueForEditor() const;
    // The date part of a formatted moment (up to its first blank), with a midnight time when not rounded.
    static QString dateValue(const QString &formatted, bool roundMidnight);
    // The sequences that fit a sortable column (none for others), and the one chosen last.
    QStringList sequencesForColumn(const QString &columnName, QString *lastSequenceUsed) const;
    // The sequence's next value, remembered as the column's choice; null while the root is reserved.
    QString sequenceValueForEditor(const QString &sequence, const QString &columnName);

private:
    ConnectedController &connection_;
    std::function<VornResultsetPtr()> resultset_;
};
