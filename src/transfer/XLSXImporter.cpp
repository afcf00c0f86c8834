/*
 * Reads one worksheet of an unpacked workbook package as import rows. openSource finds the
 * workbook part through the package relationships, picks the sheet (detecting the visible sheets
 * when asked or when none is set), loads shared strings and styles through the shared cache,
 * measures the sheet's column span and opens a row reader. Rows are pulled lazily into a buffer:
 * keepRows_ keeps them while detection rewinds rowPointer_, and during a run each row is dropped
 * once passed. Cells map to import columns by position relative to minColumnSpan_, and cells with
 * uncomputed formulas or disputed date serials become warnings or row refusals.
 */
#include "transfer/XLSXImporter.h"

#include "transfer/PlainTextDetection.h"
#include "transfer/XLSXExporter.h"
#include "transfer/XLSXRelationships.h"
#include "transfer/XLSXUnpackCache.h"
#include "transfer/XLSXWorkbook.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>

namespace
{

// Translates in the "importer" context, so these messages share that context's translations.
QString tr(const char *text)
{
    return QCoreApplication::translate("importer", text);
}

// The cells of a day that never was that a note names, at most.
constexpr qsizetype namedNoDayCells = 5;

// The failing part's name is appended in parentheses, e.g. "(worksheet)", so the same wording
// serves every read failure.
QString unreadable(const char *part)
{
    return tr("Cannot read the import file: it may be damaged or in a format that Vorn does not understand "
              "(%1)")
        .arg(QLatin1String(part));
}

} // namespace

// The unpack cache is shared between importers of the same file, so a package is unpacked and
// scanned once for all of them.
XLSXImporter::XLSXImporter(const ImportOptions &options, const QString &filePath,
                           std::shared_ptr<XLSXUnpackCache> cache)
    : AbstractImporter(options, filePath), cache_(std::move(cache))
{
}

XLSXImporter::~XLSXImporter() = default;

// Always returns false, so callers can write "return fail(...)" or "ok || fail(...)".
bool XLSXImporter::fail(const char *part)
{
    setError(unreadable(part));
    return false;
}

// Resets the buffer start and pointer to zero with the buffer, so a later open reads again from
// the sheet's first row.
void XLSXImporter::close()
{
    rowData_.reset();
    sharedStrings_.reset();
    buffer_.clear();
    bufferStart_ = 0;
    rowPointer_ = 0;
}

// Returns the address of the first uncomputed-formula cell of the row inside the import columns,
// or an empty string. With written false any import column counts, for the warning; with written
// true only enabled, mapped, non-sequence columns, whose values are stored. Example:
// minColumnSpan_ 2 and sheet column 5 give import column 3.
QString XLSXImporter::uncomputedCell(const XLSXrow &row, bool written) const
{
    for (const qint64 column : row.uncomputed) {
        const qint64 i = column - minColumnSpan_;
        if (i < 0 || i >= options_.import_columns.size())
            continue;
        const ImportColumn &imported = *options_.import_columns[i];
        if (!written || (imported.enabled && !imported.map_to.isEmpty() && !imported.sequence))
            return XLSXExporter::addressForRow(row.number, column);
    }
    return QString();
}

// Order of the list: base warnings, the calendar notes, one note per column on the 1900-02-29
// serial, then the note on uncomputed formulas.
QStringList XLSXImporter::warnings() const
{
    QStringList all = AbstractImporter::warnings() + disputedDateNotes_;
    for (auto it = noDayCells_.constBegin(); it != noDayCells_.constEnd(); ++it) {
        const DisputedDateNote &first = noDayFirst_.value(it.key());
        // At most five cells are named; noDayCells_ collects up to six, so a sixth only shows that
        // there are more.
        QString cells = it.value().mid(0, namedNoDayCells).join(QStringLiteral(", "));
        if (it.value().size() > namedNoDayCells)
            cells += QStringLiteral(", …");
        // value() yields a null pointer for an index out of range, leaving the column name empty.
        const QString column = options_.import_columns.value(it.key())
                                   ? options_.import_columns[it.key()]->column_name
                                   : QString();
        all.append(
            (it.value().size() == 1
                 ? tr("Column %1 holds the date serial %2 in cell %3, which Excel shows as 1900-02-29, "
                      "a day that never was, and LibreOffice as %4. The column is read as dates all "
                      "the same; the row is not imported where the column goes into a table column "
                      "of dates. Correct the cell in the workbook.")
                 : tr("Column %1 holds the date serial %2 in cells %3, which Excel shows as "
                      "1900-02-29, a day that never was, and LibreOffice as %4. The column is read as "
                      "dates all the same; their rows are not imported where the column goes into a "
                      "table column of dates. Correct the cells in the workbook."))
                .arg(column, first.serial, cells, first.otherDay));
    }
    if (uncomputedCells_.isEmpty())
        return all;
    // Capped like the date cells, so a sheet with many such formulas still gives a readable
    // message.
    constexpr qsizetype named = 5;
    QString cells = uncomputedCells_.mid(0, named).join(QStringLiteral(", "));
    if (uncomputedCells_.size() > named)
        cells += QStringLiteral(", …");
    all.append(tr("Cells %1 hold a formula whose result the workbook does not keep (the program that wrote "
                  "it does not compute formulas): a row is not imported where such a cell is. Open and "
                  "save the workbook in a spreadsheet program, which computes the results, and import it "
                  "again.")
                   .arg(cells));
    return all;
}

// Sorts each disputed date of the row into kind 0 (the other reading is a Julian day), 1 (no day
// could be read: the serial Excel shows as 1900-02-29) or 2 (LibreOffice counts from a day
// earlier). Dates in hidden columns or outside the import columns are ignored.
void XLSXImporter::noteDisputedDates(const XLSXrow &row)
{
    for (const XLSXrow::DisputedDate &date : row.disputedDates) {
        const qsizetype i = date.column - minColumnSpan_;
        const int kind = date.other.julian ? 0 : date.day.isEmpty() ? 1 : 2;
        if (i < 0 || i >= options_.import_columns.size() || options_.import_columns[i]->hidden)
            continue;
        if (kind == 1) {
            // The day that never was: the first cells are named, since their rows are not imported;
            // one more tells that there are more.
            const QString cell = XLSXExporter::addressForRow(row.number, date.column);
            QStringList &cells = noDayCells_[i];
            if (cells.size() <= namedNoDayCells && !cells.contains(cell))
                cells.append(cell);
            // Kept for namesNoValue, which compares cell text against these serials.
            noDaySerials_[i].insert(date.serial);
            if (!noDayFirst_.contains(i))
                noDayFirst_.insert(i, DisputedDateNote{date.serial, date.other.day});
            continue;
        }
        // Kinds 0 and 2 give one note per column and kind, citing the first date found.
        if (disputedDateKinds_.contains({i, kind}))
            continue;
        disputedDateKinds_.insert({i, kind});
        const QString column = options_.import_columns[i]->column_name;
        if (date.other.julian)
            disputedDateNotes_.append(
                tr("Column %1 holds days before 1582-10-15, such as %2 (serial %3 in the workbook): they are "
                   "read in the Gregorian calendar, as openpyxl and the databases count, while LibreOffice "
                   "names the same day %4 in the Julian calendar. Correct such cells in the workbook where "
                   "%4 is the day meant.")
                    .arg(column, date.day, date.serial, date.other.day));
        else if (!date.day.isEmpty())
            disputedDateNotes_.append(
                tr("Column %1 holds days before 1900-03-01, such as %2 (serial %3 in the workbook): they are "
                   "read as Excel counts these serials, while LibreOffice counts them from a day earlier "
                   "and shows %4. Correct such cells in the workbook where %4 is the day meant.")
                    .arg(column, date.day, date.serial, date.other.day));
    }
}

// Finds the column's index by pointer identity, so a column not held in options_ never matches;
// the value is compared as text with the serials recorded for that column.
bool XLSXImporter::namesNoValue(const ImportColumn &column, const QString &value) const
{
    for (qsizetype i = 0; i < options_.import_columns.size(); ++i) {
        if (options_.import_columns[i].get() == &column)
            return noDaySerials_.value(i).contains(value);
    }
    return false;
}

// A day that never was refuses the row only where it is stored as a date: the column is written,
// and neither its input type nor its target column's type is "S". Returns an empty string when no
// such cell is found.
QString XLSXImporter::noDayRefusal(const XLSXrow &row) const
{
    for (const XLSXrow::DisputedDate &date : row.disputedDates) {
        const qsizetype i = date.column - minColumnSpan_;
        if (!date.day.isEmpty() || date.other.julian || i < 0 || i >= options_.import_columns.size())
            continue;
        const ImportColumn &column = *options_.import_columns[i];
        const bool asDates = column.input_column_type != QLatin1String("S") &&
                             options_.target_column_types.value(column.map_to) != QLatin1String("S");
        if (column.enabled && !column.map_to.isEmpty() && !column.sequence && asDates)
            return tr("Row %1: cell %2 holds the date serial %3, which Excel shows as 1900-02-29, a day that "
                      "never was: the row was not imported. Correct the cell in the workbook and import "
                      "the row again.")
                .arg(row.number)
                .arg(XLSXExporter::addressForRow(row.number, date.column), date.serial);
    }
    return QString();
}

// The target is reset first so a part of an earlier open does not linger; an empty part name means
// the part is optional and absent, which is no error.
bool XLSXImporter::loadPart(const QString &part, const char *what, auto &target)
{
    target.reset();
    if (part.isEmpty())
        return true;
    using Reader = typename std::remove_reference_t<decltype(target)>::value_type;
    // The reader type is the optional's value type, whose static read parses the file inside the
    // unpacked folder.
    target = Reader::read(QDir(folder_).filePath(part));
    return target.has_value() || fail(what);
}

bool XLSXImporter::openSource()
{
    // Earlier rows and strings must go before a new sheet is opened, since the buffer is indexed
    // from zero again.
    close();
    QString reason;
    folder_ = cache_->folderFor(filePath(), &reason);
    if (folder_.isEmpty()) {
        setError(unreadable("package") + QStringLiteral(": ") + reason);
        return false;
    }
    // Default workbook part, used unless the package relationships name another for the
    // officeDocument role.
    QString workbookPart = QStringLiteral("xl/workbook.xml");
    if (const std::optional<XLSXRelationships> package = XLSXRelationships::read(folder_, QString())) {
        if (!package->partForRole(QStringLiteral("officeDocument")).isEmpty())
            workbookPart = package->partForRole(QStringLiteral("officeDocument"));
    }
    const std::optional<XLSXRelationships> relationships = XLSXRelationships::read(folder_, workbookPart);
    if (!relationships)
        return fail("relationships");
    const QString workbookPath = QDir(folder_).filePath(workbookPart);
    if (autodetect_)
        options_.skip_empty_rows = true;
    // A full detection always lists the sheets again; otherwise they are listed only when no sheet
    // is chosen.
    if ((autodetect_ && !autodetectOptionsOnly_) || options_.sheet.isEmpty()) {
        if (!autoDetectSheets(workbookPath))
            return false;
    }
    // Both parts are optional: a workbook of inline strings and plain numbers needs neither.
    const QString stringsPart = relationships->partForRole(QStringLiteral("sharedStrings"));
    if (!stringsPart.isEmpty()) {
        sharedStrings_ = cache_->sharedStrings(QDir(folder_).filePath(stringsPart));
        if (!sharedStrings_)
            return fail("sharedStrings");
    }
    if (!loadPart(relationships->partForRole(QStringLiteral("styles")), "stylesUrl", styles_))
        return false;
    if (const std::optional<XLSXWorkbook> workbook = XLSXWorkbook::read(workbookPath))
        date1904_ = workbook->date1904();
    const QString sheetPart = relationships->partForId(options_.sheet);
    // Only the sheet read is unpacked, when it is first read.
    if (const QString refused = cache_->unpackPart(filePath(), sheetPart); !refused.isNull()) {
        setError(unreadable("package") + QStringLiteral(": ") + refused);
        return false;
    }
    const QString sheetPath = QDir(folder_).filePath(sheetPart);
    // A fresh reader, and the notes of an earlier sheet are cleared so warnings speak only of this
    // one.
    rowData_ = std::make_unique<XLSXData>();
    uncomputedCells_.clear();
    disputedDateNotes_.clear();
    disputedDateKinds_.clear();
    noDayCells_.clear();
    noDaySerials_.clear();
    noDayFirst_.clear();
    if (sheetPart.isEmpty() || !determineColumnSpan(sheetPath) ||
        !rowData_->open(sheetPath, sharedStrings_.get(), styles_ ? &*styles_ : nullptr, date1904_)) {
        // Without a reader, rowAt returns null, so later reads yield no rows.
        rowData_.reset();
        return fail("worksheet");
    }
    // Detection reads rows and rewinds, so rows must stay buffered; after skip rows are found the
    // header check starts below them.
    keepRows_ = true;
    if (autodetect_) {
        rowPointer_ = 0;
        autoDetectSkipRows();
        rowPointer_ = options_.skip_start_rows;
        autoDetectContentHeaders();
    }
    // Both the column names and the run start below the title rows.
    rowPointer_ = options_.skip_start_rows;
    // From here rows are consumed: determineColumnNames takes the header row, so data reading
    // begins after it.
    keepRows_ = false;
    ensureImportColumns();
    determineColumnNames();
    return true;
}

// Hidden sheets and sheets without an id are left out; the first remaining sheet becomes the
// choice, and none at all is a failure.
bool XLSXImporter::autoDetectSheets(const QString &workbookPath)
{
    options_.sheet.clear();
    options_.sheet_ids.clear();
    options_.sheet_names.clear();
    const std::optional<XLSXWorkbook> workbook = XLSXWorkbook::read(workbookPath);
    if (!workbook)
        return fail("sheet");
    for (const XLSXWorkbook::Sheet &sheet : workbook->sheets()) {
        if (sheet.state == QLatin1String("hidden") || sheet.id.isEmpty())
            continue;
        options_.sheet_ids.append(sheet.id);
        if (!sheet.name.isEmpty())
            options_.sheet_names.insert(sheet.id, sheet.name);
        if (options_.sheet.isEmpty())
            options_.sheet = sheet.id;
    }
    return !options_.sheet.isEmpty() || fail("sheet");
}

bool XLSXImporter::determineColumnSpan(const QString &sheetPath)
{
    // Over every row, so that the preview and the run agree on which sheet column is which; the cache
    // scans each sheet once for all of them.
    const std::optional<XLSXData::ColumnSpan> span = cache_->columnSpan(sheetPath);
    if (!span)
        return false;
    // A sheet without cells gives last before first: zero columns from 0. Example: first 3, last 7
    // gives five columns starting at sheet column 3, capped at maxColumns.
    const bool empty = span->last < span->first;
    minColumnSpan_ = empty ? 0 : span->first;
    columnCount_ = empty ? 0 : qMin<qint64>(span->last - span->first + 1, maxColumns);
    return true;
}

// The buffer holds rows from bufferStart_ onward; rows are read until index is inside it. Null
// comes when the sheet ends first, the row was already dropped, or there is no reader. The pointer
// is valid only until the buffer changes.
XLSXrow *XLSXImporter::rowAt(qint64 index)
{
    while (rowData_ && bufferStart_ + qint64(buffer_.size()) <= index) {
        std::optional<XLSXrow> row = rowData_->nextRow();
        if (!row)
            return nullptr;
        buffer_.push_back(std::move(*row));
    }
    if (index < bufferStart_ || !rowData_)
        return nullptr;
    return &buffer_[size_t(index - bufferStart_)];
}

std::optional<XLSXrow> XLSXImporter::nextRowFromBuffer(bool skipEmpty)
{
    while (XLSXrow *row = rowAt(rowPointer_)) {
        ++rowPointer_;
        // Copied while keepRows_ so detection can read the row again; otherwise moved, and every
        // row before the pointer is dropped.
        XLSXrow taken = keepRows_ ? *row : std::move(*row);
        while (!keepRows_ && bufferStart_ < rowPointer_ && !buffer_.empty()) {
            buffer_.pop_front();
            ++bufferStart_;
        }
        // Skipped empty rows are dropped too, and the pointer moves past them.
        if (!skipEmpty || taken.holdsValue())
            return taken;
    }
    return std::nullopt;
}

// Reads up to detectionRows rows, then rewinds and skips leading rows with at most a quarter of
// narrowest plus widest values. Example: narrowest 2 and widest 10 give a limit of 3, so rows of
// three values or fewer are skipped until a wider one.
void XLSXImporter::autoDetectSkipRows()
{
    const qint64 start = rowPointer_;
    qsizetype narrowest = 1000;
    qsizetype widest = 0;
    QList<QStringList> rows;
    for (int i = 0; i < detectionRows; ++i) {
        const std::optional<XLSXrow> row = nextRowFromBuffer(false);
        if (!row)
            break;
        // By sheet column, so that rows starting in other columns compare.
        rows.append(QStringList(qMax<qint64>(0, row->start - minColumnSpan_), QString()) + row->values);
        if (row->values.isEmpty())
            continue;
        narrowest = qMin(narrowest, row->values.size());
        widest = qMax(widest, row->values.size());
    }
    rowPointer_ = start;
    qint64 skip = 0;
    while (skip < detectionRows) {
        const std::optional<XLSXrow> row = nextRowFromBuffer(false);
        if (!row || double(row->values.size()) > double(narrowest + widest) * 0.25)
            break;
        ++skip;
    }
    // Title lines above the column names, which the widths alone miss in a narrow table.
    options_.skip_start_rows = qMax(skip, PlainTextDetection::titledHeader(rows));
}

// The row is not consumed while keepRows_ is set, so openSource can rewind past it.
void XLSXImporter::autoDetectContentHeaders()
{
    if (const std::optional<XLSXrow> row = nextRowFromBuffer(true))
        options_.content_headers = PlainTextDetection::contentHeaders(row->values);
}

void XLSXImporter::ensureImportColumns()
{
    // Positions already match the sheet, so settings on existing columns are kept unchanged.
    if (columnCount_ == options_.nonSequenceColumnCount())
        return;
    QList<ImportColumnPtr> sequences;
    QList<ImportColumnPtr> plainColumns;
    // Sequence columns are set aside and appended after the plain ones, so the plain columns keep
    // positions matching sheet columns.
    for (const ImportColumnPtr &column : options_.import_columns)
        (column->sequence ? sequences : plainColumns).append(column);
    options_.import_columns = plainColumns;
    options_.updateImportColumnCount(columnCount_);
    options_.import_columns.append(sequences);
}

// Each position gets "COL n", replaced by the header's cell in the same sheet column when
// content_headers is set; blank header cells keep the default.
void XLSXImporter::determineColumnNames()
{
    QStringList names;
    for (int i = 1; i <= maxColumns; ++i)
        names.append(QStringLiteral("COL %1").arg(i));
    if (options_.content_headers) {
        if (const std::optional<XLSXrow> header = nextRowFromBuffer(true)) {
            for (qsizetype i = 0; i < maxColumns; ++i) {
                // Example: header starting at sheet column 4 with minColumnSpan_ 2 puts position 2
                // at header value 0.
                const qsizetype k = i - (header->start - minColumnSpan_);
                if (k >= 0 && k < header->values.size() && !header->values[k].isEmpty())
                    names[i] = header->values[k];
            }
        }
    }
    qsizetype position = 0;
    for (const ImportColumnPtr &column : options_.import_columns) {
        if (position >= maxColumns)
            break;
        if (!column->sequence) {
            column->column_name = names[position];
            // Hidden by the sheet column at this position, which noteDisputedDates reads to leave
            // such columns out of notes.
            column->hidden = rowData_ && rowData_->columnIsHidden(minColumnSpan_ + position);
        }
        ++position;
    }
}

std::optional<ImportRow> XLSXImporter::readNextRow()
{
    const std::optional<XLSXrow> row = nextRowFromBuffer(options_.skip_empty_rows);
    if (!row)
        return std::nullopt;
    // Any import column counts here, so the warning names cells that the run would not refuse.
    if (const QString cell = uncomputedCell(*row, false); !cell.isEmpty())
        uncomputedCells_.append(cell);
    noteDisputedDates(*row);
    ImportRow values;
    for (qsizetype i = 0; i < options_.import_columns.size(); ++i) {
        // Example: minColumnSpan_ 2, row start 4 and column 3 give value 1; cells outside the row
        // are left out.
        const qint64 k = minColumnSpan_ - row->start + i;
        if (k >= 0 && k < row->values.size())
            values.insert(options_.import_columns[i]->column_name, row->values[k]);
    }
    return values;
}

const ImportFields *XLSXImporter::readNextFields()
{
    std::optional<XLSXrow> row = nextRowFromBuffer(options_.skip_empty_rows);
    if (!row)
        return nullptr;
    // Kept for rowPlace, which names the sheet row in messages.
    rowNumber_ = row->number;
    const QString uncomputed = uncomputedCell(*row, true);
    // An uncomputed formula in a stored column takes precedence over the day that never was; an
    // empty refusal lets the row through.
    setRowRefusal(uncomputed.isEmpty()
                      ? noDayRefusal(*row)
                      : tr("Row %1: cell %2 holds a formula whose result the workbook does not keep: the row "
                           "was not imported. Open and save the workbook in a spreadsheet program, which "
                           "computes the results, and import it again.")
                            .arg(row->number)
                            .arg(uncomputed));
    // By position, not by name: two columns may have the same heading.
    const qsizetype count = options_.import_columns.size();
    fields_.clear();
    for (qsizetype i = 0; i < count; ++i) {
        const qint64 k = minColumnSpan_ - row->start + i;
        // Missing cells become empty strings, so every row has one field per import column.
        fields_.append(k >= 0 && k < row->values.size() ? row->values[k] : QString());
    }
    // Points to a member, overwritten by the next call.
    return &fields_;
}

void XLSXImporter::autoDetect()
{
    autodetect_ = true;
    // The flag holds only during the base class's opening; closing afterwards leaves no detection
    // rows buffered.
    AbstractImporter::openForImport(true);
    close();
    autodetect_ = false;
}

void XLSXImporter::autoDetectFormatOptions()
{
    // Detects format options but keeps the chosen sheet, which openSource then lists again only
    // when none is set.
    autodetectOptionsOnly_ = true;
    autoDetect();
    autodetectOptionsOnly_ = false;
}

QString XLSXImporter::rowPlace() const
{
    // Empty while no positive row number is recorded.
    return rowNumber_ > 0 ? tr("Row %1").arg(rowNumber_) : QString();
}

QString XLSXImporter::overviewFormatLine() const
{
    // Falls back to the sheet id when no name is recorded for it.
    const QString name = options_.sheet_names.value(options_.sheet, options_.sheet);
    const QString sheet = tr("Sheet '%1' will be imported").arg(name);
    const QString empty =
        options_.skip_empty_rows ? tr("Empty lines are skipped.") : tr("Empty lines are not skipped.");
    return QStringLiteral("%1\n%2").arg(sheet, empty);
}
