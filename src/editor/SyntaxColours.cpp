#include "editor/SyntaxColours.h"

#include "platform/Preferences.h"
#include "platform/UserDefaults.h"
#include "sql/SQLTextBuffer.h"

#include <algorithm>

void SyntaxColours::readPreferences()
{
    const UserDefaults &defaults = UserDefaults::standard();
    normal = QColor(defaults.stringForKey(PreferenceKey::syntaxNormalColor));
    reserved = QColor(defaults.stringForKey(PreferenceKey::syntaxReservedColor));
    context = QColor(defaults.stringForKey(PreferenceKey::syntaxContextColor));
    literal = QColor(defaults.stringForKey(PreferenceKey::syntaxLiteralColor));
    comment = QColor(defaults.stringForKey(PreferenceKey::syntaxCommentColor));
}

bool SyntaxColours::setReservedWords(const QStringList &words)
{
    if (words == reservedWordList_)
        return false;
    reservedWordList_ = words;
    reservedWords_ = QSet<QString>(words.begin(), words.end());
    measureListedWords();
    return true;
}

bool SyntaxColours::setContextWords(const QStringList &words)
{
    if (words == contextWords_)
        return false;
    contextWords_ = words;
    lowercaseContextWords_.clear();
    for (const QString &word : words)
        lowercaseContextWords_.insert(word.toLower());
    measureListedWords();
    return true;
}

void SyntaxColours::measureListedWords()
{
    longestListedWord_ = 0;
    for (const QSet<QString> *words : {&reservedWords_, &lowercaseContextWords_}) {
        for (const QString &word : *words)
            longestListedWord_ = std::max<qint64>(longestListedWord_, word.size());
    }
}

// Words are looked up only when they are no longer than the longest listed word: a longer one cannot
// be listed, and an unclosed quoted name may run over millions of characters.
QColor SyntaxColours::colourFor(const SQLParser::ComponentSpan &component, const SQLTextBuffer &text,
                                bool quotedNamesMatchCase) const
{
    switch (component.type) {
    case SQLParserComponent::Literal:
        return literal;
    case SQLParserComponent::Comment:
        return comment;
    case SQLParserComponent::QuotedIdentifier: {
        if (component.length - 2 > longestListedWord_) // the name without its quotes
            return literal;
        const QString quoted = text.mid(component.location, component.length);
        QStringView name = QStringView(quoted).mid(1);
        if (!name.isEmpty() && name.back() == quoted.front())
            name.chop(1);
        const QString key = quotedNamesMatchCase ? name.toString() : name.toString().toLower();
        return lowercaseContextWords_.contains(key) ? context : literal;
    }
    case SQLParserComponent::Identifier: {
        if (component.length > longestListedWord_)
            return normal;
        // Every word of a line is looked up again at each keystroke in it: a short ASCII word is
        // lowered in place, only others take QString's full case mapping.
        constexpr qint64 inPlaceLength = 64;
        char16_t lowered[inPlaceLength];
        bool ascii = component.length <= inPlaceLength;
        for (qint64 k = 0; ascii && k < component.length; ++k) {
            const char16_t c = text.at(component.location + k).unicode();
            ascii = c < 0x80;
            lowered[k] = c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c;
        }
        const QString word =
            ascii ? QString::fromRawData(reinterpret_cast<const QChar *>(lowered), component.length)
                  : text.mid(component.location, component.length).toLower();
        if (reservedWords_.contains(word))
            return reserved;
        return lowercaseContextWords_.contains(word) ? context : normal;
    }
    default:
        return normal;
    }
}
