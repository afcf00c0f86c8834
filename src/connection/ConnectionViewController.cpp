/*
 * The connection chooser's controller: it stacks the list, the edit form and the test view in one
 * stacked widget and shows one of them according to its mode. Each view's buttons call back into
 * this controller, which changes the model or the editor and then revalidates both the list and
 * the form. Connecting takes the selected connection's password from the keyring, or none for a
 * local file, and hands the connection to the delegate. The delegate is also told whenever the
 * controller enters list or edit mode. The shortcuts it reports for display follow the current
 * mode.
 */
#include "connection/ConnectionViewController.h"

#include "connection/ConnectionHelper.h"
#include "connection/ConnectionViewControllerDelegate.h"
#include "kit/ShortcutVisualizer.h"
#include "platform/FileBookmarks.h"
#include "platform/Keychain.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>

namespace
{

QString connectionText(const char *text)
{
    return QCoreApplication::translate("connection", text);
}

} // namespace

// editor_ takes references to model_ and *traits_, so both must be declared before it; a null
// traits argument falls back to the default traits.
ConnectionViewController::ConnectionViewController(UserDefaults *defaults,
                                                   std::unique_ptr<DatabaseTypeTraits> traits,
                                                   QObject *parent)
    : QObject(parent), model_(defaults),
      traits_(traits ? std::move(traits) : std::make_unique<DatabaseTypeTraits>()), editor_(model_, *traits_)
{
    // The callbacks are given by position, so their order must match the form's actions.
    form_ = new ConnectionEditForm(editor_,
                                   {[this] { cancelCreateConnection(); }, [this] { testConnection(); },
                                    [this] { createSaveConnection(); }, [this] { browseForLocalDatabase(); },
                                    [this] { return hasConnections(); }},
                                   this);
    testView_ = new ConnectionTestView([this] { continueAfterTest(); }, this);
    // In the order of ConnectionListView::Actions: create, edit, duplicate, remove, cancel,
    // connect, label, double click, and the change notice that revalidates.
    list_ = new ConnectionListView(
        model_,
        {[this] { createNew(); }, [this] { editConnection(); }, [this] { duplicateConnection(); },
         [this] { removeConnection(); }, [this] { cancel(); }, [this] { connect(); },
         [this](quint64 label) { changeLabel(label); }, [this](int row) { connectionListDoubleClick(row); },
         [this] { validateInterface(); }},
        this);
    // showMode uses the mode's value as the page index, so these pages must be added in the order
    // of the Mode values: list, form, test.
    container_ = new QStackedWidget;
    container_->addWidget(list_->view());
    container_->addWidget(form_->view());
    container_->addWidget(testView_->view());
    container_->setCurrentWidget(list_->view());
    ShortcutVisualizer::setDelegateForView(container_, this);
    reloadConnections();
    // The cancel button starts hidden; a host that can be dismissed, such as the panel, shows it.
    setCanCancel(false);
}

// Clears the visualizer's delegate before the controller goes, since the container may outlive it
// in the host's layout.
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

void ConnectionViewController::showMode(Mode mode)
{
    mode_ = mode;
    // Relies on the page order set in the constructor.
    container_->setCurrentIndex(int(mode));
}

void ConnectionViewController::setCanCancel(bool canCancel)
{
    list_->cancelButton()->setVisible(canCancel);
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

void ConnectionViewController::selectForDocument(const ConnectionParameters &documentConnection)
{
    model_.selectForDocument(documentConnection);
    validateInterface();
}

void ConnectionViewController::selectSearch()
{
    list_->selectSearch();
}

void ConnectionViewController::reloadConnections()
{
    list_->clearSearch();
    model_.reloadConnections();
    validateInterface();
}

void ConnectionViewController::validateInterface()
{
    list_->validate();
    form_->validate();
}

// Connects the model's selection, so callers that act on a row must select it first; with no
// selection nothing happens.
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
    // No value means the keyring has no item for the connection; an empty string is a valid
    // password and connects.
    if (!password) {
        // Without a keyring item the user types the password in the edit form, whose save connects.
        openEditForm([this] { editor_.editConnectionToConnect(model_.selectedConnection()); });
        // The password is the one field missing, so the keyboard goes there.
        form_->password()->setFocus();
        return;
    }
    connection->setPassword(*password);
    handOver(connection);
}

// The delegate is told first; with the panel, the sheet is closed by the time the connection is
// remembered as opened.
void ConnectionViewController::handOver(const ConnectionParametersPtr &connection)
{
    if (delegate_)
        delegate_->connectionViewControllerWantsToConnect(this, connection);
    model_.rememberOpenedConnection(connection);
}

// A double click on a group header or on an empty row does nothing.
void ConnectionViewController::connectionListDoubleClick(int row)
{
    if (model_.isHeaderRow(row) || !model_.connectionAt(row))
        return;
    // connect() reads the selection, so the clicked row becomes the selection before it.
    model_.setSelectedConnection(model_.connectionAt(row));
    connect();
}

void ConnectionViewController::cancel()
{
    if (delegate_)
        delegate_->connectionViewControllerWantsToCancel(this);
}

// Does nothing without a selection; the removal needs the explicit Remove click.
void ConnectionViewController::removeConnection()
{
    const ConnectionParametersPtr connection = model_.selectedConnection();
    if (!connection)
        return;
    const QString name = connection->connectionName();
    QMessageBox alert(QMessageBox::Warning, QCoreApplication::applicationName(),
                      connectionText("Are you sure you want to remove the '%1' connection?").arg(name));
    QString consequence = connectionText("Removing a connection cannot be undone.");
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
    // exec blocks until the alert closes; Escape or closing it counts as not removing.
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

// Called before each showing: the delegate hears list mode even if the view was already there.
void ConnectionViewController::reset()
{
    if (delegate_)
        delegate_->connectionViewControllerEnteredListMode(this);
    // The search field gets the keyboard only when coming back from the form or the test;
    // reloadConnections then empties it.
    if (mode_ != Mode::List) {
        showMode(Mode::List);
        selectSearch();
    }
    reloadConnections();
}

// In list mode nothing happens; the panel handles Escape there itself.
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

// The whole name is selected so that typing replaces the new connection's default name.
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

// fill loads the editor between the delegate's notice and write(), which copies the editor's
// values into the form's widgets.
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

// The widgets are read into the editor first; an incomplete form stays open and nothing is saved.
void ConnectionViewController::createSaveConnection()
{
    form_->read();
    if (!editor_.isComplete())
        return;
    if (delegate_)
        delegate_->connectionViewControllerEnteredListMode(this);
    // Name, connect flag and connection are taken before save(), so what follows uses the values
    // the form held when saved.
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
    // A keyring that is missing altogether says so in a notice of its own, once for the run, whichever
    // call found it missing first; a second alert over it would only repeat it.
    else if (saved == ConnectionEditor::SaveResult::PasswordNotStored && !Keychain::shared().isMissing())
        showPasswordNotStored(name);
}

// Window-modal and opened without blocking; it deletes itself once closed.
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
    // An empty URL means the file dialog was cancelled; the form is revalidated either way.
    if (!url.isEmpty())
        chooseLocalDatabaseFile(url);
    validateInterface();
}

void ConnectionViewController::chooseLocalDatabaseFile(const QUrl &url)
{
    // The fully encoded URL string is both the form's file text and the key the bookmark is stored
    // under.
    const QString file = url.toString(QUrl::FullyEncoded);
    form_->setLocalFile(file);
    // Without a bookmark the file field is still set; a test then asks to choose the file again.
    const QByteArray bookmark = FileBookmarks::bookmarkDataForFile(file);
    if (!bookmark.isEmpty())
        ConnectionParameters::storeBookmark(bookmark, file);
    validateInterface();
}

// Like saving, an incomplete form does not start a test and stays in edit mode.
void ConnectionViewController::testConnection()
{
    form_->read();
    if (!editor_.isComplete())
        return;
    // A typed local file is taken up and written back to the field, so the form shows the text the
    // test uses.
    editor_.acceptTypedLocalFile();
    form_->setLocalFile(editor_.form().localFile);
    showMode(Mode::Test);

    const ConnectionForm &form = editor_.form();
    ConnectionTest::Target target;
    target.type = form.type;
    target.localFile = editor_.isLocalFileType();
    target.server = form.server;
    target.port = form.port;
    // For a local-file type the database is the file's text, which the test resolves to a path on
    // its worker.
    target.database = target.localFile ? form.localFile : form.database;
    target.userName = form.userName;
    target.password = form.password;
    // Starting gives up any earlier test, whose result then no longer reaches the view.
    testView_->start(target);
}

// Both Cancel and Continue come here; stop() acts only while the test still runs, and the form's
// values are kept.
void ConnectionViewController::continueAfterTest()
{
    testView_->stop();
    showMode(Mode::Edit);
    validateInterface();
}

// Each entry is shown enabled only while its widget is enabled.
QList<VisualShortcut> ConnectionViewController::visualShortcuts()
{
    const auto entry = [](QWidget *view, const QString &key,
                          Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        return VisualShortcut::visualShortCutWithView(view, key, modifiers, view->isEnabled());
    };
    // A hidden chooser reports no shortcuts.
    if (!container_ || container_->isHidden())
        return {};
    switch (mode_) {
    case Mode::List: {
        QList<VisualShortcut> entries{entry(list_->createNewButton(), "+", Qt::ControlModifier),
                                      entry(list_->connectButton(), "\r")};
        // The Escape entry is listed only while the cancel button is shown, as setCanCancel
        // decides.
        if (!list_->cancelButton()->isHidden())
            entries.append(entry(list_->cancelButton(), "\033"));
        entries.append(entry(list_->searchField(), "f", Qt::ControlModifier));
        return entries;
    }
    case Mode::Edit:
        return {entry(form_->createSaveButton(), "\r"),
                entry(form_->testConnectionButton(), "t", Qt::ControlModifier),
                entry(form_->cancelCreationButton(), QStringLiteral("⎋"))};
    case Mode::Test:
        return {entry(testView_->continueButton(), QStringLiteral("⎋"))};
    }
    // Reached only if mode_ holds a value outside the three cases.
    return {};
}
