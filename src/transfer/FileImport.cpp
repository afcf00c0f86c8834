#include "transfer/FileImport.h"

#include "client/ImportRowPacker.h"
#include "client/JavaCall.h"
#include "client/VornImporterClient.h"
#include "status/StatusManager.h"
#include "transfer/ImportController.h"
#include "transfer/ImportPortionQueue.h"
#include "transfer/ImportStatements.h"
#include "transfer/PlainTextImporter.h"
#include "transfer/XLSXImporter.h"
#include "transfer/XLSXUnpackCache.h"

#include <QCoreApplication>
#include <QDebug>
#include <QScopeGuard>

#include <thread>

namespace
{

QString text(const char *key)
{
    return QCoreApplication::translate("import", key);
}

// Statuses go out every this many rows.
constexpr qint64 statusEvery = 100;

// Rows cross to the backend in batches of this many rows or characters, whichever comes first. The
// characters stay well under the Java collector's large-object size (half a heap region, 512 KiB at
// the least): larger texts go straight to the old generation, where they pile up between collections.
constexpr int batchRows = 5000;
constexpr qsizetype batchCharacters = 1 << 17;

// A column the run writes: the field its value comes from and the parser of its format, looked up
// once for the whole run.
struct WrittenColumn {
    ImportColumnPtr column;
    qsizetype field = 0;
    ImportOptions::Formatter formatter;
    // The target holds text: it takes the field as written, whatever its source column looks like.
    bool textTarget = false;
};

// The values of a row as the backend takes them, one per written column (null for NULL, and for a
// sequence column): views of the fields read, or of the texts their formats made of them, valid until
// the next row.
struct RowValues {
    std::vector<QStringView> views;
    std::vector<QString> converted;
};

// Converts a row's fields; a value its column's format does not take makes the row refused with a
// message. A text target gets the field's text unchanged (an empty field without quotes is NULL, a
// quoted one the empty text); any other target reads the text by its column's format, and takes NULL
// for an empty field, quoted or not.
bool convertRow(const std::vector<WrittenColumn> &written, const ImportFields &fields, RowValues &values,
                QString *refusal)
{
    values.views.assign(written.size(), QStringView());
    values.converted.resize(written.size());
    for (size_t i = 0; i < written.size(); ++i) {
        const ImportColumn &column = *written[i].column;
        if (column.sequence)
            continue;
        const QStringView source = fields.at(written[i].field);
        if (source.isNull())
            continue;
        if (written[i].textTarget) {
            values.views[i] = source;
            continue;
        }
        // Blanks around a number or a date are no part of it.
        const QStringView read = source.trimmed();
        if (read.isEmpty())
            continue;
        // Most numbers and moments are written as the backend reads them already.
        if (ImportOptions::takesAsWritten(read, written[i].formatter)) {
            values.views[i] = read;
            continue;
        }
        const ImportValue value =
            ImportOptions::convertColumnValue(read.toString(), column, written[i].formatter);
        if (value.kind == ImportValue::Invalid) {
            *refusal = QCoreApplication::translate(
                           "import", "The value \"%1\" of column %2 does not have the format %3")
                           .arg(source.toString(), column.column_name, column.input_column_format);
            return false;
        }
        if (value.kind != ImportValue::Missing) {
            values.converted[i] = value.kind == ImportValue::Text ? value.text : value.backendText();
            values.views[i] = values.converted[i];
        }
    }
    return true;
}

// Why the row is refused when a written field holds more characters than one value may have (the
// backend's memory would run out with it): naming where the row starts in the file (else the row,
// counted from the first row read), the column and the size. Empty for a row whose values all fit; the
// value itself is never logged.
QString oversizedRefusal(const std::vector<WrittenColumn> &written, const ImportFields &fields,
                         const AbstractImporter &reader, qint64 row, qint64 largest)
{
    for (const WrittenColumn &column : written) {
        const qsizetype characters = column.column->sequence ? 0 : fields.at(column.field).size();
        if (largest > 0 && characters > largest) {
            QString place = reader.rowPlace();
            if (place.isEmpty())
                place = QCoreApplication::translate("import", "Row %1").arg(row);
            return QCoreApplication::translate("import", "%1: the value of column %2 has %3 characters, more "
                                                         "than the %4 one imported value may have. The row "
                                                         "was not imported.")
                .arg(place)
                .arg(column.column->column_name)
                .arg(characters)
                .arg(largest);
        }
    }
    return QString();
}

// Target column to value, NULL left out: the row as the INSERT text and the logs show it.
QVariantMap valueMap(const std::vector<WrittenColumn> &written, const RowValues &values)
{
    QVariantMap map;
    for (size_t i = 0; i < written.size(); ++i) {
        if (!values.views[i].isNull())
            map.insert(written[i].column->map_to, values.views[i].toString());
    }
    return map;
}

// The fields of a refused row as they were given, by target column (NULL left out).
QVariantMap givenMap(const std::vector<WrittenColumn> &written, const ImportFields &fields)
{
    QVariantMap map;
    for (const WrittenColumn &column : written) {
        if (!column.column->sequence && !fields.at(column.field).isNull())
            map.insert(column.column->map_to, fields.value(column.field));
    }
    return map;
}

// Rows read ahead for the backend: packed rows, then, when one was found, the row after them that its
// format refused, or that the reader could not read whole or holds a value too long (then without values).
struct ReadPortion {
    struct Refusal {
        QVariantMap given;
        QString message;
        // The reader could not read the row whole, or a value is too long to show: the reason alone.
        bool unread = false;
    };
    ImportRowPacker rows;
    // The row after the packed ones, when it was refused.
    bool refused = false;
    Refusal refusal;
};

// A portion with room for the characters it will hold, and the row that passes the mark: growing it
// row by row would copy its text over and over.
ReadPortion emptyPortion()
{
    ReadPortion portion;
    portion.rows.reserve(batchCharacters + batchCharacters / 8);
    return portion;
}

// Portions waiting to be written, read ahead of the backend. The backend writes its rows a batch at a
// time (some 50,000 rows, a score of portions of short rows), taking the portions before it at once: while
// it writes one, the reading must be able to go on until the next is read, or it stops and waits, and
// the backend waits for it in turn. At most 4 MiB of text.
constexpr size_t readAhead = 16;

// Reads and converts the rows into portions until the file ends, the queue is closed, the run is
// stopped, or (stopping on errors) a row is refused; statuses go out every statusEvery rows read. A
// value longer than largest characters refuses its row.
void readPortions(AbstractImporter &reader, const std::vector<WrittenColumn> &written, bool stopOnError,
                  qint64 largest, const std::atomic<bool> &stopRequested,
                  const std::function<void()> &progress, ImportPortionQueue<ReadPortion> &portions)
{
    ReadPortion portion = emptyPortion();
    RowValues values;
    qint64 handled = 0;
    bool more = true;
    while (more && !stopRequested.load()) {
        const ImportFields *fields = reader.readNextFields();
        if (!fields)
            break;
        ++handled;
        QString refusal = reader.rowRefusal();
        if (refusal.isEmpty())
            refusal = oversizedRefusal(written, *fields, reader, handled, largest);
        if (!refusal.isEmpty()) {
            portion.refused = true;
            portion.refusal = ReadPortion::Refusal{{}, refusal, true};
            more = !stopOnError;
        } else if (!convertRow(written, *fields, values, &refusal)) {
            portion.refused = true;
            portion.refusal = ReadPortion::Refusal{givenMap(written, *fields), refusal};
            more = !stopOnError;
        } else {
            ImportRowPacker &rows = portion.rows;
            rows.beginRow();
            for (const QStringView value : values.views) {
                if (value.isNull())
                    rows.appendNull();
                else
                    rows.appendText(value);
            }
        }
        if (handled % statusEvery == 0)
            progress();
        if (portion.refused || portion.rows.rowCount() >= batchRows ||
            portion.rows.characterCount() >= batchCharacters) {
            more = portions.push(std::move(portion)) && more;
            portion = emptyPortion();
        }
    }
    if (portion.rows.rowCount() > 0)
        portions.push(std::move(portion));
    portions.close();
}

} // namespace

std::unique_ptr<AbstractImporter> FileImport::readerFor(const QString &format, const ImportOptions &options,
                                                        const QString &filePath,
                                                        const std::shared_ptr<XLSXUnpackCache> &cache)
{
    if (format == QLatin1String("public.plain-text"))
        return std::make_unique<PlainTextImporter>(options, filePath);
    if (format == QLatin1String("xlsx"))
        return std::make_unique<XLSXImporter>(options, filePath, cache);
    qWarning().noquote() << QStringLiteral("Importer for %1 not found").arg(format);
    return nullptr;
}

void FileImport::perform()
{
    std::atomic<qint64> &state = counters->state;
    if (status)
        status->setActiveConnectionStatus(text("Importing data"));
    progress();
    const std::unique_ptr<AbstractImporter> readerOfFormat =
        readerFor(format, importOptions, filePath, unpackCache);
    if (!readerOfFormat || !readerOfFormat->openForImport(false)) {
        state = ImportController::Failed;
        errorMessage = readerOfFormat ? readerOfFormat->error() : text("Couldn't prepare the import table");
        if (status)
            status->setConnectionStatus(text("Error importing data"), errorMessage);
        return;
    }
    AbstractImporter &reader = *readerOfFormat;
    ImportOptions &options = reader.importOptions();
    const std::shared_ptr<VornImporterClient> importer = root->importer();
    if (!importer) {
        state = ImportController::Failed;
        errorMessage = text("Couldn't prepare the import table");
        return;
    }
    state = ImportController::Running;
    progress();
    const bool direct = !options.importToSql;
    std::vector<WrittenColumn> written;
    QList<ImportColumnTarget> targets;
    for (qsizetype i = 0; i < options.import_columns.size(); ++i) {
        const ImportColumnPtr &column = options.import_columns[i];
        if (!column->enabled || column->map_to.isEmpty())
            continue;
        targets.append({column->map_to, column->sequence ? column->column_name : QString()});
        written.push_back(
            {column, i,
             options.formatterForType(column->input_column_type, column->input_column_format, true),
             options.target_column_types.value(column->map_to) == QLatin1String("S")});
    }
    if (direct) {
        if (!importer->prepareImport(schema, table, targets)) {
            state = ImportController::Failed;
            const QString reason = root->lastErrorMessage();
            errorMessage = text("Couldn't prepare the import table");
            if (!reason.isEmpty())
                errorMessage += QStringLiteral(": ") + reason;
            if (status)
                status->setConnectionStatus(text("Error importing data"), errorMessage);
            return;
        }
        importer->setStopOnError(options.stopOnError);
    }
    const qint64 largest = importer->largestValue();
    QStringList generated;
    QStringList refusals;
    // A refused row is logged as the statement that would have written it, with the reason.
    auto refuse = [&](const QVariantMap &values, const QString &message) {
        counters->rowsNotImported.fetch_add(1);
        refusals.append(QStringLiteral("%1;\n--%2\n\n")
                            .arg(importStatement(*importer, options, schema, table, values), message));
    };
    // A row the reader could not read whole, or with a value too long to show: the reason alone.
    auto refuseUnread = [&](const QString &message) {
        counters->rowsNotImported.fetch_add(1);
        refusals.append(QStringLiteral("--%1\n\n").arg(message));
    };
    auto takeRefused = [&] {
        const QList<RefusedImportRow> refused = importer->takeRefusedRows();
        for (const RefusedImportRow &row : refused)
            refuse(row.values, row.message);
        return !refused.isEmpty();
    };
    // A failure that is no row's fault (a lost connection, a session the server ended) fails the run
    // with the database's own words.
    bool failed = false;
    auto fail = [&] {
        failed = true;
        errorMessage = JavaCall::takeFailure();
        if (errorMessage.isEmpty())
            errorMessage = root->lastOutcome().errorMessage;
        refusals.append(QStringLiteral("--%1\n\n").arg(errorMessage));
    };
    ImportRowPacker pending;
    // Hands the waiting rows over; false when the run must stop (a refusal with stop on error, or a
    // failure). Rows count as imported once the database acknowledged them.
    auto send = [&] {
        const int sent = pending.rowCount();
        if (sent == 0)
            return true;
        const int taken = importer->addRows(pending);
        if (taken < 0) {
            fail();
            return false;
        }
        counters->rowsImported.store(importer->rowsImported());
        const bool refused = takeRefused();
        return taken == sent && !(refused && options.stopOnError);
    };
    if (direct) {
        // The file is read and its values converted on a thread of their own, a few portions ahead of
        // the backend writing the ones before.
        ImportPortionQueue<ReadPortion> portions(readAhead);
        std::thread producer([&] {
            readPortions(reader, written, options.stopOnError, largest, counters->stopRequested, progress,
                         portions);
        });
        // However the writing ends, a bridge failure the runner's task reports included, the reader
        // stops and is joined here: it reads the file and the queue of this task.
        const auto joinProducer = qScopeGuard([&] {
            portions.close();
            producer.join();
        });
        while (std::optional<ReadPortion> portion = portions.pop()) {
            // Rows read but not handed over when the user stopped the run are not imported.
            if (counters->stopRequested.load())
                break;
            pending = std::move(portion->rows);
            bool stop = !send();
            // A row its format refused comes after the rows before it, so that a refusal among those
            // stops the run where it is.
            if (!stop && portion->refused) {
                if (portion->refusal.unread)
                    refuseUnread(portion->refusal.message);
                else
                    refuse(portion->refusal.given, portion->refusal.message);
                stop = options.stopOnError;
            }
            if (stop)
                break;
        }
    } else {
        qint64 handled = 0;
        RowValues values;
        while (!counters->stopRequested.load()) {
            const ImportFields *fields = reader.readNextFields();
            if (!fields)
                break;
            ++handled;
            QString refusal = reader.rowRefusal();
            if (refusal.isEmpty())
                refusal = oversizedRefusal(written, *fields, reader, handled, largest);
            if (!refusal.isEmpty()) {
                refuseUnread(refusal);
            } else if (!convertRow(written, *fields, values, &refusal)) {
                refuse(givenMap(written, *fields), refusal);
            } else {
                counters->rowsImported.fetch_add(1);
                generated.append(
                    importStatement(*importer, options, schema, table, valueMap(written, values)) +
                    QStringLiteral(";\n\n"));
            }
            if (handled % statusEvery == 0)
                progress();
        }
    }
    if (direct) {
        // A stop that came before the backend's run was prepared reaches it here: its end writes nothing.
        if (counters->stopRequested.load())
            importer->stopImport();
        // Ends the run also after a failure, which then writes nothing more.
        if (!importer->closeImport() && !failed)
            fail();
    }
    // A stop that comes once the run has ended finds nothing to stop.
    const bool stopped = counters->stopRequested.load();
    if (direct) {
        takeRefused();
        counters->rowsImported.store(importer->rowsImported());
        awaitsCommit = importer->awaitsCommit() && counters->rowsImported.load() > 0;
    }
    reader.close();
    resultLog = generated.join(QString());
    errorLog = refusals.join(QString());
    warnings = reader.warnings();
    if (!warnings.isEmpty())
        errorLog += QStringLiteral("-- ") + warnings.join(QStringLiteral("\n-- ")) + QLatin1Char('\n');
    if (failed) {
        state = ImportController::Failed;
        if (status)
            status->setConnectionStatus(text("Error importing data"), errorMessage);
        return;
    }
    // Said only now that it is true: nothing is written after this.
    if (stopped) {
        state = ImportController::Stopped;
        if (status)
            status->setConnectionStatus(text("Importing process stopped"));
        return;
    }
    if (!direct)
        errorMessage = text("Generated SQL statements");
    else if (counters->rowsNotImported.load() > 0)
        errorMessage = text("Some rows were not imported");
    if (status)
        status->setConnectionStatus(text("Importing process completed"));
    state = counters->rowsNotImported.load() < 1 ? ImportController::Completed
                                                 : ImportController::CompletedWithRefusals;
}
