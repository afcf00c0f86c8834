#pragma once

#include "connection/ConnectedController.h"
#include "editor/SQLEditorControllerInterface.h"
#include "editor/SQLStatements.h"
#include "editor/StatementAnalysis.h"
#include "editor/StatementExecution.h"
#include "sql/SQLParserComponent.h"
#include "window/PrintableController.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class SQLEditorControllerDelegate;
struct ParameterAnswer;

// The SQL editor model of one connection document: its text, the remembered parameter values, and
// the commands on the statements the user points at. A run splits the components at separators,
// asks the document for `:name` values and hands the statements to its execution part; the outcome
// goes to the editor delegate on the main thread (a result set for the grid or a message with the
// timing), and a failed statement's place is marked in the text. Explain, format, "Copy as" and
// printing work on the one statement at the caret. The delegate answers the connection's questions.
// Public operations belong to the main thread.
class SQLEditorController : public ConnectedController,
                            public SQLEditorControllerInterface,
                            public PrintableController
{
public:
    // The document's root; its SQL connection runs the statements.
    explicit SQLEditorController(VornRootClientPtr vornRoot);
    ~SQLEditorController() override;

    SQLEditorControllerDelegate *sqlEditorDelegate() const { return sqlEditorDelegate_; }
    void setSqlEditorDelegate(SQLEditorControllerDelegate *delegate) { sqlEditorDelegate_ = delegate; }

    // After connecting: dialect and word lists from the connection.
    void resetSqlEditorFromRoot();
    // After a metadata refresh: the word lists and the dialect again.
    void metaDataWasExternallyUpdated();

    QString contents() const;
    void setContents(const QString &contents);
    // Appends an empty line and the string; answers the range the string now takes.
    TextRange insertTextAddEnd(const QString &string);
    // Keys are upper-case parameter names without the ":".
    void updateSqlParameterCache(const QVariantMap &values);
    QVariantMap getSqlParameterCache() const { return sqlParameterCache_; }

    SQLEditorTextStorage *sqlEditorTextStorage() const override { return sqlEditorTextStorage_.get(); }
    bool canExecuteSQL() override;
    void reportNothingToExecute(TextRange range) override;
    void reportNothingToAnalyse(TextRange range) override;
    bool canExecuteSQLInRange(TextRange range) { return canExecuteSQLInRange(range, false); }
    bool canExecuteSQLInRange(TextRange range, bool fastValidation) override;
    bool executeSQLInRange(TextRange range, TextRange *extendedRange) override;
    // Available while a run executes, also after a Stop. A Stop the server leaves unanswered for
    // unansweredStopSeconds lets a further Stop offer to drop the connection.
    bool canCancelExecution() override;
    void cancelExecution() override;
    static constexpr double unansweredStopSeconds = StatementExecution::unansweredStopSeconds;

    // Explain, format and "Copy as" work on the selection, or on the statement around a caret
    // (between separators; a caret at the end of a line, as after a statement's separator, belongs to
    // the statement on its left, as for a run), not on the block a run would take.
    bool canAnalyseSQLInRange(TextRange range, bool fastValidation) override;
    // The plan of exactly one statement, on the background runner; the delegate gets the plan tree.
    bool analyseSQLInRange(TextRange range, TextRange *extendedRange) override;
    bool canFormatSQLInRange(TextRange range) override;
    QString formattedSQLInRange(TextRange range, TextRange *extendedRange) override;
    bool canExportSQLInRange(TextRange range) override;
    QString exportedSQLInRange(TextRange range, TextRange *extendedRange, const QString &format) override;
    QStringList sqlExportFormats() const override;
    QString displayNameForSqlExportFormat(const QString &format) const override;

    // Printing the script: its coloured text under the title "SQL Script".
    std::unique_ptr<QTextDocument> printViewNeedsContentString() const override;
    QString printViewNeedsContentTypeString() const override;
    QString printViewNeedsTitle() const override;
    QString printViewNeedsSourceQuery() const override { return QString(); }
    QString printViewNeedsFileName() const override;

    // Records one executed statement in the query history, when there is one.
    void registerQuery(const SQLParserComponentList &query);
    // Marks in the text where a failed statement's error lies, as the database's message names it;
    // views showing the text put their caret there. Nothing when the message names no place or the
    // statement was edited meanwhile.
    void markErrorOfStatement(const SQLParserComponentList &statement, const QString &error);

    bool ddlDirtyFlag() const;
    void setDdlDirtyFlag(bool dirty);
    bool isExecuting() const;
    bool isCanceling() const;
    bool planTableAvailable() const { return analysis_.planTableAvailable(); }
    void setPlanTableAvailable(bool available) { analysis_.setPlanTableAvailable(available); }

    // Seconds on a steady clock for the timing of a run and the wait for a Stop; tests put in their own.
    void setClock(std::function<double()> clock);

protected:
    // The system beep; a seam for tests.
    virtual void beep();

private:
    // What Explain says where the range holds no statement or several.
    static constexpr const char *selectOneStatement =
        "You need to select exactly one SQL statement. You can do this by narrowing your selection, or by "
        "placing the cursor in the statement without a selection.";
    // The selection's components, or the block's around a caret; unclear (when given) tells whether a
    // blank line in that block may or may not end a statement.
    SQLParserComponentList componentsForRange(TextRange range, TextRange *extendedRange,
                                              bool *unclear = nullptr) const;
    // The selection's components, or the statement's around a caret.
    SQLParserComponentList componentsForStatementAt(TextRange range, TextRange *extendedRange,
                                                    bool *unclear = nullptr) const;
    // A caret on an empty line right below a statement means that statement, as a caret at the end of
    // its line does: the location of that line's end; any other location as it is.
    qint64 statementCaret(qint64 location) const;
    // Says that nothing ran because a blank line in the statements at the caret may or may not end one.
    void reportUnclearStatement();
    // The components of the range asked for.
    void executeComponents(TextRange range, const SQLParserComponentList &components);
    void executeAfterParameterInput(const std::optional<ParameterAnswer> &answer);
    void startRun(const SQLStatementList &statements, const QVariantMap &values);
    void analyseAfterParameterInput(const SQLParserComponentList &statement,
                                    const std::optional<ParameterAnswer> &answer);
    void executionFinished(const StatementExecution::Outcome &outcome);
    void applyWordLists();
    void applyDialect(bool connected);

    SQLEditorControllerDelegate *sqlEditorDelegate_ = nullptr;
    std::unique_ptr<SQLEditorTextStorage> sqlEditorTextStorage_;
    // What the last run was given and where it began in the text, to find a failed statement again.
    // The text before it, to read the rest of the script as the session reads literals.
    struct RunText {
        qint64 location = 0;
        SQLParserComponentList components;
        QString textBefore;
    } runText_;
    // Whether a backslash escapes in the session's string literals, as the session last said after a
    // statement that may have changed it; none since connecting.
    std::optional<bool> sessionBackslashEscapes_;
    QVariantMap sqlParameterCache_;
    StatementExecution execution_;
    StatementAnalysis analysis_{*this};
    // Lets a parameter form answered after the controller has gone start nothing.
    std::shared_ptr<SQLEditorController *> alive_ = std::make_shared<SQLEditorController *>(this);
};
