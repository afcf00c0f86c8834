// The selected rows of a grid as tab-separated text, over a plain table of values (no result-set model):
// rows in order, data columns in the order shown without the row-number and hidden columns, NULL as an
// empty field, and values a spreadsheet would split quoted.
#include "resultset/GridRowsText.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QStandardItemModel>
#include <QTableView>

#include <gtest/gtest.h>

namespace
{
// Column 0 stands for the row numbers; an invalid value for NULL.
QStandardItemModel *rowsOf(const QList<QVariantList> &rows, QObject *parent)
{
    auto *model = new QStandardItemModel(int(rows.size()), 4, parent);
    for (int row = 0; row < rows.size(); ++row) {
        model->setData(model->index(row, 0), row + 1);
        for (int column = 0; column < rows[row].size(); ++column)
            model->setData(model->index(row, column + 1), rows[row][column]);
    }
    return model;
}
} // namespace

TEST(GridRowsTextTest, SelectedRowsAreCopiedAsTheGridShowsThem)
{
    QTableView table;
    table.setModel(rowsOf({{"a", 1, "x"}, {"b", QVariant(), "y"}, {"c", 3, "z"}}, &table));
    table.setSelectionBehavior(QAbstractItemView::SelectRows);
    table.selectionModel()->select(table.model()->index(2, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    table.selectionModel()->select(table.model()->index(1, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_EQ(GridRowsText::selectedRows(table), "b\t\ty\nc\t3\tz\n");

    table.horizontalHeader()->moveSection(3, 1);
    table.setColumnHidden(2, true);
    EXPECT_EQ(GridRowsText::selectedRows(table), "y\tb\nz\tc\n") << "as shown: moved, one hidden";

    table.clearSelection();
    EXPECT_EQ(GridRowsText::selectedRows(table), QString());
}

TEST(GridRowsTextTest, ValuesASpreadsheetWouldSplitAreQuoted)
{
    struct Case {
        QString value;
        QString field;
    };
    const Case cases[] = {
        {"plain", "plain"},
        {"tab\there", "\"tab\there\""},
        {"two\nlines", "\"two\nlines\""},
        {"carriage\rreturn", "\"carriage\rreturn\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"", ""},
    };
    for (const Case &c : cases) {
        QTableView table;
        table.setModel(rowsOf({{c.value, "next", "last"}}, &table));
        table.selectRow(0);
        EXPECT_EQ(GridRowsText::selectedRows(table), c.field + "\tnext\tlast\n") << c.value.toStdString();
    }
}
