#pragma once

#include "client/VornRootClient.h"
#include "document/SessionAnnouncement.h"
#include "editor/SQLEditorControllerDelegate.h"
#include "resultset/ResultsetControllerDelegate.h"

#include <memory>
#include <optional>

class AnalyserRouting;
class BrowserRouting;
class DocumentSession;
class DocumentWindow;
class InfoColumnRouting;
class ManagementRefresh;
class ParameterInputController;
class PaneSelection;
class ProcedureRouting;
class ResultsetController;
class ResultsetViewController;
class SimpleTextController;
class SQLEditorController;
class TabbedDocument;

// The document's statement road: it owns the SQL editor model, the result-set model and the
// parameter form, answers them as their delegate, and decides which content pane a run shows and
// keeps the grid in step with its model. What concerns the connection (the root's reservation,
// focus, the connection's identity) the session answers for them; a row edited in the grid keeps
// the focus until it is written or dropped. The tab names the file and opens new tabs; the roles a
// run's outcome goes on to are met once all are made.
class StatementRouting : public SQLEditorControllerDelegate, public ResultsetControllerDelegate
{
public:
    // The roles a run's outcome reaches besides the panes.
    struct Neighbours {
        BrowserRouting &browser;
        InfoColumnRouting &infoColumn;
        AnalyserRouting &analyser;
        ProcedureRouting &procedures;
        ManagementRefresh &managementRefresh;
    };

    StatementRouting(TabbedDocument &tab, DocumentSession &session, DocumentWindow &window,
                     PaneSelection &panes, SimpleTextController &text);
    StatementRouting(const StatementRouting &) = delete;
    StatementRouting &operator=(const StatementRouting &) = delete;
    ~StatementRouting() override;
    // Once, before the first run.
    void meet(const Neighbours &neighbours);

    SQLEditorController *sqlEditorController() const { return sqlEditorController_.get(); }
    ResultsetController *resultsetController() const { return resultsetController_.get(); }
    ParameterInputController *parameterInputController() const { return parameterInputController_.get(); }
    // The last statement result the grid shows, for the info column; null before one.
    BrowserElementPtr statementResultElement() const { return statementResultElement_; }

    // The window's result grid while the document has a window.
    ResultsetViewController *resultsetViewController() const;
    // Gives the window's editor and grid panes their models.
    void bindWindowPanes() const;
    // The window's panes let go of this document's models before they die.
    void unbindWindowPanes() const;
    // The root's result was dropped: the model and the grid forget it.
    void resultsetClearedFromRoot();
    // Adds the text at the end of the SQL editor's, selected.
    void insertIntoEditor(const QString &text);

    // SQLEditorControllerDelegate.
    void sqlEditorControllerWillExecuteStatement() override;
    void sqlEditorControllerDidNotExecute(bool resultCleared) override;
    // The document's file, named on printed pages; null when it was never saved.
    QString sqlEditorControllerNeedsFilename() override;
    void sqlEditorControllerNeedsParameters(const QStringList &parameterNames, const QVariant &userInfo,
                                            ParameterAction action,
                                            const QVariantMap &parameterCache) override;
    void sqlEditorControllerLoadedResultSetWithInfo(const LoadedResultInfo &info) override;
    void sqlEditorControllerExecutionResult(const QString &message) override;
    void sqlEditorControllerRequiresMissingPlanTable() override;
    void sqlEditorControllerAnalysisResult(const QVariantMap &plan) override;

    // ResultsetControllerDelegate.
    void resultsetWillUpdate() override;
    void resultsetCancelledUpdate() override;
    void resultSetRemovedRowAt(qint64 row) override;
    void resultsetHasBeenUpdated() override;
    void resultsetQuickFilterOrSortHasBeenUpdated() override;
    void resultsetRowsReadAgain() override;
    void resultSetRequestsNewDocumentForUpdatedFilter(const ExtendedFilterPtr &filter,
                                                      const BrowserElementPtr &element,
                                                      bool newWindow) override;
    void resultsetHasBeenReset() override;
    BrowserElementPtr resultsetNeedsSelectedElement() override;
    void resultsetSelectedSession(const QVariantMap &row, const QStringList &order,
                                  const QVariantList &sessionId) override;

private:
    // The editor's run changed definitions: the session marks its metadata for the checker.
    void markDefinitionsChanged();
    // A row edited in the grid is written first; false while the database refuses it and the user
    // keeps editing.
    bool leaveGridEdit();

    // The neighbours, once met.
    const Neighbours &neighbours() const;

    TabbedDocument &tab_;
    DocumentSession &session_;
    DocumentWindow &window_;
    PaneSelection &panes_;
    SimpleTextController &text_;
    std::optional<Neighbours> neighbours_;
    std::unique_ptr<ResultsetController> resultsetController_;
    std::unique_ptr<SQLEditorController> sqlEditorController_;
    std::unique_ptr<ParameterInputController> parameterInputController_;
    BrowserElementPtr statementResultElement_;
    std::vector<Subscription> subscriptions_;
};
