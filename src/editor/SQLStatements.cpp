#include "editor/SQLStatements.h"

#include "editor/SQLEditorTexts.h"
#include "editor/UnpairedSurrogate.h"

#include <QRegularExpression>

using SQLEditorTexts::format;

namespace
{

// The parser's single empty component of an empty text is no statement either. A MySQL executable
// comment ("/*!40101 SET NAMES utf8 */", MariaDB's "/*M!100100 ... */") is text the server runs, as
// every MySQL client sends it.
bool isContent(const SQLParserComponentPtr &component)
{
    if (component->string().isEmpty())
        return false;
    switch (component->parserComponentType()) {
    case SQLParserComponent::CopyData: // data without its COPY is nothing to run
        return false;
    case SQLParserComponent::Comment:
        return component->string().startsWith(QLatin1String("/*!")) ||
               component->string().startsWith(QLatin1String("/*M!"));
    case SQLParserComponent::Whitespace:
    case SQLParserComponent::Newline:
    case SQLParserComponent::QueryBreak:
        return false;
    default:
        return true;
    }
}

bool endsLine(const SQLParserComponentPtr &component)
{
    const quint64 type = component->parserComponentType();
    return type == SQLParserComponent::Newline || type == SQLParserComponent::QueryBreak;
}

// Two dashes that a control character or the end follows ("--" alone on a line) open a comment for
// the MySQL server and its client, though the MySQL dialect colours only "-- " as one.
bool opensBareLineComment(const SQLParserComponentList &group, qsizetype index)
{
    const SQLParserComponentPtr &component = group.at(index);
    if (component->parserComponentType() != SQLParserComponent::None ||
        component->string() != QLatin1String("--"))
        return false;
    if (index + 1 == group.size())
        return true;
    const QString &next = group.at(index + 1)->string();
    return next.isEmpty() || next.front() < u' ';
}

// Whether a piece between separators holds anything the server runs: pieces of only comments and
// white space are not sent (the server would answer "Query was empty").
bool holdsStatement(const SQLParserComponentList &group)
{
    for (qsizetype i = 0; i < group.size(); ++i) {
        if (opensBareLineComment(group, i)) {
            while (i + 1 < group.size() && !endsLine(group.at(i + 1)))
                ++i;
        } else if (isContent(group.at(i))) {
            return true;
        }
    }
    return false;
}

QString parameterName(const SQLParserComponentPtr &parameter)
{
    return parameter->string().mid(1).toUpper();
}

bool isClientCommandLine(const SQLParserComponentPtr &component)
{
    return component->parserComponentType() == SQLParserComponent::QuerySeparator &&
           component->string().trimmed().startsWith(u'\\');
}

bool commandMatches(const SQLParserComponentPtr &component, const QRegularExpression &commands)
{
    return commands.match(component->string().trimmed()).hasMatch();
}

// \g and its kin send the query buffer: the statement before them ends there.
bool sendsStatement(const SQLParserComponentPtr &component)
{
    static const QRegularExpression send(QStringLiteral("^\\\\(g\\S*|crosstabview|watch)(\\s|$)"));
    return commandMatches(component, send);
}

// \g and \gx without a file or command to send the result to do only that, as a separator does.
bool onlySendsStatement(const SQLParserComponentPtr &component)
{
    static const QRegularExpression send(QStringLiteral("^\\\\gx?\\s*$"));
    return commandMatches(component, send);
}

// \r empties the client's query buffer: the statement begun before it is never sent.
bool dropsStatement(const SQLParserComponentPtr &component)
{
    static const QRegularExpression reset(QStringLiteral("^\\\\r(\\s|$)"));
    return commandMatches(component, reset);
}

// "\;" puts a separator into the query without ending it.
bool isKeptSeparator(const SQLParserComponentPtr &component)
{
    return component->parserComponentType() == SQLParserComponent::None &&
           component->string() == QLatin1String("\\;");
}

// The commands of a client command line: psql begins a new one at every backslash outside quotes. Two
// backslashes, which end the commands and send the rest of the line as SQL, give a command "\" that no list
// holds.
QStringList lineCommands(const QString &line)
{
    QStringList commands;
    QChar quote;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'\\') {
            commands.append(QString());
        } else if (c == u'\'' || c == u'"' || c == u'`') {
            quote = c;
        }
        if (commands.isEmpty())
            commands.append(QString());
        commands.last() += c;
    }
    for (QString &command : commands)
        command = command.trimmed();
    return commands;
}

// The lines of a COPY's data between the COPY's own line and the line "\.".
QString copyDataLines(const QString &data)
{
    const qsizetype first = data.indexOf(u'\n');
    if (first < 0)
        return QString();
    QString lines = data.mid(first + 1);
    static const QRegularExpression terminator(QStringLiteral("(^|\\n)\\\\\\.\\r?\\n?$"));
    const QRegularExpressionMatch end = terminator.match(lines);
    if (end.hasMatch())
        lines.truncate(end.capturedStart() + end.capturedLength(1));
    return lines;
}

} // namespace

SQLStatementList SQLStatements::split(const SQLParserComponentList &components)
{
    SQLStatementList statements;
    SQLParserComponentList group;
    const auto close = [&] {
        if (holdsStatement(group))
            statements.append(group);
        group.clear();
    };
    bool afterSeparator = false;
    for (const SQLParserComponentPtr &component : components) {
        const quint64 type = component->parserComponentType();
        if (type == SQLParserComponent::CopyData && afterSeparator && !statements.isEmpty() &&
            group.isEmpty()) {
            statements.last().append(component);
        } else if (isClientCommandLine(component)) {
            // psql's query buffer stays open across other commands, as the statement does here.
            if (sendsStatement(component))
                close();
            else if (dropsStatement(component))
                group.clear();
            if (!onlySendsStatement(component))
                statements.append(SQLParserComponentList{component});
        } else if (type == SQLParserComponent::QuerySeparator) {
            close();
        } else {
            group.append(component);
        }
        afterSeparator = type == SQLParserComponent::QuerySeparator;
    }
    close();
    return statements;
}

SQLStatements::ClientCommand SQLStatements::clientCommandKind(const SQLParserComponentList &statement)
{
    if (!isClientCommand(statement))
        return ClientCommand::NotClientCommand;
    static const QRegularExpression guard(QStringLiteral("^\\\\(un)?restrict(\\s|$)"));
    // Describing objects, the output's form, the query buffer shown or emptied, text echoed.
    static const QRegularExpression display(QStringLiteral(
        "^\\\\(d\\S*|l\\+?|z|s[fv]\\+?|pset|[xatHCfTpr]|echo|qecho|warn|timing|conninfo)(\\s|$)"));
    // A line may hold several commands ("\a\t"): it is left out only when each of them may be.
    bool guards = true;
    for (const QString &command : lineCommands(statement.first()->string().trimmed())) {
        if (guard.match(command).hasMatch())
            continue;
        if (!display.match(command).hasMatch())
            return ClientCommand::Unsupported;
        guards = false;
    }
    return guards ? ClientCommand::Guard : ClientCommand::Display;
}

bool SQLStatements::isClientCommand(const SQLParserComponentList &statement)
{
    return statement.size() == 1 && isClientCommandLine(statement.first());
}

bool SQLStatements::isSkippableClientCommand(const SQLParserComponentList &statement)
{
    const ClientCommand kind = clientCommandKind(statement);
    return kind == ClientCommand::Guard || kind == ClientCommand::Display;
}

QString SQLStatements::clientCommandRefusal(const SQLStatementList &statements)
{
    for (const SQLParserComponentList &statement : statements) {
        if (isClientCommand(statement) && !isSkippableClientCommand(statement))
            return format(
                "The script holds the line \"%@\", a command of the database's command-line client "
                "that Vorn cannot carry out. Nothing was run: remove the line, or run the script with "
                "that client.",
                {statement.first()->string().trimmed()});
    }
    return QString();
}

QStringList SQLStatements::parameterNames(const SQLParserComponentList &components)
{
    QStringList names;
    for (const SQLParserComponentPtr &component : components) {
        if (component->parserComponentType() != SQLParserComponent::InputParameter)
            continue;
        const QString name = parameterName(component);
        if (!names.contains(name))
            names.append(name);
    }
    return names;
}

SQLStatements::Request SQLStatements::request(const SQLParserComponentList &statement,
                                              const QVariantMap &values)
{
    Request request;
    request.queryComponents = statement;
    QString query;
    for (const SQLParserComponentPtr &component : statement) {
        if (component->parserComponentType() == SQLParserComponent::CopyData) {
            request.copyData = copyDataLines(component->string());
            continue;
        }
        request.source += component->string();
        if (isKeptSeparator(component)) {
            query += u';';
        } else if (component->parserComponentType() == SQLParserComponent::InputParameter) {
            query += u'?';
            request.queryParameters.append(values.value(parameterName(component)));
        } else {
            query += component->string();
        }
    }
    request.query = query.trimmed();
    return request;
}

QString SQLStatements::unsendableTextReason(const Request &request)
{
    // Lines and columns count from the statement's first character, as the user sees it.
    qsizetype start = 0;
    while (start < request.source.size() && request.source.at(start).isSpace())
        ++start;
    const QString statement = request.source.mid(start);
    const auto line = [&statement](qsizetype at) {
        return QString::number(statement.left(at).count(u'\n') + 1);
    };
    const auto column = [&statement](qsizetype at) {
        return QString::number(at - statement.lastIndexOf(u'\n', at));
    };
    if (const qsizetype at = unpairedSurrogateIndex(statement); at >= 0) {
        return format("The statement holds half a character (an unpaired UTF-16 surrogate) at line %ld, "
                      "column %ld. It was not sent: the database would have received \"?\" in its place.",
                      {line(at), column(at)});
    }
    // Drivers end the text at a NUL or put it in the message as it is; PostgreSQL then drops the
    // connection and with it the transaction.
    if (const qsizetype at = statement.indexOf(QChar(u'\0')); at >= 0) {
        return format(
            "The statement holds a NUL character (code 0) at line %ld, column %ld. It was not sent: "
            "the database would have received other text than the statement's, or dropped the "
            "connection.",
            {line(at), column(at)});
    }
    qsizetype position = 0;
    for (const SQLParserComponentPtr &component : request.queryComponents) {
        if (component->parserComponentType() != SQLParserComponent::InputParameter)
            continue;
        const QVariant value = request.queryParameters.value(position++);
        if (value.typeId() != QMetaType::QString)
            continue;
        if (const qsizetype at = unpairedSurrogateIndex(value.toString()); at >= 0)
            return format(
                "The value of parameter %@ holds half a character (an unpaired UTF-16 surrogate) at "
                "position %ld. The statement was not sent: the database would have received \"?\" "
                "in its place.",
                {component->string(), QString::number(at + 1)});
    }
    return QString();
}
