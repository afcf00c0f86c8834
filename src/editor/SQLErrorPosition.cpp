/*
 * Turns a database error message into an offset in the statement as written. locate tries the
 * message forms in a fixed order: PostgreSQL's numbered position, then MySQL's quoted rest with
 * its line, then SQLite's word, then its incomplete-input error. It hands each match to one helper
 * per form. Each helper rebuilds or searches the components' texts laid end to end and answers
 * nothing when the place falls outside them.
 */
#include "editor/SQLErrorPosition.h"

#include <QRegularExpression>

namespace
{

QString sourceOf(const SQLParserComponentList &statement)
{
    QString source;
    for (const SQLParserComponentPtr &component : statement)
        source += component->string();
    return source;
}

qsizetype firstNonBlank(const QString &text)
{
    qsizetype at = 0;
    while (at < text.size() && text.at(at).isSpace())
        ++at;
    return at;
}

qsizetype endOfNonBlank(const QString &text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    return end;
}

// PostgreSQL counts characters (code points, not UTF-16 units) of the text it received: the statement
// trimmed, its parameters numbered "$1", "$2", ... by the driver.
std::optional<qsizetype> fromServerPosition(const SQLParserComponentList &statement, qsizetype position)
{
    QString server;
    QList<qsizetype> sourceAt; // per UTF-16 unit of the server's text; one more for its end
    qsizetype source = 0;
    int parameter = 0;
    for (const SQLParserComponentPtr &component : statement) {
        const bool isParameter = component->parserComponentType() == SQLParserComponent::InputParameter;
        // A parameter is sent as "$N", numbered by occurrence. Every unit of that name maps back
        // to the parameter's first source offset, so an error inside "$12" still lands on its
        // ":name".
        const QString piece = isParameter ? QStringLiteral("$%1").arg(++parameter) : component->string();
        for (qsizetype i = 0; i < piece.size(); ++i)
            sourceAt.append(isParameter ? source : source + i);
        server += piece;
        source += component->string().size();
    }
    // One more entry maps the server text's end, for an error just past the last character.
    sourceAt.append(source);
    const qsizetype end = endOfNonBlank(server);
    qsizetype unit = firstNonBlank(server);
    // Position 1 is the first non-blank character, so the walk takes position-1 steps, two units
    // for a surrogate pair. For "SELECT :a + x", sent as "SELECT $1 + x", position 8 reaches unit
    // 7, the '$', which maps back to source offset 7.
    for (qsizetype counted = 1; counted < position; ++counted) {
        if (unit >= end)
            return std::nullopt;
        unit += server.at(unit).isHighSurrogate() && unit + 1 < end && server.at(unit + 1).isLowSurrogate()
                    ? 2
                    : 1;
    }
    // A position of 0 or below names no place; the end of the trimmed text is allowed.
    return position >= 1 ? std::optional<qsizetype>(sourceAt.at(std::min(unit, end))) : std::nullopt;
}

// MySQL quotes the statement from the error on (at most 80 characters, parameters filled in) and names
// its line, counted in the text it received.
std::optional<qsizetype> fromQuotedRest(const QString &source, const QString &rest, int line)
{
    const qsizetype begin = firstNonBlank(source);
    const qsizetype end = endOfNonBlank(source);
    qsizetype lineStart = begin;
    for (int k = 1; k < line; ++k) {
        lineStart = source.indexOf(u'\n', lineStart) + 1;
        if (lineStart <= 0 || lineStart > end)
            return std::nullopt;
    }
    // An empty quote means the error lies at the end of the input.
    if (rest.isEmpty())
        return end;
    const QString firstLine = rest.section(u'\n', 0, 0);
    const QString firstWord = firstLine.section(QRegularExpression(QStringLiteral("\\s")), 0, 0);
    // The whole first quoted line is tried before its first word, since the quote stops matching
    // the source once it is cut short or holds filled-in parameter values.
    for (const QString &probe : {firstLine, firstWord}) {
        const qsizetype at = probe.isEmpty() ? -1 : source.indexOf(probe, lineStart);
        if (at >= 0 && at < end)
            return at;
    }
    return std::nullopt;
}

// SQLite names the word where it stopped.
std::optional<qsizetype> fromWord(const SQLParserComponentList &statement, const QString &word)
{
    qsizetype offset = 0;
    for (const SQLParserComponentPtr &component : statement) {
        // A component whose whole text is the word wins, so a keyword is found as a token rather
        // than inside a longer name; otherwise a plain text search follows.
        if (component->string() == word)
            return offset;
        offset += component->string().size();
    }
    const QString source = sourceOf(statement);
    const qsizetype at = word.isEmpty() ? -1 : source.indexOf(word, firstNonBlank(source));
    return at >= 0 ? std::optional<qsizetype>(at) : std::nullopt;
}

} // namespace

std::optional<qsizetype> SQLErrorPosition::locate(const SQLParserComponentList &statement,
                                                  const QString &errorMessage)
{
    // The lookbehind skips "Internal Position", which points into an internal query rather than
    // into the statement.
    static const QRegularExpression serverPosition(QStringLiteral("(?<!Internal )\\bPosition: (\\d+)"));
    static const QRegularExpression quotedRest(QStringLiteral("near '(.*)' at line (\\d+)"),
                                               QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression word(QStringLiteral("near \"([^\"]*)\""));
    if (const QRegularExpressionMatch match = serverPosition.match(errorMessage); match.hasMatch())
        return fromServerPosition(statement, match.captured(1).toLongLong());
    if (const QRegularExpressionMatch match = quotedRest.match(errorMessage); match.hasMatch())
        return fromQuotedRest(sourceOf(statement), match.captured(1), match.captured(2).toInt());
    if (const QRegularExpressionMatch match = word.match(errorMessage); match.hasMatch())
        return fromWord(statement, match.captured(1));
    // SQLite's "incomplete input" names no word: the error lies at the end of the trimmed text.
    if (errorMessage.contains(QLatin1String("incomplete input")))
        return endOfNonBlank(sourceOf(statement));
    return std::nullopt;
}
