/*
 * Drives one export run from a cursor to a temporary text file. Either a subclass has the database
 * write the CSV itself through beginCopy, or the cursor is begun and appendRecord builds each
 * record from batches fetched in the subclass's cell form. Both paths open the file through
 * beginText and hand text to writeText in pieces of up to ProgressInterval records. Progress is
 * reported only after a piece is written, and endText closes the file. Because fail keeps only the
 * first message, the earliest failure is the one reported.
 */
#include "transfer/AbstractExporter.h"

#include "client/PackedRows.h"
#include "client/VornExportCursorClient.h"
#include "transfer/ExportDestination.h"
#include "transfer/ExportEncoding.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cerrno>

#include <limits>

namespace
{
// This is the number of records per written piece and per progress call, so progress fires at
// 1000, 2000 and so on.
constexpr qint64 ProgressInterval = 1000;

QString tr(const char *text)
{
    return QCoreApplication::translate("export", text);
}
} // namespace

AbstractExporter::AbstractExporter() = default;
AbstractExporter::~AbstractExporter() = default;

QString AbstractExporter::header(const QList<ExportColumn> &)
{
    return QString();
}

void AbstractExporter::runForExport(const ExportRun &run)
{
    run_ = &run;
    processed_ = 0;
    errorMessage_.clear();
    if (!run.cursor) {
        fail(tr("There is nothing to export: choose a table or the current result set."));
        return;
    }
    const QList<ExportColumn> columns = options().enabledColumns();
    const bool copied = beginCopy(columns);
    // beginCopy runs before the cursor begins; when it takes the copy, begin() is never called and
    // begun counts as true.
    const bool begun = copied || run.cursor->begin();
    if (copied)
        writeCopied(columns);
    else if (begun)
        write();
    // The cursor is closed on every path past the cursor check, including cancel and write
    // failures, and only then is its failure read.
    run.cursor->close();
    // A batch the backend could not read ends the rows early: the export failed, whatever came after.
    const QString failure = run.cursor->failure();
    // A write error already noted wins over the cursor's failure; a cursor that would not begin
    // and gives no reason ends with the generic message.
    if (!begun || !failure.isNull())
        fail(failure);
}

bool AbstractExporter::beginText(const QList<ExportColumn> &columns)
{
    file_.setFileName(run_->temporaryFile);
    // Unbuffered: every write reaches the system at once, so a failure still has its errno to tell why.
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        failWriting(errno);
        return false;
    }
    encoding_ = std::make_unique<ExportEncoding>(options().stringEncoding);
    const QByteArray mark = encoding_->byteOrderMark();
    if (file_.write(mark) != mark.size()) {
        failWriting(errno);
        return false;
    }
    // The header is passed with firstRecord 0, so an unencodable character in it is blamed on the
    // column names rather than on a record.
    return writeText(header(columns), 0);
}

void AbstractExporter::endText()
{
    // errno is cleared first so that the value read after close belongs to close and not to an
    // earlier call.
    errno = 0;
    file_.close();
    const int error = errno;
    if (file_.error() != QFileDevice::NoError)
        failWriting(error);
}

void AbstractExporter::writeCopied(const QList<ExportColumn> &columns)
{
    if (!beginText(columns))
        return;
    // The database's pieces end at every thousandth record, where progress is reported.
    while (!(run_->cancelled && run_->cancelled())) {
        const QString records = run_->cursor->nextCsvCopy();
        if (records.isNull())
            break;
        // No record starts are noted on this path, so an encoding failure names the piece's first
        // record, processed_ + 1.
        if (!writeText(records, processed_ + 1))
            return;
        // The cursor's own count replaces processed_, since one piece holds many records.
        processed_ = run_->cursor->csvCopyRows();
        if (processed_ % ProgressInterval == 0 && run_->progress)
            run_->progress(processed_);
    }
    endText();
}

void AbstractExporter::write()
{
    const QList<ExportColumn> columns = options().enabledColumns();
    const QStringList sourceColumns = run_->cursor->columnNames();
    std::vector<int> cells;
    for (const ExportColumn &column : columns)
        cells.push_back(int(sourceColumns.indexOf(column.column_name)));
    prepare(columns, *run_->cursor);
    if (!beginText(columns))
        return;
    QString text;
    const qint64 limit =
        options().recordSourceCount >= 1 ? options().recordSourceCount : std::numeric_limits<qint64>::max();
    qint64 firstPending = 1;
    bool more = processed_ < limit;
    while (more) {
        if (run_->cancelled && run_->cancelled())
            break;
        const std::shared_ptr<const PackedRows> rows = nextBatch();
        if (!rows)
            break;
        for (int row = 0; row < rows->rowCount() && more; ++row) {
            // Row 0 was already covered by the check made before the batch was fetched.
            if (row > 0 && run_->cancelled && run_->cancelled()) {
                more = false;
                break;
            }
            // The offset is taken before appending, so each entry marks where that record begins
            // in the pending text.
            recordStarts_.push_back(text.size());
            appendRecord(text, *rows, row, cells);
            ++processed_;
            more = processed_ < limit;
            if (processed_ % ProgressInterval == 0) {
                if (!writeText(text, firstPending))
                    return;
                text.clear();
                firstPending = processed_ + 1;
                if (run_->progress)
                    run_->progress(processed_);
            }
        }
    }
    // This is also reached on cancel, so the records built so far are still written and the file
    // is closed.
    if (!writeText(text, firstPending))
        return;
    endText();
}

std::shared_ptr<const PackedRows> AbstractExporter::nextBatch()
{
    switch (cellForm()) {
    case CellForm::Exact:
        return run_->cursor->nextExactValues();
    case CellForm::SqlLiteral:
        return run_->cursor->nextSqlValues();
    case CellForm::Display:
        break;
    }
    return run_->cursor->nextRows();
}

bool AbstractExporter::writeText(const QString &text, qint64 firstRecord)
{
    QByteArray bytes;
    // The whole piece is encoded at once; its records are probed one by one only when that fails.
    if (!encoding_->encode(text, bytes)) {
        const QString encoding = ExportOptions::nameForEncoding(options().stringEncoding);
        if (firstRecord == 0) {
            fail(tr("The column names hold a character that %1 cannot represent.").arg(encoding));
            return false;
        }
        // Name the first record that cannot be encoded.
        qint64 record = firstRecord;
        // Each record runs from its start to the next record's start, and the last one to the end
        // of the text. With firstRecord 2001 and the second record failing, the loop stops at i 1
        // with record 2002.
        for (size_t i = 0; i < recordStarts_.size(); ++i, ++record) {
            const qsizetype end = i + 1 < recordStarts_.size() ? recordStarts_[i + 1] : text.size();
            QByteArray probe;
            if (!encoding_->encode(QStringView(text).mid(recordStarts_[i], end - recordStarts_[i]), probe))
                break;
        }
        fail(tr("Record %1 holds a character that %2 cannot represent.").arg(record).arg(encoding));
        return false;
    }
    // The offsets are cleared only after a successful encode, because the probe above needs them.
    recordStarts_.clear();
    if (file_.write(bytes) != bytes.size()) {
        failWriting(errno);
        return false;
    }
    return true;
}

void AbstractExporter::failWriting(int error)
{
    // The file is the export's own, under a name the user never chose: the folder is what the user can
    // act on (free space in it, or lift the size limit).
    const QString folder = QFileInfo(run_->temporaryFile).absolutePath();
    // An errno takes precedence over the file's error string, which takes precedence over the
    // fixed text.
    const QString reason = error != 0                              ? ExportDestination::reason(error, folder)
                           : file_.error() != QFileDevice::NoError ? file_.errorString()
                                                                   : tr("The system gave no reason.");
    fail(tr("The export could not be written in the temporary folder %1: %2").arg(folder, reason));
}

void AbstractExporter::fail(const QString &message)
{
    // Only the first failure sticks, and an empty message becomes the generic one.
    if (errorMessage_.isNull())
        errorMessage_ = message.isEmpty() ? tr("The export failed.") : message;
}
