#include "sql/SQLScanner.h"

#include "sql/SQLParserComponent.h"

#include <QRegularExpression>

#include <algorithm>
#include <bit>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace
{

// A dialect character of 0 stands for "no such character" and matches nothing, not even a NUL
// in the text.
bool is(char16_t c, char16_t dialectCharacter)
{
    return dialectCharacter != 0 && c == dialectCharacter;
}

bool isTwoCharacterOperator(char16_t c, char16_t next)
{
    switch (c) {
    case u'=':
    case u'<':
    case u'>':
    case u'!':
        return next == u'=';
    case u'+':
        return next == u'+';
    default:
        return false;
    }
}

// The first position from `from` on that holds a or b, or length: eight characters at a time.
qint64 indexOfEither(const char16_t *text, qint64 length, qint64 from, char16_t a, char16_t b)
{
#ifdef __SSE2__
    const __m128i wantedA = _mm_set1_epi16(static_cast<short>(a));
    const __m128i wantedB = _mm_set1_epi16(static_cast<short>(b));
    for (; from + 8 <= length; from += 8) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + from));
        const __m128i hits = _mm_or_si128(_mm_cmpeq_epi16(chunk, wantedA), _mm_cmpeq_epi16(chunk, wantedB));
        if (const int mask = _mm_movemask_epi8(hits))
            return from + std::countr_zero(static_cast<unsigned>(mask)) / 2;
    }
#endif
    for (; from < length; ++from) {
        if (text[from] == a || text[from] == b)
            return from;
    }
    return length;
}

bool isBlank(char16_t c)
{
    return c == u' ' || c == u'\t';
}

bool endsWord(char16_t c)
{
    return isBlank(c) || c == u'\r' || c == u'\n';
}

} // namespace

SQLScanner::SQLScanner(const SQLParserParseProperties *properties, const SQLCharacterSet &whitespace,
                       const SQLCharacterSet &identifierStart, const SQLCharacterSet &identifierRest,
                       const SQLCharacterSet &numericStart, const SQLCharacterSet &numericRest)
    : whitespace_(whitespace), identifierStart_(identifierStart), identifierRest_(identifierRest),
      numericStart_(numericStart), numericRest_(numericRest)
{
    for (char16_t c = 0; c < ascii_.size(); ++c) {
        ascii_[c] = (identifierStart.characterIsMember(c) ? IdentifierStart : 0) |
                    (identifierRest.characterIsMember(c) ? IdentifierRest : 0) |
                    (whitespace.characterIsMember(c) ? Whitespace : 0) |
                    (numericStart.characterIsMember(c) ? NumericStart : 0) |
                    (numericRest.characterIsMember(c) ? NumericRest : 0);
    }
    if (properties)
        takeDialect(*properties);
    markPlainCharacters();
}

void SQLScanner::takeDialect(const SQLParserParseProperties &p)
{
    literalQuote_ = p.literalQuote();
    literalQuote2_ = p.literalQuote2();
    identifierQuote_ = p.identifierQuote();
    identifierQuote2_ = p.identifierQuote2();
    bracketIdentifiers_ = p.bracketIdentifiers();
    querySeparator_ = p.querySeparator();
    inputParameter_ = p.inputParameter();
    if (p.blockCommentStart().length() == 2 && p.blockCommentEnd().length() == 2) {
        blockStart1_ = p.blockCommentStart().at(0).unicode();
        blockStart2_ = p.blockCommentStart().at(1).unicode();
        blockEnd1_ = p.blockCommentEnd().at(0).unicode();
        blockEnd2_ = p.blockCommentEnd().at(1).unicode();
    }
    line1Char1_ = p.lineCommentStartChar1();
    line1Char2_ = p.lineCommentStartChar2();
    line1Char3_ = p.lineCommentStartChar3();
    line2Char1_ = p.lineCommentStart2Char1();
    line2Char2_ = p.lineCommentStart2Char2();
    backslashEscapes_ = p.backslashEscapesQuotes();
    dollarQuotes_ = p.dollarQuotes();
    nestedBlockComments_ = p.nestedBlockComments();
    prefixedQuotes_ = p.prefixedQuotes();
    parameterNeedsSeparation_ = p.parameterNeedsSeparation();
    arraySlices_ = p.arraySlices();
    delimiterDirectives_ = p.delimiterDirectives();
    clientCommandLines_ = p.clientCommandLines();
}

void SQLScanner::markPlainCharacters()
{
    for (char16_t c = 0; c < ascii_.size(); ++c) {
        quint16 &bits = ascii_[c];
        const bool prefix = prefixedQuotes_ && (c == u'E' || c == u'e' || c == u'U' || c == u'u');
        if ((bits & IdentifierStart) && !prefix)
            bits |= PlainWordStart;
        else if ((bits & Whitespace) && !prefix)
            bits |= PlainWhitespace;
        else if (!opensAnything(c))
            bits |= OpensNothing;
        else if (!(bits & (IdentifierStart | Whitespace)) &&
                 (is(c, identifierQuote_) || is(c, identifierQuote2_)))
            bits |= QuotesIdentifier;
        else if (!(bits & (IdentifierStart | Whitespace)) && !(bracketIdentifiers_ && c == u'[') &&
                 (is(c, literalQuote_) || is(c, literalQuote2_)))
            bits |= QuotesLiteral;
        const bool opensDirective = delimiterDirectives_ && (isBlank(c) || c == u'd' || c == u'D');
        const bool opensClientCommand = clientCommandLines_ && (isBlank(c) || c == u'\\');
        if (opensDirective || opensClientCommand)
            bits |= OpensLineCommand;
    }
}

// Whether any rule but the last, which makes any character a component of its own, may start at c.
bool SQLScanner::opensAnything(char16_t c) const
{
    const quint16 bits = ascii_[c];
    if (bits & (IdentifierStart | Whitespace | NumericStart))
        return true;
    const char16_t dialectCharacters[] = {literalQuote_,     literalQuote2_,  identifierQuote_,
                                          identifierQuote2_, querySeparator_, inputParameter_,
                                          blockStart1_,      line1Char1_,     line2Char1_};
    if (std::any_of(std::begin(dialectCharacters), std::end(dialectCharacters),
                    [c](char16_t dialectCharacter) { return is(c, dialectCharacter); }))
        return true;
    return c == u'\n' || c == u'-' || c == u'.' || isTwoCharacterOperator(c, c == u'+' ? u'+' : u'=') ||
           (bracketIdentifiers_ && c == u'[') || (dollarQuotes_ && c == u'$') ||
           (clientCommandLines_ && c == u'\\');
}

SQLScanner::Token SQLScanner::nextByRules(const char16_t *text, qint64 length, qint64 p,
                                          const Context &context) const
{
    using C = SQLParserComponent;
    const QStringView delimiter = context.delimiter;
    const bool backslashEscapes = this->backslashEscapes(context);
    const char16_t ch = text[p];
    const bool hasNext = p + 1 < length;
    const char16_t next = hasNext ? text[p + 1] : 0;
    qint64 q = p + 1;

    if (context.copyData)
        return {copyDataEnd(text, length, p), C::CopyData};
    if ((delimiterDirectives_ || clientCommandLines_) && (p == 0 || text[p - 1] == u'\n')) {
        if (const qint64 end = directiveEnd(text, length, p); end > p)
            return {end, C::QuerySeparator};
        if (const qint64 end = clientCommandEnd(text, length, p); end > p)
            return {end, C::QuerySeparator};
    }
    if (clientCommandLines_ && ch == u'\\') {
        // psql reads a backslash outside quotes as a command that runs to the end of the line ("\g"
        // sends the statement, "\gset" stores its result); "\;" puts a separator into the query without
        // ending it, so that the two statements go to the server as one query.
        if (is(next, querySeparator_))
            return {p + 2, C::None};
        return {lineContentEnd(text, length, p), C::QuerySeparator};
    }
    if (!delimiter.isEmpty() && length - p >= delimiter.length() &&
        QStringView(text + p, delimiter.length()) == delimiter)
        return {p + delimiter.length(), C::QuerySeparator};

    if (prefixedQuotes_ && (ch == u'E' || ch == u'e') && is(next, literalQuote_))
        return {quotedEnd(text, length, p + 1, true), C::Literal};
    if (prefixedQuotes_ && (ch == u'U' || ch == u'u') && next == u'&' && p + 2 < length) {
        const char16_t quote = text[p + 2];
        if (is(quote, literalQuote_) || is(quote, identifierQuote_)) {
            return {quotedEnd(text, length, p + 2, false),
                    is(quote, identifierQuote_) ? C::QuotedIdentifier : C::Literal};
        }
    }
    if (isIdentifierStart(ch)) {
        while (q < length && isIdentifierRest(text[q]))
            ++q;
        return {q, C::Identifier};
    }
    if (isWhitespace(ch)) {
        while (q < length && isWhitespace(text[q]))
            ++q;
        return {q, C::Whitespace};
    }
    // A backslash escapes nothing in a quoted identifier: `C:\` is complete.
    if (is(ch, identifierQuote_) || is(ch, identifierQuote2_))
        return {quotedEnd(text, length, p, false), C::QuotedIdentifier};
    if (bracketIdentifiers_ && ch == u'[')
        return {closingBracketEnd(text, length, p), C::QuotedIdentifier};
    if (is(ch, literalQuote_) || is(ch, literalQuote2_))
        return {quotedEnd(text, length, p, backslashEscapes), C::Literal};
    if (dollarQuotes_ && ch == u'$' && !continuesWord(text, p)) {
        const qint64 tagEnd = dollarTagEnd(text, length, p);
        if (text[tagEnd - 1] == u'$' && tagEnd - p > 1)
            return {dollarQuotedEnd(text, length, p, tagEnd), C::Literal};
        // A would-be tag without its closing $ stays one piece, so that typing that $ right after
        // it reaches this component again.
        return {tagEnd, C::None};
    }
    if (is(ch, querySeparator_))
        return {q, delimiter.isEmpty() ? C::QuerySeparator : C::None};
    if (ch == u'\n') {
        while (q < length && text[q] == u'\n')
            ++q;
        // A single line feed right after a line comment (which keeps its own) is a blank line.
        const bool blankLine = q - p >= 2 || (p > 0 && text[p - 1] == u'\n');
        return {q, blankLine ? C::QueryBreak : C::Newline};
    }
    if (isNumericStart(ch) || ((ch == u'-' || ch == u'.') && hasNext && isNumericStart(next))) {
        while (q < length && isNumericRest(text[q]))
            ++q;
        return {q, C::Literal};
    }
    // A colon right after another colon is the second half of a cast (x::int), not a parameter.
    if (is(ch, inputParameter_) && hasNext && isIdentifierRest(next) && !(p > 0 && text[p - 1] == ch) &&
        !(parameterNeedsSeparation_ && continuesWord(text, p)) && !(arraySlices_ && opensSlice(text, p))) {
        while (q < length && isIdentifierRest(text[q]))
            ++q;
        return {q, C::InputParameter};
    }
    if (is(ch, blockStart1_) && hasNext && next == blockStart2_)
        return {blockCommentEnd(text, length, p), C::Comment};
    if (opensLineComment1(text, length, p) || opensLineComment2(text, length, p))
        return {lineEnd(text, length, p), C::Comment};
    if (hasNext && isTwoCharacterOperator(ch, next))
        return {p + 2, C::None};
    if (ch == u'-') {
        while (q < length && text[q] == u'-')
            ++q;
    }
    return {q, C::None};
}

// The end of a DELIMITER line starting at p (blanks, the word, blanks, the new separator and the
// rest of the line, without its line feed), or p when the line is no such directive. A separator
// holding a backslash is refused, as the MySQL client refuses it.
// The end of a client command line starting at p (blanks, a backslash and the rest of the line, without
// its line feed), or p when the line is none.
qint64 SQLScanner::clientCommandEnd(const char16_t *text, qint64 length, qint64 p) const
{
    if (!clientCommandLines_)
        return p;
    qint64 q = p;
    while (q < length && isBlank(text[q]))
        ++q;
    if (q == length || text[q] != u'\\')
        return p;
    return lineContentEnd(text, length, q);
}

// Where the line that holds p ends, before its line feed.
qint64 SQLScanner::lineContentEnd(const char16_t *text, qint64 length, qint64 p)
{
    const qint64 q = QStringView(text, length).indexOf(u'\n', p);
    return q < 0 ? length : q;
}

// The end of a COPY's data that follows its separator at p: the rest of that line, then the lines up
// to and with the line "\." (its line feed too), or the end of the text when no such line comes.
qint64 SQLScanner::copyDataEnd(const char16_t *text, qint64 length, qint64 p)
{
    qint64 line = p;
    while (line < length && text[line] != u'\n')
        ++line;
    while (line < length) {
        const qint64 start = line + 1; // after the line feed
        qint64 end = start;
        while (end < length && text[end] != u'\n')
            ++end;
        const bool terminator = end - start >= 2 && text[start] == u'\\' && text[start + 1] == u'.' &&
                                (end - start == 2 || (end - start == 3 && text[start + 2] == u'\r'));
        if (terminator)
            return end < length ? end + 1 : end;
        line = end;
    }
    return length;
}

qint64 SQLScanner::directiveEnd(const char16_t *text, qint64 length, qint64 p) const
{
    if (!delimiterDirectives_)
        return p;
    static const QString word = QStringLiteral("delimiter");
    qint64 q = p;
    while (q < length && isBlank(text[q]))
        ++q;
    if (length - q <= word.length() ||
        QStringView(text + q, word.length()).compare(word, Qt::CaseInsensitive) != 0 ||
        !isBlank(text[q + word.length()]))
        return p;
    q += word.length();
    while (q < length && isBlank(text[q]))
        ++q;
    const qint64 separatorStart = q;
    while (q < length && !endsWord(text[q])) {
        if (text[q] == u'\\')
            return p;
        ++q;
    }
    if (q == separatorStart)
        return p;
    while (q < length && text[q] != u'\n')
        ++q;
    return q;
}

bool SQLScanner::isDelimiterDirective(QStringView component) const
{
    const char16_t *text = component.utf16();
    return delimiterDirectives_ && !component.isEmpty() &&
           directiveEnd(text, component.length(), 0) == component.length();
}

QString SQLScanner::delimiterSetBy(QStringView directive) const
{
    const QList<QStringView> words =
        directive.split(QRegularExpression(QStringLiteral("[ \t\r]+")), Qt::SkipEmptyParts);
    if (words.size() < 2 || (words.at(1).length() == 1 && is(words.at(1).at(0).unicode(), querySeparator_)))
        return QString();
    return words.at(1).toString();
}

// Quoted text, comments and lines are skipped to their closing character with a vectorised search:
// an unclosed quote or comment reaches the end of a long script, and typing one costs that scan.
// Where a backslash escapes, the search stops at a quote or a backslash, whichever comes first, so that
// a literal full of escapes is read once, each character once.
qint64 SQLScanner::quotedEnd(const char16_t *text, qint64 length, qint64 p, bool backslashEscapes)
{
    const char16_t quote = text[p];
    if (!backslashEscapes) {
        const qint64 closing = QStringView(text, length).indexOf(QChar(quote), p + 1);
        return closing < 0 ? length : closing + 1;
    }
    for (qint64 q = p + 1;;) {
        q = indexOfEither(text, length, q, quote, u'\\');
        if (q >= length)
            return length;
        if (text[q] == quote)
            return q + 1;
        q += 2; // the escaped character, a quote included, stays inside
    }
}

qint64 SQLScanner::quoteEndAfterEdit(const char16_t *text, qint64 start, SQLParserComponentStore::Entry quote,
                                     TextRange range, qint64 insertedLength, QStringView removed)
{
    if ((quote.type != SQLParserComponent::Literal && quote.type != SQLParserComponent::QuotedIdentifier) ||
        range.location <= start || range.end() >= start + quote.length || text[range.location - 1] == u'\\')
        return -1;
    const QChar quoteCharacter(text[start]);
    const auto keeps = [&](QStringView changed) {
        return !changed.contains(quoteCharacter) && !changed.contains(u'\\');
    };
    if (!keeps(removed) || !keeps(QStringView(text + range.location, insertedLength)))
        return -1;
    return start + quote.length + insertedLength - range.length;
}

// A bracketed name has no escapes: the first "]" closes it.
qint64 SQLScanner::closingBracketEnd(const char16_t *text, qint64 length, qint64 p)
{
    for (qint64 q = p + 1; q < length; ++q) {
        if (text[q] == u']')
            return q + 1;
    }
    return length;
}

// Whether the character at p belongs to the word or number before it (v$session, a[1:2]).
bool SQLScanner::continuesWord(const char16_t *text, qint64 p) const
{
    if (p == 0)
        return false;
    const char16_t before = text[p - 1];
    return isIdentifierRest(before) || isNumericRest(before) || before == u'$';
}

// Whether the character at p follows "[" with nothing but blanks between (a[:3], a[ :n]).
bool SQLScanner::opensSlice(const char16_t *text, qint64 p) const
{
    qint64 q = p - 1;
    while (q >= 0 && isWhitespace(text[q]))
        --q;
    return q >= 0 && text[q] == u'[';
}

// The end of the opening $tag$ at p or, when p opens none, of the $ and the word after it. The tag
// is a word that does not start with a digit, so $1 stays a positional parameter.
qint64 SQLScanner::dollarTagEnd(const char16_t *text, qint64 length, qint64 p) const
{
    qint64 q = p + 1;
    if (q < length && isNumericStart(text[q]))
        return q;
    while (q < length && text[q] != u'$' && isIdentifierRest(text[q]))
        ++q;
    return q < length && text[q] == u'$' ? q + 1 : q;
}

// The end of the closing copy of the opening tag text[p, tagEnd), or the end of the text.
qint64 SQLScanner::dollarQuotedEnd(const char16_t *text, qint64 length, qint64 p, qint64 tagEnd)
{
    const qint64 tagLength = tagEnd - p;
    for (qint64 q = tagEnd; q + tagLength <= length; ++q) {
        if (text[q] == u'$' && std::equal(text + p, text + tagEnd, text + q))
            return q + tagLength;
    }
    return length;
}

qint64 SQLScanner::blockCommentEnd(const char16_t *text, qint64 length, qint64 p) const
{
    if (nestedBlockComments_) {
        qint64 depth = 1;
        for (qint64 q = p + 2; q + 1 < length; ++q) {
            if (text[q] == blockStart1_ && text[q + 1] == blockStart2_) {
                ++depth;
                ++q;
            } else if (text[q] == blockEnd1_ && text[q + 1] == blockEnd2_) {
                ++q;
                if (--depth == 0)
                    return q + 1;
            }
        }
        return length;
    }
    // The closer may follow the opener directly ("/**/") but may not share its second character.
    const QStringView all(text, length);
    for (qint64 q = p + 3; q < length; ++q) {
        q = all.indexOf(QChar(blockEnd2_), q);
        if (q < 0)
            return length;
        if (text[q - 1] == blockEnd1_)
            return q + 1;
    }
    return length;
}

qint64 SQLScanner::lineEnd(const char16_t *text, qint64 length, qint64 p)
{
    const qint64 q = QStringView(text, length).indexOf(u'\n', p);
    return q < 0 ? length : q + 1;
}

bool SQLScanner::opensLineComment1(const char16_t *text, qint64 length, qint64 p) const
{
    if (!is(text[p], line1Char1_))
        return false;
    if (line1Char2_ == 0)
        return true;
    if (p + 1 >= length || text[p + 1] != line1Char2_)
        return false;
    return line1Char3_ == 0 || (p + 2 < length && text[p + 2] == line1Char3_);
}

bool SQLScanner::opensLineComment2(const char16_t *text, qint64 length, qint64 p) const
{
    if (!is(text[p], line2Char1_))
        return false;
    return line2Char2_ == 0 || (p + 1 < length && text[p + 1] == line2Char2_);
}
