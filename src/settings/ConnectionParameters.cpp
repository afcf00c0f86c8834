/*
 * Holds one connection definition behind a mutex and converts it to and from two stored forms: a
 * key-value dictionary, which leaves out the password, and a QDataStream archive, which leaves out
 * the name. Each accessor locks, reads or writes one field, and unlocks. Whole-value operations
 * (dictionary, encodeWithCoder, searchString, isEqualTo) take one snapshot through fields() and
 * then work on that copy without the lock. Text fields are optionals: an unset one reads back as a
 * null QString, and the readers turn missing input into unset fields or defaults. The bookmark
 * helpers are static and only touch the user defaults.
 */
#include "settings/ConnectionParameters.h"

#include "platform/UserDefaults.h"

#include <QCoreApplication>
#include <QDataStream>

namespace
{

// One dictionary under this key maps file strings to bookmark data; storeBookmark and
// bookmarkForFile both read it whole.
const QString localDatabaseBookmarksKey = QStringLiteral("localDatabaseBookmarks");

// Text, or the text of a number or truth value: a hand-edited port of 5432 is the port "5432", not none.
std::optional<QString> stringValue(const QVariantMap &dictionary, const QString &key)
{
    // A missing key gives an invalid QVariant, which falls to the default case like lists, maps
    // and other types, and the caller then uses its fallback.
    const QVariant value = dictionary.value(key);
    switch (value.typeId()) {
    case QMetaType::QString:
    case QMetaType::Double:
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Bool:
        return value.toString();
    default:
        return std::nullopt;
    }
}

// The integer value of a number, or of the leading digits of a string ("12abc" is 12).
std::optional<qint64> integerValue(const QVariantMap &dictionary, const QString &key)
{
    const auto it = dictionary.constFind(key);
    if (it == dictionary.constEnd())
        return std::nullopt;
    // Non-string values convert directly, so a Bool true gives 1.
    if (it->typeId() != QMetaType::QString)
        return it->toLongLong();
    const QString text = it->toString().trimmed();
    qsizetype end = 0;
    // After trimming, one sign is allowed before the digits: " +7x" keeps "+7" and gives 7, while
    // "abc" keeps nothing, and toLongLong of an empty string gives 0.
    if (end < text.size() && (text[end] == '-' || text[end] == '+'))
        ++end;
    while (end < text.size() && text[end].isDigit())
        ++end;
    return text.left(end).toLongLong();
}

UserDefaults &defaultsOrStandard(UserDefaults *defaults)
{
    return defaults ? *defaults : UserDefaults::standard();
}

} // namespace

// Each key falls back when it is missing or of an unusable type: the name to a fixed placeholder,
// the type to the first entry of databaseTypes(), the other texts to empty (set, not unset),
// autocommit to 2 and label to 0.
ConnectionParameters::ConnectionParameters(const QVariantMap &dictionary)
{
    fields_.connectionName = stringValue(dictionary, "name").value_or(QStringLiteral("Nameless connection"));
    // The camel-case key, which dictionary() writes, wins; the lower-case key is read only when it
    // is absent.
    fields_.databaseType =
        stringValue(dictionary, dictionary.contains("databaseType") ? "databaseType" : "databasetype")
            .value_or(QStringLiteral("Oracle"));
    fields_.server = stringValue(dictionary, "server").value_or(QString(""));
    fields_.port = stringValue(dictionary, "port").value_or(QString(""));
    fields_.database = stringValue(dictionary, "database").value_or(QString(""));
    fields_.userName = stringValue(dictionary, "username").value_or(QString(""));
    fields_.autoCommit = quint64(integerValue(dictionary, "autocommit").value_or(2));
    fields_.label = quint64(integerValue(dictionary, "label").value_or(0));
}

// Fields are read in the exact order encodeWithCoder writes them, so a change to one order must be
// made to the other.
ConnectionParameters::ConnectionParameters(QDataStream &coder)
{
    QString databaseType, server, port, database, userName, password;
    qint64 autoCommit = 0;
    qint64 label = 0;
    coder >> databaseType >> server >> port >> database >> userName >> password >> autoCommit >> label;
    // On a short or corrupt stream every field keeps its default: all texts unset, both numbers 0.
    if (coder.status() != QDataStream::Ok)
        return;
    // QDataStream keeps null strings null: they are the unset fields.
    const auto unsetIfNull = [](const QString &text) {
        return text.isNull() ? std::nullopt : std::optional<QString>(text);
    };
    fields_.databaseType = unsetIfNull(databaseType);
    fields_.server = unsetIfNull(server);
    fields_.port = unsetIfNull(port);
    fields_.database = unsetIfNull(database);
    fields_.userName = unsetIfNull(userName);
    fields_.password = unsetIfNull(password);
    fields_.autoCommit = quint64(autoCommit);
    fields_.label = quint64(label);
}

// A std::mutex cannot be copied, so only the fields are taken, under other's lock, and the new
// object gets its own mutex.
ConnectionParameters::ConnectionParameters(const ConnectionParameters &other) : fields_(other.fields()) {}

ConnectionParameters &ConnectionParameters::operator=(const ConnectionParameters &other)
{
    if (this != &other) {
        // The copy is taken under other's lock before this object's lock is taken, so two locks
        // are never held together, and two objects assigned to each other from different threads
        // cannot deadlock.
        const Fields copy = other.fields();
        std::lock_guard lock(mutex_);
        fields_ = copy;
    }
    return *this;
}

ConnectionParameters::Fields ConnectionParameters::fields() const
{
    std::lock_guard lock(mutex_);
    return fields_;
}

QString ConnectionParameters::text(TextField field) const
{
    std::lock_guard lock(mutex_);
    // TextField points at one optional member, so a single locked getter serves all six text
    // fields.
    return (fields_.*field).value_or(QString());
}

void ConnectionParameters::setText(TextField field, const QString &value)
{
    std::lock_guard lock(mutex_);
    // This always leaves the field set, even for a null QString, so dictionary()'s check holds
    // after any setter call.
    fields_.*field = value;
}

QString ConnectionParameters::connectionName() const
{
    return text(&Fields::connectionName);
}

void ConnectionParameters::setConnectionName(const QString &connectionName)
{
    setText(&Fields::connectionName, connectionName);
}

QString ConnectionParameters::databaseType() const
{
    return text(&Fields::databaseType);
}

void ConnectionParameters::setDatabaseType(const QString &databaseType)
{
    setText(&Fields::databaseType, databaseType);
}

QString ConnectionParameters::server() const
{
    return text(&Fields::server);
}

void ConnectionParameters::setServer(const QString &server)
{
    setText(&Fields::server, server);
}

QString ConnectionParameters::port() const
{
    return text(&Fields::port);
}

void ConnectionParameters::setPort(const QString &port)
{
    setText(&Fields::port, port);
}

QString ConnectionParameters::database() const
{
    return text(&Fields::database);
}

void ConnectionParameters::setDatabase(const QString &database)
{
    setText(&Fields::database, database);
}

QString ConnectionParameters::userName() const
{
    return text(&Fields::userName);
}

void ConnectionParameters::setUserName(const QString &userName)
{
    setText(&Fields::userName, userName);
}

std::optional<QString> ConnectionParameters::password() const
{
    std::lock_guard lock(mutex_);
    return fields_.password;
}

void ConnectionParameters::setPassword(const std::optional<QString> &password)
{
    std::lock_guard lock(mutex_);
    fields_.password = password;
}

quint64 ConnectionParameters::autoCommit() const
{
    std::lock_guard lock(mutex_);
    return fields_.autoCommit;
}

void ConnectionParameters::setAutoCommit(quint64 autoCommit)
{
    std::lock_guard lock(mutex_);
    fields_.autoCommit = autoCommit;
}

quint64 ConnectionParameters::label() const
{
    std::lock_guard lock(mutex_);
    return fields_.label;
}

void ConnectionParameters::setLabel(quint64 label)
{
    std::lock_guard lock(mutex_);
    fields_.label = label;
}

QVariantMap ConnectionParameters::dictionary() const
{
    // The assertion acts only in debug builds; in release an unset field is written as a null
    // string. The type is written under the camel-case key that the reading constructor prefers.
    const Fields f = fields();
    Q_ASSERT_X(f.connectionName && f.databaseType && f.server && f.port && f.database && f.userName,
               "ConnectionParameters::dictionary", "All text fields must be set before writing");
    return QVariantMap{
        {"name", f.connectionName.value_or(QString())}, {"databaseType", f.databaseType.value_or(QString())},
        {"server", f.server.value_or(QString())},       {"port", f.port.value_or(QString())},
        {"database", f.database.value_or(QString())},   {"username", f.userName.value_or(QString())},
        {"autocommit", qint64(f.autoCommit)},           {"label", qint64(f.label)},
    };
}

void ConnectionParameters::encodeWithCoder(QDataStream &coder) const
{
    const Fields f = fields();
    const auto nullIfUnset = [](const std::optional<QString> &text) { return text.value_or(QString()); };
    // Unset fields go out as null QStrings, which the reading constructor turns back into unset
    // ones; the password is included here, unlike in dictionary().
    coder << nullIfUnset(f.databaseType) << nullIfUnset(f.server) << nullIfUnset(f.port)
          << nullIfUnset(f.database) << nullIfUnset(f.userName) << nullIfUnset(f.password)
          << qint64(f.autoCommit) << qint64(f.label);
}

QString ConnectionParameters::searchString() const
{
    const Fields f = fields();
    // Unset fields add empty text between the spaces. Example: server "DB1", database "sales",
    // user "admin", type "X", name "Main" and label 5 give "db1 sales admin x main blue" in
    // English.
    QString text =
        QStringLiteral("%1 %2 %3 %4 %5")
            .arg(f.server.value_or(QString()), f.database.value_or(QString()), f.userName.value_or(QString()),
                 f.databaseType.value_or(QString()), f.connectionName.value_or(QString()));
    if (f.label >= 1 && f.label <= 9)
        text = QStringLiteral("%1 %2").arg(text, labelName(f.label));
    return text.toLower();
}

bool ConnectionParameters::isEqualTo(const ConnectionParameters &other) const
{
    // Identity is checked first, so an object equals itself even when all its texts are unset.
    if (this == &other)
        return true;
    const Fields a = fields();
    const Fields b = other.fields();
    // An unset text field equals nothing; only the password may be unset on both sides.
    const auto same = [](const std::optional<QString> &x, const std::optional<QString> &y) {
        return x && y && *x == *y;
    };
    return same(a.connectionName, b.connectionName) && same(a.databaseType, b.databaseType) &&
           same(a.server, b.server) && same(a.port, b.port) && same(a.database, b.database) &&
           a.password == b.password && same(a.userName, b.userName) && a.autoCommit == b.autoCommit &&
           a.label == b.label;
}

QStringList ConnectionParameters::databaseTypes()
{
    return {"Oracle", "MySQL", "PostgreSQL", "SQL Server", "SQLite"};
}

QString ConnectionParameters::databaseTypeTitle(const QString &type)
{
    if (type == QLatin1String("MySQL"))
        return QCoreApplication::translate("connection", "MySQL / MariaDB");
    return type;
}

QString ConnectionParameters::labelName(quint64 label)
{
    static const char *const names[] = {"Red",    "Orange", "Yellow", "Green", "Blue",
                                        "Purple", "Black",  "Gray",   "White"};
    // The range check guards the index: label 1 maps to names[0] and 9 to names[8], while 0 or 10
    // gives an empty string.
    if (label < 1 || label > 9)
        return {};
    return QCoreApplication::translate("connection", names[label - 1]);
}

void ConnectionParameters::storeBookmark(const QByteArray &bookmark, const QString &file,
                                         UserDefaults *defaults)
{
    UserDefaults &store = defaultsOrStandard(defaults);
    // The whole dictionary is read, changed and written back, so a second bookmark for the same
    // file string replaces the first.
    QVariantMap bookmarks = store.dictionaryForKey(localDatabaseBookmarksKey);
    bookmarks.insert(file, bookmark);
    store.setObject(bookmarks, localDatabaseBookmarksKey);
    store.synchronize();
}

QByteArray ConnectionParameters::bookmarkForFile(const QString &file, UserDefaults *defaults)
{
    const QVariant bookmark =
        defaultsOrStandard(defaults).dictionaryForKey(localDatabaseBookmarksKey).value(file);
    // A missing entry gives an invalid QVariant, and a value of any other type is ignored; both
    // return a null QByteArray.
    return bookmark.typeId() == QMetaType::QByteArray ? bookmark.toByteArray() : QByteArray();
}
