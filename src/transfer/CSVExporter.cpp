#include "transfer/CSVExporter.h"

#include "client/PackedRows.h"
#include "client/VornExportCursorClient.h"
#include "transfer/CsvField.h"
#include "transfer/ExportEncoding.h"

QString CSVExporter::header(const QList<ExportColumn> &columns)
{
    QString line;
    if (!options().includeHeaders)
        return line;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        if (i > 0)
            line.append(options().delimiter);
        CsvField::append(line, columns[i].name, options().delimiter, options().doubleQuoteResults);
    }
    return line.append(u'\n');
}

// The database writes the records where they come out as here from the exact values. Only in an encoding
// that holds every character: a record that cannot be encoded is named, and the database's pieces of
// records are not told apart.
bool CSVExporter::beginCopy(const QList<ExportColumn> &columns)
{
    if (options().valuesAsDisplayed || !ExportEncoding::holdsEveryCharacter(options().stringEncoding))
        return false;
    QStringList names;
    for (const ExportColumn &column : columns)
        names.append(column.column_name);
    return exportRun().cursor->beginCsvCopy(names, options().delimiter, options().doubleQuoteResults,
                                            options().recordSourceCount);
}

AbstractExporter::CellForm CSVExporter::cellForm() const
{
    return options().valuesAsDisplayed ? CellForm::Display : CellForm::Exact;
}

void CSVExporter::appendRecord(QString &text, const PackedRows &rows, int row, const std::vector<int> &cells)
{
    const QChar delimiter = options().delimiter;
    const bool quoted = options().doubleQuoteResults;
    for (size_t i = 0; i < cells.size(); ++i) {
        if (i > 0)
            text.append(delimiter);
        if (cells[i] < 0)
            continue;
        const VornCell cell = rows.cell(row, cells[i]);
        if (cell.kind != VornCell::Kind::Text && cell.kind != VornCell::Kind::CharacterLob)
            continue;
        if (cell.text.isEmpty())
            text.append(u"\"\"");
        else
            CsvField::append(text, cell.text, delimiter, quoted);
    }
    text.append(u'\n');
}
