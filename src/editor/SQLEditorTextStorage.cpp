#include "editor/SQLEditorTextStorage.h"

#include "editor/BackgroundScan.h"
#include "editor/ColourChangeLayout.h"
#include "editor/DocumentCharacters.h"
#include "editor/EditorLog.h"
#include "editor/SQLEditorFont.h"
#include "platform/NotificationCenter.h"
#include "platform/Preferences.h"
#include "platform/UserDefaults.h"
#include "sql/SQLParser.h"
#include "sql/SQLParserParseProperties.h"

#include <QTextBlock>
#include <QTextCursor>

#include <algorithm>

namespace
{
// Whole-text replacement colours only this much at once.
constexpr qint64 initialColouredLength = 4000;
// Up to this length a text replaced by itself is still reparsed.
constexpr qint64 identicalReplacementLimit = 100;
} // namespace

SQLEditorTextStorage::SQLEditorTextStorage(QObject *parent)
    : QTextDocument(parent), parser_(std::make_unique<SQLParser>())
{
    auto *layout = new ColourChangeLayout(this);
    setDocumentLayout(layout);
    colouring_ = new SQLEditorTextColouring(*this, *parser_, *layout);
    layout->setEditedLineColouring([this](const QTextBlock &line) { recolourEditedLineBeforeLayout(line); });
    backgroundScan_ = new BackgroundScan(*parser_, this);
    parser_->setParseProperties(SQLParserParseProperties::defaultParseProperties());
    connect(this, &QTextDocument::contentsChange, this, &SQLEditorTextStorage::contentsDidChange);
    // Before any view's: views read the finished change's edits (lastContentsEdit) when told of it.
    connect(this, &QTextDocument::contentsChanged, this, &SQLEditorTextStorage::recolourEditedLines);
    connect(this, &QTextDocument::contentsChanged, this, [this] { edits_.changeEnded(); });
    preferenceObserver_ = NotificationCenter::defaultCenter().addObserver(
        Preferences::sqlPreferenceUpdateNotification, nullptr,
        [this](const Notification &) { sqlEditorDefaultsUpdated(); });
    sqlEditorDefaultsUpdated();
}

SQLEditorTextStorage::~SQLEditorTextStorage()
{
    emit willBeDestroyed();
    NotificationCenter::defaultCenter().removeObserver(preferenceObserver_);
    // The document lets go of its lines after this storage is gone.
    static_cast<ColourChangeLayout *>(documentLayout())->setEditedLineColouring({});
}

void SQLEditorTextStorage::replaceCharactersInRange(TextRange range, const QString &string)
{
    if (range.length == 0 && string.isEmpty())
        return;
    if (range.location == 0 && range.length > identicalReplacementLimit && string == this->string())
        return;
    QTextCursor cursor(this);
    cursor.setPosition(int(range.location));
    cursor.setPosition(int(range.end()), QTextCursor::KeepAnchor);
    cursor.insertText(string);
}

void SQLEditorTextStorage::replaceContents(const QString &string)
{
    WrittenLineBreaks breaks;
    QString text = breaks.load(string);
    if (text.size() > identicalReplacementLimit && text == this->string()) {
        writtenBreaks_ = std::move(breaks);
        return;
    }
    // The parser keeps this text and edits it in place: a copy of its own with room to grow now, while
    // the text is loaded, rather than at the first keystroke.
    text.reserve(text.size() + text.size() / 16 + 4096);
    setDefaultFont(SQLEditorFont::editorFont());
    replacingContents_ = &text;
    setPlainText(text);
    replacingContents_ = nullptr;
    writtenBreaks_ = std::move(breaks);
    redrawSyntaxInRange({0, std::min<qint64>(initialColouredLength, length())});
}

const QString &SQLEditorTextStorage::string() const
{
    return parser_->source();
}

QString SQLEditorTextStorage::generalizeLineBreaks(const QString &string)
{
    if (!string.contains(u'\r'))
        return string;
    QString text = string;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

void SQLEditorTextStorage::setReservedWords(const QStringList &words)
{
    if (colouring_->colours().setReservedWords(words))
        doFullSyntaxReparse();
}

void SQLEditorTextStorage::setContextWords(const QStringList &words)
{
    if (colouring_->colours().setContextWords(words))
        doFullSyntaxReparse();
}

void SQLEditorTextStorage::setDialectForConnectionType(const QString &connectionType,
                                                       std::optional<bool> backslashEscapes)
{
    SQLParserParseProperties properties =
        connectionType == QLatin1String("MySQL") ? SQLParserParseProperties::mySQLParseProperties()
        : connectionType == QLatin1String("PostgreSQL")
            ? SQLParserParseProperties::postgreSQLParseProperties()
        : connectionType == QLatin1String("SQLite") ? SQLParserParseProperties::sqliteParseProperties()
                                                    : SQLParserParseProperties::defaultParseProperties();
    if (backslashEscapes && !properties.literalEscapingSetting().isEmpty())
        properties.setBackslashEscapesQuotes(*backslashEscapes);
    parser_->setParseProperties(properties);
    edits_.scannedAnew(); // the same components may now mean other statements
    doFullSyntaxReparse();
}

void SQLEditorTextStorage::sqlEditorDefaultsUpdated()
{
    const UserDefaults &defaults = UserDefaults::standard();
    setDefaultFont(SQLEditorFont::editorFont());
    colouring_->setPerformSyntaxColoring(defaults.boolForKey(PreferenceKey::performSyntaxColoring));
    colouring_->colours().readPreferences();
    doFullSyntaxReparse();
}

void SQLEditorTextStorage::doFullSyntaxReparse()
{
    const bool alreadyQueued = fullSyntaxReparsePending();
    syntaxUpdatedRange_ = {TextRange::NotFound, 0};
    if (!alreadyQueued)
        QMetaObject::invokeMethod(this, &SQLEditorTextStorage::performFullSyntaxReparse,
                                  Qt::QueuedConnection);
}

void SQLEditorTextStorage::performFullSyntaxReparse()
{
    if (!fullSyntaxReparsePending())
        return; // an edit came in between and was reparsed
    // Every colour may change: what was coloured is coloured again, the shown part first.
    const TextRangeSet coloured = colouring_->colouredRanges();
    const QString text = string();
    storageHasUpdatedRange({0, text.length()}, 0, text);
    colouring_->recolourInSteps(coloured);
    emit needsDisplay({0, length()});
}

// Mirrors every edit of the document (typing, undo, paste, whole loads) into the string the parser reads.
// QTextDocument may report a change one character longer than it is (the final paragraph separator), so
// the change in length comes from the lengths themselves.
void SQLEditorTextStorage::contentsDidChange(int position, int /*charsRemoved*/, int charsAdded)
{
    clearActiveRange();
    clearErrorRange();
    const qint64 oldLength = length();
    const qint64 newLength = characterCount() - 1;
    const qint64 change = newLength - oldLength;
    qint64 inserted = std::min<qint64>(charsAdded, newLength - position);
    qint64 replaced = inserted - change;
    if (position < 0 || inserted < 0 || replaced < 0 || position + replaced > oldLength) {
        position = 0;
        replaced = oldLength;
        inserted = newLength;
    }
    const QString newText = editedText(position, inserted);
    if (replaced == inserted && text().mid(position, replaced) == newText)
        return; // only formats changed
    if (!replacingContents_)
        writtenBreaks_.applyEdit(position, replaced, inserted);
    editing_ = true;
    storageHasUpdatedRange({position, replaced}, change, newText);
    editing_ = false;
}

// The lines an edit reparsed, unless coloured with the line the layout laid out (see below), are
// coloured once the layout has taken the edit in. Colours set while it is being reported would join the
// edit's stretch, which then reaches into the next line: the layout takes that for a change of several
// lines and repaints everything shown, ruler included, at every key.
void SQLEditorTextStorage::recolourEditedLines()
{
    if (!editedLines_)
        return;
    const TextRange reparsed = *editedLines_;
    editedLines_.reset();
    colouring_->recolourReparsedLines(reparsed);
}

// A key's line is coloured as the layout takes the edit in, just before it lays the line out with its
// new text: colours set after that would throw the fresh layout away and lay the line out again.
void SQLEditorTextStorage::recolourEditedLineBeforeLayout(const QTextBlock &line)
{
    if (editedLines_ && colouring_->recolourLineBeingLaidOut(*editedLines_, line))
        editedLines_.reset();
}

// The characters an edit put into the document, line breaks as line feeds. A whole text being loaded
// is taken as it was given, unless the document turned some of its characters into line breaks.
QString SQLEditorTextStorage::editedText(int position, qint64 length) const
{
    if (replacingContents_ && position == 0 && length == replacingContents_->size()) {
        const auto breaksLines = [](QChar c) {
            return c == QChar::ParagraphSeparator || c == QChar(0xfdd0) || c == QChar(0xfdd1) || c == u'\r';
        };
        if (std::none_of(replacingContents_->cbegin(), replacingContents_->cend(), breaksLines))
            return *replacingContents_;
    }
    return DocumentCharacters::read(*this, position, length);
}

void SQLEditorTextStorage::storageHasUpdatedRange(TextRange range, qint64 /*changeInLength*/,
                                                  const QString &newString)
{
    syntaxUpdatedRange_ = range;
    const std::optional<SQLParser::ComponentSpan> comment = commentAround(range);
    TextRange reparsed;
    if (parser_->replaceSourceRange(range, newString, &reparsed)) {
        colouring_->applyEdit(range, newString.length());
    } else {
        // The parser's text no longer matches the document: it takes the document's whole text.
        const QString whole = editedText(0, characterCount() - 1);
        parser_->updateSourceRange({0, 0}, whole.length(), whole, whole, &reparsed);
        colouring_->forgetColoured();
        edits_.scannedAnew();
    }
    const bool commentKept =
        comment && commentKeptItsEnds(*comment, newString.length() - range.length, reparsed);
    if (parser_->editStayedInsideQuote() || commentKept) {
        // The quote or comment around the edit keeps its colour to its end: only the edited lines take
        // theirs anew.
        reparsed = {range.location, newString.length()};
    } else if (parser_->parsePending()) {
        // What follows the scanned stretch may change as the rest is scanned: its colours are stale too.
        reparsed.length = length() - reparsed.location;
        backgroundScan_->waitForPause();
    }
    edits_.note(range, newString.length(), reparsed, editing_, commentKept);
    if (editing_)
        editedLines_ = reparsed;
    else
        colouring_->recolourReparsedLines(reparsed);
}

// The comment that holds an edit of the range past its first character and before its end, as the
// text stood before the edit; none where the text is not scanned that far yet (asking would scan it).
std::optional<SQLParser::ComponentSpan> SQLEditorTextStorage::commentAround(TextRange range) const
{
    if (parser_->parsePending() && range.end() >= parser_->parsedThrough())
        return std::nullopt;
    std::optional<SQLParser::ComponentSpan> around = componentAround(range.location);
    if (!around || around->type != SQLParserComponent::Comment ||
        range.end() >= around->location + around->length)
        return std::nullopt;
    return around;
}

// Whether the comment that held an edit still starts where it did and ends where it ended, moved by the
// change, and the scan of the edit stopped at its end: every other component is as it was.
bool SQLEditorTextStorage::commentKeptItsEnds(const SQLParser::ComponentSpan &before, qint64 change,
                                              TextRange reparsed) const
{
    const qint64 end = before.location + before.length + change;
    if (parser_->parsePending() || reparsed.location > before.location || reparsed.end() != end)
        return false;
    const std::optional<SQLParser::ComponentSpan> after = componentAround(before.location + 1);
    return after && after->type == SQLParserComponent::Comment && after->location == before.location &&
           after->location + after->length == end;
}

TextRange SQLEditorTextStorage::queryBreakRolesReach(TextRange rescanned, qint64 limit) const
{
    return parser_->queryBreakRolesReach(rescanned, limit);
}

qint64 SQLEditorTextStorage::lineNumberForCharacterAtIndex(qint64 index) const
{
    return parser_->lineNumberForCharacterAtIndex(index);
}

qint64 SQLEditorTextStorage::characterIndexForLineNumber(qint64 line) const
{
    return parser_->characterIndexForLineNumber(line);
}

const SQLParserComponentList &SQLEditorTextStorage::parsedComponents() const
{
    return parser_->allParsedComponents();
}

SQLParserComponentList SQLEditorTextStorage::parsedComponentsInRange(TextRange range,
                                                                     TextRange *extendedRange,
                                                                     qint64 *startInFirst) const
{
    qint64 offset = 0;
    SQLParserComponentList components = parser_->parsedComponentsInRange(range, &offset, nullptr);
    if (startInFirst)
        *startInFirst = offset;
    if (!extendedRange)
        return components;
    qint64 start = range.location - offset;
    qint64 end = start;
    for (const SQLParserComponentPtr &component : components)
        end += component->length();
    auto isBreak = [](const SQLParserComponentPtr &c) {
        return c->parserComponentType() == SQLParserComponent::QueryBreak;
    };
    if (!components.isEmpty() && isBreak(components.front())) {
        start += components.front()->length();
        components.removeFirst();
    }
    if (!components.isEmpty() && isBreak(components.back())) {
        end -= components.back()->length();
        components.removeLast();
    }
    if (!components.isEmpty() && start + components.front()->length() <= range.location) {
        start += components.front()->length();
        components.removeFirst();
    }
    if (!components.isEmpty() && end - components.back()->length() >= range.end()) {
        end -= components.back()->length();
        components.removeLast();
    }
    *extendedRange = {start, end - start};
    return components;
}

std::optional<SQLParser::ComponentSpan> SQLEditorTextStorage::componentAround(qint64 location) const
{
    for (const SQLParser::ComponentSpan &span : parser_->componentSpansInRange({location, 0})) {
        if (span.location < location && location < span.location + span.length)
            return span;
    }
    return std::nullopt;
}

SQLParserComponentList
SQLEditorTextStorage::parsedComponentsBetweenQueryBreaksAtLocation(qint64 location, TextRange *extendedRange,
                                                                   bool snapNewline, bool *unclear) const
{
    if (snapNewline && (location == length() || (location < length() && text().at(location) == u'\n')))
        --location; // a caret at the end of a line belongs to the statement on its left
    if (location < 0)
        return {};
    return parser_->parsedComponentsBetweenQueryBreaksAroundLocation(location, extendedRange, unclear);
}

SQLParserComponentList SQLEditorTextStorage::parsedComponentsBetweenQuerySeparatorsAroundLocation(
    qint64 location, TextRange *extendedRange, qint64 maximum, bool *unclear) const
{
    return parser_->parsedComponentsBetweenQuerySeparatorsAroundLocation(location, maximum, extendedRange,
                                                                         unclear);
}

bool SQLEditorTextStorage::queryBreakEndsStatementAt(qint64 location) const
{
    return parser_->queryBreakEndsStatementAt(location);
}

void SQLEditorTextStorage::markActiveRange(TextRange range)
{
    if (range.length <= 0)
        return;
    clearActiveRange();
    clearErrorRange();
    if (range.end() > length()) {
        qCWarning(lcEditor) << "Warning active range beyond contents";
        range.length = std::max<qint64>(0, length() - range.location);
    }
    activeHintColor_ = QColor(UserDefaults::standard().stringForKey(PreferenceKey::syntaxActiveHintColor));
    lastMarkedActiveRange_ = range;
    emit needsDisplay(range);
}

void SQLEditorTextStorage::clearActiveRange()
{
    if (lastMarkedActiveRange_.length <= 0)
        return;
    if (length() <= lastMarkedActiveRange_.end())
        lastMarkedActiveRange_ = {0, length()};
    const TextRange cleared = lastMarkedActiveRange_;
    lastMarkedActiveRange_ = {0, 0};
    emit needsDisplay(cleared);
}

void SQLEditorTextStorage::markErrorRange(TextRange range)
{
    clearErrorRange();
    if (range.location < 0 || range.location > length())
        return;
    range.length = std::clamp<qint64>(range.length, 0, length() - range.location);
    lastMarkedErrorRange_ = range;
    emit needsDisplay(range);
    emit errorMarked(range);
}

void SQLEditorTextStorage::clearErrorRange()
{
    if (!lastMarkedErrorRange_)
        return;
    const qint64 location = std::min(lastMarkedErrorRange_->location, length());
    const TextRange cleared{location, std::max<qint64>(1, lastMarkedErrorRange_->length)};
    lastMarkedErrorRange_.reset();
    emit needsDisplay(cleared);
}

bool SQLEditorTextStorage::blockIsInQueryBreak(const QTextBlock &block)
{
    return block.userState() > 0 && (block.userState() & QueryBreakAttribute);
}
