// Explain, format, "Copy as" and printing of the SQL editor model: the services that work on the one
// statement the user points at rather than on the block a run takes.
#include "editor/SQLCodeExport.h"
#include "editor/SQLEditorController.h"
#include "editor/SQLEditorControllerDelegate.h"
#include "editor/SQLEditorTextStorage.h"
#include "sql/SQLInterpreter.h"
#include "sql/SQLParserParseProperties.h"
#include "status/StatusManager.h"

#include <QCoreApplication>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>

namespace
{

QString text(const char *key)
{
    return QCoreApplication::translate("sqleditorcontroller", key);
}

// A statement's text for a string literal: a line comment would swallow the rest of a literal joined onto
// one line, so comments become block comments; their line breaks stay.
QString codeText(const SQLParserComponentList &statement, const SQLParserParseProperties *properties)
{
    QString text;
    for (const SQLParserComponentPtr &component : statement) {
        if (properties && component->parserComponentType() == SQLParserComponent::Comment) {
            const QString comment = component->string();
            const bool lineBreak = comment.endsWith(u'\n');
            const QString body = lineBreak ? comment.chopped(1) : comment;
            const bool block = body.startsWith(properties->blockCommentStart());
            text += SQLParserComponent::convertToBlockComment(block ? body : body + u' ', *properties);
            if (lineBreak)
                text += u'\n';
        } else {
            text += component->string();
        }
    }
    return text.trimmed();
}

} // namespace

SQLParserComponentList
SQLEditorController::componentsForStatementAt(TextRange range, TextRange *extendedRange, bool *unclear) const
{
    if (unclear)
        *unclear = false;
    if (range.length > 0)
        return sqlEditorTextStorage_->parsedComponentsInRange(range, extendedRange);
    // A caret at the end of a line, as right after a statement's separator, takes the statement on its left.
    const SQLEditorTextStorage &storage = *sqlEditorTextStorage_;
    qint64 location = statementCaret(range.location);
    if (location == storage.length() || (location < storage.length() && storage.text().at(location) == u'\n'))
        --location;
    if (location < 0)
        return {};
    return sqlEditorTextStorage_->parsedComponentsBetweenQuerySeparatorsAroundLocation(
        location, extendedRange, -1, unclear);
}

// As Execute, Analyse stays available wherever the caret is (fastValidation), and a caret at no statement
// is told so.
bool SQLEditorController::canAnalyseSQLInRange(TextRange range, bool fastValidation)
{
    if (!vornRoot()->analysisSupported() || !canExecuteSQL())
        return false;
    if (fastValidation)
        return true;
    const SQLParserComponentList components = componentsForStatementAt(range, nullptr);
    return !components.isEmpty() && !(components.size() == 1 && components.first()->length() == 0);
}

bool SQLEditorController::analyseSQLInRange(TextRange range, TextRange *extendedRange)
{
    SQLEditorControllerDelegate *delegate = sqlEditorDelegate();
    if (!delegate || !requestFocusChangeEndEditing(true))
        return true;
    TextRange covered = range;
    bool unclear = false;
    const SQLParserComponentList components = componentsForStatementAt(range, &covered, &unclear);
    if (extendedRange)
        *extendedRange = covered.location == TextRange::NotFound ? range : covered;
    if (unclear) {
        reportUnclearStatement();
        beep();
        return false;
    }
    delegate->sqlEditorControllerWillExecuteStatement();
    if (extendedRange)
        sqlEditorTextStorage_->markActiveRange(*extendedRange);
    const SQLStatementList statements = SQLStatements::split(components);
    // The document shows its busy pane since sqlEditorControllerWillExecuteStatement: every explain that
    // brings no plan tells it so, and it puts back what it showed.
    if (statements.isEmpty()) {
        reportNothingToAnalyse(range);
        beep();
        delegate->sqlEditorControllerDidNotExecute(false);
        return true;
    }
    if (statements.size() > 1) {
        statusManager()->runErrorWithTitle(text("Cannot analyse multiple SQL statements"),
                                           text(selectOneStatement));
        delegate->sqlEditorControllerDidNotExecute(false);
        return true;
    }
    // Its parameters are asked for as for a run: the database explains the statement with their values.
    const SQLParserComponentList statement = statements.first();
    const QStringList names = SQLStatements::parameterNames(statement);
    if (names.isEmpty()) {
        analyseAfterParameterInput(statement, ParameterAnswer{});
        return true;
    }
    const std::weak_ptr<SQLEditorController *> alive = alive_;
    delegate->sqlEditorControllerNeedsParameters(
        names, QVariant::fromValue(statements),
        [alive, statement](const std::optional<ParameterAnswer> &answer) {
            if (const std::shared_ptr<SQLEditorController *> self = alive.lock())
                (*self)->analyseAfterParameterInput(statement, answer);
        },
        sqlParameterCache_);
    return true;
}

void SQLEditorController::analyseAfterParameterInput(const SQLParserComponentList &statement,
                                                     const std::optional<ParameterAnswer> &answer)
{
    SQLEditorControllerDelegate *delegate = sqlEditorDelegate();
    if (!delegate)
        return;
    if (!answer) {
        delegate->sqlEditorControllerDidNotExecute(false);
        return;
    }
    for (const QString &name : answer->parameterNames)
        sqlParameterCache_.insert(name, answer->parameterValues.value(name));
    const SQLStatements::Request request = SQLStatements::request(statement, answer->parameterValues);
    const bool cleared = clearRootSelection();
    const bool started = analysis_.start(request.query, request.queryParameters,
                                         [this, cleared](const StatementAnalysis::Outcome &analysis) {
                                             SQLEditorControllerDelegate *owner = sqlEditorDelegate();
                                             if (!owner)
                                                 return;
                                             if (analysis.plan) {
                                                 owner->sqlEditorControllerAnalysisResult(*analysis.plan);
                                                 return;
                                             }
                                             owner->sqlEditorControllerDidNotExecute(cleared);
                                             if (analysis.missingPlanTable)
                                                 owner->sqlEditorControllerRequiresMissingPlanTable();
                                         });
    if (!started)
        delegate->sqlEditorControllerDidNotExecute(cleared);
}

// A caret asks for the statement Format and "Copy as" then take, the one a run takes: also right after
// its separator or on the empty line just below it.
bool SQLEditorController::canFormatSQLInRange(TextRange range)
{
    if (range.length == 0)
        return !SQLParserComponent::stringForComponents(componentsForStatementAt(range, nullptr), true, true)
                    .isEmpty();
    const SQLParserComponentList components = sqlEditorTextStorage_->parsedComponentsInRange(range);
    if (components.size() >= 2)
        return true;
    return components.size() == 1 &&
           !SQLParserComponent::stringForComponents(components, true, true).isEmpty();
}

QString SQLEditorController::formattedSQLInRange(TextRange range, TextRange *extendedRange)
{
    TextRange covered = range;
    const SQLParserComponentList components = componentsForStatementAt(range, &covered);
    if (components.isEmpty()) {
        if (extendedRange)
            *extendedRange = range;
        return QStringLiteral("");
    }
    if (extendedRange)
        *extendedRange = covered;
    return SQLInterpreter().formatComponents(components);
}

bool SQLEditorController::canExportSQLInRange(TextRange range)
{
    return canFormatSQLInRange(range);
}

QString SQLEditorController::exportedSQLInRange(TextRange range, TextRange *extendedRange,
                                                const QString &format)
{
    TextRange covered = range;
    const SQLParserComponentList components = componentsForStatementAt(range, &covered);
    if (extendedRange)
        *extendedRange = covered;
    QStringList statements;
    for (const SQLParserComponentList &statement : SQLStatements::split(components))
        statements << codeText(statement, sqlEditorTextStorage_->parseProperties());
    return SQLCodeExport::exportStatements(statements, SQLCodeExport::formatDescription(format),
                                           SQLCodeExport::isMultiLine(format));
}

QStringList SQLEditorController::sqlExportFormats() const
{
    return SQLCodeExport::sqlExportFormats();
}

QString SQLEditorController::displayNameForSqlExportFormat(const QString &format) const
{
    return SQLCodeExport::displayNameForSqlExportFormat(format);
}

// The colours live in the lines' layouts, which a copy of the document would lose: they become the
// copy's character formats.
std::unique_ptr<QTextDocument> SQLEditorController::printViewNeedsContentString() const
{
    auto copy = std::make_unique<QTextDocument>();
    copy->setDefaultFont(sqlEditorTextStorage_->defaultFont());
    QTextCursor cursor(copy.get());
    for (QTextBlock block = sqlEditorTextStorage_->begin(); block.isValid(); block = block.next()) {
        if (block != sqlEditorTextStorage_->begin())
            cursor.insertBlock();
        const int start = cursor.position();
        cursor.insertText(block.text());
        for (const QTextLayout::FormatRange &range : block.layout()->formats()) {
            QTextCursor span(copy.get());
            span.setPosition(start + range.start);
            span.setPosition(start + range.start + range.length, QTextCursor::KeepAnchor);
            span.mergeCharFormat(range.format);
        }
    }
    return copy;
}

QString SQLEditorController::printViewNeedsContentTypeString() const
{
    return text("SQL Script");
}

QString SQLEditorController::printViewNeedsTitle() const
{
    return text("SQL Script");
}

QString SQLEditorController::printViewNeedsFileName() const
{
    SQLEditorControllerDelegate *delegate = sqlEditorDelegate();
    return delegate ? delegate->sqlEditorControllerNeedsFilename() : QString();
}
