/*
 * Tracks, component by component, the statements of a script that change how the rest is scanned:
 * a COPY naming FROM STDIN or STDOUT marks the next component as copy data, and a SET of sql_mode
 * turns backslash escaping on or off. takeSlowly runs a small state machine. Idle waits for a
 * statement's first word, which picks Copy, SetMode or Ignoring. The statement's words are
 * gathered until a separator, where endStatement acts on them and returns to Idle. before()
 * rebuilds this state at any component by replaying from two statement ends back, or from an
 * earlier known state.
 */
#include "sql/SQLScriptEffects.h"

#include "sql/SQLStatementEnds.h"

#include <QRegularExpression>

#include <algorithm>

namespace
{

// Statements longer than this set nothing worth following.
constexpr qsizetype RecordLimit = 4000;

// Components that neither start a statement nor count as its words.
bool isBlank(quint64 type)
{
    using C = SQLParserComponent;
    return type == C::Whitespace || type == C::Newline || type == C::QueryBreak;
}

// The text a MySQL executable comment ("/*!50003 SET … */", MariaDB's "/*M!…") runs; empty for any
// other comment.
QStringView executableText(QStringView comment)
{
    qsizetype start = comment.startsWith(QLatin1String("/*!"))    ? 3
                      : comment.startsWith(QLatin1String("/*M!")) ? 4
                                                                  : 0;
    if (start == 0)
        return {};
    while (start < comment.length() && comment.at(start).isDigit())
        ++start;
    const qsizetype end = comment.endsWith(QLatin1String("*/")) ? comment.length() - 2 : comment.length();
    return comment.mid(start, std::max<qsizetype>(0, end - start));
}

bool startsWithWord(QStringView text, QLatin1String word)
{
    // The word must be followed by the end or by a character that can't continue a name. "SET x"
    // and "set\n" match "set"; "SETTINGS" and "set_x" do not.
    text = text.trimmed();
    return text.startsWith(word, Qt::CaseInsensitive) &&
           (text.length() == word.size() ||
            !(text.at(word.size()).isLetterOrNumber() || text.at(word.size()) == u'_'));
}

} // namespace

SQLScriptEffects::SQLScriptEffects(const SQLParserParseProperties *properties)
{
    // Without copy-data or sql_mode rules, the object stays inactive, and take() returns false for
    // every component.
    if (!needed(properties))
        return;
    active_ = true;
    copy_ = properties->copyData();
    followsSqlMode_ = properties->followsSqlMode();
    marksSeparators_ = SQLStatementEnds::needed(properties);
    separator_ = QChar(properties->querySeparator());
    // Both values start at the dialect's default, so a SET with an unquoted value before any
    // quoted one restores that default.
    escapes_ = escapesBeforeLastSet_ = properties->backslashEscapesQuotes();
}

bool SQLScriptEffects::needed(const SQLParserParseProperties *properties)
{
    return properties && (properties->copyData() || properties->followsSqlMode());
}

bool SQLScriptEffects::mentionsSqlMode(quint64 type, QStringView text)
{
    static const QLatin1String name("sql_mode");
    if (type == SQLParserComponent::Identifier)
        return text.size() == name.size() && text.compare(name, Qt::CaseInsensitive) == 0;
    // A comment counts only if it is executable, its third character is not a blank, it is longer
    // than the name plus four characters, and it contains the name anywhere, in any case.
    return type == SQLParserComponent::Comment && text.size() > name.size() + 4 && text.at(2) != u' ' &&
           !executableText(text).isEmpty() && text.contains(name, Qt::CaseInsensitive);
}

SQLScriptEffects SQLScriptEffects::before(const SQLParserParseProperties *properties,
                                          const SQLParserComponentStore &store, const SQLTextBuffer &text,
                                          qint64 index, qint64 position, const SQLScriptEffects *known,
                                          qint64 knownIndex, qint64 knownPosition)
{
    SQLScriptEffects effects(properties);
    if (!effects.active_)
        return effects;
    // The walk back stops at the known component, if there is one, or else at the start of the
    // list.
    const qint64 floor = known ? knownIndex : 0;
    qint64 k = index;
    int ends = 0;
    // Two ends are needed because a COPY affects the component after its own separator. For an
    // index just after "COPY t FROM STDIN;", the first end met is that ";" and the second is the
    // end before COPY, so the replay sees the whole COPY.
    while (k > floor && ends < 2) {
        const SQLParserComponentStore::Entry entry = store.at(--k);
        position -= entry.length;
        // Only a separator character or a separator component ends one: one character tells.
        const QChar first = entry.length > 0 ? text.at(position) : QChar();
        ends += effects.endsStatement(entry.type, entry.length == 1 ? QStringView(&first, 1) : QStringView());
    }
    if (ends == 2) { // at the end before the two statements: start after it
        position += store.at(k).length;
        ++k;
    } else if (known) {
        effects = *known;
        k = knownIndex;
        position = knownPosition;
    }
    const char16_t *characters = text.contiguousFrom(position);
    for (; k < index; position += store.at(k).length, ++k)
        effects.take(store.at(k).type, QStringView(characters + position, store.at(k).length));
    return effects;
}

bool SQLScriptEffects::operator==(const SQLScriptEffects &other) const
{
    // recording_ and words_ take part because a half-read statement can still change what a later
    // separator does. Fields set only from the properties are left out.
    return recording_ == other.recording_ && escapes_ == other.escapes_ &&
           escapesBeforeLastSet_ == other.escapesBeforeLastSet_ && copyDataNext_ == other.copyDataNext_ &&
           words_ == other.words_;
}

void SQLScriptEffects::takeSlowly(quint64 type, QStringView text)
{
    // The scan makes the component after a COPY's separator its data; whatever it is, it ends the wait.
    copyDataNext_ = false;
    // Copy data comes right after a separator, so recording_ is already Idle, and the data neither
    // starts nor joins a statement.
    if (type == SQLParserComponent::CopyData)
        return;
    if (endsStatement(type, text)) {
        endStatement(text);
        return;
    }
    switch (recording_) {
    case Idle:
        startStatement(type, text);
        break;
    case Ignoring:
        break;
    case Copy:
        // A COPY is kept as its upper-cased words plus " ?" for each other non-blank, non-comment
        // component. For example, "copy t from stdin" becomes "COPY T FROM STDIN", whatever the
        // spacing or case.
        if (type == SQLParserComponent::Identifier)
            words_ += QLatin1Char(' ') + text.toString().toUpper();
        else if (!isBlank(type) && type != SQLParserComponent::Comment)
            words_ += QLatin1String(" ?");
        break;
    case SetMode:
        // An executable comment adds its inner text. Every other component, blanks included, adds
        // its text as written, for applySqlMode's pattern.
        if (type == SQLParserComponent::Comment)
            words_ += QLatin1Char(' ') + executableText(text).toString();
        else
            words_ += text;
        break;
    }
    // A statement past the limit goes to Ignoring, so its separator applies nothing from it.
    if (words_.size() > RecordLimit) {
        recording_ = Ignoring;
        words_.clear();
    }
}

void SQLScriptEffects::startStatement(quint64 type, QStringView text)
{
    // Blanks and empty text leave the state Idle, so the first real word decides.
    if (isBlank(type) || text.isEmpty())
        return;
    QStringView words = text;
    if (type == SQLParserComponent::Comment) {
        words = executableText(text);
        if (words.isEmpty())
            return; // a plain comment before the statement
    } else if (type != SQLParserComponent::Identifier) {
        recording_ = Ignoring;
        return;
    }
    // COPY is recognised only as a plain word, while SET may also be the start of an executable
    // comment's text.
    if (copy_ && type == SQLParserComponent::Identifier && startsWithWord(words, QLatin1String("copy"))) {
        recording_ = Copy;
        words_ = QStringLiteral("COPY");
    } else if (followsSqlMode_ && startsWithWord(words, QLatin1String("set"))) {
        recording_ = SetMode;
        words_ = words.toString();
    } else {
        recording_ = Ignoring;
    }
}

void SQLScriptEffects::endStatement(QStringView separator)
{
    // Only a COPY ended by the dialect's own separator character waits for data; a COPY ended by
    // another separator component does not.
    if (recording_ == Copy && separator.length() == 1 && separator.at(0) == separator_) {
        // The server reads FROM STDOUT as FROM STDIN: both take the data from the client.
        static const QRegularExpression fromStdin(QStringLiteral(" FROM STD(IN|OUT)( |$)"));
        // STDIN or STDOUT must be followed by a space or the end, so " FROM STDINX" does not
        // count.
        copyDataNext_ = words_.contains(fromStdin);
    } else if (recording_ == SetMode) {
        applySqlMode();
    }
    recording_ = Idle;
    words_.clear();
}

// The last sql_mode of the session the SET assigns: a quoted mode sets escaping by NO_BACKSLASH_ESCAPES;
// anything else (a variable that saved the mode, DEFAULT) is taken to give back the mode before the last
// quoted one, as dump files save and restore it around each routine.
void SQLScriptEffects::applySqlMode()
{
    static const QRegularExpression assignment(
        QStringLiteral(
            "(?:^\\s*SET\\s+|,)\\s*(?:(?:SESSION|LOCAL)\\s+|@@(?:SESSION\\.|LOCAL\\.)?)?sql_mode\\s*:?=\\s*"
            "('[^']*'|\"[^\"]*\"|[^,\\s]+)"),
        QRegularExpression::CaseInsensitiveOption);
    QString value;
    // Every assignment is matched, and the last one wins. For "SET sql_mode='A', sql_mode=@OLD",
    // the value ends as "@OLD".
    for (auto matches = assignment.globalMatch(words_); matches.hasNext();)
        value = matches.next().captured(1);
    if (value.isEmpty())
        return;
    // For a quoted value, the escaping in force before it is saved, then the new one is derived:
    // 'ANSI,NO_BACKSLASH_ESCAPES' turns escaping off.
    if (value.startsWith(u'\'') || value.startsWith(u'"')) {
        escapesBeforeLastSet_ = escapes_;
        escapes_ = !value.contains(QLatin1String("NO_BACKSLASH_ESCAPES"), Qt::CaseInsensitive);
    } else {
        escapes_ = escapesBeforeLastSet_;
    }
}
