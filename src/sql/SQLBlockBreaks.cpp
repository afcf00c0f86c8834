#include "sql/SQLBlockBreaks.h"

#include "sql/SQLScanner.h"

bool SQLBlockBreaks::needed(const SQLParserParseProperties *properties, bool hasDirectives)
{
    return SQLStatementEnds::needed(properties) ||
           (properties && properties->delimiterDirectives() && hasDirectives);
}

SQLBlockBreaks::SQLBlockBreaks(const SQLParserParseProperties &properties, const SQLScanner &scanner)
    : scanner_(scanner), directives_(properties.delimiterDirectives())
{
    if (SQLStatementEnds::needed(&properties))
        ends_.emplace(properties);
}

void SQLBlockBreaks::take(quint64 type, QStringView text)
{
    using C = SQLParserComponent;
    if (ends_)
        ends_->take(type, text);
    if (type == C::QuerySeparator) {
        if (directives_ && scanner_.isDelimiterDirective(text))
            ownDelimiter_ = !scanner_.delimiterSetBy(text).isEmpty();
        statementBegun_ = false;
    } else if (type != C::Whitespace && type != C::Newline && type != C::Comment && !text.isEmpty()) {
        statementBegun_ = true;
    }
}

bool SQLBlockBreaks::breakEndsBlock() const
{
    if (ends_ && ends_->insideBody())
        return false;
    return !(ownDelimiter_ && statementBegun_);
}
