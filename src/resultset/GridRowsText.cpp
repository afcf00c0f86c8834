/*
 * Builds tab-separated text from a table's selected rows and puts it on the clipboard.
 * selectedRows takes the rows in sorted order and the visible logical columns in visual order,
 * leaving out logical column 0. field() quotes each value where needed.
 */
#include "resultset/GridRowsText.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>

#include <algorithm>

namespace
{
// A field a spreadsheet would split or misread goes in double quotes, its own quotes doubled.
QString field(const QVariant &value)
{
    // An invalid value gives an empty field.
    QString text = value.isValid() ? value.toString() : QString();
    if (!text.contains(QLatin1Char('\t')) && !text.contains(QLatin1Char('\n')) &&
        !text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('"')))
        return text;
    // Quotes are doubled before wrapping: a"b becomes "a""b".
    text.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}
} // namespace

QString GridRowsText::selectedRows(const QTableView &table)
{
    QList<int> rows;
    for (const QModelIndex &index : table.selectionModel()->selectedRows())
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    const QHeaderView *header = table.horizontalHeader();
    QList<int> columns;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        // Logical column 0 and hidden sections are left out, whatever their visual position.
        if (logical > 0 && !header->isSectionHidden(logical))
            columns << logical;
    }
    QStringList lines;
    for (const int row : rows) {
        QStringList fields;
        for (const int column : columns)
            fields << field(table.model()->index(row, column).data(Qt::DisplayRole));
        lines << fields.join(QLatin1Char('\t'));
    }
    // Every line, the last included, ends in a newline; no selected rows gives an empty string.
    return lines.isEmpty() ? QString() : lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

bool GridRowsText::copiesRows(const QTableView &table)
{
    const QWidget *focus = QApplication::focusWidget();
    // Focus in any of these editing widgets counts as typing, so copy is left to that widget.
    const bool typing = focus && (focus->inherits("QLineEdit") || focus->inherits("QTextEdit") ||
                                  focus->inherits("QPlainTextEdit") || focus->inherits("QAbstractSpinBox"));
    return table.selectionModel() && table.selectionModel()->hasSelection() && !typing;
}

void GridRowsText::copySelectedRows(const QTableView &table)
{
    // Without a selection the clipboard is left untouched.
    if (table.selectionModel() && table.selectionModel()->hasSelection())
        QGuiApplication::clipboard()->setText(selectedRows(table));
}
