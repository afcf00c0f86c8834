#include "connection/ConnectionViewController.h"

#include "connection/ConnectionHelper.h"
#include "connection/ConnectionViewControllerDelegate.h"
#include "connection/GroupRowView.h"
#include "kit/LabelImages.h"
#include "kit/ShortcutVisualizer.h"
#include "platform/FileBookmarks.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{

QString connectionText(const char *text)
{
    return QCoreApplication::translate("connection", text);
}

QPushButton *button(const QString &title, QWidget *parent)
{
    auto *pushButton = new QPushButton(title, parent);
    pushButton->setAutoDefault(false);
    return pushButton;
}

} // namespace

ConnectionViewController::ConnectionViewController(UserDefaults *defaults,
                                                   std::unique_ptr<DatabaseTypeTraits> traits,
                                                   QObject *parent)
    : QObject(parent), model_(defaults),
      traits_(traits ? std::move(traits) : std::make_unique<DatabaseTypeTraits>()), editor_(model_, *traits_)
{
    form_ = new ConnectionEditForm(editor_,
                                   {[this] { cancelCreateConnection(); }, [this] { testConnection(); },
                                    [this] { createSaveConnection(); }, [this] { browseForLocalDatabase(); },
                                    [this] { return hasConnections(); }},
                                   this);
    testView_ = new ConnectionTestView([this] { continueAfterTest(); }, this);
    container_ = new QStackedWidget;
    connectionListView_ = createListView();
    container_->addWidget(connectionListView_);
    container_->addWidget(form_->view());
    container_->addWidget(testView_->view());
    container_->setCurrentWidget(connectionListView_);
    ShortcutVisualizer::setDelegateForView(container_, this);

    QObject::connect(&model_, &ConnectionListModel::modelReset, this, &ConnectionViewController::layOutRows);
    QObject::connect(&model_, &ConnectionListModel::selectionRequested, this,
                     &ConnectionViewController::showSelectedRow);
    QObject::connect(&model_, &ConnectionListModel::groupingRestored, this, [this](int grouping) {
        const QSignalBlocker blocker(groupBySelection_);
        groupBySelection_->setCurrentIndex(groupBySelection_->findData(grouping));
    });
    reloadConnections();
    setCanCancel(false);
}

ConnectionViewController::~ConnectionViewController()
{
    // A running test is given up when its object goes with us: its thread ends its own root.
    if (container_)
        ShortcutVisualizer::setDelegateForView(container_, nullptr);
    // The view belongs to the host once embedded; an unembedded one is ours.
    if (container_ && !container_->parent())
        delete container_;
}

QWidget *ConnectionViewController::view() const
{
    return container_;
}

QWidget *ConnectionViewController::createListView()
{
    auto *listView = new QWidget;
    auto *layout = new QVBoxLayout(listView);

    auto *top = new QHBoxLayout;
    searchField_ = new QLineEdit(listView);
    searchField_->setPlaceholderText(connectionText("Search"));
    searchField_->setClearButtonEnabled(true);
    searchField_->installEventFilter(this);
    QObject::connect(searchField_, &QLineEdit::textChanged, this,
                     [this](const QString &text) { model_.searchUpdated(text, false); });
    groupBySelection_ = new QComboBox(listView);
    const char *groupings[] = {"No grouping", "Group by server", "Group by database type", "Group by label",
                               "Group by user name"};
    for (int tag = 0; tag < 5; ++tag)
        groupBySelection_->addItem(connectionText(groupings[tag]), tag);
    QObject::connect(groupBySelection_, &QComboBox::activated, this,
                     [this](int item) { model_.groupingUpdated(groupBySelection_->itemData(item).toInt()); });
    top->addWidget(searchField_, 1);
    top->addWidget(groupBySelection_);
    layout->addLayout(top);

    connectionList_ = new QTableView(listView);
    connectionList_->setModel(&model_);
    connectionList_->setItemDelegate(new GroupRowView(connectionList_));
    connectionList_->setSelectionBehavior(QAbstractItemView::SelectRows);
    connectionList_->setSelectionMode(QAbstractItemView::SingleSelection);
    connectionList_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connectionList_->setShowGrid(false);
    connectionList_->setWordWrap(false);
    connectionList_->verticalHeader()->hide();
    connectionList_->verticalHeader()->setMinimumSectionSize(10);
    connectionList_->setIconSize(QSize(14, 14));
    auto *header = connectionList_->horizontalHeader();
    header->setSectionResizeMode(ConnectionListModel::LabelColumn, QHeaderView::Fixed);
    header->resizeSection(ConnectionListModel::LabelColumn, 24);
    header->setSectionResizeMode(ConnectionListModel::NameColumn, QHeaderView::Stretch);
    header->setSectionResizeMode(ConnectionListModel::TypeColumn, QHeaderView::Fixed);
    header->resizeSection(ConnectionListModel::TypeColumn, 110);
    connectionList_->setDragEnabled(true);
    connectionList_->setAcceptDrops(true);
    connectionList_->setDropIndicatorShown(true);
    connectionList_->setDragDropOverwriteMode(false);
    connectionList_->setDragDropMode(QAbstractItemView::InternalMove);
    connectionList_->setDefaultDropAction(Qt::MoveAction);
    connectionList_->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(connectionList_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                     &ConnectionViewController::tableSelectionChanged);
    QObject::connect(connectionList_, &QTableView::doubleClicked, this,
                     [this](const QModelIndex &index) { connectionListDoubleClick(index.row()); });
    layout->addWidget(connectionList_, 1);

    auto *buttons = new QHBoxLayout;
    createNewButton_ = button(QStringLiteral("+"), listView);
    createNewButton_->setToolTip(connectionText("New connection"));
    editButton_ = button(connectionText("Edit"), listView);
    duplicateButton_ = button(connectionText("Duplicate"), listView);
    removeButton_ = button(connectionText("Remove"), listView);
    optionsButton_ = new QToolButton(listView);
    optionsButton_->setText(connectionText("Label"));
    optionsButton_->setPopupMode(QToolButton::InstantPopup);
    changeLabelMenu_ = new QMenu(listView);
    fillLabelMenu();
    optionsButton_->setMenu(changeLabelMenu_);
    QObject::connect(connectionList_, &QTableView::customContextMenuRequested, this,
                     [this](const QPoint &at) {
                         if (model_.selectedConnection())
                             changeLabelMenu_->popup(connectionList_->viewport()->mapToGlobal(at));
                     });
    cancelButton_ = button(connectionText("Cancel"), listView);
    connectButton_ = button(connectionText("Connect"), listView);
    for (QWidget *widget : {static_cast<QWidget *>(createNewButton_), static_cast<QWidget *>(editButton_),
                            static_cast<QWidget *>(duplicateButton_), static_cast<QWidget *>(removeButton_),
                            static_cast<QWidget *>(optionsButton_)})
        buttons->addWidget(widget);
    buttons->addStretch();
    buttons->addWidget(cancelButton_);
    buttons->addWidget(connectButton_);
    layout->addLayout(buttons);
    QObject::connect(createNewButton_, &QPushButton::clicked, this, &ConnectionViewController::createNew);
    QObject::connect(editButton_, &QPushButton::clicked, this, &ConnectionViewController::editConnection);
    QObject::connect(duplicateButton_, &QPushButton::clicked, this,
                     &ConnectionViewController::duplicateConnection);
    QObject::connect(removeButton_, &QPushButton::clicked, this, &ConnectionViewController::removeConnection);
    QObject::connect(cancelButton_, &QPushButton::clicked, this, &ConnectionViewController::cancel);
    QObject::connect(connectButton_, &QPushButton::clicked, this, &ConnectionViewController::connect);
    setUpListShortcuts(listView);
    return listView;
}

void ConnectionViewController::fillLabelMenu()
{
    for (quint64 label = 0; label <= 9; ++label) {
        const QString title =
            label == 0 ? connectionText("No label") : ConnectionParameters::labelName(label);
        QAction *item = changeLabelMenu_->addAction(title);
        if (label > 0)
            item->setIcon(LabelImages::markForLabel(unsigned(label)));
        item->setData(label);
        QObject::connect(item, &QAction::triggered, this, [this, label] { changeLabel(label); });
    }
}

void ConnectionViewController::setUpListShortcuts(QWidget *listView)
{
    const auto shortcut = [listView](const QKeySequence &keys, auto slot, QObject *receiver) {
        auto *key = new QShortcut(keys, listView);
        key->setContext(Qt::WidgetWithChildrenShortcut);
        QObject::connect(key, &QShortcut::activated, receiver, slot);
    };
    shortcut(
        QKeySequence(Qt::CTRL | Qt::Key_Plus), [this] { createNew(); }, this);
    shortcut(
        QKeySequence(Qt::CTRL | Qt::Key_F), [this] { selectSearch(); }, this);
    shortcut(
        QKeySequence(Qt::Key_Return),
        [this] {
            if (!searchField_->hasFocus() && connectButton_->isEnabled())
                connect();
        },
        this);
}

void ConnectionViewController::showMode(Mode mode)
{
    mode_ = mode;
    container_->setCurrentIndex(int(mode));
}

void ConnectionViewController::setCanCancel(bool canCancel)
{
    cancelButton_->setVisible(canCancel);
}

bool ConnectionViewController::hasConnections() const
{
    return !model_.allConnections().isEmpty();
}

void ConnectionViewController::setSelectedConnection(const ConnectionParametersPtr &connection)
{
    model_.setSelectedConnection(connection);
    validateInterface();
}

void ConnectionViewController::selectSearch()
{
    searchField_->setFocus();
}

void ConnectionViewController::reloadConnections()
{
    {
        const QSignalBlocker blocker(searchField_);
        searchField_->clear();
    }
    model_.reloadConnections();
    validateInterface();
}

void ConnectionViewController::layOutRows()
{
    connectionList_->clearSpans();
    for (int row = 0; row < model_.rowCount(); ++row) {
        const bool header = model_.isHeaderRow(row);
        if (header)
            connectionList_->setSpan(row, 0, 1, ConnectionListModel::ColumnCount);
        connectionList_->setRowHeight(row, header ? 19 : 17);
    }
    validateInterface();
}

void ConnectionViewController::showSelectedRow(int row)
{
    syncingSelection_ = true;
    connectionList_->clearSelection();
    if (row >= 0) {
        connectionList_->selectRow(row);
        connectionList_->scrollTo(model_.index(row, ConnectionListModel::NameColumn));
    }
    syncingSelection_ = false;
    validateInterface();
}

void ConnectionViewController::tableSelectionChanged()
{
    if (syncingSelection_)
        return;
    const QModelIndexList rows = connectionList_->selectionModel()->selectedRows();
    model_.selectRow(rows.isEmpty() ? -1 : rows.first().row());
    validateInterface();
}

void ConnectionViewController::validateInterface()
{
    const bool selected = model_.selectedConnection() != nullptr;
    for (QWidget *widget : {static_cast<QWidget *>(connectButton_), static_cast<QWidget *>(optionsButton_),
                            static_cast<QWidget *>(editButton_), static_cast<QWidget *>(duplicateButton_),
                            static_cast<QWidget *>(removeButton_)})
        widget->setEnabled(selected);
    form_->validate();
}

bool ConnectionViewController::eventFilter(QObject *watched, QEvent *event)
{
    // The down arrow leaves the search field for the list.
    if (watched == searchField_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Down) {
        connectionList_->setFocus();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void ConnectionViewController::connect()
{
    const ConnectionParametersPtr connection = model_.selectedConnection();
    if (!connection)
        return;
    // A database file has no password to look up.
    const std::optional<QString> password =
        traits_->hasLocalDatabaseFileConnection(connection->databaseType())
            ? QString("")
            : ConnectionHelper::passwordFromKeychainType(connection->databaseType(), connection->server(),
                                                         connection->port(), connection->database(),
                                                         connection->userName());
    if (!password) {
        // Without a keyring item the user types the password in the edit form, whose save connects.
        openEditForm([this] { editor_.editConnectionToConnect(model_.selectedConnection()); });
        form_->password()->setFocus();
        return;
    }
    connection->setPassword(*password);
    handOver(connection);
}

void ConnectionViewController::handOver(const ConnectionParametersPtr &connection)
{
    if (delegate_)
        delegate_->connectionViewControllerWantsToConnect(this, connection);
    model_.rememberOpenedConnection(connection);
}

void ConnectionViewController::connectionListDoubleClick(int row)
{
    if (model_.isHeaderRow(row) || !model_.connectionAt(row))
        return;
    model_.setSelectedConnection(model_.connectionAt(row));
    connect();
}

void ConnectionViewController::cancel()
{
    if (delegate_)
        delegate_->connectionViewControllerWantsToCancel(this);
}

void ConnectionViewController::removeConnection()
{
    const ConnectionParametersPtr connection = model_.selectedConnection();
    if (!connection)
        return;
    const QString name = connection->connectionName();
    QMessageBox alert(QMessageBox::Warning, QCoreApplication::applicationName(),
                      connectionText("Are you sure you want to remove the '%1' connection?").arg(name));
    QString consequence = connectionText("Removing a connection can not be undone.");
    if (ConnectionHelper::hasKeychainItemType(connection->databaseType(), connection->server(),
                                              connection->port(), connection->database(),
                                              connection->userName()))
        consequence += u' ' + connectionText("Note that the password for the '%1' connection will remain in "
                                             "the desktop's keyring; to remove it use the keyring's manager "
                                             "(e.g. Passwords and Keys).")
                                  .arg(name);
    alert.setInformativeText(consequence);
    QPushButton *remove = alert.addButton(connectionText("Remove"), QMessageBox::AcceptRole);
    alert.addButton(connectionText("Cancel"), QMessageBox::RejectRole);
    alert.setDefaultButton(remove);
    alert.setWindowModality(Qt::ApplicationModal);
    alert.exec();
    if (alert.clickedButton() != remove)
        return;
    model_.removeSelectedConnection();
    validateInterface();
}

void ConnectionViewController::changeLabel(quint64 label)
{
    model_.changeLabelOfSelection(label);
    validateInterface();
}

void ConnectionViewController::reset()
{
    if (delegate_)
        delegate_->connectionViewControllerEnteredListMode(this);
    if (mode_ != Mode::List) {
        showMode(Mode::List);
        selectSearch();
    }
    reloadConnections();
}

void ConnectionViewController::externalCancelEdit()
{
    if (mode_ == Mode::Edit)
        cancelCreateConnection();
    else if (mode_ == Mode::Test)
        continueAfterTest();
}

void ConnectionViewController::enterEditMode()
{
    if (delegate_)
        delegate_->connectionViewControllerEnteredEditMode(this);
}

void ConnectionViewController::createNew()
{
    enterEditMode();
    editor_.createNew();
    form_->write();
    showMode(Mode::Edit);
    form_->connectionName()->selectAll();
    form_->connectionName()->setFocus();
    validateInterface();
}

void ConnectionViewController::editConnection()
{
    if (!model_.selectedConnection())
        return;
    openEditForm([this] { editor_.editConnection(model_.selectedConnection()); });
}

void ConnectionViewController::openEditForm(const std::function<void()> &fill)
{
    enterEditMode();
    fill();
    form_->write();
    showMode(Mode::Edit);
    form_->connectionName()->setFocus();
    validateInterface();
}

void ConnectionViewController::duplicateConnection()
{
    if (!model_.selectedConnection())
        return;
    enterEditMode();
    editor_.duplicateConnection(model_.selectedConnection());
    form_->write();
    showMode(Mode::Edit);
    form_->connectionName()->setFocus();
    validateInterface();
}

void ConnectionViewController::changeDatabaseType(int item)
{
    form_->changeDatabaseType(item);
    validateInterface();
}

void ConnectionViewController::createSaveConnection()
{
    form_->read();
    if (!editor_.isComplete())
        return;
    if (delegate_)
        delegate_->connectionViewControllerEnteredListMode(this);
    const QString name = editor_.form().name;
    const bool connectAfterSave = editor_.connectsOnSave();
    const ConnectionParametersPtr connection = editor_.editingConnection();
    const ConnectionEditor::SaveResult saved = editor_.save();
    showMode(Mode::List);
    selectSearch();
    validateInterface();
    // The typed password is the one to connect with, whether or not the keyring took it; connecting,
    // the keyboard belongs to the connection's window, and the password is kept for the run anyway.
    if (connectAfterSave && saved != ConnectionEditor::SaveResult::NotSaved)
        handOver(connection);
    else if (saved == ConnectionEditor::SaveResult::PasswordNotStored)
        showPasswordNotStored(name);
}

void ConnectionViewController::showPasswordNotStored(const QString &name)
{
    auto *alert = new QMessageBox(
        QMessageBox::Warning, QCoreApplication::applicationName(),
        connectionText("The password of the '%1' connection could not be stored in the keyring.").arg(name),
        QMessageBox::Ok, container_->window());
    alert->setInformativeText(
        connectionText("The connection is saved without it. Vorn keeps the password until you quit, so "
                       "connecting again does not ask for it; after that Vorn asks again."));
    alert->setWindowModality(Qt::WindowModal);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->open();
}

void ConnectionViewController::cancelCreateConnection()
{
    if (delegate_)
        delegate_->connectionViewControllerEnteredListMode(this);
    editor_.cancel();
    showMode(Mode::List);
    selectSearch();
    validateInterface();
}

void ConnectionViewController::browseForLocalDatabase()
{
    const QUrl url = QFileDialog::getOpenFileUrl(container_, connectionText("Choose a local database file"));
    if (!url.isEmpty())
        chooseLocalDatabaseFile(url);
    validateInterface();
}

void ConnectionViewController::chooseLocalDatabaseFile(const QUrl &url)
{
    const QString file = url.toString(QUrl::FullyEncoded);
    form_->setLocalFile(file);
    // Without a bookmark the file field is still set; a test then asks to choose the file again.
    const QByteArray bookmark = FileBookmarks::bookmarkDataForFile(file);
    if (!bookmark.isEmpty())
        ConnectionParameters::storeBookmark(bookmark, file);
    validateInterface();
}

void ConnectionViewController::testConnection()
{
    form_->read();
    if (!editor_.isComplete())
        return;
    editor_.acceptTypedLocalFile();
    form_->setLocalFile(editor_.form().localFile);
    showMode(Mode::Test);

    const ConnectionForm &form = editor_.form();
    ConnectionTest::Target target;
    target.type = form.type;
    target.localFile = editor_.isLocalFileType();
    target.server = form.server;
    target.port = form.port;
    target.database = target.localFile ? form.localFile : form.database;
    target.userName = form.userName;
    target.password = form.password;
    testView_->start(target);
}

void ConnectionViewController::continueAfterTest()
{
    testView_->stop();
    showMode(Mode::Edit);
    validateInterface();
}

QList<VisualShortcut> ConnectionViewController::visualShortcuts()
{
    const auto entry = [](QWidget *view, const QString &key,
                          Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        return VisualShortcut::visualShortCutWithView(view, key, modifiers, view->isEnabled());
    };
    if (!container_ || container_->isHidden())
        return {};
    switch (mode_) {
    case Mode::List: {
        QList<VisualShortcut> entries{entry(createNewButton_, "+", Qt::ControlModifier),
                                      entry(connectButton_, "\r")};
        if (!cancelButton_->isHidden())
            entries.append(entry(cancelButton_, "\033"));
        entries.append(entry(searchField_, "f", Qt::ControlModifier));
        return entries;
    }
    case Mode::Edit:
        return {entry(form_->createSaveButton(), "\r"),
                entry(form_->testConnectionButton(), "t", Qt::ControlModifier),
                entry(form_->cancelCreationButton(), QStringLiteral("⎋"))};
    case Mode::Test:
        return {entry(testView_->continueButton(), QStringLiteral("⎋"))};
    }
    return {};
}
