/*
 * Reads delimited or fixed-width text a row at a time through a byte buffer that fillBuffer slides
 * along the file, decoding only the bytes of each field. openSource resets every piece of state,
 * reads the first block and, with autodetect on, picks encoding, layout, quotes, start rows and
 * header from it, reading the rows a second time once the quotes are known. It then skips the
 * start rows, sizes the column list and names the columns. Up to readAhead rows wait in rowBuffer_
 * for the detectors, and nextRow drains them before reading on. judge collects the lines the file
 * gets wrong by number, and warnings turns them into text.
 */
#include "transfer/PlainTextImporter.h"

#include "transfer/ImportEncoding.h"
#include "transfer/PlainTextDetection.h"

#include <QCoreApplication>
#include <QDebug>

#include <cstring>

namespace
{

constexpr uint cr = 13;
constexpr uint lf = 10;
constexpr uint backslash = 92;

// A line of blanks counts as empty too.
bool allEmpty(const QStringList &row)
{
    for (const QString &field : row) {
        if (!field.trimmed().isEmpty())
            return false;
    }
    return true;
}

// Where a column of `width` characters that begins at `start` ends in the text. A column's width counts
// characters as the programs that pad them do: one beyond the basic plane takes two code units, and a
// column never ends between them.
qsizetype afterCharacters(const QString &text, qsizetype start, int width)
{
    qsizetype at = start;
    for (int counted = 0; counted < width && at < text.size(); ++counted)
        at +=
            text.at(at).isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate() ? 2 : 1;
    return at;
}

} // namespace

PlainTextImporter::~PlainTextImporter() = default;

void PlainTextImporter::close()
{
    file_.close();
}

bool PlainTextImporter::fillBuffer()
{
    // Consumed bytes are dropped first, so offsets restart at 0. The buffer is topped up to
    // blockSize, or grows by a whole block when already that full. An empty read marks the end,
    // after which only compaction happens.
    buffer_.remove(0, pointer_);
    pointer_ = 0;
    if (!atEnd_ && file_.isOpen()) {
        const QByteArray more =
            file_.read(blockSize - buffer_.size() > 0 ? blockSize - buffer_.size() : blockSize);
        if (more.isEmpty())
            atEnd_ = true;
        buffer_.append(more);
    }
    return pointer_ < buffer_.size();
}

bool PlainTextImporter::needUnits(int units)
{
    // A refill compacts the buffer, so byte pointers taken into it before the call no longer hold.
    const qsizetype bytes = qsizetype(units) * options_.characterLength;
    if (buffer_.size() - pointer_ < bytes && !atEnd_)
        fillBuffer();
    return buffer_.size() - pointer_ >= bytes;
}

uint PlainTextImporter::unitAt(qsizetype offset) const
{
    const auto *data = reinterpret_cast<const uchar *>(buffer_.constData()) + pointer_ + offset;
    if (options_.characterLength == 1)
        return data[0];
    // Two-byte units follow the file's byte order: bytes 41 00 read as 65 in little-endian.
    return options_.bigEndian ? (uint(data[0]) << 8 | data[1]) : (uint(data[1]) << 8 | data[0]);
}

void PlainTextImporter::readBom()
{
    needUnits(2);
    const QByteArray head = buffer_.mid(pointer_, 3);
    using namespace ImportEncoding;
    // Only a mark that matches the encoding is consumed.
    if (options_.stringEncoding == utf8 && head.startsWith("\xEF\xBB\xBF")) {
        pointer_ += 3;
    } else if (options_.stringEncoding == utf16) {
        if (head.startsWith("\xFF\xFE")) {
            options_.setStringEncoding(utf16LittleEndian);
            pointer_ += 2;
        } else {
            if (head.startsWith("\xFE\xFF"))
                pointer_ += 2;
            options_.setStringEncoding(utf16BigEndian);
        }
    } else if ((options_.stringEncoding == utf16LittleEndian && head.startsWith("\xFF\xFE")) ||
               (options_.stringEncoding == utf16BigEndian && head.startsWith("\xFE\xFF"))) {
        pointer_ += 2;
    }
}

QString PlainTextImporter::decodeField(const QByteArray &bytes)
{
    const ImportEncoding::Decoded decoded = ImportEncoding::decode(bytes, options_.stringEncoding);
    // One note for them all: a wrongly chosen encoding can make every field such a field.
    if (decoded.hadErrors && fieldLine_ != lastUndecodableLine_) {
        if (undecodable_.isEmpty())
            undecodableExample_ = decoded.text;
        undecodable_.add(fieldLine_);
        lastUndecodableLine_ = fieldLine_;
    }
    return decoded.text;
}

void PlainTextImporter::appendDecoded(QString &text, const QByteArray &bytes)
{
    // Appended without a string of its own where no converter is needed.
    if (ImportEncoding::readsAsLatin1(bytes, options_.stringEncoding))
        text.append(QLatin1StringView(bytes));
    else
        text.append(decodeField(bytes));
}

qsizetype PlainTextImporter::ordinaryRun(bool inQuotes, bool &blanksOnly) const
{
    const auto *data = reinterpret_cast<const uchar *>(buffer_.constData());
    const uint quote = options_.quote.unicode();
    const uint separator = options_.separator.unicode();
    // Inside quotes only the quote and (escaping with it) the backslash are special; outside also the
    // separator and line ends, and the blanks before a field's opening quote.
    const bool backslashSpecial = inQuotes && !options_.quote_escape_double;
    // Returns how many bytes from pointer_ come before the first special one. blanksOnly is
    // cleared by the first other byte, after which blanks are ordinary; readRow calls this only
    // for one-byte units.
    qsizetype end = pointer_;
    for (; end < buffer_.size(); ++end) {
        const uint c = data[end];
        if (c == quote || (backslashSpecial && c == backslash))
            break;
        if (inQuotes)
            continue;
        if (c == separator || c == cr || c == lf || (blanksOnly && (c == ' ' || c == '\t')))
            break;
        blanksOnly = false;
    }
    return end - pointer_;
}

void PlainTextImporter::countLineEnd(uint unit)
{
    // CR LF counts once, since an LF straight after a CR adds nothing; a lone CR or LF each count
    // one.
    if (unit == cr || (unit == lf && !afterCr_))
        ++line_;
    afterCr_ = unit == cr;
}

void PlainTextImporter::countLineEnds(const char *bytes, qsizetype length)
{
    for (qsizetype i = 0; i < length; ++i)
        countLineEnd(uchar(bytes[i]));
}

bool PlainTextImporter::readRow(Row &row)
{
    const int unit = int(options_.characterLength);
    const uint quote = options_.quote.unicode();
    const uint separator = options_.separator.unicode();
    if (!needUnits(1))
        return false;
    // The field storage is moved out and back so its capacity is reused, and the row keeps the
    // line it starts on.
    row = Row{std::move(row.fields), line_};
    ImportFields &fields = row.fields;
    fields.clear();
    bool rowEnded = false;
    while (!rowEnded) {
        // One field: text before an opening quote is blanks only; after the closing quote the rest is
        // kept as written (a malformed field loses nothing).
        QByteArray &plain = plain_;
        QByteArray &quoted = quoted_;
        plain.resize(0);
        quoted.resize(0);
        bool inQuotes = false;
        bool wasQuoted = false;
        bool blanksOnly = true;
        afterCr_ = false;
        // Decode warnings name the line a field starts on, which line_ has passed once a quoted
        // field spans lines.
        fieldLine_ = line_;
        while (true) {
            if (!needUnits(1)) {
                // The file ends here; a quote still open marks the row for refusal in judge.
                row.quoteOpen = inQuotes;
                rowEnded = true;
                break;
            }
            const uint cu = unitAt(0);
            // The unit's bytes, copied: reading further may move the buffer.
            char bytes[2];
            std::memcpy(bytes, buffer_.constData() + pointer_, size_t(unit));
            if (unit == 1) {
                // A run of ordinary bytes is taken at once, not a byte at a time.
                const qsizetype run = ordinaryRun(inQuotes, blanksOnly);
                if (run > 0) {
                    if (inQuotes)
                        countLineEnds(buffer_.constData() + pointer_, run);
                    (inQuotes ? quoted : plain).append(buffer_.constData() + pointer_, run);
                    pointer_ += run;
                    continue;
                }
            }
            if (inQuotes) {
                if (cu == quote || (cu == backslash && !options_.quote_escape_double)) {
                    const bool hasNext = needUnits(2);
                    const uint next = hasNext ? unitAt(unit) : 0;
                    // A doubled quote, or backslash-quote when that escape is in use, puts one
                    // quote into the text and skips both units. A backslash not followed by a
                    // quote falls through and is kept as text.
                    if (hasNext && next == quote && (cu == backslash || options_.quote_escape_double)) {
                        quoted.append(buffer_.constData() + pointer_ + unit, unit);
                        pointer_ += 2 * unit;
                        afterCr_ = false;
                        continue;
                    }
                    if (cu == quote) {
                        inQuotes = false;
                        pointer_ += unit;
                        continue;
                    }
                }
                // A line end inside quotes stays in the field but still advances line_, so later
                // rows keep their true line numbers.
                countLineEnd(cu);
                quoted.append(bytes, unit);
                pointer_ += unit;
                continue;
            }
            pointer_ += unit;
            // A null separator never splits, so the whole line is one field.
            if (cu == separator && separator != 0)
                break;
            if (cu == cr || cu == lf) {
                // CR LF and LF CR each end a single line, the second unit taken with the first.
                if (needUnits(1) && unitAt(0) == (cu == cr ? lf : cr))
                    pointer_ += unit;
                ++line_;
                rowEnded = true;
                break;
            }
            // A quote opens a field only while nothing but blanks came before it, and only once;
            // those blanks are dropped. A quote later in the field is text.
            if (cu == quote && quote != 0 && !wasQuoted && blanksOnly) {
                inQuotes = wasQuoted = true;
                plain.resize(0);
                continue;
            }
            if (cu != ' ' && cu != '\t')
                blanksOnly = false;
            plain.append(bytes, unit);
        }
        // Blanks are part of an unquoted field (only those around a quoted one are not).
        QString &text = fields.text();
        const qsizetype start = text.size();
        if (wasQuoted) {
            appendDecoded(text, quoted);
            // After the closing quote the rest up to the separator is kept, trimmed, behind the
            // quoted text: "ab" x gives abx.
            if (!plain.isEmpty())
                text.append(decodeField(plain).trimmed());
        } else {
            appendDecoded(text, plain);
        }
        // A quoted field is a text, even an empty one; an empty field without quotes is no value (NULL).
        fields.endField(!wasQuoted && text.size() == start);
    }
    // Only an empty line is one NULL field; a line of blanks is one non-null field and is not
    // blank here.
    row.blank = fields.size() == 1 && fields.at(0).isNull();
    return true;
}

bool PlainTextImporter::readRowFixedWidth(Row &row)
{
    const int unit = int(options_.characterLength);
    if (!needUnits(1))
        return false;
    fieldLine_ = line_;
    // line_ moves on once per row, since fixed-width rows never span lines.
    row = Row{std::move(row.fields), line_++};
    row.fields.clear();
    QByteArray line;
    while (needUnits(1)) {
        const uint cu = unitAt(0);
        pointer_ += unit;
        if (cu == cr || cu == lf) {
            if (needUnits(1) && unitAt(0) == (cu == cr ? lf : cr))
                pointer_ += unit;
            break;
        }
        line.append(buffer_.mid(pointer_ - unit, unit));
    }
    row.blank = line.isEmpty();
    const QString text = decodeField(line);
    const QChar filler = options_.fixed_width_filler;
    // A field has no quotes to write the empty text with: one of blanks or filler alone is no value
    // (NULL), as it is where the line ends before it.
    const auto unpadded = [filler](QString piece) {
        piece = piece.trimmed();
        while (!filler.isNull() && piece.endsWith(filler))
            piece.chop(1);
        while (!filler.isNull() && piece.startsWith(filler))
            piece.remove(0, 1);
        // With filler '.', " ..ab.." gives "ab" and "...." gives a null string.
        return piece.isEmpty() ? QString() : piece;
    };
    qsizetype start = 0;
    for (int width : options_.fixed_width_column_widths) {
        // Once a field exists, columns past the end of the line are left out rather than added as
        // NULL; an empty line still yields its one NULL field.
        if (start >= text.size() && !row.fields.isEmpty())
            break;
        const qsizetype end = afterCharacters(text, start, width);
        row.fields.append(unpadded(text.mid(start, end - start)));
        start = end;
    }
    // Text past the last column overflows only when it holds more than blanks and filler.
    row.overflows = !unpadded(text.mid(start)).isEmpty();
    return true;
}

void PlainTextImporter::fillRowBuffer()
{
    while (rowBuffer_.size() < readAhead) {
        Row row;
        if (!(options_.fixed_width ? readRowFixedWidth(row) : readRow(row)))
            break;
        rowBuffer_.push_back(std::move(row));
    }
}

bool PlainTextImporter::nextRow(Row &row, bool skipEmpty)
{
    while (true) {
        // Past the rows read ahead, the row is read in place: its room serves every row.
        if (!rowBuffer_.empty()) {
            row = std::move(rowBuffer_.front());
            rowBuffer_.pop_front();
        } else if (!(options_.fixed_width ? readRowFixedWidth(row) : readRow(row))) {
            return false;
        }
        // Blank rows are dropped here when asked, whether they were read ahead or read just now.
        if (!skipEmpty || !row.blank)
            return true;
    }
}

// Copies the rows read ahead without consuming them.
QList<QStringList> PlainTextImporter::waitingRows() const
{
    QList<QStringList> rows;
    for (const Row &row : rowBuffer_)
        rows.append(row.fields.toList());
    return rows;
}

void PlainTextImporter::judge(const Row &row)
{
    // Each row gets at most one finding. An open quote refuses the row and becomes its refusal;
    // else the line joins the overflow list, or the extra-fields list when a field beyond the
    // columns read holds text. Empty extra fields, such as after a trailing separator, raise
    // nothing.
    setRowRefusal(QString());
    if (row.quoteOpen) {
        setRowRefusal(QCoreApplication::translate(
                          "importer", "Line %1 opens a quote that is never closed: the rest of the "
                                      "file was read as one field, and the row was not imported.")
                          .arg(row.line));
        return;
    }
    if (row.overflows) {
        overflowing_.add(row.line);
        return;
    }
    for (qsizetype i = fieldsRead(); i < row.fields.size(); ++i) {
        if (!row.fields.at(i).isEmpty()) {
            extraFields_.add(row.line);
            return;
        }
    }
}

qsizetype PlainTextImporter::fieldsRead()
{
    // Every column read, mapped or not: a field the user left unmapped is no fault of the file.
    if (fieldsRead_ < 0)
        fieldsRead_ = options_.nonSequenceColumnCount();
    // Taken from the options on first use and cached; openSource sets it back to -1.
    return fieldsRead_;
}

QStringList PlainTextImporter::warnings() const
{
    QStringList all = AbstractImporter::warnings();
    const auto tr = [](const char *text) { return QCoreApplication::translate("importer", text); };
    // Skipped start lines come first, ahead of the base class's warnings; the wording names the
    // header when column names are read.
    if (skipped_ > 0) {
        const bool one = skipped_ == 1;
        all.prepend((options_.content_headers ? (one ? tr("%1 line skipped before the header.")
                                                     : tr("%1 lines skipped before the header."))
                                              : (one ? tr("%1 line skipped at the start of the file.")
                                                     : tr("%1 lines skipped at the start of the file.")))
                        .arg(skipped_));
    }
    if (!undecodable_.isEmpty())
        all.append((undecodable_.count() == 1
                        ? tr("Line %1 holds text that is not %2: it was read as \"%3\". Choose the file's "
                             "encoding above.")
                        : tr("Lines %1 hold text that is not %2: it was read with a replacement character, "
                             "such as \"%3\". Choose the file's encoding above."))
                       .arg(undecodable_.lines(), ImportEncoding::nameForEncoding(options_.stringEncoding),
                            undecodableExample_));
    if (!extraFields_.isEmpty())
        all.append((extraFields_.count() == 1 ? tr("Line %1 has more fields than the %2 columns read: the "
                                                   "fields after them were not imported.")
                                              : tr("Lines %1 have more fields than the %2 columns read: the "
                                                   "fields after them were not imported."))
                       .arg(extraFields_.lines())
                       .arg(fieldsRead_));
    if (!overflowing_.isEmpty()) {
        // covered is the sum of the widths, what a line may hold: widths 10, 8 and 6 give 24.
        qint64 covered = 0;
        for (int width : options_.fixed_width_column_widths)
            covered += width;
        all.append((overflowing_.count() == 1
                        ? tr("Line %1 is longer than the %2 characters of the columns: "
                             "the text after them is not imported.")
                        : tr("Lines %1 are longer than the %2 characters of the columns: "
                             "the text after them is not imported."))
                       .arg(overflowing_.lines())
                       .arg(covered));
    }
    // In the preview a row that will be refused is told beforehand.
    if (runningPreview() && !rowRefusal().isEmpty())
        all.append(rowRefusal());
    return all;
}

bool PlainTextImporter::openSource()
{
    file_.close();
    file_.setFileName(filePath());
    buffer_.clear();
    pointer_ = 0;
    atEnd_ = false;
    line_ = 1;
    rowBuffer_.clear();
    extraFields_.clear();
    overflowing_.clear();
    undecodable_.clear();
    lastUndecodableLine_ = 0;
    undecodableExample_.clear();
    fieldsRead_ = -1;
    skipped_ = 0;
    setRowRefusal(QString());
    if (!file_.open(QIODevice::ReadOnly)) {
        setError(QCoreApplication::translate("importer", "Could not open %1: %2")
                     .arg(filePath(), file_.errorString()));
        return false;
    }
    fillBuffer();
    // The first block is kept so detection can decode it and the rows can be read again from its
    // start without another read of the file.
    firstBlock_ = buffer_;
    if (autodetect_) {
        // Autodetection always switches empty-row skipping on.
        options_.skip_empty_rows = true;
        options_.setStringEncoding(PlainTextDetection::textEncoding(firstBlock_, options_.stringEncoding));
    }
    // The mark is read after the encoding is chosen, since which mark is skipped depends on it.
    readBom();
    if (autodetect_)
        detectLayout();
    fillRowBuffer();
    if (autodetect_)
        detectQuotesAndStart();
    // Start rows are skipped before the columns are counted, so title lines do not set the width;
    // the count comes from the rows still waiting, capped at maxColumns.
    skipStartRows();
    if (!options_.fixed_width) {
        qsizetype count = 0;
        for (const Row &row : rowBuffer_)
            count = qMax(count, row.fields.size());
        count = qMin<qsizetype>(count, maxColumns);
        // Sequence columns are set aside while the plain ones are resized to count, then appended
        // after them.
        if (count != options_.nonSequenceColumnCount()) {
            QList<ImportColumnPtr> sequences;
            for (const ImportColumnPtr &column : options_.import_columns) {
                if (column->sequence)
                    sequences.append(column);
            }
            QList<ImportColumnPtr> plainColumns;
            for (const ImportColumnPtr &column : options_.import_columns) {
                if (!column->sequence)
                    plainColumns.append(column);
            }
            options_.import_columns = plainColumns;
            options_.updateImportColumnCount(count);
            options_.import_columns.append(sequences);
        }
    }
    // Reading the header row consumes it, so it is not imported as data.
    determineColumnNames();
    return true;
}

void PlainTextImporter::detectQuotesAndStart()
{
    if (!options_.fixed_width) {
        // The quotes are told by the lines as written (read without quotes); the rows are then read again
        // as the import reads them, and the start is judged on those, where a quoted separator is text.
        QList<QStringList> sample;
        for (const Row &row : rowBuffer_) {
            const QStringList fields = row.fields.toList();
            // Up to 20 rows with text form the sample, read with no quote since autoDetect cleared
            // it.
            if (!allEmpty(fields) && sample.size() < 20)
                sample.append(fields);
        }
        options_.quote = PlainTextDetection::quote(sample);
        const QString text = ImportEncoding::decode(firstBlock_, options_.stringEncoding).text;
        options_.quote_escape_double =
            PlainTextDetection::quoteEscapeDouble(PlainTextDetection::lines(text), options_.separator);
        rowBuffer_.clear();
        buffer_ = firstBlock_;
        pointer_ = 0;
        line_ = 1;
        // Refilling resumes right after the first block, which is replayed from firstBlock_.
        file_.seek(firstBlock_.size());
        atEnd_ = false;
        readBom();
        fillRowBuffer();
    }
    const QList<QStringList> waiting = waitingRows();
    // The header is judged on the first non-empty row after the rows to skip.
    options_.skip_start_rows = PlainTextDetection::skipStart(waiting);
    for (qsizetype i = options_.skip_start_rows; i < waiting.size(); ++i) {
        if (!allEmpty(waiting[i])) {
            options_.content_headers = PlainTextDetection::contentHeaders(waiting[i]);
            break;
        }
    }
}

void PlainTextImporter::skipStartRows()
{
    // Kept for the source page, which shows them greyed above the rows read; a few pages' worth at most.
    constexpr qsizetype shown = 100;
    options_.skipped_start_rows.clear();
    skipped_ = 0;
    // Empty lines count among the rows skipped, and the loop stops early when the file ends; only
    // the first 100 are kept.
    for (; skipped_ < options_.skip_start_rows && nextRow(row_, false); ++skipped_) {
        if (skipped_ < shown)
            options_.skipped_start_rows.append(row_.fields.toList());
    }
}

void PlainTextImporter::detectLayout()
{
    const QString text = ImportEncoding::decode(firstBlock_, options_.stringEncoding).text;
    const QStringList lines = PlainTextDetection::lines(text);
    // With only format options asked for, the fixed-width choice stays as set and only its details
    // or the separator are found again.
    if (!autodetectOptionsOnly_) {
        QStringList trimmed = lines;
        while (!trimmed.isEmpty() && trimmed.last().isEmpty())
            trimmed.removeLast();
        // Fixed width only where no separator occurs on every line.
        const QChar candidate = PlainTextDetection::separator(lines);
        int nonEmpty = 0;
        int separated = 0;
        for (const QString &line : trimmed) {
            nonEmpty += line.isEmpty() ? 0 : 1;
            separated += !line.isEmpty() && line.contains(candidate) ? 1 : 0;
        }
        options_.fixed_width =
            !(nonEmpty > 0 && separated == nonEmpty) && PlainTextDetection::fixedWidth(trimmed);
    }
    if (!options_.fixed_width) {
        options_.separator = PlainTextDetection::separator(lines);
        return;
    }
    const PlainTextDetection::FixedLayout layout = PlainTextDetection::fillerAndColumns(lines);
    options_.fixed_width_filler = layout.filler;
    options_.fixed_width_default_align_left = layout.alignLeft;
    options_.setFixed_width_column_widths(layout.widths);
}

void PlainTextImporter::determineColumnNames()
{
    QStringList names;
    // Names default to COL 1 up to COL maxColumns; a header field with text replaces the name at
    // its position, and an empty one keeps the default.
    for (int i = 1; i <= maxColumns; ++i)
        names.append(QStringLiteral("COL %1").arg(i));
    if (options_.content_headers && nextRow(row_, true)) {
        for (qsizetype i = 0; i < row_.fields.size() && i < maxColumns; ++i) {
            if (!row_.fields.at(i).trimmed().isEmpty())
                names[i] = row_.fields.at(i).trimmed().toString();
        }
    }
    qsizetype index = 0;
    // index counts sequence columns too, so a name goes to the plain column at the same position
    // in import_columns.
    for (const ImportColumnPtr &column : options_.import_columns) {
        if (index >= maxColumns)
            break;
        if (!column->sequence)
            column->column_name = names[index];
        ++index;
    }
}

std::optional<ImportRow> PlainTextImporter::readNextRow()
{
    if (!nextRow(row_, options_.skip_empty_rows))
        return std::nullopt;
    judge(row_);
    ImportRow row;
    // Fields beyond the plain columns are dropped, and a short row gives fewer entries.
    const qsizetype count = qMin(row_.fields.size(), options_.nonSequenceColumnCount());
    for (qsizetype i = 0; i < count; ++i)
        row.insert(options_.import_columns[i]->column_name, row_.fields.value(i));
    return row;
}

const ImportFields *PlainTextImporter::readNextFields()
{
    if (!nextRow(row_, options_.skip_empty_rows))
        return nullptr;
    judge(row_);
    // Truncated in place: the fields stay owned by row_, and the pointer holds until the next
    // read.
    row_.fields.truncate(options_.nonSequenceColumnCount());
    return &row_.fields;
}

QString PlainTextImporter::rowPlace() const
{
    // A row without a line number gives no place.
    return row_.line > 0 ? QCoreApplication::translate("importer", "Line %1").arg(row_.line) : QString();
}

void PlainTextImporter::autoDetect()
{
    // Separator and quote are cleared so detection starts from nothing.
    options_.separator = QChar();
    options_.quote = QChar();
    autodetect_ = true;
    // Detection runs during the open; the file is closed right after, and only the options remain.
    AbstractImporter::openForImport(false);
    close();
    autodetect_ = false;
}

void PlainTextImporter::autoDetectFormatOptions()
{
    // The flag keeps detectLayout from changing the fixed-width choice.
    autodetectOptionsOnly_ = true;
    autoDetect();
    autodetectOptionsOnly_ = false;
}

QString PlainTextImporter::overviewFormatLine() const
{
    const QString source = QCoreApplication::translate("importer", "Source is interpreted as %1.")
                               .arg(ImportEncoding::nameForEncoding(options_.stringEncoding));
    const QString empty = options_.skip_empty_rows
                              ? QCoreApplication::translate("importer", "Empty lines are skipped.")
                              : QCoreApplication::translate("importer", "Empty lines are not skipped.");
    return QStringLiteral("%1\n%2").arg(source, empty);
}
