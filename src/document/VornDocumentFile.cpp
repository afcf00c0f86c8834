// Saving and opening SQL documents, showing the tab for the first time, restoration and tab
// duplication.

#include "bridge/QoJavaObject.h"
#include "connection/ConnectionHelper.h"
#include "connection/DatabaseTypeTraits.h"
#include "document/BrowserRouting.h"
#include "document/DocumentSession.h"
#include "document/StatusManagerViewController.h"
#include "document/VornDocument.h"
#include "platform/MainThread.h"
#include "platform/Preferences.h"
#include "platform/UserDefaults.h"
#include "settings/DocumentHelper.h"
#include "status/LoggerController.h"
#include "status/StatusManager.h"
#include "tabs/TabbedWindowController.h"
#include "window/PaneViewController.h"
#include "window/VornTabbedWindowController.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QStringDecoder>

#include <utility>

namespace
{

// These are keys of the initialization info. readFromData, restoreDocumentWithInfo and
// initializationInfoForTabDuplication fill it, and showWindows reads it once.
const QString sqlContentKey = QStringLiteral("sqlContent");
const QString sqlArgumentsKey = QStringLiteral("sqlArguments");
const QString connectionParametersKey = QStringLiteral("connectionParameters");
const QString connectedKey = QStringLiteral("connected");
const QString restorationKey = QStringLiteral("sourceIsRestoration");

double secondsSinceReferenceDate()
{
    // Milliseconds are divided into fractional seconds before the offset is taken, so the stamp
    // keeps its sub-second part.
    return QDateTime::currentMSecsSinceEpoch() / 1000.0 - 978307200.0;
}

// The text of a document file; nothing, with the reason, for bytes that are not UTF-8.
std::optional<QString> decodedText(const QByteArray &data, QString *error)
{
    // The decoder is stateless and is checked after decoding the whole file, so a single invalid
    // sequence anywhere rejects the file.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(data);
    if (decoder.hasError()) {
        // The reason is written only when the caller passes a place for it.
        if (error)
            *error = QCoreApplication::translate("document",
                                                 "The file is not a text file in UTF-8. Vorn opens SQL "
                                                 "documents only as UTF-8 text, so that nothing of it "
                                                 "is lost when it is saved again.");
        return std::nullopt;
    }
    return text;
}

// A header written without a connection holds an empty one, read as a connection to no server and
// no database; the document then has none, rather than one it would try to open and show as "@ on".
ConnectionParametersPtr storedConnection(const ConnectionParametersPtr &parameters)
{
    // For example, server "" with database "" gives null, while server "db1" with an empty
    // database is kept.
    if (!parameters || (parameters->server().isEmpty() && parameters->database().isEmpty()))
        return nullptr;
    return parameters;
}

} // namespace

ConnectionParametersPtr VornDocument::connectionParametersFromInfo(const QVariant &value)
{
    // Accepts either the shared pointer that readFromData and duplication store, or the plain map
    // that restorableDocumentInfo stores. Any other value gives null.
    if (value.canConvert<ConnectionParametersPtr>())
        return value.value<ConnectionParametersPtr>();
    if (value.typeId() == QMetaType::QVariantMap)
        return std::make_shared<ConnectionParameters>(value.toMap());
    return nullptr;
}

// Saving and opening.

QByteArray VornDocument::dataOfType() const
{
    QVariantMap options = documentOptions_;
    // The creation stamps are written only on the first save. The modification stamps are
    // rewritten on every save.
    if (!options.contains(QStringLiteral("created")))
        options.insert(QStringLiteral("created"), secondsSinceReferenceDate());
    if (!options.contains(QStringLiteral("creator")))
        options.insert(QStringLiteral("creator"), DocumentHelper::userFullName());
    options.insert(QStringLiteral("modified"), secondsSinceReferenceDate());
    options.insert(QStringLiteral("modifier"), DocumentHelper::userFullName());
    // The stamped options are kept in the document, so the first "created" value survives later
    // saves.
    documentOptions_ = options;
    QString text = sqlContents();
    DocumentHelper::createStorageSettingsForSQL(text, connectionParameters().get(), sqlParameterCache(),
                                                options);
    // The line ending found when the file was read is put back only here, so everything before
    // this point works on the text as the document holds it.
    return withLineEnding(text, lineEnding_).toUtf8();
}

bool VornDocument::readFromData(const QByteArray &data, QString *error)
{
    std::optional<QString> text = decodedText(data, error);
    if (!text)
        return false;
    // The file's line ending is recorded before the text is converted to LF, so that dataOfType
    // can write it back.
    lineEnding_ = lineEndingOf(*text);
    *text = withLfLineEndings(*text);
    ConnectionParametersPtr parameters;
    std::optional<QVariantMap> arguments;
    std::optional<QVariantMap> options;
    QVariantMap info;
    // Without a stored header, no arguments, options or connection are taken, and the text is
    // still kept below.
    if (DocumentHelper::obtainStoredSettingsFromSql(*text, parameters, arguments, options)) {
        setSqlContents(*text);
        if (arguments) {
            updateSqlParameterCache(*arguments);
            info.insert(sqlArgumentsKey, *arguments);
        }
        if (options)
            setDocumentOptions(*options);
        // A header that stores an empty connection leaves the info without parameters, so
        // showWindows takes the path for a document with no connection.
        if (storedConnection(parameters))
            info.insert(connectionParametersKey, QVariant::fromValue(parameters));
    }
    // The text is always put into the info, header or not; showWindows later puts it into the
    // editor.
    info.insert(sqlContentKey, *text);
    setInitializationInfo(info);
    return true;
}

// Revert applies the settings directly to the document, instead of going through the
// initialization info that showWindows reads only once.
bool VornDocument::revertToContentsOfURL(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    std::optional<QString> text = decodedText(file.readAll(), error);
    if (!text)
        return false;
    lineEnding_ = lineEndingOf(*text);
    *text = withLfLineEndings(*text);
    ConnectionParametersPtr parameters;
    std::optional<QVariantMap> arguments;
    std::optional<QVariantMap> options;
    if (DocumentHelper::obtainStoredSettingsFromSql(*text, parameters, arguments, options)) {
        if (options)
            setDocumentOptions(*options);
        if (storedConnection(parameters))
            setConnectionParameters(parameters);
        if (arguments)
            updateSqlParameterCache(*arguments);
    }
    setSqlContents(*text);
    return true;
}

// First showing of the tab.

void VornDocument::showWindows()
{
    MainWindowDocument::showWindows();
    // exchange returns the earlier value, so everything below runs only on the first call, after
    // the base class has shown the windows.
    if (std::exchange(windowsShown_, true))
        return;
    const QVariantMap info = initializationInfo();
    const bool restoring = info.contains(restorationKey);
    UserDefaults &defaults = UserDefaults::standard();
    bool showEditor = !restoring && defaults.boolForKey(PreferenceKey::startWithSqlEditor);
    if (info.contains(sqlContentKey)) {
        setSqlContents(info.value(sqlContentKey).toString());
        // Text from elsewhere than the document's own file is unsaved work.
        if (!restoring && !sqlContents().isEmpty() && filePath().isEmpty())
            setDocumentEdited(true);
    }
    showEditor = showEditor || !sqlContents().isEmpty();
    if (info.contains(sqlArgumentsKey))
        updateSqlParameterCache(info.value(sqlArgumentsKey).toMap());
    if (ConnectionParametersPtr parameters =
            connectionParametersFromInfo(info.value(connectionParametersKey))) {
        // The stored connected flag matters only for restoration. A new or duplicated tab always
        // tries to connect.
        const bool shouldConnect = restoring ? info.value(connectedKey).toBool() : true;
        setConnectionParameters(parameters);
        bool havePassword = true;
        // A database file has no password to look up.
        if (!parameters->password() &&
            !DatabaseTypeTraits().hasLocalDatabaseFileConnection(parameters->databaseType())) {
            const std::optional<QString> password = ConnectionHelper::passwordFromKeychainType(
                parameters->databaseType(), parameters->server(), parameters->port(), parameters->database(),
                parameters->userName());
            parameters->setPassword(password);
            havePassword = password.has_value();
        }
        // Trace: a new tab whose password is found in the keychain starts the connection here. If
        // no password is found, it falls through and the posted connect(nullptr) below is used
        // instead.
        if (!shouldConnect || havePassword) {
            if (showEditor)
                showEditorPane();
            if (shouldConnect)
                goStartupConnection();
            return;
        }
    }
    if (showEditor)
        showEditorPane();
    // Restoration sets this flag. The posted call runs later on the main thread and is skipped if
    // the document was deleted or closed in the meantime.
    if (!preventConnectionOnShowWindows_)
        MainThread::post([guard = QPointer<VornDocument>(this)] {
            if (guard && !guard->isClosed())
                guard->connect(nullptr);
        });
}

void VornDocument::showEditorPane()
{
    if (VornTabbedWindowController *controller = vornWindowController())
        controller->enableContentUpperView(nullptr);
}

// Restoration and duplication.

QVariantMap VornDocument::restorableDocumentInfo() const
{
    QVariantMap info;
    if (const ConnectionParametersPtr parameters = connectionParameters()) {
        // The parameters are stored as a map, which connectionParametersFromInfo turns back into
        // parameters. The connected key is written only when true, and a missing key reads as
        // false.
        info.insert(connectionParametersKey, parameters->dictionary());
        if (connected())
            info.insert(connectedKey, true);
    }
    info.insert(QStringLiteral("tabTitleFormat"), tabTitleFormat_);
    info.insert(QStringLiteral("tabLabel"), tabLabel());
    info.insert(QStringLiteral("sql"), sqlContents());
    // The browser's state is saved only for a connected tab.
    if (connected()) {
        const QVariantMap browser = browserRouting_->restorableInfo();
        for (auto it = browser.cbegin(); it != browser.cend(); ++it)
            info.insert(it.key(), it.value());
    }
    LoggerController *logger = session_->statusManager->loggerController();
    info.insert(QStringLiteral("logFileUrl"), logger->logFileUrl().toString());
    // The log is flushed so that the file named by logFileUrl holds what was logged when
    // restoration continues it.
    logger->flushToDisk();
    return info;
}

void VornDocument::restoreDocumentWithInfo(const std::optional<QVariantMap> &state)
{
    QVariantMap info = initializationInfo();
    // This marker makes showWindows treat the info as restored state.
    info.insert(restorationKey, true);
    const QVariantMap stored = state.value_or(QVariantMap());
    if (stored.contains(connectionParametersKey)) {
        // The stored map is converted back into parameters here, so the info holds a pointer just
        // as it does for a newly opened file.
        info.insert(connectionParametersKey,
                    QVariant::fromValue(connectionParametersFromInfo(stored.value(connectionParametersKey))));
        if (stored.contains(connectedKey))
            info.insert(connectedKey, stored.value(connectedKey));
    }
    // The browser's state and the element it showed come back with the connection.
    for (const QString &key : {QStringLiteral("browserController"), QStringLiteral("lastElement"),
                               QStringLiteral("lastElementFilter")}) {
        if (stored.contains(key))
            info.insert(key, stored.value(key));
    }
    // A document with a file keeps the file's text.
    if (stored.contains(QStringLiteral("sql")) && filePath().isEmpty() &&
        autosavedContentsFilePath().isEmpty())
        info.insert(sqlContentKey, stored.value(QStringLiteral("sql")));
    setInitializationInfo(info);
    if (stored.contains(QStringLiteral("logFileUrl")))
        session_->statusManager->loggerController()->continueLogFile(
            QUrl(stored.value("logFileUrl").toString()));
    // Missing keys read as 0 for both the tab label and the title format.
    setTabLabel(unsigned(stored.value(QStringLiteral("tabLabel")).toInt()));
    tabTitleFormat_ = stored.value(QStringLiteral("tabTitleFormat")).toInt();
    // With this flag set, a restored tab connects only through goStartupConnection in showWindows,
    // and only when its stored flag says it was connected.
    preventConnectionOnShowWindows_ = true;
}

void VornDocument::documentRestorationComplete()
{
    if (VornTabbedWindowController *controller = vornWindowController()) {
        if (auto *status = controller->pane(VornTabbedWindowController::Pane::Status)
                               ->findChild<StatusManagerViewController *>())
            status->statusReset();
    }
}

QVariantMap VornDocument::initializationInfoForTabDuplication() const
{
    const ConnectionParametersPtr parameters = connectionParameters();
    // A tab without parameters duplicates into a tab with empty info.
    if (!parameters)
        return {};
    // The connected key is always present here, but showWindows ignores it because the info does
    // not carry the restoration marker.
    QVariantMap info{{connectionParametersKey, QVariant::fromValue(parameters)}, {connectedKey, connected()}};
    if (connected()) {
        const QVariantMap browser = browserRouting_->duplicationInfo();
        for (auto it = browser.cbegin(); it != browser.cend(); ++it)
            info.insert(it.key(), it.value());
    }
    // The SQL text is copied only when the duplicate-SQL preference is on.
    if (UserDefaults::standard().boolForKey(PreferenceKey::tabDuplicateSQL))
        info.insert(sqlContentKey, sqlContents());
    return info;
}
