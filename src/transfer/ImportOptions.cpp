/*
 * Holds the settings of one import session and turns source texts into typed values. Assignment
 * copies the settings field by field but leaves the mutex and both caches behind, so each copy
 * builds its own parsers. The column list is copied as pointers, so both copies edit the same
 * ImportColumn objects. Changing the encoding or the fixed widths reaches into those columns,
 * clearing detected types or resizing the list. Parsers come from formatterForType(), cached by
 * type, format and leniency; convertColumnValue() and takesAsWritten() dispatch on which parser
 * the variant holds.
 */
#include "transfer/ImportOptions.h"

#include "transfer/ImportEncoding.h"

#include <QDebug>

// Goes through operator=, so the caches of the new object start empty and its mutex is its own.
ImportOptions::ImportOptions(const ImportOptions &other)
{
    *this = other;
}

ImportOptions &ImportOptions::operator=(const ImportOptions &other)
{
    if (this == &other)
        return *this;
    previewRowRestricted = other.previewRowRestricted;
    separator = other.separator;
    content_headers = other.content_headers;
    skip_empty_rows = other.skip_empty_rows;
    skip_start_rows = other.skip_start_rows;
    skipped_start_rows = other.skipped_start_rows;
    quote = other.quote;
    quote_escape_double = other.quote_escape_double;
    fixed_width = other.fixed_width;
    fixed_width_filler = other.fixed_width_filler;
    fixed_width_default_align_left = other.fixed_width_default_align_left;
    fixed_width_column_widths = other.fixed_width_column_widths;
    characterLength = other.characterLength;
    bigEndian = other.bigEndian;
    stringEncoding = other.stringEncoding;
    sheet = other.sheet;
    sheet_ids = other.sheet_ids;
    sheet_names = other.sheet_names;
    importToSql = other.importToSql;
    stopOnError = other.stopOnError;
    import_columns = other.import_columns;
    target_column_names = other.target_column_names;
    target_column_types = other.target_column_types;
    target_auto_numbered = other.target_auto_numbered;
    return *this;
}

// The defaults of a new session: fields separated by commas, quoted with '"' and escaped by
// doubled quotes, empty rows skipped, and UTF-8 with a character length of 1.
void ImportOptions::reset()
{
    previewRowRestricted = true;
    separator = QLatin1Char(',');
    content_headers = false;
    skip_empty_rows = true;
    skip_start_rows = 0;
    skipped_start_rows.clear();
    quote = QLatin1Char('"');
    quote_escape_double = true;
    fixed_width = false;
    fixed_width_filler = QLatin1Char(' ');
    fixed_width_default_align_left = false;
    fixed_width_column_widths.clear();
    characterLength = 1;
    bigEndian = false;
    stringEncoding = ImportEncoding::utf8;
    sheet.clear();
    sheet_ids.clear();
    sheet_names.clear();
    importToSql = false;
    stopOnError = false;
    import_columns.clear();
    target_column_names.clear();
    target_column_types.clear();
}

void ImportOptions::targetReset()
{
    target_column_names.clear();
    target_column_types.clear();
    target_auto_numbered.clear();
    for (const ImportColumnPtr &column : import_columns)
        column->map_to.clear();
}

void ImportOptions::resetTypeDetection()
{
    // An empty type has no parser, so these columns convert as text until their type is detected
    // again.
    for (const ImportColumnPtr &column : import_columns)
        column->input_column_type.clear();
}

// The character length and byte order follow from the encoding. Detected column types are cleared
// because the same bytes may read differently under the new encoding.
void ImportOptions::setStringEncoding(quint64 encoding)
{
    stringEncoding = encoding;
    characterLength = ImportEncoding::characterLength(encoding);
    bigEndian = ImportEncoding::bigEndian(encoding);
    resetTypeDetection();
}

// The column count follows the widths only in fixed-width mode; otherwise the widths are just
// stored.
void ImportOptions::setFixed_width_column_widths(const QList<int> &widths)
{
    fixed_width_column_widths = widths;
    if (fixed_width)
        updateImportColumnCount(widths.size());
}

// Cuts columns from the end or pads with new ones named "UNKNOWN". Columns up to count keep their
// objects and settings.
void ImportOptions::updateImportColumnCount(qsizetype count)
{
    QList<ImportColumnPtr> columns = import_columns;
    if (columns.size() > count)
        columns.resize(count);
    while (columns.size() < count) {
        auto column = std::make_shared<ImportColumn>();
        column->column_name = QStringLiteral("UNKNOWN");
        columns.append(column);
    }
    import_columns = columns;
}

void ImportOptions::setMappingOfColumn(ImportColumn &column, const QString &target)
{
    column.map_to = target;
    column.enabled = true;
}

QStringList ImportOptions::supportedFormatsForColumnType(const QString &type)
{
    // "N" lists number formats and "D" date-time patterns. "DD", "DT" and "DTZ" hold the date,
    // time and zone parts that autodetection combines. Any other type gives an empty list.
    if (type == QLatin1String("N"))
        return {"(-)12345.00", "(-)12345,00", "12345.00 (-)", "12345,00 (-)",
                "(-) 1.23e45", "(-) 1,23e45", "1.23e45 (-)",  "1,23e45 (-)"};
    if (type == QLatin1String("D"))
        return {"yyyyMMdd",
                "ddMMyyyy",
                "dd-MM-yy HH:mm:ss",
                "dd-MM-yyyy HH:mm:ss",
                "dd/MM/yy HH:mm:ss",
                "dd/MM/yyyy HH:mm:ss",
                "MM.dd.yy HH:mm:ss",
                "MM.dd.yyyy HH:mm:ss",
                "MM/dd/yy h:mm a",
                "MM/dd/yyyy h:mm a",
                "yyyy-MM-dd HH:mm",
                "yyyy-MM-dd h:mm a",
                "yyyy-MM-dd HH:mm:ss ZZZ"};
    if (type == QLatin1String("DD"))
        return {"yyyyMMdd", "ddMMyyyy",   "dd-MM-yy", "dd-MM-yyyy", "MM-dd-yy",  "MM-dd-yyyy",
                "dd/MM/yy", "dd/MM/yyyy", "MM/dd/yy", "MM/dd/yyyy", "yyyy-MM-dd"};
    if (type == QLatin1String("DT"))
        return {"HH:mm:ss.S", "HH:mm:ss,S", "HH:mm:ss", "HH:mm", "HH.mm", "h:mm a", "h.mm a"};
    if (type == QLatin1String("DTZ"))
        return {"ZZZ", "zzz", "ZZZZ", "O"};
    return {};
}

QStringList ImportOptions::supportedAutodetectFormatsForColumnType(const QString &type)
{
    std::lock_guard lock(cacheMutex_);
    if (const auto found = autodetectCache_.constFind(type); found != autodetectCache_.constEnd())
        return *found;
    // For "D" the list starts with each date pattern alone. Next come date, time and zone joined
    // by a quoted literal T or a blank, then date and time with no zone, then two compact forms.
    // That makes 11 + 11×7×4×2 + 11×7×2 + 2 = 783 patterns, zoned before unzoned. Empty lists are
    // not cached, so unknown types are rebuilt on each call.
    QStringList formats;
    if (type != QLatin1String("D")) {
        formats = supportedFormatsForColumnType(type);
    } else {
        const QStringList dates = supportedFormatsForColumnType(QStringLiteral("DD"));
        const QStringList times = supportedFormatsForColumnType(QStringLiteral("DT"));
        const QStringList zones = supportedFormatsForColumnType(QStringLiteral("DTZ"));
        formats = dates;
        for (const QString &d : dates) {
            for (const QString &t : times) {
                for (const QString &z : zones) {
                    formats.append(QStringLiteral("%1'T'%2 %3").arg(d, t, z));
                    formats.append(QStringLiteral("%1 %2 %3").arg(d, t, z));
                }
            }
        }
        for (const QString &d : dates) {
            for (const QString &t : times) {
                formats.append(QStringLiteral("%1 %2").arg(d, t));
                formats.append(QStringLiteral("%1'T'%2").arg(d, t));
            }
        }
        formats << QStringLiteral("yyyyMMddHHmm") << QStringLiteral("ddMMyyyyHHmm");
    }
    if (!formats.isEmpty())
        autodetectCache_.insert(type, formats);
    return formats;
}

ImportOptions::Formatter ImportOptions::formatterForType(const QString &type, const QString &format,
                                                         bool lenient)
{
    // The key joins type, format and leniency, for example "N/(-)12345.00/1", so strict and
    // lenient parsers of one format stay apart. The lock is held while a parser is built, so
    // callers asking for one key share one object.
    const QString key = QStringLiteral("%1/%2/%3").arg(type, format).arg(int(lenient));
    std::lock_guard lock(cacheMutex_);
    if (const auto found = formatCache_.constFind(key); found != formatCache_.constEnd())
        return *found;
    Formatter made;
    // Only "N" and "D" have parsers. Other types get the empty variant, which is not cached.
    if (type == QLatin1String("N"))
        made = std::make_shared<const ImportNumberFormat>(format, lenient);
    else if (type == QLatin1String("D"))
        made = std::make_shared<const ImportDateFormat>(format, lenient);
    else
        return made;
    formatCache_.insert(key, made);
    return made;
}

// "S" is checked before emptiness, so an empty text in a text column stays an empty Text value
// instead of Missing. An empty text in any other column skips the parser lookup and its lock. The
// lenient parser is always used.
ImportValue ImportOptions::convertColumnValue(const QString &text, const ImportColumn &column)
{
    if (column.input_column_type == QLatin1String("S"))
        return {ImportValue::Text, text, {}};
    if (text.isEmpty())
        return {};
    return convertColumnValue(text, column,
                              formatterForType(column.input_column_type, column.input_column_format, true));
}

ImportValue ImportOptions::convertColumnValue(const QString &given, const ImportColumn &column,
                                              const Formatter &formatter)
{
    if (column.input_column_type == QLatin1String("S"))
        return {ImportValue::Text, given, {}};
    // Blanks around a number or a date are no part of it.
    const QString text = given.trimmed();
    // A text of blanks only is Missing as well.
    if (text.isEmpty())
        return {};
    if (const auto *number = std::get_if<std::shared_ptr<const ImportNumberFormat>>(&formatter)) {
        if (const auto parsed = (*number)->parse(text))
            return {ImportValue::Number, *parsed, {}};
    } else if (const auto *date = std::get_if<std::shared_ptr<const ImportDateFormat>>(&formatter)) {
        if (const auto parsed = (*date)->parse(text))
            return {ImportValue::DateTime, QString(), *parsed};
    } else {
        // A column whose type is not known yet reads as text.
        return {ImportValue::Text, text, {}};
    }
    // When the parser refuses the text, the value is Invalid and keeps the trimmed text.
    return {ImportValue::Invalid, text, {}};
}

bool ImportOptions::takesAsWritten(QStringView text, const Formatter &formatter)
{
    if (const auto *number = std::get_if<std::shared_ptr<const ImportNumberFormat>>(&formatter))
        return (*number)->takesAsWritten(text);
    if (const auto *date = std::get_if<std::shared_ptr<const ImportDateFormat>>(&formatter))
        return (*date)->takesAsWritten(text);
    return false;
}

bool ImportOptions::formatReadsValues(const ImportColumn &column)
{
    // A number column passes only when its format is exactly one listed for "N". A date column
    // asks a newly built lenient parser about its pattern. Every other type passes.
    if (column.input_column_type == QLatin1String("N"))
        return supportedFormatsForColumnType(column.input_column_type).contains(column.input_column_format);
    if (column.input_column_type == QLatin1String("D"))
        return ImportDateFormat(column.input_column_format, true).readsMoments();
    return true;
}

QList<ImportColumnPtr> ImportOptions::nonHiddenImportColumns() const
{
    QList<ImportColumnPtr> columns;
    for (const ImportColumnPtr &column : import_columns) {
        if (!column->hidden)
            columns.append(column);
    }
    return columns;
}

qsizetype ImportOptions::nonSequenceColumnCount() const
{
    qsizetype count = 0;
    for (const ImportColumnPtr &column : import_columns)
        count += column->sequence ? 0 : 1;
    return count;
}

// Removes the column at index; an index out of range leaves the list as it was.
void ImportOptions::removeSequenceColumn(qsizetype index)
{
    QList<ImportColumnPtr> columns = import_columns;
    if (index >= 0 && index < columns.size())
        columns.removeAt(index);
    import_columns = columns;
}

// The sequence column is appended last, enabled and mapped. It reads as a number in the first "N"
// format, and its format is set to the same text.
void ImportOptions::addSequence(const QString &sequenceName, const QString &mapTo)
{
    auto column = std::make_shared<ImportColumn>();
    column->column_name = sequenceName;
    column->enabled = true;
    column->map_to = mapTo;
    column->sequence = true;
    column->input_column_type = QStringLiteral("N");
    column->input_column_format = QStringLiteral("(-)12345.00");
    column->format = column->input_column_format;
    import_columns.append(column);
}
