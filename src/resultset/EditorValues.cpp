/*
 * Supplies what a cell editor inserts: the current moment in the preferred timestamp pattern, its
 * date part with or without a midnight time, and a sequence's next value for a column.
 * Preferences, the result set and the backend browser are read afresh at each call.
 */
#include "resultset/EditorValues.h"

#include "client/VornBrowserClient.h"
#include "connection/ConnectedController.h"
#include "platform/Preferences.h"
#include "platform/UserDefaults.h"
#include "resultset/EditorDateText.h"

#include <QDateTime>

EditorValues::EditorValues(ConnectedController &connection, std::function<VornResultsetPtr()> resultset)
    : connection_(connection), resultset_(std::move(resultset))
{
}

QString EditorValues::dateValue(const QString &formatted, bool roundMidnight)
{
    // The first blank splits date from time: for "ab cd" the date is "ab", and without rounding
    // the result is "ab 00:00:00.0".
    const qsizetype blank = formatted.indexOf(QLatin1Char(' '));
    // A pattern without a time part is a date already.
    const QString date = blank < 0 ? formatted : formatted.left(blank);
    // With rounding on, or with no time part to replace, the date alone is returned.
    return roundMidnight || blank < 0 ? date : QStringLiteral("%1 00:00:00.0").arg(date);
}

QString EditorValues::dateValueForEditor() const
{
    const UserDefaults &defaults = UserDefaults::standard();
    return dateValue(timeValueForEditor(), defaults.boolForKey(PreferenceKey::timestampRoundMidnight));
}

QString EditorValues::timeValueForEditor() const
{
    return EditorDateText::format(QDateTime::currentDateTime(),
                                  UserDefaults::standard().stringForKey(PreferenceKey::timestampDataFormat));
}

QStringList EditorValues::sequencesForColumn(const QString &columnName, QString *lastSequenceUsed) const
{
    const VornResultsetPtr resultset = resultset_();
    // Only a searchable column of a current result set can have sequences; any other column gets
    // an empty list.
    if (!resultset || !resultset->searchableColumnNames().contains(columnName))
        return {};
    const std::shared_ptr<VornBrowserClient> browser = connection_.vornRoot()->browser();
    if (!browser)
        return {};
    const QStringList sequences = browser->sequencesForColumn(columnName);
    // The last choice is written only when there are sequences and the browser has one; otherwise
    // the caller's string is left as it was.
    if (!sequences.isEmpty() && lastSequenceUsed) {
        const QString last = browser->lastSequenceForColumn(columnName);
        if (!last.isNull())
            *lastSequenceUsed = last;
    }
    return sequences;
}

QString EditorValues::sequenceValueForEditor(const QString &sequence, const QString &columnName)
{
    const std::shared_ptr<VornBrowserClient> browser = connection_.vornRoot()->browser();
    if (!browser || connection_.vornRoot()->reserved())
        return QString();
    const QString value = browser->nextValueForSequence(sequence);
    // The choice is stored whatever value came back.
    browser->storeLastSequenceForColumn(columnName, sequence);
    return value;
}
