/*
 * Builds what a document's tab and toolbar show from its session: the connection context in the
 * chosen title format, the strings that set two alike-looking connections apart, and the toolbar's
 * feature bits. All three read the session's connection parameters, which may be null, and
 * contextName and toolbarFeatures also ask session.vornRoot. Nothing is kept between calls.
 */
#include "document/DocumentTitle.h"

#include "connection/DatabaseTypeTraits.h"
#include "document/DocumentSession.h"
#include "window/MainWindowDocument.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace
{

// Every string here is translated under the one "document" context.
QString documentText(const char *text)
{
    return QCoreApplication::translate("document", text);
}

// Toolbar feature bits the document offers.
enum ToolbarFeatureBits : qint64 {
    // Each value is a single bit, so toolbarFeatures combines them with | and a caller tests each
    // one alone.
    CommitRollback = 1,
    AddRemoveFilterSort = 2,
    Refresh = 4,
    Execute = 8,
    Analyse = 32,
    Compile = 64,
    Trash = 128,
    FullTrash = 256,
};

} // namespace

QString DocumentTitle::contextName(const DocumentSession &session,
                                   const std::function<BrowserElementPtr()> &selectedElement, int format)
{
    const VornRootClient &root = *session.vornRoot;
    const ConnectionParametersPtr parameters = session.connectionParameters();
    // Connecting wins over every format and over the parameters, null or not.
    if (session.connecting())
        return documentText("Connecting…");
    // The port tells apart two servers on one host that have the same user and database.
    const QString port = parameters ? parameters->port().trimmed() : QString();
    // Example with port "5432": user "Admin", database "Sales", server "DB1" give "admin@sales on
    // db1:5432"; with a blank port the ":5432" is left off. The "on" is translated.
    const auto summary = [&port](const QString &user, const QString &database, const QString &server) {
        const QString where = port.isEmpty() ? server.toLower() : server.toLower() + u':' + port;
        return QStringLiteral("%1@%2 %3 %4")
            .arg(user.toLower(), database.toLower(), documentText("on"), where);
    };
    if (root.hasConnection()) {
        const bool localFile = root.localDatabaseFileConnection();
        // The name-only format shows no connection context at all while connected.
        if (format == MainWindowDocument::DocumentName)
            return QString();
        const QString database = root.database();
        if (format == MainWindowDocument::SelectedElementName) {
            // The browser's selection is asked for only in this format, and its name wins over the
            // database; without one a file database shows its file name and a server its summary.
            if (const BrowserElementPtr element = selectedElement())
                return element->name();
            if (localFile)
                return QFileInfo(database).fileName();
            return summary(root.userName(), database, root.server());
        }
        // Any other format shows the connection's name, or "Connected" when it has none.
        if (parameters && !parameters->connectionName().isEmpty())
            return parameters->connectionName();
        return documentText("Connected");
    }
    if (!parameters)
        return documentText("Not connected");
    // Without a connection the root cannot tell a file database: its type does.
    const bool localFile = DatabaseTypeTraits().hasLocalDatabaseFileConnection(parameters->databaseType());
    const QString base = localFile
                             ? QFileInfo(parameters->database()).fileName()
                             : summary(parameters->userName(), parameters->database(), parameters->server());
    // Example: "Not connected - admin@sales on db1", or "Not connected - shop.db" for a file
    // database.
    return QStringLiteral("%1 - %2").arg(documentText("Not connected"), base);
}

QStringList DocumentTitle::distinctions(const DocumentSession &session)
{
    const ConnectionParametersPtr parameters = session.connectionParameters();
    // Without parameters nothing tells the connection apart, so the list is empty.
    if (!parameters)
        return {};
    if (DatabaseTypeTraits().hasLocalDatabaseFileConnection(parameters->databaseType()))
        return {parameters->connectionName(), QDir::toNativeSeparators(parameters->database())};
    const QString port = parameters->port().trimmed();
    const QString server = parameters->server().toLower();
    return {parameters->connectionName(), port.isEmpty() ? server : server + u':' + port};
}

qint64 DocumentTitle::toolbarFeatures(const DocumentSession &session, ContentPane activeContent)
{
    // These four bits are offered in every state.
    qint64 features = AddRemoveFilterSort | Refresh | Execute | Analyse;
    // Only an autoCommit of exactly 0 adds commit and rollback.
    if (const ConnectionParametersPtr parameters = session.connectionParameters();
        parameters && parameters->autoCommit() == 0)
        features |= CommitRollback;
    if (activeContent == ContentPane::Procedure)
        features |= Compile;
    // FullTrash is set only together with Trash. Example: the procedure pane, autoCommit 0 and no
    // recycle bin give 1|2|4|8|32|64 = 111.
    if (session.vornRoot->supportsRecycleBin()) {
        features |= Trash;
        if (session.recyclebinIsFull)
            features |= FullTrash;
    }
    return features;
}
