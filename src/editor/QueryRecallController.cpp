/*
 * Keeps the statement history as a list of JSON-ready maps, read from the file once at
 * construction and rewritten by store. registerQuery only queues an entry in addedEntries_ and
 * starts the save timer. store merges that queue into entries_, trims the list, writes it, and
 * then rebuilds the connection list and the filtered row indexes that every row accessor reads
 * through. setSearch and setConnection only filter again, and each filtering ends by telling the
 * delegate, if one is set.
 */
#include "editor/QueryRecallController.h"

#include "platform/AppFolders.h"
#include "platform/OwnerOnlyFile.h"
#include "platform/Preferences.h"
#include "platform/UnreadableFile.h"
#include "platform/UserDefaults.h"
#include "sql/SQLParser.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

namespace
{

const QString componentsKey = QStringLiteral("components");
const QString connectionKey = QStringLiteral("connection");
const QString searchKey = QStringLiteral("search");
const QString matchKey = QStringLiteral("match");
const QString storeKey = QStringLiteral("store");
const QString dateKey = QStringLiteral("date");

// Every stored date counts from this instant, so changing it would shift each date already in the
// file.
const QDateTime referenceDate(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);

QVariantList archived(const SQLParserComponentList &components)
{
    QVariantList list;
    for (const SQLParserComponentPtr &component : components) {
        QVariantMap coder;
        component->encodeWithCoder(coder);
        list.append(coder);
    }
    return list;
}

SQLParserComponentList unarchived(const QVariant &archive)
{
    SQLParserComponentList components;
    // Components for which initWithCoder returns null are dropped, so a recalled statement holds
    // only the parts that decoded.
    for (const QVariant &coder : archive.toList())
        if (SQLParserComponentPtr component = SQLParserComponent::initWithCoder(coder.toMap()))
            components.append(component);
    return components;
}

// Only entries of the designed form are kept from the file: it may have been edited by hand.
bool isEntry(const QVariant &value)
{
    if (value.typeId() != QMetaType::QVariantMap)
        return false;
    const QVariantMap entry = value.toMap();
    // Requires a components list and a connection map. The date and match values only need to be
    // present, and may be of any type.
    return entry.value(componentsKey).typeId() == QMetaType::QVariantList &&
           entry.value(connectionKey).typeId() == QMetaType::QVariantMap && entry.contains(dateKey) &&
           entry.contains(matchKey);
}

} // namespace

QueryRecallController::QueryRecallController(const QString &filePath) : filePath_(filePath)
{
    timer_.setSingleShot(true);
    timer_.setInterval(saveDelayMilliseconds);
    // The timer is single-shot, and scheduleStorage only starts it when it is idle. A run of
    // registrations therefore leads to one save, saveDelayMilliseconds after the first of them.
    QObject::connect(&timer_, &QTimer::timeout, [this] { store(); });
    readFile();
    updateConnections();
    updateSearch();
}

QueryRecallController::~QueryRecallController()
{
    if (timer_.isActive())
        store();
    // Uninstalls itself only when it is the installed recorder, so the shared pointer is not left
    // on a destroyed object.
    if (QueryHistoryRecorder::shared() == this)
        QueryHistoryRecorder::setShared(nullptr);
}

QueryRecallController *QueryRecallController::sharedController()
{
    // Lives for the rest of the run; a save still pending when the application quits happens then.
    static QueryRecallController *controller = [] {
        auto *instance = new QueryRecallController(defaultFilePath());
        // Writes what the timer has not yet saved when the application is about to quit.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, [instance] {
            if (instance->savePending())
                instance->store();
        });
        return instance;
    }();
    return controller;
}

QString QueryRecallController::defaultFilePath()
{
    return AppFolders::support() + QStringLiteral("/QueryRecall.data");
}

void QueryRecallController::readFile()
{
    QFile file(filePath_);
    if (!file.exists())
        return;
    QJsonParseError error{};
    // A file that cannot be opened gives a null document. That is not an array, so the file counts
    // as not whole, just as bad JSON does.
    const QJsonDocument document =
        file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll(), &error) : QJsonDocument();
    file.close();
    const QVariantList stored = document.array().toVariantList();
    // An empty array is whole and gives an empty history. A single entry of the wrong form is
    // enough to set the whole file aside.
    const bool whole = error.error == QJsonParseError::NoError && document.isArray() &&
                       std::all_of(stored.cbegin(), stored.cend(), isEntry);
    if (!whole) {
        // The next save would replace the file with what it could read: it goes aside first, with the
        // retained entries in it. When it cannot, this run leaves it alone.
        writable_ = !keepUnreadableFileAsideAndTell(filePath_,
                                                    QCoreApplication::translate("files", "the query history"))
                         .isEmpty();
        return;
    }
    entries_ = stored;
}

void QueryRecallController::registerQuery(const SQLParserComponentList &query,
                                          const ConnectionParametersPtr &connectionParameters)
{
    // A null parameters pointer stores an empty connection map. The password is removed before the
    // map is stored or folded into the search text.
    QVariantMap connection = connectionParameters ? connectionParameters->dictionary() : QVariantMap();
    connection.remove(QStringLiteral("password"));
    QVariantMap entry;
    entry.insert(componentsKey, archived(query));
    entry.insert(connectionKey, connection);
    entry.insert(searchKey, searchStringForQuery(query, connection));
    entry.insert(matchKey, matchStringForQuery(query));
    // New entries start unretained. mergeAddedEntries sets the mark when an entry with the same
    // match key already had it.
    entry.insert(storeKey, false);
    entry.insert(dateKey, secondsSinceReferenceDate(QDateTime::currentDateTimeUtc()));
    addedEntries_.append(entry);
    scheduleStorage();
}

SQLParserComponentList QueryRecallController::componentsForQueryAt(qsizetype row) const
{
    // Rows count in the filtered list, and searchEntries_ maps a row to its index in entries_.
    // Entries still queued in addedEntries_ have no row until store runs.
    return unarchived(entries_.at(searchEntries_.at(row)).toMap().value(componentsKey));
}

bool QueryRecallController::storeForQueryAt(qsizetype row) const
{
    return entries_.at(searchEntries_.at(row)).toMap().value(storeKey).toBool();
}

double QueryRecallController::dateForQueryAt(qsizetype row) const
{
    return entries_.at(searchEntries_.at(row)).toMap().value(dateKey).toDouble();
}

ConnectionParametersPtr QueryRecallController::connectionParametersForQueryAt(qsizetype row) const
{
    return std::make_shared<ConnectionParameters>(
        entries_.at(searchEntries_.at(row)).toMap().value(connectionKey).toMap());
}

void QueryRecallController::updateStoreForQueryAt(qsizetype row, bool store)
{
    Q_ASSERT_X(row >= 0 && row < searchEntries_.size(), "QueryRecallController", "No such row");
    const qsizetype index = searchEntries_.at(row);
    QVariantMap entry = entries_.at(index).toMap();
    entry.insert(storeKey, store);
    entries_[index] = entry;
    // Storing at once also merges queued statements and filters again, so row numbers can differ
    // afterwards.
    this->store();
}

void QueryRecallController::setSearch(const QString &search)
{
    search_ = search;
    updateSearch();
}

void QueryRecallController::setConnection(ConnectionParametersPtr connection)
{
    connection_ = std::move(connection);
    updateSearch();
}

void QueryRecallController::clear()
{
    // Walks backwards so that removeAt does not shift entries not yet checked. Statements still
    // queued in addedEntries_ are merged back in by store.
    for (qsizetype i = entries_.size() - 1; i >= 0; --i)
        if (!entries_.at(i).toMap().value(storeKey).toBool())
            entries_.removeAt(i);
    store();
}

QString QueryRecallController::searchStringForQuery(const SQLParserComponentList &query,
                                                    const QVariantMap &connection)
{
    QString search;
    for (const SQLParserComponentPtr &component : query) {
        switch (component->parserComponentType()) {
        case SQLParserComponent::Comment:
        case SQLParserComponent::Literal:
        case SQLParserComponent::Identifier:
            // Other component types, quoted identifiers and input parameters among them, are left
            // out. Each kept text ends with a blank so that neighbouring texts do not run
            // together.
            search += component->string() + u' ';
            break;
        default:
            break;
        }
    }
    // Connection fields are added only for a non-empty map, each followed by a blank. A missing
    // key adds just the blank.
    if (!connection.isEmpty())
        for (const char *key : {"name", "database", "server", "username", "databaseType"})
            search += connection.value(QLatin1String(key)).toString() + u' ';
    return search;
}

// Tokens are joined by a blank so that "a b" and "ab" stay apart; white space and comments are left out,
// so layout does not count.
QString QueryRecallController::matchStringForQuery(const SQLParserComponentList &query)
{
    QStringList tokens;
    for (const SQLParserComponentPtr &component : query) {
        switch (component->parserComponentType()) {
        case SQLParserComponent::None:
        case SQLParserComponent::InputParameter:
        case SQLParserComponent::Identifier:
            // The identifiers Users and users give the same token, while the literals 'A' and 'a'
            // stay different because their case is kept.
            tokens << component->string().toLower();
            break;
        case SQLParserComponent::Literal:
        case SQLParserComponent::QuotedIdentifier:
            tokens << component->string();
            break;
        default:
            break;
        }
    }
    return tokens.join(u' ');
}

double QueryRecallController::secondsSinceReferenceDate(const QDateTime &time)
{
    return double(referenceDate.msecsTo(time)) / 1000.0;
}

QDateTime QueryRecallController::dateFromReferenceSeconds(double seconds)
{
    // The cast truncates toward zero, so 1.2345 seconds becomes 1234 milliseconds.
    return referenceDate.addMSecs(qint64(seconds * 1000.0));
}

// The statements run since the last save go on top, the latest first; a statement that is there already
// moves up, keeping its Retain mark. In one pass over both lists: a script of many thousands of
// statements would otherwise search the whole history for each of them on the main thread.
void QueryRecallController::mergeAddedEntries()
{
    // retained holds the match key of every entry marked retained in either list. The copy of a
    // statement that survives the merge therefore keeps the mark, whichever copy had it.
    QSet<QString> retained;
    const auto noteRetained = [&retained](const QVariantMap &entry) {
        if (entry.value(storeKey).toBool())
            retained.insert(entry.value(matchKey).toString());
    };
    for (const QVariant &entry : std::as_const(entries_))
        noteRetained(entry.toMap());
    for (const QVariant &entry : std::as_const(addedEntries_))
        noteRetained(entry.toMap());
    QVariantList merged;
    QSet<QString> placed;
    const auto place = [&](QVariantMap entry) {
        const QString match = entry.value(matchKey).toString();
        // Entries without a match key are never merged away and are always kept.
        if (!match.isNull()) {
            if (placed.contains(match))
                return;
            placed.insert(match);
            if (retained.contains(match))
                entry.insert(storeKey, true);
        }
        merged.append(entry);
    };
    // Queued entries are taken from the newest back, then the old list in its own order. Queued A,
    // B, A again places the latest A, then B, and drops the earlier A along with any old A.
    for (qsizetype i = addedEntries_.size() - 1; i >= 0; --i)
        place(addedEntries_.at(i).toMap());
    for (const QVariant &entry : std::as_const(entries_))
        place(entry.toMap());
    entries_ = merged;
    addedEntries_.clear();
}

void QueryRecallController::scheduleStorage()
{
    if (!timer_.isActive())
        timer_.start();
}

void QueryRecallController::store()
{
    timer_.stop();
    mergeAddedEntries();
    // Trimming runs from the end, where the oldest entries are, and removes only unretained ones
    // while the list is over the limit. With a limit of 2 and four entries whose last is retained,
    // entries 2 and 1 go, and 0 and 3 stay. Retained entries can keep the list above the limit.
    const qint64 limit = UserDefaults::standard().integerForKey(PreferenceKey::recallCount);
    for (qsizetype i = entries_.size() - 1; i >= 0; --i)
        if (entries_.size() > limit && !entries_.at(i).toMap().value(storeKey).toBool())
            entries_.removeAt(i);
    // A history that cannot be written stays in memory as it is.
    if (writable_) {
        // The folder is made first, so the write finds it even when it does not exist yet.
        QDir().mkpath(QFileInfo(filePath_).absolutePath());
        writeOwnerOnlyFile(
            filePath_, QJsonDocument(QJsonArray::fromVariantList(entries_)).toJson(QJsonDocument::Compact));
    }
    // Both rebuilds run after the merge and trim, so the connection menu and the filtered rows
    // match what was just written. updateSearch also tells the delegate.
    updateConnections();
    updateSearch();
}

void QueryRecallController::updateConnections()
{
    // Connections are compared as whole maps and listed in order of first appearance, so the most
    // recently used comes first. The seen list is searched linearly.
    QList<QVariantMap> seen;
    uniqueConnections_.clear();
    for (const QVariant &entry : std::as_const(entries_)) {
        const QVariantMap connection = entry.toMap().value(connectionKey).toMap();
        if (seen.contains(connection))
            continue;
        seen.append(connection);
        uniqueConnections_.append(std::make_shared<ConnectionParameters>(connection));
    }
}

void QueryRecallController::updateSearch()
{
    searchEntries_.clear();
    SQLParser parser;
    // The search text is parsed like a statement and reduced the same way as the entries' search
    // strings. Only its comments, literals and identifiers become search words.
    const QString terms =
        searchStringForQuery(parser.parsedComponentsForString2(search_), QVariantMap()).trimmed().toLower();
    QStringList words;
    for (const QString &term : terms.split(u' '))
        if (!term.trimmed().isEmpty())
            words << term.trimmed();
    for (qsizetype i = 0; i < entries_.size(); ++i) {
        const QVariantMap entry = entries_.at(i).toMap();
        const QString search = entry.value(searchKey).toString();
        // Every word must occur somewhere in the entry's search string, ignoring case. An empty
        // search has no words and matches every entry.
        bool matches = std::all_of(words.cbegin(), words.cend(), [&](const QString &word) {
            return search.contains(word, Qt::CaseInsensitive);
        });
        // When a connection filter is set, the entry's stored connection must also compare equal
        // to it.
        if (matches && connection_)
            matches = ConnectionParameters(entry.value(connectionKey).toMap()).isEqualTo(*connection_);
        if (matches)
            searchEntries_.append(i);
    }
    // The constructor filters before any delegate can be set, so that first pass tells no one.
    if (delegate_)
        delegate_->queryRecallControllerUpdated();
}
