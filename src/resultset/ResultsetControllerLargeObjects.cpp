// Large objects and the values the editors insert: binary values to and from files, character large
// objects and long texts, the current date and time, and sequence values.
#include "resultset/ResultsetController.h"

#include "client/VornBrowserClient.h"
#include "client/VornResultsetMetaData.h"
#include "platform/Preferences.h"
#include "platform/UserDefaults.h"
#include "resultset/EditorDateText.h"
#include "status/StatusManager.h"

#include <QCoreApplication>
#include <QDateTime>

#include <limits>

namespace
{
// Looks up a key in the "resultset" translation context; it also translates the title and sentence
// keys given to reportBlobOutcome.
QString text(const char *key)
{
    return QCoreApplication::translate("resultset", key);
}

// Type names of character large objects, as the result's columns name them.
const QStringList characterObjectTypes{"CLOB", "NCLOB",      "LONGVARCHAR", "LONG VARCHAR",
                                       "TEXT", "MEDIUMTEXT", "LONGTEXT"};
// A text counts as large when it is longer than largeStringLength characters or has at least
// largeStringLines newlines.
const int largeStringLength = 1000;
const int largeStringLines = 3;

// The same range check as in the editing code: rows from 1 up to the qint32 maximum.
bool fitsRow(qint64 row)
{
    return row >= 1 && row <= std::numeric_limits<qint32>::max();
}
} // namespace

// True only when the resultset reports the column's primary type as "B". duplicateRowAt uses this
// to leave such columns empty.
bool ResultsetController::columnIsBlob(const QString &columnName) const
{
    const VornResultsetPtr resultset = vornResultset();
    return resultset && resultset->primaryColumnTypeForColumn(columnName) == QLatin1String("B");
}

// True only when the row can be fetched and the column's cell is a binary null. Without a
// resultset, with a bad row, or when the row can't be fetched, it answers false. The assertion is
// active only in debug builds.
bool ResultsetController::blobValueIsEmpty(const QString &columnName, qint64 row) const
{
    Q_ASSERT_X(row >= 1, "ResultsetController", "rowIndex must be 1 or greater");
    const VornResultsetPtr resultset = vornResultset();
    if (!resultset || !fitsRow(row))
        return false;
    const std::optional<VornRow> fetched = resultset->getRow(qint32(row));
    return fetched && fetched->cell(resultset->columnIndex(columnName)).kind == VornCell::Kind::BinaryNull;
}

// For example, 1001 characters is large, and so is "a\nb\nc\n" with three newlines; "a\nb\nc" with
// two newlines and few characters is not.
bool ResultsetController::isLargeString(const QString &text)
{
    return text.size() > largeStringLength || text.count(QLatin1Char('\n')) >= largeStringLines;
}

// The column's declared typeName is matched, upper-cased, against the character-object types
// first. Only when that fails does the cell of the row being edited decide.
bool ResultsetController::columnIsClobOrLargeString(const QString &columnName) const
{
    const VornResultsetPtr resultset = vornResultset();
    if (!resultset)
        return false;
    for (const QVariantMap &column : resultset->resultsetMetaData().columns()) {
        if (column.value("name").toString() == columnName &&
            characterObjectTypes.contains(column.value("typeName").toString().toUpper()))
            return true;
    }
    // Otherwise the value of the row being edited decides.
    const qint32 row = resultset->editingOnRow();
    // When no row is being edited (a row below 1), a default cell is examined instead.
    const std::optional<VornRow> fetched = row >= 1 ? resultset->getRow(row) : std::nullopt;
    const VornCell cell = fetched ? fetched->cell(resultset->columnIndex(columnName)) : VornCell{};
    switch (cell.kind) {
    case VornCell::Kind::CharacterLob:
    case VornCell::Kind::CharacterLobNull:
        return true;
    case VornCell::Kind::Text:
        return isLargeString(cell.string());
    default:
        return false;
    }
}

// Reads the root's last outcome. It raises an alert only on failure and only when a status manager
// exists, always forgets the read row, and returns whether the operation succeeded.
bool ResultsetController::reportBlobOutcome(const char *title, const char *sentence)
{
    const BackendOutcome outcome = vornRoot()->lastOutcome();
    if (!outcome && statusManager())
        statusManager()->runErrorWithTitle(
            text(title), QStringLiteral("%1\n\n%2").arg(text(sentence), outcome.errorMessage));
    forgetReadRow();
    return outcome.successful;
}

// Returns false with no alert when there is no resultset, the row is out of range, or the lease is
// refused. Otherwise the backend outcome decides.
bool ResultsetController::loadBlob(const QString &columnName, const QString &path, qint64 row)
{
    const VornResultsetPtr resultset = vornResultset();
    if (!resultset || !fitsRow(row))
        return false;
    {
        // Given back before the outcome is reported.
        const RootLease lease = leaseRoot(QCoreApplication::translate("activity", "Updating table"));
        if (!lease)
            return false;
        resultset->uploadBlobForColumnOnRowFrom(columnName, qint32(row), path);
    }
    return reportBlobOutcome("Error importing BLOB",
                             "There was an error importing the file into the database");
}

// Returns false with no alert in the same three cases as loadBlob.
bool ResultsetController::saveBlob(const QString &columnName, const QString &path, qint64 row)
{
    const VornResultsetPtr resultset = vornResultset();
    if (!resultset || !fitsRow(row))
        return false;
    {
        // Given back before the outcome is reported.
        const RootLease lease = leaseRoot(QCoreApplication::translate("activity", "Reading table"));
        if (!lease)
            return false;
        resultset->downloadBlobForColumnOnRowTo(columnName, qint32(row), path);
    }
    return reportBlobOutcome("Error exporting BLOB",
                             "There was an error exporting the file from the database");
}

// Returns false with no alert in the same three cases as loadBlob.
bool ResultsetController::clearBlob(const QString &columnName, qint64 row)
{
    const VornResultsetPtr resultset = vornResultset();
    if (!resultset || !fitsRow(row))
        return false;
    {
        // Given back before the outcome is reported.
        const RootLease lease = leaseRoot(QCoreApplication::translate("activity", "Updating table"));
        if (!lease)
            return false;
        resultset->clearBlobForColumnOnRow(columnName, qint32(row));
    }
    return reportBlobOutcome("Error clearing BLOB", "There was an error clearing the BLOB value");
}

// Splits at the first blank: "D T" becomes "D" when roundMidnight is set and "D 00:00:00.0"
// otherwise. Text with no blank comes back unchanged.
QString ResultsetController::dateValue(const QString &formatted, bool roundMidnight)
{
    const qsizetype blank = formatted.indexOf(QLatin1Char(' '));
    // A pattern without a time part is a date already.
    const QString date = blank < 0 ? formatted : formatted.left(blank);
    return roundMidnight || blank < 0 ? date : QStringLiteral("%1 00:00:00.0").arg(date);
}

// The current time is formatted with the user's timestamp pattern, then cut to its date part by
// dateValue.
QString ResultsetController::dateValueForEditor() const
{
    const UserDefaults &defaults = UserDefaults::standard();
    return dateValue(timeValueForEditor(), defaults.boolForKey(PreferenceKey::timestampRoundMidnight));
}

QString ResultsetController::timeValueForEditor() const
{
    return EditorDateText::format(QDateTime::currentDateTime(),
                                  UserDefaults::standard().stringForKey(PreferenceKey::timestampDataFormat));
}

// Columns not found in quickSortColumnInfo get no sequences. lastSequenceUsed is written only when
// sequences exist, the pointer is given, and the browser knows a non-null last sequence; otherwise
// the caller's value is left as it was.
QStringList ResultsetController::sequencesForColumn(const QString &columnName,
                                                    QString *lastSequenceUsed) const
{
    if (!quickSortColumnInfo().contains(columnName))
        return {};
    const std::shared_ptr<VornBrowserClient> browser = vornRoot()->browser();
    if (!browser)
        return {};
    const QStringList sequences = browser->sequencesForColumn(columnName);
    if (!sequences.isEmpty() && lastSequenceUsed) {
        const QString last = browser->lastSequenceForColumn(columnName);
        if (!last.isNull())
            *lastSequenceUsed = last;
    }
    return sequences;
}

// Returns a null string without a browser or while the root is reserved. Each successful call
// records the sequence as the column's last used one, which sequencesForColumn later reports.
QString ResultsetController::sequenceValueForEditor(const QString &sequence, const QString &columnName)
{
    const std::shared_ptr<VornBrowserClient> browser = vornRoot()->browser();
    if (!browser || vornRoot()->reserved())
        return QString();
    const QString value = browser->nextValueForSequence(sequence);
    browser->storeLastSequenceForColumn(columnName, sequence);
    return value;
}
