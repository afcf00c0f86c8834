/*
 * Describes a database object in the browser by its name, schema, type and subtype plus a browser
 * type number, and converts it to and from two kinds of storage. serializableIdentifier and
 * elementForIdentifier give a text identifier: a version tag and the fields joined by a separator,
 * with an escaped second form used when plain joining would not split back the same. encode and
 * decode give a tagged binary archive through QDataStream. The clone methods hand out copies
 * flagged for history or favourites, and reuse the element itself when it already carries the
 * flag.
 */
#include "elements/BrowserElement.h"

#include <QHash>
#include <QStringView>

#include <QLoggingCategory>

namespace
{
Q_LOGGING_CATEGORY(elementLog, "vorn.browserelement")

const QString versionTag = QStringLiteral("BrowserElementV1");
// Written only for elements whose fields hold the separator: its fields escape "\\" and "^".
const QString escapedVersionTag = QStringLiteral("BrowserElementV2");
const QString separator = QStringLiteral("^!^!");
// What the identifier holds in place of a missing field.
const QString nullPlaceholder = QStringLiteral("(null)");
// Our own archive of an element: a tag and a version ahead of the five fields.
const quint32 archiveTag = 0x56424531; // "VBE1"
const quint32 archiveVersion = 1;

QString fieldText(const QString &field)
{
    return field.isNull() ? nullPlaceholder : field;
}

QString escapedField(const QString &field)
{
    // Backslashes are doubled before carets are escaped; the other order would double the
    // backslash just added before each caret. A field "a^b\c" becomes "a\^b\\c", where no
    // separator can appear because every caret follows a backslash.
    QString escaped = fieldText(field);
    return escaped.replace('\\', QLatin1String("\\\\")).replace('^', QLatin1String("\\^"));
}

// The fields of an escaped identifier, split at every separator that is not escaped.
QStringList escapedFields(const QString &identifier)
{
    QStringList fields;
    QString field;
    for (qsizetype i = 0; i < identifier.size(); ++i) {
        // A backslash takes the next character as it is, so an escaped caret never starts a
        // separator. A backslash at the very end is kept as text.
        if (identifier[i] == '\\' && i + 1 < identifier.size()) {
            field.append(identifier[++i]);
        } else if (QStringView(identifier).mid(i).startsWith(separator)) {
            fields.append(field);
            field.clear();
            // Skips the rest of the separator; the loop's increment then moves past its last
            // character.
            i += separator.size() - 1;
        } else {
            field.append(identifier[i]);
        }
    }
    // The field after the last separator is always added, so an identifier with no separator gives
    // one field.
    fields.append(field);
    return fields;
}

// The leading decimal integer of the text (an optional sign, then digits); 0 when there is none.
qint64 leadingInteger(const QString &text)
{
    const QString trimmed = text.trimmed();
    qsizetype end = 0;
    if (end < trimmed.size() && (trimmed[end] == '-' || trimmed[end] == '+'))
        ++end;
    while (end < trimmed.size() && trimmed[end].isDigit())
        ++end;
    bool ok = false;
    // A lone "-" or a number beyond the range of qint64 fails to convert and gives 0, while "
    // 42px" gives 42.
    const qint64 value = trimmed.left(end).toLongLong(&ok);
    return ok ? value : 0;
}
} // namespace

BrowserElement::BrowserElement(QString name, QString schema, QString type, qint64 browserType,
                               QString subtype)
    : name_(std::move(name)), schema_(std::move(schema)), type_(std::move(type)),
      subtype_(std::move(subtype)), browserType_(browserType)
{
}

qint64 BrowserElement::browserTypeForType(const QString &type)
{
    static const QHash<QString, qint64> types = {
        {"TABLE", Table},     {"SYSTEM TABLE", Table},    {"VIEW", View},           {"SYSTEM VIEW", View},
        {"INDEX", Index},     {"CONSTRAINT", Constraint}, {"PROCEDURE", Procedure}, {"FUNCTION", Function},
        {"TRIGGER", Trigger}, {"SEQUENCE", Sequence},     {"SYNONYM", Synonym},     {"PACKAGE", Package},
    };
    // The match is exact and case-sensitive, and any other type string maps to Other.
    return types.value(type, Other);
}

QString BrowserElement::serializableIdentifier() const
{
    const QStringList plain{versionTag,       fieldText(name_),    fieldText(schema_),
                            fieldText(type_), fieldText(subtype_), QString::number(browserType_)};
    const QString identifier = plain.join(separator);
    // The first form has no escapes: a field that holds the separator, or ends in its first half and
    // so forms one with the next, splits elsewhere on reading. Such fields take the escaped form.
    if (identifier.split(separator) == plain)
        return identifier;
    // Only the four text fields are escaped. The browser type is a plain number and cannot hold
    // the separator.
    QStringList escaped{escapedVersionTag};
    for (const QString &field : {name_, schema_, type_, subtype_})
        escaped.append(escapedField(field));
    escaped.append(QString::number(browserType_));
    return escaped.join(separator);
}

BrowserElementPtr BrowserElement::elementForIdentifier(const QString &identifier)
{
    const bool escaped = identifier.startsWith(escapedVersionTag + separator);
    const QStringList parts = escaped ? escapedFields(identifier) : identifier.split(separator);
    // An identifier in neither form has a first part other than the V1 tag and is refused.
    if (parts.first() != versionTag && !escaped) {
        qCWarning(elementLog, "WARNING Unknown BrowserElementV1 serialization");
        return nullptr;
    }
    // A field holding the separator itself cannot be told apart from the others.
    if (parts.size() != 6) {
        qCWarning(elementLog) << "WARNING Malformed BrowserElementV1 serialization" << identifier;
        return nullptr;
    }
    // The six parts are the tag, name, schema, type, subtype and browser type. A subtype written
    // as the placeholder comes back as a null string, and leadingInteger reads the browser type
    // leniently.
    auto element = std::make_shared<BrowserElement>(parts[1], parts[2], parts[3], leadingInteger(parts[5]),
                                                    parts[4] == nullPlaceholder ? QString() : parts[4]);
    return element;
}

BrowserElementPtr BrowserElement::favouriteElementForIdentifier(const QString &identifier)
{
    BrowserElementPtr element = elementForIdentifier(identifier);
    if (element)
        element->setFavoriteItem(true);
    return element;
}

BrowserElementPtr BrowserElement::plainCopy() const
{
    return std::make_shared<BrowserElement>(name_, schema_, type_, browserType_, subtype_);
}

BrowserElementPtr BrowserElement::cloneForHistory(const BrowserElementPtr &self) const
{
    Q_ASSERT_X(self.get() == this, "BrowserElement", "cloneForHistory needs the element's own pointer");
    // An element already flagged for history is returned as itself. Otherwise a copy is made from
    // only the five fields passed to the constructor, and then it gets the history flag.
    if (historyItem_)
        return self;
    BrowserElementPtr copy = plainCopy();
    copy->setHistoryItem(true);
    return copy;
}

BrowserElementPtr BrowserElement::cloneForFavorite(const BrowserElementPtr &self) const
{
    Q_ASSERT_X(self.get() == this, "BrowserElement", "cloneForFavorite needs the element's own pointer");
    // Same as cloneForHistory, with the favourite flag in place of the history one.
    if (favoriteItem_)
        return self;
    BrowserElementPtr copy = plainCopy();
    copy->setFavoriteItem(true);
    return copy;
}

bool BrowserElement::isSameDatabaseElement(const BrowserElement &other) const
{
    // A null field on either side never matches, so two elements with null names are not the same.
    // Subtype and browser type are not compared.
    const auto same = [](const QString &a, const QString &b) { return !a.isNull() && !b.isNull() && a == b; };
    return same(name_, other.name_) && same(type_, other.type_) && same(schema_, other.schema_);
}

int BrowserElement::compare(const BrowserElement &other) const
{
    // Orders by name alone, case-sensitive, with a negative, zero or positive result as
    // QString::compare gives it.
    return name_.compare(other.name_, Qt::CaseSensitive);
}

void BrowserElement::encode(QDataStream &out) const
{
    // decode checks this tag and version and then reads the fields back in the same order.
    out << archiveTag << archiveVersion << name_ << schema_ << type_ << subtype_ << browserType_;
}

BrowserElementPtr BrowserElement::decode(QDataStream &in)
{
    quint32 tag = 0;
    quint32 version = 0;
    in >> tag >> version;
    if (in.status() != QDataStream::Ok || tag != archiveTag || version != archiveVersion) {
        // Marking the stream corrupt lets a caller reading several elements see the failure in the
        // stream's status as well as in the null result.
        in.setStatus(QDataStream::ReadCorruptData);
        return nullptr;
    }
    auto element = std::make_shared<BrowserElement>();
    in >> element->name_ >> element->schema_ >> element->type_ >> element->subtype_ >> element->browserType_;
    if (in.status() != QDataStream::Ok)
        return nullptr;
    return element;
}
