#pragma once

#include "sql/SQLCharacterSet.h"
#include "sql/SQLParserComponent.h"
#include "sql/SQLParserComponentStore.h"
#include "sql/SQLParserParseProperties.h"
#include "sql/TextRange.h"

#include <array>
#include <optional>

// The tokenizer's rules over a UTF-16 buffer, one component at a time. The component at p
// depends on the characters from p on and, for a newline run, a colon or a dollar sign, on the
// character before p (for a colon where array slices are known, on the blanks before p and the
// character before them), so a scan may start at any component boundary of a full scan and give the same
// components from there on. Which component it is depends on at most the one character past its
// end, or two with prefixed quotes (the U of U&'). Where DELIMITER lines change the separator, the
// scan also needs the separator in force at p.
class SQLScanner
{
public:
    struct Token {
        qint64 end;
        quint64 type;
    };

    // properties may be null: no quotes, comments, separators or parameters then.
    SQLScanner(const SQLParserParseProperties *properties, const SQLCharacterSet &whitespace,
               const SQLCharacterSet &identifierStart, const SQLCharacterSet &identifierRest,
               const SQLCharacterSet &numericStart, const SQLCharacterSet &numericRest);

    // What the statements before p set for the scan from p on.
    struct Context {
        // The separator a DELIMITER line set, empty while the dialect's own separator is in force.
        QStringView delimiter;
        // Whether a backslash escapes a quote: -1 as the dialect says, else 0 or 1 (SET sql_mode).
        signed char backslashEscapes = -1;
        // Whether the component at p is a COPY's data.
        bool copyData = false;
    };

    // The component that starts at p (p < length). Words, blanks, quoted text and characters that open
    // nothing in the dialect, most of any script, are told apart here; the rest by the full list of rules.
    Token next(const char16_t *text, qint64 length, qint64 p, const Context &context) const
    {
        const char16_t ch = text[p];
        if (ch >= ascii_.size() || !context.delimiter.isEmpty() || context.copyData)
            return nextByRules(text, length, p, context);
        const quint16 bits = ascii_[ch];
        if ((bits & OpensLineCommand) && (p == 0 || text[p - 1] == u'\n'))
            return nextByRules(text, length, p, context);
        qint64 q = p + 1;
        if (bits & PlainWordStart) {
            while (q < length && isIdentifierRest(text[q]))
                ++q;
            return {q, SQLParserComponent::Identifier};
        }
        if (bits & PlainWhitespace) {
            while (q < length && isWhitespace(text[q]))
                ++q;
            return {q, SQLParserComponent::Whitespace};
        }
        if (bits & OpensNothing)
            return {q, SQLParserComponent::None};
        // A backslash escapes nothing in a quoted identifier: `C:\` is complete.
        if (bits & QuotesIdentifier)
            return {quotedEnd(text, length, p, false), SQLParserComponent::QuotedIdentifier};
        if (bits & QuotesLiteral)
            return {quotedEnd(text, length, p, backslashEscapes(context)), SQLParserComponent::Literal};
        return nextByRules(text, length, p, context);
    }
    // The type of the component that starts at p when next scans it as a plain quote: one that ends at
    // the first unescaped quote character like its opener, or the end of the text. Inside one, an edit
    // that brings in and takes out neither that character nor a backslash, and follows no backslash,
    // moves its end by the change in length and changes nothing else.
    std::optional<quint64> plainQuoteAt(const char16_t *text, qint64 p, const Context &context) const
    {
        const char16_t ch = text[p];
        if (ch >= ascii_.size() || !context.delimiter.isEmpty() || context.copyData)
            return std::nullopt;
        const quint16 bits = ascii_[ch];
        if ((bits & (PlainWordStart | PlainWhitespace | OpensNothing)) ||
            ((bits & OpensLineCommand) && (p == 0 || text[p - 1] == u'\n')))
            return std::nullopt;
        if (bits & QuotesIdentifier)
            return SQLParserComponent::QuotedIdentifier;
        if (bits & QuotesLiteral)
            return SQLParserComponent::Literal;
        return std::nullopt;
    }
    // Where the quote (a string or name, of the type and old length given) that starts at start ends
    // after an edit inside it (range of the old text replaced; text holds the new one, removed the
    // old characters) that brings in and takes out neither its quote character nor a backslash and
    // follows no backslash: its old end moved by the change in length, where a scan would read on to
    // it (to the end of the text, for a quote just typed before the rest of a script). -1 for any
    // other edit. Where the scan finds a plain quote at start (plainQuoteAt), it ends there.
    static qint64 quoteEndAfterEdit(const char16_t *text, qint64 start, SQLParserComponentStore::Entry quote,
                                    TextRange range, qint64 insertedLength, QStringView removed);
    // The same by the full list of rules, without the shortcut: what next always agrees with.
    Token nextByRules(const char16_t *text, qint64 length, qint64 p, const Context &context) const;
    Token next(const char16_t *text, qint64 length, qint64 p) const
    {
        return next(text, length, p, Context());
    }

    // Whether a line whose first character other than blanks is c (0: none yet) may be a DELIMITER or
    // client command line. Where that character lies before an edit and opens neither, the line is
    // none before the edit and after it.
    bool mayOpenLineCommand(char16_t c) const
    {
        return c == 0 || (delimiterDirectives_ && (c == u'd' || c == u'D')) ||
               (clientCommandLines_ && c == u'\\');
    }
    // Whether a component is a DELIMITER line, and the separator it sets (empty for the dialect's).
    bool isDelimiterDirective(QStringView component) const;
    QString delimiterSetBy(QStringView directive) const;

private:
    // Class bits of the ASCII characters, read from the character sets once per scanner: most SQL
    // is ASCII, and one small table stays in the cache where five bitmaps of 8 KB would not.
    enum Class : quint16 {
        IdentifierStart = 1,
        IdentifierRest = 2,
        Whitespace = 4,
        NumericStart = 8,
        NumericRest = 16,
        // What the dialect makes of the character where no DELIMITER separator or COPY data is in
        // force: it starts a plain word or a plain run of blanks (no E'…' or U&'…' prefix), or it is a
        // component on its own that opens nothing; at a line's start it may open a client's line instead.
        PlainWordStart = 32,
        PlainWhitespace = 64,
        OpensNothing = 128,
        OpensLineCommand = 256,
        // The character opens a quoted name or a literal by itself, the first rule that matches it.
        QuotesIdentifier = 512,
        QuotesLiteral = 1024,
    };
    bool isIn(char16_t c, Class cls, const SQLCharacterSet &set) const
    {
        return c < ascii_.size() ? (ascii_[c] & cls) != 0 : set.characterIsMember(c);
    }
    bool isIdentifierStart(char16_t c) const { return isIn(c, IdentifierStart, identifierStart_); }
    bool isIdentifierRest(char16_t c) const { return isIn(c, IdentifierRest, identifierRest_); }
    bool isWhitespace(char16_t c) const { return isIn(c, Whitespace, whitespace_); }
    bool isNumericStart(char16_t c) const { return isIn(c, NumericStart, numericStart_); }
    bool isNumericRest(char16_t c) const { return isIn(c, NumericRest, numericRest_); }

    bool backslashEscapes(const Context &context) const
    {
        return context.backslashEscapes < 0 ? backslashEscapes_ : context.backslashEscapes > 0;
    }
    void takeDialect(const SQLParserParseProperties &properties);
    void markPlainCharacters();
    bool opensAnything(char16_t c) const;
    static qint64 quotedEnd(const char16_t *text, qint64 length, qint64 p, bool backslashEscapes);
    static qint64 closingBracketEnd(const char16_t *text, qint64 length, qint64 p);
    qint64 dollarTagEnd(const char16_t *text, qint64 length, qint64 p) const;
    static qint64 dollarQuotedEnd(const char16_t *text, qint64 length, qint64 p, qint64 tagEnd);
    bool continuesWord(const char16_t *text, qint64 p) const;
    bool opensSlice(const char16_t *text, qint64 p) const;
    qint64 blockCommentEnd(const char16_t *text, qint64 length, qint64 p) const;
    static qint64 lineEnd(const char16_t *text, qint64 length, qint64 p);
    static qint64 lineContentEnd(const char16_t *text, qint64 length, qint64 p);
    bool opensLineComment1(const char16_t *text, qint64 length, qint64 p) const;
    bool opensLineComment2(const char16_t *text, qint64 length, qint64 p) const;
    qint64 directiveEnd(const char16_t *text, qint64 length, qint64 p) const;
    qint64 clientCommandEnd(const char16_t *text, qint64 length, qint64 p) const;
    static qint64 copyDataEnd(const char16_t *text, qint64 length, qint64 p);

    const SQLCharacterSet &whitespace_;
    const SQLCharacterSet &identifierStart_;
    const SQLCharacterSet &identifierRest_;
    const SQLCharacterSet &numericStart_;
    const SQLCharacterSet &numericRest_;
    std::array<quint16, 128> ascii_{};
    char16_t literalQuote_ = 0;
    char16_t literalQuote2_ = 0;
    char16_t identifierQuote_ = 0;
    char16_t identifierQuote2_ = 0;
    char16_t querySeparator_ = 0;
    char16_t inputParameter_ = 0;
    char16_t blockStart1_ = 0, blockStart2_ = 0, blockEnd1_ = 0, blockEnd2_ = 0;
    char16_t line1Char1_ = 0, line1Char2_ = 0, line1Char3_ = 0;
    char16_t line2Char1_ = 0, line2Char2_ = 0;
    bool backslashEscapes_ = false;
    bool dollarQuotes_ = false;
    bool nestedBlockComments_ = false;
    bool prefixedQuotes_ = false;
    bool parameterNeedsSeparation_ = false;
    bool arraySlices_ = false;
    bool delimiterDirectives_ = false;
    bool bracketIdentifiers_ = false;
    bool clientCommandLines_ = false;
};
