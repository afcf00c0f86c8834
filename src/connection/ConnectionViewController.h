#pragma once

#include "connection/ConnectionEditForm.h"
#include "connection/ConnectionEditor.h"
#include "connection/ConnectionListModel.h"
#include "connection/ConnectionListView.h"
#include "connection/ConnectionTestView.h"
#include "connection/DatabaseTypeTraits.h"
#include "kit/VisualShortcut.h"

#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>
#include <memory>

class ConnectionViewControllerDelegate;
class QAbstractButton;
class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTableView;
class QWidget;
class UserDefaults;

// The connection chooser of the welcome screen and of a document's connection panel: the saved
// connections in a searchable, groupable, reorderable list, and the moves between the list, the edit
// form that takes its place to create, edit or duplicate a connection, and the test view of the
// form's values. Connecting, removing and saving are decided here; the list, the form and the test
// view are parts of their own. The host embeds view() and hears back through its delegate. Main
// thread only.
class ConnectionViewController : public QObject, public VisualShortcutAdopter
{
    Q_OBJECT

public:
    enum class Mode { List, Edit, Test };

    // Reads and writes the standard defaults when given null; the type traits ask the backend by
    // default.
    explicit ConnectionViewController(UserDefaults *defaults = nullptr,
                                      std::unique_ptr<DatabaseTypeTraits> traits = nullptr,
                                      QObject *parent = nullptr);
    ~ConnectionViewController() override;

    // The container of the list, the edit form and the test view; the host owns it once embedded.
    QWidget *view() const;
    Mode mode() const { return mode_; }
    ConnectionViewControllerDelegate *delegate() const { return delegate_; }
    void setDelegate(ConnectionViewControllerDelegate *delegate) { delegate_ = delegate; }

    void setCanCancel(bool canCancel);
    bool hasConnections() const;
    ConnectionParametersPtr selectedConnection() const { return model_.selectedConnection(); }
    void setSelectedConnection(const ConnectionParametersPtr &connection);
    // Selects the saved connection standing for the document's own, or none.
    void selectForDocument(const ConnectionParameters &documentConnection);
    ConnectionListModel &model() { return model_; }
    ConnectionEditor &editor() { return editor_; }

    // List mode.
    void selectSearch();
    void reloadConnections();
    void connect();
    void connectionListDoubleClick(int row);
    void cancel();
    // Asks first, in an application-modal alert.
    void removeConnection();
    void changeLabel(quint64 label);
    // Back to the list with the saved list reloaded.
    void reset();
    // The host's Escape key: leaves the edit form, or the test view for the edit form.
    void externalCancelEdit();

    // Edit mode.
    void createNew();
    void editConnection();
    void duplicateConnection();
    void changeDatabaseType(int item);
    void createSaveConnection();
    void cancelCreateConnection();
    // Runs a file dialog and takes the chosen file.
    void browseForLocalDatabase();
    // Puts the file into the form and keeps a bookmark so that later runs may open it.
    void chooseLocalDatabaseFile(const QUrl &url);
    void testConnection();

    // Test mode.
    void continueAfterTest();

    // The keys of the mode shown, for the shortcut overlay.
    QList<VisualShortcut> visualShortcuts() override;

    // The widgets, for the host's layout and for tests.
    QTableView *connectionList() const { return list_->connectionList(); }
    QLineEdit *searchField() const { return list_->searchField(); }
    QComboBox *groupBySelection() const { return list_->groupBySelection(); }
    QMenu *changeLabelMenu() const { return list_->changeLabelMenu(); }
    QPushButton *connectButton() const { return list_->connectButton(); }
    QPushButton *cancelButton() const { return list_->cancelButton(); }
    QPushButton *createNewButton() const { return list_->createNewButton(); }
    QPushButton *editButton() const { return list_->editButton(); }
    QPushButton *duplicateButton() const { return list_->duplicateButton(); }
    QPushButton *removeButton() const { return list_->removeButton(); }
    QPushButton *optionsButton() const { return list_->optionsButton(); }
    QLineEdit *connectionNameField() const { return form_->connectionName(); }
    QComboBox *databaseTypePopup() const { return form_->databaseType(); }
    QWidget *regularDatabaseOptions() const { return form_->regularDatabaseOptions(); }
    QWidget *fileDatabaseOptions() const { return form_->fileDatabaseOptions(); }
    QLineEdit *serverField() const { return form_->server(); }
    QLineEdit *portField() const { return form_->port(); }
    QLineEdit *databaseField() const { return form_->database(); }
    QLineEdit *usernameField() const { return form_->username(); }
    QLineEdit *passwordField() const { return form_->password(); }
    QLineEdit *databaseLocalField() const { return form_->databaseLocal(); }
    QComboBox *colorLabelPopup() const { return form_->colorLabel(); }
    QButtonGroup *autocommitButtons() const { return form_->autocommit(); }
    QPushButton *createSaveButton() const { return form_->createSaveButton(); }
    QPushButton *testConnectionButton() const { return form_->testConnectionButton(); }
    QPushButton *cancelCreationButton() const { return form_->cancelCreationButton(); }
    QLabel *testTitle() const { return testView_->title(); }
    QLabel *testResultView() const { return testView_->resultView(); }
    QProgressBar *testProgress() const { return testView_->progress(); }
    QPushButton *testContinueButton() const { return testView_->continueButton(); }

private:
    void showMode(Mode mode);
    void enterEditMode();
    void validateInterface();
    // A sheet: the saved connection's password is not in the keyring.
    void showPasswordNotStored(const QString &name);
    // Shows the edit form filled by fill.
    void openEditForm(const std::function<void()> &fill);
    // The host connects with the connection, which is remembered as the last one opened.
    void handOver(const ConnectionParametersPtr &connection);

    ConnectionListModel model_;
    std::unique_ptr<DatabaseTypeTraits> traits_;
    ConnectionEditor editor_;
    ConnectionViewControllerDelegate *delegate_ = nullptr;
    Mode mode_ = Mode::List;
    ConnectionListView *list_ = nullptr;
    ConnectionEditForm *form_ = nullptr;
    ConnectionTestView *testView_ = nullptr;

    QPointer<QStackedWidget> container_;
};
