#pragma once

#include "sql/SQLParserComponent.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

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
    };

    // Splits at separators; groups of only white space and comments are dropped.
    static SQLStatementList split(const SQLParserComponentList &components);
    // The distinct parameter names, upper case without the ":", in order of first occurrence.
    static QStringList parameterNames(const SQLParserComponentList &components);
    // values: upper-case name to value.
    static Request request(const SQLParserComponentList &statement, const QVariantMap &values);
    // Why the statement cannot be sent as it is, naming where (its line and column, or the
    // parameter); null when it can. Text the database would receive otherwise is refused here.
    static QString unsendableTextReason(const Request &request);
};
