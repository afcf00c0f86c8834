#pragma once

#include "sql/SQLParser.h"
#include "sql/SQLParserComponent.h"
#include "sql/SQLParserParseProperties.h"
#include "sql/SQLScannerSetup.h"
#include "sql/SQLScriptEffects.h"

#include <QString>

#include <optional>

// Follows a run of a script's statements, in order, so that the rest of the script is read as the
// session reads string literals, as the database's own client reads it: after a statement that may have
// changed whether a backslash escapes in them (it names the setting that decides it, or undoes settings),
// the run asks the session, and where the session answers otherwise than the text was read there, the
// rest of the script is read again from there as the session answers. For the run's worker thread.
class SQLSessionEscaping
{
public:
    // The run's components, read in the dialect given after the text before them.
    SQLSessionEscaping(const SQLParserParseProperties *properties, QString textBefore,
                       SQLParserComponentList components);

    bool mayChange(const SQLParserComponentList &statement) const;
    // After the statement ran, with the session's answer: the components of the script after it read
    // anew, or nothing when they were read so already.
    std::optional<SQLParserComponentList> componentsAfter(const SQLParserComponentList &statement,
                                                          bool escapes);

private:
    void follow(const SQLParserComponentList &components, qsizetype from, qsizetype to);

    std::optional<SQLParserParseProperties> properties_;
    SQLParser reader_;
    SQLScannerSetup scanning_; // tells DELIMITER lines
    QString textBefore_;
    SQLParserComponentList components_;
    qsizetype followed_ = 0;                  // the components before this one are followed
    std::optional<SQLScriptEffects> effects_; // made at the first need, after the text before
    QString delimiter_;                       // set by the last DELIMITER line followed
};
