#pragma once

#include "client/VornResultset.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>

class ResultsetControllerDelegate;

// A management view in the grid (a server's sessions, locks, processes), as the element selected in the
// browser configures it: whether one shows, its columns' values in their units (seconds, percentages,
// bytes), whether it hides the quick filter, and the session a picked row stands for. Main thread.
class ManagementView
{
public:
    ManagementView(std::function<ResultsetControllerDelegate *()> delegate,
                   std::function<VornResultsetPtr()> resultset);

    // Whether the result taken last is a management view's.
    bool shown() const { return shown_; }
    // Learns from the element selected whether the result just taken is a management view's.
    void resultTaken();
    QVariantMap config() const;
    // The cell's display value in its column's unit.
    QVariant value(const QString &columnName, const QVariant &cell) const;
    bool hidesFilter() const;
    // Tells the delegate the session the row (0-based) stands for; a beep where it stands for none.
    void selectRow(qint64 row);

private:
    std::function<ResultsetControllerDelegate *()> delegate_;
    std::function<VornResultsetPtr()> resultset_;
    bool shown_ = false;
};
