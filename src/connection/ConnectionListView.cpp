/*
 * Builds the connection pane, a search field and grouping choice, the table of connections and a
 * row of buttons, and connects them to the model and to the Actions callbacks. User input goes to
 * the model (search text, grouping, selected row) and commands go to actions_. The model answers
 * through modelReset, which lays out spans and heights again, selectionRequested, which selects
 * the row in the table, and groupingRestored, which sets the choice shown. syncingSelection_ keeps
 * a selection the model asked for from being sent back to it, and actions_.changed follows each
 * layout or selection change.
 */
#include "connection/ConnectionListView.h"

#include "connection/ConnectionListModel.h"
#include "connection/ConnectionListTable.h"
#include "connection/GroupRowView.h"
#include "connection/PaneButton.h"
#include "kit/LabelImages.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>

namespace
{

QString connectionText(const char *text)
{
    return QCoreApplication::translate("connection", text);
}

} // namespace

ConnectionListView::ConnectionListView(ConnectionListModel &model, Actions actions, QObject *parent)
    : QObject(parent), model_(model), actions_(std::move(actions))
{
    view_ = new QWidget;
    auto *layout = new QVBoxLayout(view_);

    auto *top = new QHBoxLayout;
    searchField_ = new QLineEdit(view_);
    searchField_->setPlaceholderText(connectionText("Search"));
    searchField_->setClearButtonEnabled(true);
    // Seen by eventFilter, which sends the down arrow on to the list.
    searchField_->installEventFilter(this);
    // Typed text is passed as not from the controller, so text whose trimmed form is unchanged
    // does nothing.
    connect(searchField_, &QLineEdit::textChanged, this,
            [this](const QString &text) { model_.searchUpdated(text, false); });
    groupBySelection_ = new QComboBox(view_);
    // The item data is the position, 0 to 4, which follows the order of
    // ConnectionListModel::Grouping.
    const char *groupings[] = {"No grouping", "Group by server", "Group by database type", "Group by label",
                               "Group by user name"};
    for (int tag = 0; tag < 5; ++tag)
        groupBySelection_->addItem(connectionText(groupings[tag]), tag);
    // activated is emitted only on the user's choice, so setting the shown grouping in code does
    // not call back into the model.
    connect(groupBySelection_, &QComboBox::activated, this,
            [this](int item) { model_.groupingUpdated(groupBySelection_->itemData(item).toInt()); });
    top->addWidget(searchField_, 1);
    top->addWidget(groupBySelection_);
    layout->addLayout(top);
    createTable();
    layout->addWidget(connectionList_, 1);
    layout->addLayout(createButtons());
    setUpShortcuts();

    connect(&model_, &ConnectionListModel::modelReset, this, &ConnectionListView::layOutRows);
    connect(&model_, &ConnectionListModel::selectionRequested, this, &ConnectionListView::showSelectedRow);
    connect(&model_, &ConnectionListModel::groupingRestored, this, [this](int grouping) {
        // Blocked so restoring the shown item emits no index change.
        const QSignalBlocker blocker(groupBySelection_);
        groupBySelection_->setCurrentIndex(groupBySelection_->findData(grouping));
    });
}

void ConnectionListView::createTable()
{
    connectionList_ = new ConnectionListTable(view_);
    // selectionModel() exists only once the model is set, so the connection to selectionChanged
    // below must come after this line.
    connectionList_->setModel(&model_);
    connectionList_->setItemDelegate(new GroupRowView(connectionList_));
    connectionList_->setSelectionBehavior(QAbstractItemView::SelectRows);
    connectionList_->setSelectionMode(QAbstractItemView::SingleSelection);
    connectionList_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connectionList_->setShowGrid(false);
    connectionList_->setWordWrap(false);
    connectionList_->verticalHeader()->hide();
    // Lowered so the 17- and 19-pixel heights set in layOutRows are not raised to a larger
    // minimum.
    connectionList_->verticalHeader()->setMinimumSectionSize(10);
    connectionList_->setIconSize(QSize(14, 14));
    auto *header = connectionList_->horizontalHeader();
    // Fixed widths of 24 for the label mark and 110 for the type; the name takes the rest.
    header->setSectionResizeMode(ConnectionListModel::LabelColumn, QHeaderView::Fixed);
    header->resizeSection(ConnectionListModel::LabelColumn, 24);
    header->setSectionResizeMode(ConnectionListModel::NameColumn, QHeaderView::Stretch);
    header->setSectionResizeMode(ConnectionListModel::TypeColumn, QHeaderView::Fixed);
    header->resizeSection(ConnectionListModel::TypeColumn, 110);
    // Rows are only moved within the table; whether a drop is allowed is decided by the model's
    // canDropMimeData.
    connectionList_->setDragEnabled(true);
    connectionList_->setAcceptDrops(true);
    connectionList_->setDropIndicatorShown(true);
    connectionList_->setDragDropOverwriteMode(false);
    connectionList_->setDragDropMode(QAbstractItemView::InternalMove);
    connectionList_->setDefaultDropAction(Qt::MoveAction);
    connectionList_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(connectionList_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &ConnectionListView::tableSelectionChanged);
    connect(connectionList_, &QTableView::doubleClicked, this,
            [this](const QModelIndex &index) { actions_.doubleClick(index.row()); });
}

QHBoxLayout *ConnectionListView::createButtons()
{
    auto *buttons = new QHBoxLayout;
    createNewButton_ = paneButton(QStringLiteral("+"), view_);
    createNewButton_->setToolTip(connectionText("New connection"));
    editButton_ = paneButton(connectionText("Edit"), view_);
    duplicateButton_ = paneButton(connectionText("Duplicate"), view_);
    removeButton_ = paneButton(connectionText("Remove"), view_);
    // A push button with a menu keeps room for its arrow beside the word, as a tool button does not.
    optionsButton_ = paneButton(connectionText("Label"), view_);
    changeLabelMenu_ = new QMenu(view_);
    fillLabelMenu();
    optionsButton_->setMenu(changeLabelMenu_);
    // The Label menu is also the context menu, offered only while a connection is selected.
    connect(connectionList_, &QTableView::customContextMenuRequested, this, [this](const QPoint &at) {
        if (model_.selectedConnection())
            changeLabelMenu_->popup(connectionList_->viewport()->mapToGlobal(at));
    });
    cancelButton_ = paneButton(connectionText("Cancel"), view_);
    connectButton_ = paneButton(connectionText("Connect"), view_);
    // Left side: new, edit, duplicate, remove and label; the stretch pushes cancel and connect to
    // the right.
    for (QWidget *widget : {static_cast<QWidget *>(createNewButton_), static_cast<QWidget *>(editButton_),
                            static_cast<QWidget *>(duplicateButton_), static_cast<QWidget *>(removeButton_),
                            static_cast<QWidget *>(optionsButton_)})
        buttons->addWidget(widget);
    buttons->addStretch();
    buttons->addWidget(cancelButton_);
    buttons->addWidget(connectButton_);
    connect(createNewButton_, &QPushButton::clicked, this, [this] { actions_.createNew(); });
    connect(editButton_, &QPushButton::clicked, this, [this] { actions_.edit(); });
    connect(duplicateButton_, &QPushButton::clicked, this, [this] { actions_.duplicate(); });
    connect(removeButton_, &QPushButton::clicked, this, [this] { actions_.remove(); });
    connect(cancelButton_, &QPushButton::clicked, this, [this] { actions_.cancel(); });
    connect(connectButton_, &QPushButton::clicked, this, [this] { actions_.connect(); });
    return buttons;
}

void ConnectionListView::fillLabelMenu()
{
    // Entry 0 clears the label; 1 to 9 get their name and mark, and the number travels in the
    // item's data and in the callback.
    for (quint64 label = 0; label <= 9; ++label) {
        const QString title =
            label == 0 ? connectionText("No label") : ConnectionParameters::labelName(label);
        QAction *item = changeLabelMenu_->addAction(title);
        if (label > 0)
            item->setIcon(LabelImages::markForLabel(unsigned(label)));
        item->setData(label);
        connect(item, &QAction::triggered, this, [this, label] { actions_.changeLabel(label); });
    }
}

void ConnectionListView::setUpShortcuts()
{
    const auto shortcut = [this](const QKeySequence &keys, const std::function<void()> &slot) {
        auto *key = new QShortcut(keys, view_);
        // Active while focus is anywhere inside the pane, the search field included.
        key->setContext(Qt::WidgetWithChildrenShortcut);
        connect(key, &QShortcut::activated, this, slot);
    };
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Plus), [this] { actions_.createNew(); });
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_F), [this] { selectSearch(); });
    // Return (and keypad Enter) connects, also straight from a search that left one connection.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter})
        shortcut(QKeySequence(key), [this] {
            // From the search field a lone remaining connection is selected first, so Return
            // connects to it.
            if (searchField_->hasFocus())
                selectSingleMatch();
            // Connects only when the Connect button is enabled at that moment.
            if (connectButton_->isEnabled())
                actions_.connect();
        });
}

void ConnectionListView::selectSingleMatch()
{
    ConnectionParametersPtr match;
    for (const ConnectionParametersPtr &row : model_.rows()) {
        if (ConnectionListModel::isHeader(*row))
            continue;
        // A second connection means the match is not single: nothing is selected. Rows header a, y
        // select y; header a, y, x select nothing.
        if (match)
            return;
        match = row;
    }
    if (match)
        model_.setSelectedConnection(match);
}

void ConnectionListView::selectSearch()
{
    searchField_->setFocus();
}

void ConnectionListView::clearSearch()
{
    // Blocked so clearing the field starts no search; the model keeps its last match.
    const QSignalBlocker blocker(searchField_);
    searchField_->clear();
}

void ConnectionListView::validate()
{
    // Every button that works on a selected connection follows whether there is one; new and
    // cancel stay enabled.
    const bool selected = model_.selectedConnection() != nullptr;
    for (QWidget *widget : {static_cast<QWidget *>(connectButton_), static_cast<QWidget *>(optionsButton_),
                            static_cast<QWidget *>(editButton_), static_cast<QWidget *>(duplicateButton_),
                            static_cast<QWidget *>(removeButton_)})
        widget->setEnabled(selected);
}

void ConnectionListView::layOutRows()
{
    // Rows shift on every reset, so old spans are cleared before each header is spanned over all
    // columns.
    connectionList_->clearSpans();
    for (int row = 0; row < model_.rowCount(); ++row) {
        const bool header = model_.isHeaderRow(row);
        if (header)
            connectionList_->setSpan(row, 0, 1, ConnectionListModel::ColumnCount);
        connectionList_->setRowHeight(row, header ? 19 : 17);
    }
    actions_.changed();
}

void ConnectionListView::showSelectedRow(int row)
{
    // The table's selectionChanged fires during these calls; the flag keeps tableSelectionChanged
    // from sending it back to the model.
    syncingSelection_ = true;
    connectionList_->clearSelection();
    if (row >= 0) {
        connectionList_->selectRow(row);
        // Scrolled to the name column so the selected row comes into sight.
        connectionList_->scrollTo(model_.index(row, ConnectionListModel::NameColumn));
    }
    syncingSelection_ = false;
    actions_.changed();
}

void ConnectionListView::tableSelectionChanged()
{
    if (syncingSelection_)
        return;
    const QModelIndexList rows = connectionList_->selectionModel()->selectedRows();
    // Single selection, so the first selected row is the only one; none selected sends -1.
    model_.selectRow(rows.isEmpty() ? -1 : rows.first().row());
    actions_.changed();
}

bool ConnectionListView::eventFilter(QObject *watched, QEvent *event)
{
    // The down arrow leaves the search field for the list.
    if (watched == searchField_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Down) {
        connectionList_->setFocus();
        // Consumed so the search field does not also handle the key.
        return true;
    }
    return QObject::eventFilter(watched, event);
}
