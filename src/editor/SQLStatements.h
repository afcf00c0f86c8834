#pragma once

#include "sql/SQLParserComponent.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

// Statements in text order, each its components without the separator.
using SQLStatementList = QList<SQLParserComponentList>;

// The statements of an editor text as the server receives them: the text split at separators, the
// `:name` parameters it asks for, the text sent with a "?" for each parameter, and the refusal of
// text the database could not receive as written.
class SQLStatements
{
public:
    // One statement as it is sent: the text with "?" for each parameter (trimmed), the text as
    // written, and one value per parameter occurrence.
    struct Request {
        QString query;
        QString source;
        SQLParserComponentList queryComponents;
        QVariantList queryParameters;
        // A COPY … FROM STDIN's data lines (with their line feeds, without the line "\."), sent
        // through the copy interface after the statement; none for other statements.
        std::optional<QString> copyData;
    };

    // Splits at separators; groups of only white space and comments are dropped. A COPY's data stays
    // with its COPY. A client command (psql's \connect) is a statement of its own, put before the
    // statement it interrupts, which goes on after it as psql's query buffer does; but \g and its kin
    // send the statement before them (\g alone is only a separator), and \r drops it unsent.
    static SQLStatementList split(const SQLParserComponentList &components);
    // What a command of the command-line client does: it only guards the client's own run (\restrict,
    // \unrestrict) or only changes how the client shows results (\d, \pset, \x), so that leaving it
    // out changes nothing in the database; or it changes what is sent, which Vorn cannot do.
    enum class ClientCommand { NotClientCommand, Guard, Display, Unsupported };
    static ClientCommand clientCommandKind(const SQLParserComponentList &statement);
    static bool isClientCommand(const SQLParserComponentList &statement);
    static bool isSkippableClientCommand(const SQLParserComponentList &statement);
    // Why the statements cannot run as the database's client would run them (a client command the
    // program cannot carry out, named); null when they can.
    static QString clientCommandRefusal(const SQLStatementList &statements);
    // The distinct parameter names, upper case without the ":", in order of first occurrence.
    static QStringList parameterNames(const SQLParserComponentList &components);
    // values: upper-case name to value.
    static Request request(const SQLParserComponentList &statement, const QVariantMap &values);
    // Why the statement cannot be sent as it is, naming where (its line and column, or the
    // parameter); null when it can. Text the database would receive otherwise is refused here.
    static QString unsendableTextReason(const Request &request);
};
