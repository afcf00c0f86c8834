#pragma once

#include <QObject>

#include <functional>

class ConnectionEditor;
class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// The connection chooser's edit form: name and database type, then either the server fields or the
// database file, each with its auto-commit choice and label, and the Cancel, Test and Create/Save
// buttons. Keeps the fields and the editor's form in step both ways; what the buttons do is the
// owner's. Main thread only.
class ConnectionEditForm : public QObject
{
public:
    // What the form's buttons and keys ask of its owner; hasConnections tells the first-run
    // explanation from the ordinary one.
    struct Actions {
        std::function<void()> cancel;
        std::function<void()> test;
        std::function<void()> save;
        std::function<void()> browse;
        std::function<bool()> hasConnections;
    };

    ConnectionEditForm(ConnectionEditor &editor, Actions actions, QObject *parent = nullptr);

    // Unparented: its owner puts it in its layout.
    QWidget *view() const { return view_; }
    // The fields into the editor's form.
    void read();
    // The editor's form into the fields, with the variant of its type.
    void write();
    // Save and Test follow whether the form is complete.
    void validate();
    // The type chosen in the popup (0 for none) into the form, with the new type's defaults, and the
    // keyboard to the first field of its variant.
    void changeDatabaseType(int item);
    // Puts the file (a file URL string) into its field and the form.
    void setLocalFile(const QString &file);

    QLineEdit *connectionName() const { return connectionName_; }
    QComboBox *databaseType() const { return databaseType_; }
    QWidget *regularDatabaseOptions() const { return regularDatabaseOptions_; }
    QWidget *fileDatabaseOptions() const { return fileDatabaseOptions_; }
    QLineEdit *server() const { return server_; }
    QLineEdit *port() const { return port_; }
    QLineEdit *database() const { return database_; }
    QLineEdit *username() const { return username_; }
    QLineEdit *password() const { return password_; }
    QLineEdit *databaseLocal() const { return databaseLocal_; }
    QComboBox *colorLabel() const { return colorLabel_; }
    QButtonGroup *autocommit() const { return autocommit_; }
    QPushButton *createSaveButton() const { return createSaveButton_; }
    QPushButton *testConnectionButton() const { return testConnectionButton_; }
    QPushButton *cancelCreationButton() const { return cancelCreationButton_; }

private:
    QWidget *createRegularDatabaseOptions();
    void alignLabelColumns();
    QWidget *createFileDatabaseOptions();
    void setUpShortcuts();
    void showTypeVariant();

    ConnectionEditor &editor_;
    Actions actions_;
    bool writing_ = false;

    QWidget *view_ = nullptr;
    QLineEdit *connectionName_ = nullptr;
    QComboBox *databaseType_ = nullptr;
    QLabel *descriptionView_ = nullptr;
    QLabel *descriptionInitialView_ = nullptr;
    QWidget *regularDatabaseOptions_ = nullptr;
    QLineEdit *server_ = nullptr;
    QLineEdit *port_ = nullptr;
    QLineEdit *database_ = nullptr;
    QLineEdit *username_ = nullptr;
    QLineEdit *password_ = nullptr;
    QButtonGroup *autocommit_ = nullptr;
    QComboBox *colorLabel_ = nullptr;
    QWidget *fileDatabaseOptions_ = nullptr;
    QLineEdit *databaseLocal_ = nullptr;
    QButtonGroup *autocommitLocal_ = nullptr;
    QComboBox *colorLabelLocal_ = nullptr;
    QPushButton *createSaveButton_ = nullptr;
    QPushButton *testConnectionButton_ = nullptr;
    QPushButton *cancelCreationButton_ = nullptr;
};
