/*
 * Holds the state behind the connection form: which ConnectionParameters is being edited, whether
 * it is new, whether saving also connects, and whether the chosen type uses a local file. An edit
 * starts with createNew, editConnection, editConnectionToConnect or duplicateConnection, each of
 * which fills form_. The widgets then change form_ directly and call changeDatabaseType. save or
 * cancel ends the edit by dropping editingConnection_, and save first writes form_ into the
 * parameters, stores the password through ConnectionHelper and passes the connection to the list.
 */
#include "connection/ConnectionEditor.h"

#include "connection/ConnectionHelper.h"
#include "connection/ConnectionListModel.h"
#include "connection/DatabaseTypeTraits.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

namespace
{

QString connectionText(const char *text)
{
    return QCoreApplication::translate("connection", text);
}

} // namespace

ConnectionEditor::ConnectionEditor(ConnectionListModel &list, const DatabaseTypeTraits &traits)
    : list_(list), traits_(traits)
{
}

QString ConnectionEditor::defaultPortForType(const QString &type)
{
    if (type == QLatin1String("Oracle"))
        return QStringLiteral("1521");
    if (type == QLatin1String("MySQL"))
        return QStringLiteral("3306");
    if (type == QLatin1String("PostgreSQL"))
        return QStringLiteral("5432");
    if (type == QLatin1String("SQL Server"))
        return QStringLiteral("1433");
    // Types not listed here, such as a local file type, get an empty port.
    return QString("");
}

QString ConnectionEditor::saveButtonTitle() const
{
    // connectOnSave_ takes precedence over creating_, and it is only set for an existing
    // connection.
    if (connectOnSave_)
        return connectionText("Save and Connect");
    return creating_ ? connectionText("Create") : connectionText("Save");
}

void ConnectionEditor::createNew()
{
    creating_ = true;
    connectOnSave_ = false;
    // A fresh empty definition; nothing reaches the list until save.
    editingConnection_ = std::make_shared<ConnectionParameters>();
    form_ = ConnectionForm();
    localFile_ = false;
    // The reset form has an empty type, so no variant shows until one is chosen.
    form_.name = connectionText("New connection");
}

void ConnectionEditor::editConnection(const ConnectionParametersPtr &connection)
{
    if (!connection)
        return;
    creating_ = false;
    connectOnSave_ = false;
    editingConnection_ = connection;
    fillFrom(*connection);
}

void ConnectionEditor::editConnectionToConnect(const ConnectionParametersPtr &connection)
{
    editConnection(connection);
    // Set after editConnection, which clears it. A null connection leaves it false and the
    // previous edit otherwise untouched.
    connectOnSave_ = connection != nullptr;
}

void ConnectionEditor::duplicateConnection(const ConnectionParametersPtr &connection)
{
    if (!connection)
        return;
    // creating_ makes the button read "Create". The form is filled from the new parameters and
    // only the name changes, e.g. "Shop" becomes "Shop Copy".
    creating_ = true;
    connectOnSave_ = false;
    editingConnection_ = std::make_shared<ConnectionParameters>(connection->dictionary());
    fillFrom(*editingConnection_);
    form_.name = QStringLiteral("%1 %2").arg(connection->connectionName(), connectionText("Copy"));
}

void ConnectionEditor::fillFrom(const ConnectionParameters &connection)
{
    form_ = ConnectionForm();
    form_.name = connection.connectionName();
    // changeDatabaseType sets the variant and blanks that variant's fields, so the connection's
    // values are copied in after it. For a local file, the port keeps the type's default.
    changeDatabaseType(connection.databaseType());
    if (localFile_) {
        form_.localFile = connection.database();
        form_.autoCommitLocal = connection.autoCommit();
        form_.labelLocal = connection.label();
        return;
    }
    form_.server = connection.server();
    form_.port = connection.port();
    form_.database = connection.database();
    form_.userName = connection.userName();
    form_.autoCommit = connection.autoCommit();
    form_.label = connection.label();
    // The lookup uses the connection's stored fields. If no password is found, the form gets an
    // empty one, and the same value is set on the edited parameters.
    const std::optional<QString> password = ConnectionHelper::passwordFromKeychainType(
        connection.databaseType(), connection.server(), connection.port(), connection.database(),
        connection.userName());
    form_.password = password.value_or(QString(""));
    editingConnection_->setPassword(form_.password);
}

void ConnectionEditor::changeDatabaseType(const QString &type)
{
    form_.type = type;
    if (type.isEmpty()) {
        localFile_ = false;
        return;
    }
    localFile_ = traits_.hasLocalDatabaseFileConnection(type);
    // Types with their own transaction support start with auto-commit 0 (off), all others with 2
    // (ask).
    const quint64 autoCommit = traits_.hasDedicatedTransactionSupport(type) ? 0 : 2;
    if (localFile_) {
        form_.localFile.clear();
        form_.autoCommitLocal = autoCommit;
    } else {
        form_.server.clear();
        form_.database.clear();
        form_.userName.clear();
        form_.password.clear();
        form_.autoCommit = autoCommit;
    }
    // Applied for both variants.
    form_.port = defaultPortForType(type);
}

QString ConnectionEditor::localFileUrl(const QString &typed)
{
    static const QRegularExpression url(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:/"));
    QString path = typed.trimmed();
    if (path.isEmpty() || url.match(path).hasMatch())
        return typed;
    if (path == QLatin1String("~") || path.startsWith(QLatin1String("~/")))
        path = QDir::homePath() + path.mid(1);
    // QFileInfo resolves a relative path such as "shop.db" against the current working directory
    // before it becomes a file URL.
    return QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded);
}

void ConnectionEditor::acceptTypedLocalFile()
{
    if (localFile_)
        form_.localFile = localFileUrl(form_.localFile);
}

bool ConnectionEditor::isComplete() const
{
    if (form_.type.isEmpty())
        return false;
    if (localFile_)
        return !form_.localFile.isEmpty();
    // The password is not required for the form to be complete.
    return !form_.server.isEmpty() && !form_.port.isEmpty() && !form_.database.isEmpty() &&
           !form_.userName.isEmpty();
}

void ConnectionEditor::writeInto(ConnectionParameters &connection) const
{
    connection.setConnectionName(form_.name);
    connection.setDatabaseType(form_.type);
    // The local variant blanks server, user name, password and port, so no server values remain
    // after a switch to a file.
    if (localFile_) {
        connection.setServer(QString(""));
        connection.setUserName(QString(""));
        connection.setPassword(QString(""));
        connection.setPort(QString(""));
        connection.setDatabase(form_.localFile);
        connection.setAutoCommit(form_.autoCommitLocal);
        connection.setLabel(form_.labelLocal);
        return;
    }
    connection.setServer(form_.server);
    connection.setDatabase(form_.database);
    connection.setUserName(form_.userName);
    connection.setPassword(form_.password);
    connection.setPort(form_.port);
    connection.setAutoCommit(form_.autoCommit);
    connection.setLabel(form_.label);
}

ConnectionEditor::SaveResult ConnectionEditor::save()
{
    // editingConnection_ is cleared by save and cancel, so saving again without starting a new
    // edit returns NotSaved.
    if (!editingConnection_ || !isComplete())
        return SaveResult::NotSaved;
    // Runs before writeInto, so a typed path is saved as a URL.
    acceptTypedLocalFile();
    ConnectionParameters &connection = *editingConnection_;
    writeInto(connection);
    // The keyring is written before the list. A refused store still saves the connection and only
    // changes the result.
    const bool stored = ConnectionHelper::storePasswordInKeychainType(
        connection.databaseType(), connection.server(), connection.port(), connection.database(),
        connection.userName(), connection.password().value_or(""));
    list_.saveConnection(editingConnection_);
    editingConnection_ = nullptr;
    connectOnSave_ = false;
    return stored || localFile_ ? SaveResult::Saved : SaveResult::PasswordNotStored;
}

void ConnectionEditor::cancel()
{
    editingConnection_ = nullptr;
    connectOnSave_ = false;
}
