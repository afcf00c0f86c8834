/*
 * Decides, one component at a time, whether a blank line ends the statement before it. take()
 * keeps the state of the statement since its last boundary: its first word, its last component
 * that is neither blank nor an ordinary comment, open parentheses and CASEs, an INSERT's rows, and
 * what an EXPLAIN, PREPARE or WITH still awaits. role() weighs needsMore() on the side before the
 * blank line against sideOf() on the component after it. takeBreak() restarts that state only when
 * the line ends the statement. Calls must follow text order: take() for each component, then
 * role() and takeBreak() at each blank line.
 */
#include "sql/SQLBlockBreaks.h"

#include "sql/SQLScanner.h"

#include <QSet>
#include <QStringList>

#include <initializer_list>

namespace
{

using C = SQLParserComponent;

// Case-insensitive, so "select", "Select" and "SELECT" all match the same keyword.
bool is(QStringView word, QStringView keyword)
{
    return word.compare(keyword, Qt::CaseInsensitive) == 0;
}

bool isAny(QStringView word, std::initializer_list<const char16_t *> keywords)
{
    for (const char16_t *keyword : keywords) {
        if (is(word, QStringView(keyword)))
            return true;
    }
    return false;
}

// Every word set below holds upper-case entries only, so the word is upper-cased before the
// lookup.
bool inSet(QStringView word, const QSet<QString> &set)
{
    return set.contains(word.toString().toUpper());
}

// Words a statement begins with.
const QSet<QString> &statementWords()
{
    // Built once on first use and shared by every later call.
    static const QSet<QString> words{
        "ABORT",      "ALTER",      "ANALYSE",  "ANALYZE",   "ATTACH",   "BACKUP",   "BEGIN",  "CALL",
        "CHECK",      "CHECKPOINT", "CLOSE",    "CLUSTER",   "COMMENT",  "COMMIT",   "COPY",   "CREATE",
        "DEALLOCATE", "DECLARE",    "DELETE",   "DESCRIBE",  "DETACH",   "DISCARD",  "DO",     "DROP",
        "END",        "EXEC",       "EXECUTE",  "EXPLAIN",   "FETCH",    "FLUSH",    "GO",     "GRANT",
        "HANDLER",    "HELP",       "IMPORT",   "INSERT",    "INSTALL",  "KILL",     "LISTEN", "LOAD",
        "LOCK",       "MERGE",      "MOVE",     "NOTIFY",    "OPEN",     "OPTIMIZE", "PRAGMA", "PREPARE",
        "PURGE",      "REASSIGN",   "REFRESH",  "REINDEX",   "RELEASE",  "RENAME",   "REPAIR", "REPLACE",
        "RESET",      "REVOKE",     "ROLLBACK", "SAVEPOINT", "SECURITY", "SELECT",   "SET",    "SHOW",
        "START",      "TABLE",      "TRUNCATE", "UNINSTALL", "UNLISTEN", "UNLOCK",   "UPDATE", "UPSERT",
        "USE",        "VACUUM",     "VALUES",   "WITH",      "XA",
    };
    return words;
}

// Words that go on with the statement before them and begin none.
const QSet<QString> &continuingWords()
{
    static const QSet<QString> words{
        "ADD",           "AFTER",      "AND",        "AS",         "ASC",       "AUTO_INCREMENT",
        "BEFORE",        "BETWEEN",    "BY",         "CASCADE",    "CHARACTER", "CHARSET",
        "COLLATE",       "CONSTRAINT", "COST",       "CROSS",      "DEFAULT",   "EACH",
        "ELSE",          "ENGINE",     "ESCAPE",     "EXCEPT",     "FILTER",    "FOR",
        "FOREIGN",       "FROM",       "FULL",       "GROUP",      "HAVING",    "IDENTIFIED",
        "ILIKE",         "IMMUTABLE",  "IN",         "INHERITS",   "INNER",     "INSTEAD",
        "INTERSECT",     "INTO",       "IS",         "JOIN",       "LANGUAGE",  "LATERAL",
        "LEFT",          "LIKE",       "LIMIT",      "MINUS",      "MODIFY",    "NATURAL",
        "NOT",           "NOWAIT",     "NULLS",      "OF",         "OFFSET",    "ON",
        "ONLY",          "OR",         "ORDER",      "OUTER",      "OVER",      "PARALLEL",
        "PARTITION",     "PRIMARY",    "QUALIFY",    "REFERENCES", "RESTRICT",  "RETURNING",
        "RETURNS",       "RIGHT",      "ROWS",       "SIMILAR",    "SKIP",      "STABLE",
        "STRAIGHT_JOIN", "STRICT",     "TABLESPACE", "THEN",       "TO",        "UNION",
        "UNIQUE",        "USING",      "VOLATILE",   "WHEN",       "WHERE",     "WINDOW",
        "WITHIN",        "WITHOUT",
    };
    return words;
}

// Words after which a statement cannot end.
const QSet<QString> &unfinishedWords()
{
    // Holds statement words such as SELECT, DELETE and CREATE as well, so a statement that has so
    // far only its verb cannot end.
    static const QSet<QString> words{
        "ADD",       "ALTER",     "AND",        "ANY",     "AS",        "BETWEEN",  "BY",     "CASE",
        "COLLATE",   "COLUMN",    "CONSTRAINT", "CREATE",  "CROSS",     "DATABASE", "DELETE", "DISTINCT",
        "DROP",      "ELSE",      "ESCAPE",     "EXCEPT",  "EXISTS",    "EXPLAIN",  "FOR",    "FROM",
        "FUNCTION",  "GRANT",     "GROUP",      "HAVING",  "IF",        "ILIKE",    "IN",     "INNER",
        "INSERT",    "INTERSECT", "INTO",       "IS",      "JOIN",      "LEFT",     "LIKE",   "LIMIT",
        "MINUS",     "NATURAL",   "NOT",        "OFFSET",  "OR",        "ORDER",    "OUTER",  "OVER",
        "PARTITION", "PROCEDURE", "REFERENCES", "REPLACE", "RETURNING", "REVOKE",   "RIGHT",  "SCHEMA",
        "SELECT",    "SEQUENCE",  "SET",        "SOME",    "TABLE",     "THEN",     "TO",     "TRIGGER",
        "TRUNCATE",  "UNION",     "USING",      "VIEW",    "WHEN",      "WHERE",    "WITH",
    };
    return words;
}

// Whether the word goes on with a statement that began with the first word, though on its own it may
// begin one: the rows of an INSERT, the SET of an UPDATE, the actions of an ALTER, a CREATE's clauses.
bool continuesStatement(QStringView word, QStringView first, bool rowsSeen)
{
    if (isAny(first, {u"INSERT", u"REPLACE", u"UPSERT"})) {
        if (!rowsSeen && isAny(word, {u"SELECT", u"VALUES", u"VALUE", u"TABLE", u"WITH"}))
            return true;
        if (isAny(word, {u"SET", u"DO"}))
            return true;
    }
    if (isAny(first, {u"UPDATE", u"MERGE", u"WITH"}) && is(word, u"SET"))
        return true;
    if (is(first, u"ALTER"))
        return isAny(word,
                     {u"ADD", u"ALTER", u"ATTACH", u"CHANGE", u"CHECK", u"COMMENT", u"DETACH", u"DISABLE",
                      u"DROP", u"ENABLE", u"MODIFY", u"OWNER", u"RENAME", u"RESET", u"SET", u"VALIDATE"});
    if (is(first, u"CREATE"))
        return isAny(word, {u"BEGIN", u"COMMENT", u"DO", u"EXECUTE", u"SECURITY", u"SET", u"WITH"});
    if (is(first, u"GRANT"))
        return is(word, u"WITH");
    if (isAny(first, {u"SELECT", u"WITH", u"VALUES", u"TABLE"}))
        return is(word, u"FETCH");
    return false;
}

bool isBlank(quint64 type)
{
    // A QueryBreak (the blank line itself) counts as blank, like whitespace and newlines.
    return type == C::Whitespace || type == C::Newline || type == C::QueryBreak;
}

// A MySQL executable comment is a statement the server runs.
bool isExecutableComment(QStringView text)
{
    return text.startsWith(u"/*!") || text.startsWith(u"/*M!");
}

} // namespace

bool SQLBlockBreaks::isSkipped(quint64 type, QStringView text)
{
    // Empty text is skipped as well, while an executable comment is not: it counts as a statement
    // component.
    return isBlank(type) || text.isEmpty() || (type == C::Comment && !isExecutableComment(text));
}

SQLBlockBreaks::SQLBlockBreaks(const SQLParserParseProperties *properties, const SQLScanner &scanner,
                               bool ownDelimiter)
    : scanner_(scanner), directives_(properties && properties->delimiterDirectives()),
      ownDelimiter_(ownDelimiter)
{
    // ends_ is built only when needed() says so; without it, needsMore() never waits for a body to
    // close.
    if (SQLStatementEnds::needed(properties))
        ends_.emplace(*properties);
}

void SQLBlockBreaks::restart()
{
    // Resets only the per-statement state: ownDelimiter_ and ends_ persist across statements.
    begun_ = false;
    firstWord_.keep({});
    lastType_ = 0;
    lastText_.keep({});
    depth_ = 0;
    cases_ = 0;
    inserts_ = false;
    rowsSeen_ = false;
    awaits_ = Awaits::Nothing;
}

void SQLBlockBreaks::beginWith(QStringView word)
{
    firstWord_.keep(word);
    inserts_ = isAny(word, {u"INSERT", u"REPLACE", u"UPSERT"});
    rowsSeen_ = false;
    // Example: EXPLAIN ANALYZE SELECT 1. EXPLAIN sets Statement, ANALYZE is passed over, and
    // SELECT calls beginWith again, making SELECT the first word and clearing the wait.
    if (isAny(word, {u"EXPLAIN", u"PREPARE"}))
        awaits_ = Awaits::Statement;
    else if (is(word, u"WITH"))
        awaits_ = Awaits::MainStatement;
    else
        awaits_ = Awaits::Nothing;
}

void SQLBlockBreaks::takeWordAtTop(QStringView word)
{
    // A WITH opens common table expressions where a query may begin: as the statement an EXPLAIN names,
    // as an INSERT's rows, after the AS of a view, table or prepared statement, after a cursor's FOR.
    // Elsewhere it is a clause's (WITH CHECK OPTION, WITH HOLD, WITH TIME ZONE, WITH (options), ...).
    if (is(word, u"WITH")) {
        if (awaits_ == Awaits::Statement) {
            beginWith(word);
            return;
        }
        // Covers INSERT INTO t WITH ... and CREATE VIEW v AS WITH .... The first word stays
        // (INSERT, CREATE), so only the wait for the main statement changes.
        if ((inserts_ && !rowsSeen_) ||
            (lastType_ == C::Identifier && isAny(lastText_.view(), {u"AS", u"FOR"}))) {
            awaits_ = Awaits::MainStatement;
            return;
        }
    }
    switch (awaits_) {
    case Awaits::Nothing:
        break;
    case Awaits::Statement:
        // ANALYZE and ANALYSE are EXPLAIN options here, not the statement it names, so the wait
        // goes on. A prepared statement's name is in no list and is passed over the same way.
        if (inSet(word, statementWords()) && !isAny(word, {u"ANALYZE", u"ANALYSE"}))
            beginWith(word);
        else if (is(firstWord_.view(), u"PREPARE") && isAny(word, {u"FROM", u"TRANSACTION"})) {
            // MySQL's PREPARE s FROM 'text' or @variable; PostgreSQL's PREPARE TRANSACTION 'id'.
            awaits_ = Awaits::Nothing;
        }
        break;
    case Awaits::MainStatement:
        // A CTE's own SELECTs sit inside parentheses and never reach this method, so the first
        // top-level query word is the main statement. After a leading WITH it becomes the first
        // word, so UPDATE ... SET is recognised; after INSERT or AS, the first word stays.
        if (isAny(word, {u"SELECT", u"INSERT", u"UPDATE", u"DELETE", u"MERGE", u"VALUES", u"TABLE"})) {
            if (is(firstWord_.view(), u"WITH"))
                beginWith(word);
            else
                awaits_ = Awaits::Nothing;
        }
        break;
    }
    // Runs after the wait handling, so the SELECT that ends an INSERT's WITH also marks its rows
    // as seen. SET covers MySQL's INSERT ... SET, and DEFAULT covers DEFAULT VALUES.
    if (inserts_ && !rowsSeen_ && isAny(word, {u"VALUES", u"VALUE", u"SELECT", u"SET", u"DEFAULT", u"TABLE"}))
        rowsSeen_ = true;
}

void SQLBlockBreaks::take(quint64 type, QStringView text)
{
    // ends_ is fed every component, blanks, comments and separators included, before any of them
    // is filtered out.
    if (ends_)
        ends_->take(type, text);
    if (type == C::QuerySeparator) {
        // A DELIMITER line that sets a separator makes ownDelimiter_ true; one whose
        // delimiterSetBy() is empty clears it.
        if (directives_ && scanner_.isDelimiterDirective(text))
            ownDelimiter_ = !scanner_.delimiterSetBy(text).isEmpty();
        restart();
        return;
    }
    // Blanks and ordinary comments leave lastType_ alone, so a comment after a trailing comma
    // still leaves the statement needing more.
    if (isSkipped(type, text))
        return;
    // Words, keywords included, arrive as Identifier components; only those outside parentheses
    // after the first word reach takeWordAtTop().
    if (type == C::Identifier) {
        if (!begun_)
            beginWith(text);
        else if (depth_ == 0)
            takeWordAtTop(text);
        // The size checks skip the comparison for most words. CASE is counted at any depth, and
        // END lowers the count only while a CASE is open, so the END of a BEGIN block leaves it at
        // zero.
        if (text.size() == 4 && is(text, u"CASE"))
            ++cases_;
        else if (cases_ > 0 && text.size() == 3 && is(text, u"END"))
            --cases_;
    } else if (type == C::None && text.size() == 1) {
        // A ')' with no '(' open is ignored, so depth_ never goes below zero.
        if (text.front() == u'(')
            ++depth_;
        else if (text.front() == u')' && depth_ > 0)
            --depth_;
    }
    // Any kept component begins the statement, so a statement opening with '(' has begun with an
    // empty first word.
    begun_ = true;
    lastType_ = type;
    lastText_.keep(text);
}

bool SQLBlockBreaks::needsMore() const
{
    // These checks come first: no following line can end a statement inside brackets, a CASE or an
    // open body.
    if (depth_ > 0 || cases_ > 0 || (ends_ && ends_->insideBody()))
        return true;
    if (awaits_ != Awaits::Nothing)
        return true;
    // Example: SELECT a, b FROM ends in FROM and needs more. SELECT * FROM t WHERE x = 1 ends in a
    // component that is neither a word nor a sign, so it can end.
    if (lastType_ == C::Identifier)
        return inSet(lastText_.view(), unfinishedWords());
    // A sign other than a closing bracket: an operator, a comma, a dot.
    return lastType_ == C::None &&
           !(lastText_.view() == u")" || lastText_.view() == u"]" || lastText_.view() == u"}");
}

SQLBlockBreaks::Side SQLBlockBreaks::sideOf(const Next &next) const
{
    switch (next.type) {
    // Example: a lone ';' after a blank line joins the statement before it, while a backslash
    // command such as a psql meta-command begins its own.
    case C::QuerySeparator:
        // The separator itself goes with the statement; a client command or DELIMITER line stands alone.
        return next.text.trimmed().startsWith(u'\\') ||
                       (directives_ && scanner_.isDelimiterDirective(next.text))
                   ? Side::Begins
                   : Side::Continues;
    case C::None:
        return Side::Continues;
    // Ordinary comments are skipped before this point, so a Comment here is an executable one,
    // which is a statement of its own.
    case C::Comment:
    case C::CopyData:
        return Side::Begins;
    case C::Identifier:
        // continuesStatement() goes first so that an INSERT's SELECT or an UPDATE's SET is not
        // taken for a new statement. A word in no list, such as a table name, stays Unknown.
        if (continuesStatement(next.text, firstWord_.view(), rowsSeen_))
            return Side::Continues;
        if (inSet(next.text, statementWords()))
            return Side::Begins;
        return inSet(next.text, continuingWords()) ? Side::Continues : Side::Unknown;
    default:
        return Side::Unknown;
    }
}

SQLBlockBreaks::Role SQLBlockBreaks::role(const std::optional<Next> &next) const
{
    // With nothing begun, or at the end of the text, there is nothing to join.
    if (!begun_ || !next)
        return Role::Ends;
    // Under a separator of the script's own, a begun statement always runs on to that separator,
    // whatever follows the blank line.
    if (ownDelimiter_ || needsMore())
        return Role::Joins;
    switch (sideOf(*next)) {
    case Side::Begins:
        return Role::Ends;
    case Side::Continues:
        return Role::Joins;
    case Side::Unknown:
        break;
    }
    return Role::Unclear;
}

void SQLBlockBreaks::takeBreak(Role role)
{
    // Joins and Unclear keep the state, so the statement carries on across the blank line.
    if (role == Role::Ends)
        restart();
}
