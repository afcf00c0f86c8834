#pragma once

#include "sql/SQLParserParseProperties.h"
#include "sql/SQLStatementEnds.h"

#include <QStringView>

#include <algorithm>
#include <optional>

class SQLScanner;

// Follows a text's components from a statement boundary to tell which blank lines end a statement, so
// that the block a run without a selection takes, and the statement the other commands take, are always
// whole statements. A blank line ends a statement only where both sides say so: what comes before it can
// end there (no parenthesis, CASE or body open, not ending in a word or sign that needs more, such as
// FROM, WHERE, a comma or an operator, no EXPLAIN, PREPARE or WITH still waiting for the statement it
// goes with) and the line after it begins a new statement (not WHERE, AND,
// ORDER, a SELECT after INSERT INTO t, ...). Where the line after neither begins nor continues a
// statement as far as the words tell, the blank line is unclear: it ends nothing, and a run refuses.
// Under a DELIMITER of the script's own a begun statement runs on to its separator.
class SQLBlockBreaks
{
public:
    enum class Role { Ends, Joins, Unclear };
    // The first component after a blank line that is neither blank nor a comment.
    struct Next {
        quint64 type;
        QStringView text;
    };
    // Whether the component is skipped when looking for the one after a blank line.
    static bool isSkipped(quint64 type, QStringView text);

    // ownDelimiter: a DELIMITER line before the walk's start set a separator of the script's own.
    SQLBlockBreaks(const SQLParserParseProperties *properties, const SQLScanner &scanner,
                   bool ownDelimiter = false);
    // A component other than a blank line, in text order, with its type in the parsed list.
    void take(quint64 type, QStringView text);
    // What a blank line here does; next is none at the end of the text.
    Role role(const std::optional<Next> &next) const;
    // The blank line passed: one that ends the statement begins a new one.
    void takeBreak(Role role);

private:
    // A short word or sign kept by value: what it was read from may move while a walk scans on. A longer
    // one is kept as its first characters, which no word list holds.
    class Kept
    {
    public:
        void keep(QStringView text)
        {
            size_ = std::min<qsizetype>(text.size(), Capacity);
            std::copy_n(text.utf16(), size_, characters_);
        }
        QStringView view() const { return QStringView(characters_, size_); }

    private:
        static constexpr qsizetype Capacity = 24;
        char16_t characters_[Capacity] = {};
        qsizetype size_ = 0;
    };

    enum class Side { Begins, Continues, Unknown };
    // What a statement needs before it can end: the statement an EXPLAIN or PREPARE names, the main
    // statement after a WITH's common table expressions.
    enum class Awaits { Nothing, Statement, MainStatement };
    Side sideOf(const Next &next) const;
    bool needsMore() const;
    void restart();
    // The statement begins with the word, or goes on with the statement it names.
    void beginWith(QStringView word);
    // A word outside parentheses after the statement's first.
    void takeWordAtTop(QStringView word);

    const SQLScanner &scanner_;
    const bool directives_;
    std::optional<SQLStatementEnds> ends_;
    bool ownDelimiter_ = false; // a DELIMITER line set a separator of its own
    // The statement since its boundary: whether it has begun, its first word (after an EXPLAIN or a
    // WITH, that of the statement named), its last component that is neither blank nor comment, the
    // parentheses and CASEs open, whether it is an INSERT (or the like) and has met its rows, and what it
    // needs before it can end.
    bool begun_ = false;
    Kept firstWord_;
    quint64 lastType_ = 0;
    Kept lastText_;
    int depth_ = 0;
    int cases_ = 0;
    bool inserts_ = false;
    bool rowsSeen_ = false;
    Awaits awaits_ = Awaits::Nothing;
};
