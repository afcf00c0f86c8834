#include "editor/SQLEditorTextStorage.h"

#include "editor/ColourChangeLayout.h"
#include "editor/DocumentCharacters.h"
#include "editor/EditorLog.h"
#include "editor/LineColourFormats.h"
#include "editor/SQLEditorFont.h"
#include "editor/SyntaxColours.h"
#include "platform/NotificationCenter.h"
#include "platform/Preferences.h"
#include "platform/UserDefaults.h"
#include "sql/SQLParser.h"
#include "sql/SQLParserParseProperties.h"

#include <QElapsedTimer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QTimer>

#include <algorithm>
#include <limits>
#include <map>
#include <vector>

namespace
{
// Longer redraws are refused; the stretch shown later is coloured when it is shown.
constexpr qint64 maximumRedrawLength = 100000;
// One component is coloured over at most this many characters per pass.
constexpr qint64 maximumComponentDrawLength = 10000;
// Whole-text replacement colours only this much at once.
constexpr qint64 initialColouredLength = 4000;
// Up to this length a text replaced by itself is still reparsed.
constexpr qint64 identicalReplacementLimit = 100;
// An edit colours this much of its reparsed lines at once (its own line, as a rule); the view colours
// what it shows of the rest before it paints, so a quote that turns the rest of the text into a literal
// colours no line nobody sees during the key. The rest of what was coloured before follows in steps
// (a millisecond or two each, short enough not to hold up typing).
constexpr qint64 immediateColouringLength = 1000;
constexpr qint64 recolouringStepLength = 8000;
// Coloured stretches remembered apart; a view adds one per place it has shown.
constexpr size_t maximumColouredRanges = 64;
// The text an edit leaves unscanned waits until typing pauses this long, then is scanned in slices
// short enough not to hold up a key typed meanwhile: a slice ends on the clock, looked at after every
// step of a few thousand characters (a fraction of a millisecond).
constexpr int parsePauseMilliseconds = 30;
constexpr qint64 parseSliceMilliseconds = 4;
constexpr qint64 parseStepLength = 8192;

} // namespace

SQLEditorTextStorage::SQLEditorTextStorage(QObject *parent)
    : QTextDocument(parent), parser_(std::make_unique<SQLParser>())
{
    layout_ = new ColourChangeLayout(this);
    setDocumentLayout(layout_);
    recolourTimer_ = new QTimer(this);
    recolourTimer_->setSingleShot(true);
    recolourTimer_->setInterval(0);
    connect(recolourTimer_, &QTimer::timeout, this, &SQLEditorTextStorage::recolourNextStep);
    parseTimer_ = new QTimer(this);
    parseTimer_->setSingleShot(true);
    connect(parseTimer_, &QTimer::timeout, this, &SQLEditorTextStorage::parseNextSlice);
    parser_->setParseProperties(SQLParserParseProperties::defaultParseProperties());
    connect(this, &QTextDocument::contentsChange, this, &SQLEditorTextStorage::contentsDidChange);
    connect(this, &QTextDocument::contentsChanged, this, &SQLEditorTextStorage::recolourEditedLines);
    preferenceObserver_ = NotificationCenter::defaultCenter().addObserver(
        Preferences::sqlPreferenceUpdateNotification, nullptr,
        [this](const Notification &) { sqlEditorDefaultsUpdated(); });
    sqlEditorDefaultsUpdated();
}

SQLEditorTextStorage::~SQLEditorTextStorage()
{
    emit willBeDestroyed();
    NotificationCenter::defaultCenter().removeObserver(preferenceObserver_);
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
    if (colours_.setReservedWords(words))
        doFullSyntaxReparse();
}

void SQLEditorTextStorage::setContextWords(const QStringList &words)
{
    if (colours_.setContextWords(words))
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
    doFullSyntaxReparse();
}

void SQLEditorTextStorage::sqlEditorDefaultsUpdated()
{
    const UserDefaults &defaults = UserDefaults::standard();
    setDefaultFont(SQLEditorFont::editorFont());
    performSyntaxColoring_ = defaults.boolForKey(PreferenceKey::performSyntaxColoring);
    colours_.readPreferences();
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
    const TextRangeSet coloured = colouredRanges_;
    const QString text = string();
    storageHasUpdatedRange({0, text.length()}, 0, text);
    for (const TextRange &range : coloured.ranges())
        pendingRanges_.add(range);
    for (const TextRange &range : colouredRanges_.ranges())
        pendingRanges_.remove(range);
    if (!pendingRanges_.isEmpty())
        recolourTimer_->start();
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

// The lines an edit reparsed are coloured once the layout has taken the edit in. Colours set while it
// is being reported would join the edit's stretch, which then reaches into the next line: the layout
// takes that for a change of several lines and repaints everything shown, ruler included, at every key.
void SQLEditorTextStorage::recolourEditedLines()
{
    if (!editedLines_)
        return;
    const TextRange reparsed = *editedLines_;
    editedLines_.reset();
    recolourReparsedLines(reparsed);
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

void SQLEditorTextStorage::storageHasUpdatedRange(TextRange range, qint64 changeInLength,
                                                  const QString &newString)
{
    Q_UNUSED(changeInLength); // the range and the new text say everything
    syntaxUpdatedRange_ = range;
    TextRange reparsed;
    if (parser_->replaceSourceRange(range, newString, &reparsed)) {
        colouredRanges_.applyEdit(range, newString.length());
        pendingRanges_.applyEdit(range, newString.length());
    } else {
        // The parser's text no longer matches the document: it takes the document's whole text.
        const QString whole = editedText(0, characterCount() - 1);
        parser_->updateSourceRange({0, 0}, whole.length(), whole, whole, &reparsed);
        colouredRanges_.clear();
        pendingRanges_.clear();
    }
    if (parser_->editStayedInsideQuote()) {
        // The quote around the edit keeps its colour to its end: only the edited lines take theirs anew.
        reparsed = {range.location, newString.length()};
    } else if (parser_->parsePending()) {
        // What follows the scanned stretch may change as the rest is scanned: its colours are stale too.
        reparsed.length = length() - reparsed.location;
        parseTimer_->start(parsePauseMilliseconds);
    }
    if (editing_)
        editedLines_ = reparsed;
    else
        recolourReparsedLines(reparsed);
}

void SQLEditorTextStorage::parseNextSlice()
{
    QElapsedTimer clock;
    clock.start();
    while (parser_->parseOn(parseStepLength) && clock.elapsed() < parseSliceMilliseconds) {
    }
    if (parser_->parsePending())
        parseTimer_->start(0);
}

// Layout formats do not move with the text inside a block, so the whole lines of the reparsed stretch
// are coloured again: at once up to a limit, the rest when shown or, where it was coloured before, in
// steps.
void SQLEditorTextStorage::recolourReparsedLines(TextRange reparsed)
{
    const TextRange lines = wholeLines(reparsed);
    const TextRangeSet stale = colouredRanges_.intersected(lines);
    for (const TextRange &range : stale.ranges())
        pendingRanges_.add(range);
    colouredRanges_.remove(lines);
    lastColoured_ = lines.location;
    const TextRange immediate{lines.location, std::min(lines.length, immediateColouringLength)};
    colourRange(immediate);
    if (!stale.isEmpty() && lines.end() > immediate.end()) {
        // Lines coloured before would show their old colours until a step reaches them: views that
        // show any of them repaint now, which colours what they show first.
        emit needsDisplay({immediate.end(), lines.end() - immediate.end()});
    }
    if (!pendingRanges_.isEmpty())
        recolourTimer_->start();
}

void SQLEditorTextStorage::recolourNextStep()
{
    if (pendingRanges_.isEmpty())
        return;
    const TextRange first = pendingRanges_.ranges().front();
    const TextRange step{first.location, std::min(first.length, recolouringStepLength)};
    pendingRanges_.remove(step);
    colourRange(step);
    if (!pendingRanges_.isEmpty())
        recolourTimer_->start();
}

TextRange SQLEditorTextStorage::wholeLines(TextRange range) const
{
    const QTextBlock first = findBlock(int(range.location));
    const QTextBlock last = findBlock(int(range.end()));
    const qint64 start = first.isValid() ? first.position() : range.location;
    const qint64 end = last.isValid() ? last.position() + last.length() - 1 : length();
    return {start, std::max<qint64>(end, range.end()) - start};
}

void SQLEditorTextStorage::markColoured(TextRange range)
{
    colouredRanges_.add(range);
    colouredRanges_.keepLongest(maximumColouredRanges);
    pendingRanges_.remove(range);
    lastColoured_ = range.location;
}

TextRange SQLEditorTextStorage::syntaxColouredRange() const
{
    for (const TextRange &range : colouredRanges_.ranges()) {
        if (range.location <= lastColoured_ && lastColoured_ <= range.end())
            return range;
    }
    return {0, 0};
}

void SQLEditorTextStorage::redrawSyntaxInRange(TextRange range)
{
    if (range.length <= 0 || colouredRanges_.contains(range))
        return;
    colourRange(range);
}

void SQLEditorTextStorage::redrawSyntaxInRange(TextRange range, const SQLParserComponentList &components,
                                               qint64 startInFirst)
{
    if (range.length > maximumRedrawLength) {
        qCWarning(lcEditor) << "Canceling too long redraw";
        return;
    }
    std::vector<SQLParser::ComponentSpan> spans;
    spans.reserve(size_t(components.size()));
    qint64 position = range.location - startInFirst;
    for (const SQLParserComponentPtr &component : components) {
        spans.push_back({position, component->length(), component->parserComponentType()});
        position += component->length();
    }
    markColoured({range.location, applyColours(range, spans) - range.location});
}

// Colours what is not yet coloured of a range of the text as it stands, reading the components where
// they lie in the text. A pass colours a long component only so far, so passes follow one another
// until the range is covered.
void SQLEditorTextStorage::colourRange(TextRange range)
{
    if (range.length > maximumRedrawLength) {
        qCWarning(lcEditor) << "Canceling too long redraw";
        return;
    }
    for (TextRange gap = colouredRanges_.firstGap(range); gap.length > 0;
         gap = colouredRanges_.firstGap(range)) {
        const qint64 end = applyColours(gap, parser_->componentSpansInRange(gap));
        if (end <= gap.location)
            return; // nothing to colour there
        markColoured({gap.location, end - gap.location});
    }
}

// Colours the range and answers how far it is wholly coloured: a component is coloured over at most
// maximumComponentDrawLength characters per pass, so a longer one ends the coloured stretch there.
qint64 SQLEditorTextStorage::applyColours(TextRange range,
                                          const std::vector<SQLParser::ComponentSpan> &components)
{
    if (!performSyntaxColoring_) {
        applySpans({{range.location, range.length, colours_.normal, false}}, false);
        return range.end();
    }
    using C = SQLParserComponent;
    std::vector<LineColourFormats::Span> spans;
    // Blanks show no colour: they take the one before them or, at a line's start or after a parameter
    // (whose box they must stay out of), the one after them. Every colour run a line holds costs a
    // run to lay out and a run to draw at each keystroke in it.
    TextRange blanks{0, 0}; // waiting for the span after them
    const auto flushBlanks = [&] {
        if (blanks.length > 0)
            spans.push_back({blanks.location, blanks.length, colours_.normal, false});
        blanks = {0, 0};
    };
    qint64 colouredEnd = range.end();
    for (const SQLParser::ComponentSpan &component : components) {
        const qint64 start = std::max(component.location, range.location);
        const qint64 reach = std::min(component.location + component.length, range.end()) - start;
        const qint64 drawLength = std::min(reach, maximumComponentDrawLength);
        if (drawLength < reach)
            colouredEnd = std::min(colouredEnd, start + drawLength);
        const quint64 type = component.type;
        if (drawLength < 0)
            continue;
        if (type == C::QueryBreak) {
            flushBlanks();
            setQueryBreakMark(start, drawLength, true);
        } else if (type == C::InputParameter) {
            flushBlanks();
            spans.push_back({component.location, component.length, colourFor(component), true});
        } else if (type == C::Whitespace && !spans.empty() && !spans.back().inputParameter &&
                   spans.back().location + spans.back().length == start) {
            spans.back().length += drawLength;
        } else if (type == C::Whitespace && drawLength > 0 && drawLength == reach) {
            if (blanks.length > 0 && blanks.end() == start) {
                blanks.length += drawLength;
            } else {
                flushBlanks();
                blanks = {start, drawLength};
            }
        } else if (component.length > 0 && type != C::Newline) {
            if (blanks.length > 0 && blanks.end() == start) {
                spans.push_back({blanks.location, blanks.length + drawLength, colourFor(component), false});
                blanks = {0, 0};
            } else {
                flushBlanks();
                spans.push_back({start, drawLength, colourFor(component), false});
            }
            if (type == C::Literal || type == C::QuotedIdentifier || type == C::Comment)
                setQueryBreakMark(start, drawLength, false);
        } else {
            flushBlanks();
        }
    }
    flushBlanks();
    applySpans(spans, true);
    return colouredEnd;
}

QColor SQLEditorTextStorage::colourFor(const SQLParser::ComponentSpan &component) const
{
    return colours_.colourFor(component, text(), parser_->parseProperties()->quotedIdentifierMustMatchCase());
}

void SQLEditorTextStorage::setQueryBreakMark(qint64 location, qint64 length, bool mark)
{
    const SQLTextBuffer &text = this->text();
    if (text.countNewlines({location, length}) == 0)
        return; // the mark goes by line feeds, which most stretches lack: no line to look up
    QTextBlock block = findBlock(int(location));
    for (qint64 i = location; i < location + length && block.isValid(); ++i) {
        if (text.at(i) != u'\n')
            continue;
        const int state = std::max(block.userState(), 0);
        block.setUserState(mark ? state | QueryBreakAttribute : state & ~QueryBreakAttribute);
        block = block.next();
    }
}

void SQLEditorTextStorage::applySpans(const std::vector<LineColourFormats::Span> &spans, bool replace)
{
    const TextRange dirty = layout_->applyColours(spans, replace, InputParameterAttribute);
    if (dirty.length > 0)
        emit needsDisplay(dirty);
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
