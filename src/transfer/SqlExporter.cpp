#include "transfer/SqlExporter.h"

#include "client/PackedRows.h"
#include "client/VornExportCursorClient.h"

#include <QStringList>
#include <QUtf8StringView>

#include <type_traits>

namespace
{
void appendText(QString &out, QAnyStringView text)
{
    text.visit([&](auto view) {
        if constexpr (std::is_same_v<decltype(view), QUtf8StringView>)
            out.append(view.toString());
        else
            out.append(view);
    });
}
} // namespace

QString SqlExporter::header(const QList<ExportColumn> &)
{
    return encodingStatement_.isEmpty() ? QString() : encodingStatement_ + u'\n';
}

void SqlExporter::prepare(const QList<ExportColumn> &columns, VornExportCursorClient &cursor)
{
    // Only a UTF-8 file names its character set: naming a legacy one would mislead every runner that
    // reads the file as text and sends it on in Unicode, and text on the clipboard has no encoding.
    encodingStatement_ = options().stringEncoding == ExportOptions::Utf8 && !options().exportToClipboard
                             ? cursor.utf8ScriptStatement()
                             : QString();
    QStringList names;
    for (const ExportColumn &column : columns)
        names.append(cursor.safeColumnIdentifier(column.column_name));
    head_ = QStringLiteral("insert into %1 (%2) values (")
                .arg(cursor.safeTableIdentifier(table_), names.join(QStringLiteral(", ")));
}

void SqlExporter::appendRecord(QString &text, const PackedRows &rows, int row, const std::vector<int> &cells)
{
    text.append(head_);
    for (size_t i = 0; i < cells.size(); ++i) {
        if (i > 0)
            text.append(u", ");
        const VornCell cell = cells[i] < 0 ? VornCell{} : rows.cell(row, cells[i]);
        if (cell.kind == VornCell::Kind::Text)
            appendText(text, cell.text);
        else
            text.append(u"null");
    }
    text.append(u");\n");
}
