#pragma once

#include "bridge/QoJavaObject.h"
#include "client/PackedRows.h"
#include "client/RowMemory.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>

class VornResultset;
class VornRootClient;

// The backend's export cursor ("nl/dalmerik/vorn/VornExportCursor"): the rows of one query, streamed for
// an export in batches that cross packed, as the grid's rows do, and are unpacked into flat arrays here.
// The cursor keeps its first failure, so an export that lost rows on the way cannot end as a success.
// Use it on one worker thread that may call Java (the probe for column names may run on the main thread).
class VornExportCursorClient
{
public:
    // A cursor over the query's rows on the root's connection; null when the backend refused it.
    static std::unique_ptr<VornExportCursorClient> forQuery(const VornRootClient &root, const QString &sql);
    // A cursor over all rows of the result set (its statement runs again); null when refused.
    static std::unique_ptr<VornExportCursorClient> forResultset(const VornResultset &resultset);

    explicit VornExportCursorClient(QoJavaObjectPtr cursor);

    // Runs the query; false when it failed (see failure()).
    bool begin();
    // The next batch of rows, display values as in the grid; null when there are no more or a call failed.
    std::shared_ptr<const PackedRows> nextRows();
    // As nextRows, each cell in the exact form a file keeps: dates and times in ISO 8601 order with every
    // fraction digit (and the offset of a zoned value), every digit of a number, binary values as "\x" and
    // hexadecimal digits (NULL cells stay NULL).
    std::shared_ptr<const PackedRows> nextExactValues();
    // As nextRows, each cell the SQL literal of its value (NULL cells stay NULL).
    std::shared_ptr<const PackedRows> nextSqlValues();
    // Has the database write the CSV records itself, each record holding the named columns in order, where it
    // writes them byte for byte as CSVExporter writes the exact values with this separator and quoting, at
    // most limit records (all below 1); false when it does not: nothing ran, and begin reads the rows
    // instead.
    bool beginCsvCopy(const QStringList &fieldColumns, QChar delimiter, bool quoted, qint64 limit);
    // The next records the database wrote, whole ones with their line ends; null at the end or after a
    // failure.
    QString nextCsvCopy();
    // The records nextCsvCopy handed out so far.
    qint64 csvCopyRows() const;
    // Ends the query; harmless when repeated.
    void close();

    QStringList columnNames() const;
    // Column name to type code ("S", "N", "D", "B", "C", "O", "L" for a boolean column and "F" for a
    // floating-point one).
    QHash<QString, QString> columnTypes() const;
    QString safeTableIdentifier(const QString &name) const;
    QString safeColumnIdentifier(const QString &name) const;
    // The statement that makes the database's own command-line client read a UTF-8 script as UTF-8;
    // empty where none is needed.
    QString utf8ScriptStatement() const;

    // The first failure of the cursor, of the bridge or of a batch that could not be read; null when none.
    QString failure() const;

private:
    std::shared_ptr<const PackedRows> unpack(const char *selector);

    QoJavaObjectPtr cursor_;
    // Each batch goes once the exporter has written it: small blocks keep what is held from growing.
    RowMemory memory_{std::size_t(4) << 20};
    int columnCount_ = -1;
    mutable QString localFailure_;
};
