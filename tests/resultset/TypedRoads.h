#pragma once

// The roads a typed value takes into a table shown in the grid: the cell's own line (F2), the popup editor
// (Ctrl+E) and the record editor (Ctrl+I), each written by Return and by leaving the row; and a row copied
// with Ctrl+D. A test makes its table, finds the rows it types into by a column's shown text, and reads
// what the database holds with its own client.
#include "DatabaseClientReader.h"
#include "ResultsetTestSupport.h"
#include "ShownGridDatabaseTest.h"
#include "WaitFor.h"
#include "resultset/CellEditorControllerViewController.h"
#include "resultset/InputPanelController.h"
#include "resultset/RecordEditController.h"
#include "resultset/ResultsetController.h"
#include "resultset/ResultsetTableModel.h"
#include "resultset/ResultsetViewController.h"
#include "resultset/ValueTextEdit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMap>
#include <QMessageBox>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

class TypedRoadsTest : public ShownGridDatabaseTest
{
public:
    // What a road types, made from the text its editor opened with.
    using Retyped = std::function<QString(const QString &opened)>;

    // Makes the table (dropped first) with the statements given, on a connection committing by itself (or,
    // with connectionFlags 0, in manual commit: the statements are committed), and shows it in the grid,
    // its dates and times in the pattern given.
    void showTable(const QString &table, const QStringList &statements, int connectionFlags = 1,
                   const QString &timestampPattern = "dd-MM-yyyy HH:mm:ss.S")
    {
        grid_.setResultsetController(nullptr);
        fixture_ = std::make_unique<ResultsetFixture>(target_, 2000, connectionFlags, timestampPattern);
        TestRootClient &root = fixture_->root;
        root.execute("DROP TABLE " + table);
        for (const QString &statement : statements)
            ASSERT_TRUE(root.run(statement))
                << statement.toStdString() << ": " << root.lastErrorMessage().toStdString();
        if (connectionFlags == 0) {
            ASSERT_TRUE(root.commit()) << root.lastErrorMessage().toStdString();
        }
        ASSERT_TRUE(fixture_->showTable(table));
        ASSERT_NO_FATAL_FAILURE(showGrid(1400));
        grid_.setResultsetController(fixture_->controller.get());
        ASSERT_TRUE(fixture_->controller->canEditResultSet());
        // The grid has taken its rows before a road picks one.
        ASSERT_TRUE(fixture_->waitForIdle());
        VORN_WAIT_EVENTS_HANDLED();
    }

    // The text the grid shows in the cell.
    QString shown(int row, const QString &column) const
    {
        ResultsetTableModel *model = grid_.tableModel();
        return model->index(row, model->columnForIdentifier(column)).data().toString();
    }

    // The rows (0-based) whose cell in the column shows the text.
    QList<int> rowsShowing(const QString &column, const QString &text) const
    {
        QList<int> rows;
        for (int row = 0; row < grid_.tableModel()->rowCount(); ++row) {
            if (shown(row, column) == text)
                rows << row;
        }
        return rows;
    }

    // The row selected, the grid with the keyboard and the current cell in the column.
    void goToCell(int row, const QString &column)
    {
        QTableView *view = grid_.tableView();
        view->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(view));
        view->setFocus();
        // The row alone whatever modifiers the application thinks held: setCurrentIndex would toggle the
        // row's selection off while a Ctrl an earlier key click sent still counts as down.
        QItemSelectionModel *selection = view->selectionModel();
        selection->setCurrentIndex(
            grid_.tableModel()->index(row, grid_.tableModel()->columnForIdentifier(column)),
            QItemSelectionModel::NoUpdate);
        selection->select(grid_.tableModel()->index(row, 0),
                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        ASSERT_EQ(view->currentIndex().row(), row);
        ASSERT_TRUE(selection->isRowSelected(row)) << "the row is selected";
        ASSERT_WAIT_FOR(QApplication::focusWidget() == view);
    }

    // Replaces what the editor holds with the text, as typed.
    static void retype(QWidget *editor, const QString &text)
    {
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(editor, Qt::Key_Backspace);
        QTest::keyClicks(editor, text);
    }

    // F2 opens the cell's own line and the text replaces what it holds. Return ends it (and writes the row
    // where a row below takes the selection); else the grid taking the keyboard back hands it over.
    void editInLine(int row, const QString &column, const QString &text, bool byReturn = true)
    {
        editInLine(row, column, Retyped([text](const QString &) { return text; }), byReturn);
    }

    void editInLine(int row, const QString &column, const Retyped &text, bool byReturn = true)
    {
        ASSERT_NO_FATAL_FAILURE(goToCell(row, column));
        QTest::keyClick(grid_.tableView(), Qt::Key_F2);
        const auto editor = [] { return qobject_cast<QLineEdit *>(QApplication::focusWidget()); };
        VORN_WAIT_UNTIL(editor() != nullptr, 5000);
        ASSERT_NE(editor(), nullptr) << "no editor in the cell";
        opened_ = editor()->text();
        retype(editor(), text(opened_));
        // What Return starts once the editor has closed (the row's write, the next row selected) is done
        // before the next road.
        if (byReturn) {
            QTest::keyClick(editor(), Qt::Key_Return);
            ASSERT_WAIT_FOR(editor() == nullptr);
            VORN_WAIT_EVENTS_HANDLED();
        } else
            grid_.tableView()->setFocus();
    }

    // Ctrl+E opens the popup editor and the text replaces what it holds; Return closes it.
    void editInPopup(int row, const QString &column, const QString &text)
    {
        editInPopup(row, column, Retyped([text](const QString &) { return text; }));
    }

    void editInPopup(int row, const QString &column, const Retyped &text)
    {
        ASSERT_NO_FATAL_FAILURE(goToCell(row, column));
        QTest::keyClick(grid_.tableView(), Qt::Key_E, Qt::ControlModifier);
        VORN_WAIT_UNTIL(grid_.cellEditor() && grid_.cellEditor()->isVisible() &&
                            !grid_.cellEditor()->textView()->isFilling(),
                        20000);
        CellEditorControllerViewController *popup = grid_.cellEditor();
        ASSERT_TRUE(popup && popup->isVisible()) << "the popup did not open";
        opened_ = popup->stringValue();
        retype(popup->textView(), text(opened_));
        QTest::keyClick(popup->textView(), Qt::Key_Return);
        ASSERT_FALSE(popup->isVisible()) << "Return did not close the popup";
    }

    // Ctrl+I opens the record editor; each field named is retyped, in the order of its fields, and Return
    // ends it.
    void editInRecordEditor(int row, const QMap<QString, QString> &texts)
    {
        QMap<QString, Retyped> retyped;
        for (auto text = texts.cbegin(); text != texts.cend(); ++text)
            retyped.insert(text.key(), [typed = text.value()](const QString &) { return typed; });
        editInRecordEditor(row, retyped);
    }

    // The same, each field's text made from the one it opened with (the last one's kept in opened_).
    void editInRecordEditor(int row, const QMap<QString, Retyped> &texts)
    {
        ASSERT_NO_FATAL_FAILURE(goToCell(row, texts.firstKey()));
        QTest::keyClick(grid_.tableView(), Qt::Key_I, Qt::ControlModifier);
        ASSERT_NE(grid_.recordEditController(), nullptr);
        InputPanelController *panel = grid_.recordEditController()->inputPanelController();
        ASSERT_WAIT_FOR(panel->window() && panel->window()->isVisible() &&
                        QApplication::activeWindow() == panel->window());
        QWidget *last = nullptr;
        for (const InputPanelControllerFieldPtr &field : panel->getFields()) {
            if (!texts.contains(field->name()))
                continue;
            QWidget *input = field->inputField();
            ASSERT_NE(input, nullptr) << field->name().toStdString();
            if (auto *text = qobject_cast<ValueTextEdit *>(input)) {
                ASSERT_WAIT_FOR(!text->isFilling());
            }
            input->setFocus();
            const auto *line = qobject_cast<QLineEdit *>(input);
            const auto *lines = qobject_cast<ValueTextEdit *>(input);
            opened_ = line ? line->text() : lines ? lines->value() : QString();
            retype(input, texts.value(field->name())(opened_));
            last = input;
        }
        ASSERT_NE(last, nullptr);
        QTest::keyClick(last, Qt::Key_Return);
        ASSERT_FALSE(panel->window()->isVisible()) << "Return did not end the record editor";
    }

    // Each road typed in and the row left, which writes it.
    template <typename Text> void typeInLine(int row, const QString &column, const Text &text)
    {
        ASSERT_NO_FATAL_FAILURE(editInLine(row, column, text));
        ASSERT_NO_FATAL_FAILURE(leaveRow(row));
    }

    template <typename Text> void typeInPopup(int row, const QString &column, const Text &text)
    {
        ASSERT_NO_FATAL_FAILURE(editInPopup(row, column, text));
        ASSERT_NO_FATAL_FAILURE(leaveRow(row));
    }

    template <typename Texts> void typeInRecordEditor(int row, const Texts &texts)
    {
        ASSERT_NO_FATAL_FAILURE(editInRecordEditor(row, texts));
        ASSERT_NO_FATAL_FAILURE(leaveRow(row));
    }

    // Duplicate (Ctrl+D, an action of the window's menu) copies the row; leaving the copy writes it.
    void duplicate(int row, const QString &column)
    {
        ASSERT_NO_FATAL_FAILURE(goToCell(row, column));
        grid_.duplicate(nullptr);
        ASSERT_WAIT_FOR(fixture_->controller->rowEdits().editingRowNumber() > 0);
        const int copy = int(fixture_->controller->rowEdits().editingRowNumber()) - 1;
        ASSERT_NO_FATAL_FAILURE(leaveRow(copy));
    }

    // Moves the selection off the row, which ends its edit.
    void leave(int row)
    {
        grid_.tableView()->setFocus();
        grid_.tableView()->selectRow(row == 0 ? 1 : 0);
    }

    // Leaves the row and checks that it was written.
    void leaveRow(int row)
    {
        leave(row);
        ASSERT_NO_FATAL_FAILURE(rowEnded());
    }

    void rowEnded()
    {
        ASSERT_TRUE(fixture_->waitForIdle());
        ASSERT_EQ(fixture_->controller->rowEdits().editingRowNumber(), -1)
            << "not written: " << fixture_->alerts().join('\n').toStdString();
    }

protected:
    // The text the last editor opened with (of a record editor, its last field retyped).
    QString opened_;
};
