/*
 * Provides the reading logic shared by the import's file readers, which supply openSource,
 * readNextRow and close. On top of those, it builds ordered field lists, detects each column's
 * value type and format, and maps source columns to target columns. openForImport resets what one
 * open learns. For a preview, if any column lacks a type, it detects types on up to 100 rows,
 * reopens so reading restarts at the first data row, and then maps the columns. The detection rows
 * are kept so that proposeFormatFor can retry a freshly mapped column against its target's type.
 */
#include "transfer/AbstractImporter.h"

#include "transfer/TransferLog.h"

#include <QCoreApplication>
#include <QHash>
#include <QSet>

namespace
{

// Only ASCII digits count here; autoDetectColumn uses this to decide whether a value is textual.
bool holdsDigit(const QString &text)
{
    for (QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            return true;
    }
    return false;
}

// Returns true when every non-blank value parses under the format; blank values are skipped, so a
// column of empty fields fits any format.
bool fits(ImportOptions &options, const QString &type, const QString &format, bool lenient,
          const QStringList &values)
{
    const ImportOptions::Formatter formatter = options.formatterForType(type, format, lenient);
    Q_ASSERT_X(!std::holds_alternative<std::monostate>(formatter), "AbstractImporter",
               qPrintable(QStringLiteral("No formatter found for %1 %2").arg(type, format)));
    const bool scientific = ImportNumberFormat::isScientific(format);
    for (const QString &value : values) {
        const QString trimmed = value.trimmed();
        if (trimmed.isEmpty())
            continue;
        // Unless the format is scientific, a value holding an 'e' in either case is refused before
        // parsing. A formatter of neither kind refuses no value.
        if (const auto *number = std::get_if<std::shared_ptr<const ImportNumberFormat>>(&formatter)) {
            if ((!scientific && trimmed.contains(QLatin1Char('e'), Qt::CaseInsensitive)) ||
                !(*number)->parse(trimmed))
                return false;
        } else if (const auto *date = std::get_if<std::shared_ptr<const ImportDateFormat>>(&formatter)) {
            if (!(*date)->parse(trimmed))
                return false;
        }
    }
    return true;
}

// A column's name as the mapping matches it: in any case and, by its words, with "." "-" and blanks
// read as "_".
QString nameKey(const QString &name, bool byWords)
{
    // Case folding turns "Name" and "NAME" into one key; with byWords, "name.common" and
    // "name-common" also become "name_common".
    QString key = name.toCaseFolded();
    if (byWords) {
        for (QChar &c : key) {
            if (c == u'.' || c == u'-' || c == u' ')
                c = u'_';
        }
    }
    return key;
}

} // namespace

AbstractImporter::AbstractImporter(const ImportOptions &options, const QString &filePath)
    : options_(options), filePath_(filePath)
{
}

AbstractImporter::~AbstractImporter() = default;

bool AbstractImporter::openForImport(bool preview)
{
    error_.clear();
    warnings_.clear();
    detectionRows_.clear();
    // What this open skips, for a reader that keeps it.
    options_.skipped_start_rows.clear();
    runningPreview_ = preview;
    if (!openSource())
        return false;
    // A run returns right after opening, with no detection and no mapping.
    if (!preview)
        return true;
    bool missingType = false;
    for (const ImportColumnPtr &column : options_.import_columns) {
        if (column->input_column_type.isEmpty()) {
            qCDebug(lcTransfer).noquote() << "column name has no input column type" << column->column_name;
            missingType = true;
        }
    }
    // Detection retypes every column, not only the untyped ones, and reads up to 100 rows; closing
    // and reopening puts the reader back at the first data row.
    if (missingType) {
        detectColumnTypes();
        close();
        if (!openSource())
            return false;
    }
    determineColumnMapping();
    return true;
}

const ImportFields *AbstractImporter::readNextFields()
{
    const std::optional<ImportRow> row = readNextRow();
    if (!row)
        return nullptr;
    fields_.clear();
    // A column the row lacks yields a null QString from value(), which keeps the fields aligned
    // with import_columns.
    for (const ImportColumnPtr &column : options_.import_columns)
        fields_.append(row->value(column->column_name));
    return &fields_;
}

QList<ImportRow> AbstractImporter::readRows(int limit)
{
    QList<ImportRow> rows;
    // This stops early at the end of the source, and a limit of 0 or less yields no rows.
    while (rows.size() < limit) {
        std::optional<ImportRow> row = readNextRow();
        if (!row)
            break;
        rows.append(*row);
    }
    return rows;
}

void AbstractImporter::detectColumnTypes()
{
    // These rows are kept in detectionRows_ so that proposeFormatFor can use them during this
    // open's mapping.
    detectionRows_ = readRows(100);
    for (const ImportColumnPtr &column : options_.import_columns)
        autoDetectColumn(*column, detectionRows_, QString());
}

void AbstractImporter::autoDetectColumn(qsizetype index, const QString &type)
{
    // This reads up to 100 further rows from wherever the reader stands, even when the index is
    // out of range, and those rows are not kept.
    const QList<ImportRow> rows = readRows(100);
    if (index >= 0 && index < options_.import_columns.size())
        autoDetectColumn(*options_.import_columns[index], rows, type);
}

void AbstractImporter::autoDetectColumn(ImportColumn &column, const QList<ImportRow> &rows,
                                        const QString &type)
{
    QStringList values;
    for (const ImportRow &row : rows) {
        // Cells for which namesNoValue holds are left out, so they neither make the column text
        // nor fail a format.
        if (const auto found = row.constFind(column.column_name);
            found != row.constEnd() && !namesNoValue(column, *found))
            values.append(*found);
    }
    QString resultType = QStringLiteral("S");
    QString resultFormat;
    QStringList candidates;
    // A given type other than D or N is taken as is, with no format. A given D or N is the only
    // candidate and stays the type even when no format fits. With no type, the column stays S
    // unless no value is textual, and then D is tried before N.
    if (!type.isEmpty() && type != QLatin1String("D") && type != QLatin1String("N")) {
        resultType = type;
    } else if (!type.isEmpty()) {
        resultType = type;
        candidates = {type};
    } else {
        bool textual = false;
        for (const QString &value : values)
            textual = textual || (!value.isEmpty() && !holdsDigit(value));
        if (!textual)
            candidates = {QStringLiteral("D"), QStringLiteral("N")};
    }
    // A strict pass first; a lenient pass then replaces its result where its first candidate fits.
    for (const bool lenient : {false, true}) {
        // This is read at the start of each pass, so in the lenient pass it tells whether the
        // strict pass found a format.
        const bool hadResult = !resultFormat.isEmpty();
        for (qsizetype c = 0; c < candidates.size(); ++c) {
            QString found;
            for (const QString &format : options_.supportedAutodetectFormatsForColumnType(candidates[c])) {
                if (fits(options_, candidates[c], format, lenient, values)) {
                    found = format;
                    break;
                }
            }
            if (!found.isEmpty()) {
                resultType = candidates[c];
                resultFormat = found;
                break;
            }
            // After a strict result, the lenient pass tries only the first candidate. If the
            // strict pass settled on N, a lenient fit for D replaces it; otherwise N stays.
            if (lenient && hadResult)
                break;
        }
    }
    if (resultFormat.isEmpty() && resultType != QLatin1String("S"))
        qCDebug(lcTransfer).noquote()
            << QStringLiteral("Failed to detect format for column %1 %2").arg(column.column_name, resultType);
    // The column is always written, so a failed detection leaves S, or the given type, with an
    // empty format.
    column.input_column_type = resultType;
    column.input_column_format = resultFormat;
}

void AbstractImporter::noteOtherReadings(const QList<ImportRow> &rows)
{
    for (const ImportColumnPtr &column : options_.import_columns) {
        const bool number = column->input_column_type == QLatin1String("N");
        const bool date = column->input_column_type == QLatin1String("D");
        // Only enabled, mapped number or date columns that have a format and a non-text target are
        // checked, and numbers are skipped where the reader keeps them in one form.
        if ((!number && !date) || (number && numbersHaveOneForm()) || column->input_column_format.isEmpty() ||
            !column->enabled || column->map_to.isEmpty() ||
            options_.target_column_types.value(column->map_to) == QLatin1String("S"))
            continue;
        QStringList values;
        for (const ImportRow &row : rows) {
            if (const auto found = row.constFind(column->column_name); found != row.constEnd())
                values.append(*found);
        }
        if (number)
            noteOtherNumberReading(*column, values);
        else
            noteOtherDateReading(*column, values);
    }
}

void AbstractImporter::noteOtherNumberReading(const ImportColumn &column, const QStringList &values)
{
    // The same format with the other decimal mark, as the formats come in pairs.
    QString other = column.input_column_format;
    // One pass swaps both marks at once, so a format holding both keeps them both, swapped,
    // instead of collapsing to a single mark.
    for (QChar &c : other)
        c = c == u'.' ? u',' : c == u',' ? u'.' : c;
    // A format with neither mark has no other reading, and the other format must also fit every
    // value strictly before any value is compared.
    if (other == column.input_column_format ||
        !fits(options_, column.input_column_type, other, false, values))
        return;
    const ImportNumberFormat chosen(column.input_column_format, false);
    const ImportNumberFormat otherwise(other, false);
    for (const QString &value : values) {
        const QString trimmed = value.trimmed();
        const std::optional<QString> read = chosen.parse(trimmed);
        const std::optional<QString> readOtherwise = otherwise.parse(trimmed);
        // The note is worth adding only for a value both formats read, with different results; the
        // first such value is quoted and the search ends.
        if (!read || !readOtherwise || *read == *readOtherwise)
            continue;
        const QString note =
            QCoreApplication::translate("importer",
                                        "Column %1 holds numbers such as \"%2\" that read as %3, or as %4 "
                                        "with the other decimal mark: they are read as %3. Choose the "
                                        "column's format under Column mapping to read them otherwise.")
                .arg(column.column_name, trimmed, *read, *readOtherwise);
        if (!warnings_.contains(note))
            addWarning(note);
        return;
    }
}

void AbstractImporter::noteOtherDateReading(const ImportColumn &column, const QStringList &values)
{
    // The same format with day and month the other way round, where the formats offer it.
    const QString &format = column.input_column_format;
    const qsizetype day = format.indexOf(QLatin1String("dd"));
    const qsizetype month = format.indexOf(QLatin1String("MM"));
    if (day < 0 || month < 0)
        return;
    QString other = format;
    // Both tokens are two characters long, so the first replacement leaves the month's index
    // valid: "dd/MM/yyyy" becomes "MM/dd/yyyy".
    other.replace(day, 2, QLatin1String("MM"));
    other.replace(month, 2, QLatin1String("dd"));
    // The swapped format must be one that detection offers for the type, and it must fit every
    // value strictly.
    if (!options_.supportedAutodetectFormatsForColumnType(column.input_column_type).contains(other) ||
        !fits(options_, column.input_column_type, other, false, values))
        return;
    const ImportDateFormat chosen(format, true);
    const ImportDateFormat otherwise(other, true);
    for (const QString &value : values) {
        const QString trimmed = value.trimmed();
        const std::optional<ImportMoment> read = chosen.parse(trimmed);
        const std::optional<ImportMoment> readOtherwise = otherwise.parse(trimmed);
        // Readings are compared by their ISO text, so a value whose day equals its month reads the
        // same both ways and is passed over.
        if (!read || !readOtherwise || read->isoText() == readOtherwise->isoText())
            continue;
        const QString note =
            (day < month
                 ? QCoreApplication::translate(
                       "importer", "Column %1 holds dates such as \"%2\" that read as %3 with the day "
                                   "first, or as %4 with the month first: they are read as %3. Choose "
                                   "the column's format under Column mapping to read them otherwise.")
                 : QCoreApplication::translate(
                       "importer", "Column %1 holds dates such as \"%2\" that read as %3 with the "
                                   "month first, or as %4 with the day first: they are read as %3. "
                                   "Choose the column's format under Column mapping to read them "
                                   "otherwise."))
                .arg(column.column_name, trimmed, read->isoText(), readOtherwise->isoText());
        if (!warnings_.contains(note))
            addWarning(note);
        return;
    }
}

QStringList AbstractImporter::targetsByPosition(qsizetype sourceColumns) const
{
    QStringList targets = options_.target_column_names;
    // Columns the database numbers by itself make room for the file's columns only when the file has
    // fewer columns than the table.
    if (sourceColumns < targets.size()) {
        for (const QString &numbered : options_.target_auto_numbered)
            targets.removeOne(numbered);
    }
    return targets;
}

void AbstractImporter::determineColumnMapping()
{
    // The columns offered, in order; a target already taken, wherever its column stands, is taken.
    QList<ImportColumnPtr> offered;
    // Targets of columns already mapped are taken first, so no offered column can claim them;
    // sequence columns are neither mapped nor offered.
    QSet<QString> taken;
    for (const ImportColumnPtr &column : options_.import_columns) {
        if (column->hidden)
            continue;
        if (!column->map_to.isEmpty()) {
            column->enabled = true;
            taken.insert(column->map_to);
        } else if (!column->sequence) {
            offered.append(column);
        }
    }
    QHash<const ImportColumn *, QString> chosen;
    // With column names, by name first: the same name in any case, then the same words between any of
    // the separators "." "_" "-" and blanks ("name.common" is "name_common"), before any by position.
    if (options_.content_headers) {
        // Exact case-folded names are matched for every column before any separator-insensitive
        // match, so a looser match cannot take a target that another column names exactly.
        for (const bool byWords : {false, true}) {
            for (const ImportColumnPtr &column : offered) {
                if (chosen.contains(column.get()))
                    continue;
                const QString source = nameKey(column->column_name, byWords);
                for (const QString &name : options_.target_column_names) {
                    if (!taken.contains(name) && nameKey(name, byWords) == source) {
                        chosen.insert(column.get(), name);
                        taken.insert(name);
                        break;
                    }
                }
            }
        }
    }
    // Then by position: source column n goes into target column n, never by what its values look like.
    qsizetype sourceColumns = 0;
    for (const ImportColumnPtr &column : options_.import_columns)
        sourceColumns += column->hidden || column->sequence ? 0 : 1;
    const QStringList targets = targetsByPosition(sourceColumns);
    qsizetype position = 0;
    for (const ImportColumnPtr &column : options_.import_columns) {
        if (column->hidden || column->sequence)
            continue;
        const qsizetype at = position++;
        if (!offered.contains(column) || chosen.contains(column.get()))
            continue;
        // If the target at this position is already taken, the column gets no target; it is not
        // moved on to a later one.
        if (at < targets.size() && !taken.contains(targets[at])) {
            chosen.insert(column.get(), targets[at]);
            taken.insert(targets[at]);
        }
    }
    for (const ImportColumnPtr &column : offered) {
        const QString target = chosen.value(column.get());
        if (target.isEmpty()) {
            column->enabled = false;
            continue;
        }
        ImportOptions::setMappingOfColumn(*column, target);
        // Only columns mapped here get a format proposal; columns mapped beforehand keep the
        // format they have.
        proposeFormatFor(*column);
    }
}

void AbstractImporter::proposeFormatFor(ImportColumn &column)
{
    // A number or date target reads the column by its own kind when the sample values allow it: a
    // column of empty fields, say, detected as dates, goes into a number column as numbers.
    const QString targetType = options_.target_column_types.value(column.map_to);
    // Nothing is proposed when no detection ran at this open, when the types already agree, or
    // when the target is neither N nor D.
    if (detectionRows_.isEmpty() || targetType == column.input_column_type ||
        (targetType != QLatin1String("N") && targetType != QLatin1String("D")))
        return;
    // Detection runs on a copy with the target's type as the only candidate, and the column adopts
    // the result only when a format fits, so a failed try leaves it unchanged.
    ImportColumn trial = column;
    autoDetectColumn(trial, detectionRows_, targetType);
    if (!trial.input_column_format.isEmpty()) {
        column.input_column_type = trial.input_column_type;
        column.input_column_format = trial.input_column_format;
    }
}
