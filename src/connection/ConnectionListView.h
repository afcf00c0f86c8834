#pragma once

#include <QObject>

#include <functional>

class ConnectionListModel;
class QHBoxLayout;
class QComboBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableView;
class QWidget;

// The connection chooser's list: the saved connections' table (group headers span it, rows reorder
// by dragging) with its search field and grouping popup, the label menu, and the buttons under it.
// Keeps the table's selection and the model's in step and the row buttons enabled while a connection
// is selected; what the buttons and keys do is the owner's. Main thread only.
class ConnectionListView : public QObject
{
public:
    // What the buttons, the label menu, a double click and the Return key ask of the owner; changed
    // follows every change of the rows or of the selection.
    struct Actions {
        std::function<void()> createNew;
        std::function<void()> edit;
        std::function<void()> duplicate;
        std::function<void()> remove;
        std::function<void()> cancel;
        std::function<void()> connect;
        std::function<void(quint64)> changeLabel;
        std::function<void(int)> doubleClick;
        std::function<void()> changed;
    };

    ConnectionListView(ConnectionListModel &model, Actions actions, QObject *parent = nullptr);

    // Unparented: its owner puts it in its layout.
    QWidget *view() const { return view_; }
    void selectSearch();
    // Empties the search field without searching anew.
    void clearSearch();
    // The row buttons follow whether a connection is selected.
    void validate();

    QTableView *connectionList() const { return connectionList_; }
    QLineEdit *searchField() const { return searchField_; }
    QComboBox *groupBySelection() const { return groupBySelection_; }
    QMenu *changeLabelMenu() const { return changeLabelMenu_; }
    QPushButton *connectButton() const { return connectButton_; }
    QPushButton *cancelButton() const { return cancelButton_; }
    QPushButton *createNewButton() const { return createNewButton_; }
    QPushButton *editButton() const { return editButton_; }
    QPushButton *duplicateButton() const { return duplicateButton_; }
    QPushButton *removeButton() const { return removeButton_; }
    QPushButton *optionsButton() const { return optionsButton_; }

private:
    void createTable();
    QHBoxLayout *createButtons();
    void fillLabelMenu();
    void setUpShortcuts();
    // Selects the one connection the search left, if it left one.
    void selectSingleMatch();
    void layOutRows();
    void showSelectedRow(int row);
    void tableSelectionChanged();
    bool eventFilter(QObject *watched, QEvent *event) override;

    ConnectionListModel &model_;
    Actions actions_;
    bool syncingSelection_ = false;

    QWidget *view_ = nullptr;
    QTableView *connectionList_ = nullptr;
    QLineEdit *searchField_ = nullptr;
    QComboBox *groupBySelection_ = nullptr;
    QMenu *changeLabelMenu_ = nullptr;
    QPushButton *connectButton_ = nullptr;
    QPushButton *cancelButton_ = nullptr;
    QPushButton *createNewButton_ = nullptr;
    QPushButton *editButton_ = nullptr;
    QPushButton *duplicateButton_ = nullptr;
    QPushButton *removeButton_ = nullptr;
    QPushButton *optionsButton_ = nullptr;
};
