/*
 * Test doubles around SQLEditorController. FakeEditorDocument is both the connected-controller
 * delegate and the SQL-editor delegate: it passes reservations to a FakeVornRootClient and records
 * each callback in public fields for tests to read. A parameter request is only stored, and the
 * model gets its answer when the test calls answerParameters. BeepCountingController counts beeps
 * instead of sounding them. alertTitles lists the titles of the status manager's queued messages
 * in queue order.
 */
#pragma once

// The SQL editor model's surroundings in the editor tests: a document that lends the fake root and
// records what the model tells it, a model whose beep is counted, and the alerts' titles.
#include "FakeVornRootClient.h"

#include "connection/ConnectedControllerDelegate.h"
#include "connection/RootWait.h"
#include "editor/SQLEditorController.h"
#include "editor/SQLEditorControllerDelegate.h"
#include "platform/MainThread.h"
#include "status/StatusManager.h"
#include "status/StatusManagerMessage.h"

#include <QList>
#include <QStringList>
#include <QVariantMap>

#include <memory>

// Lends the root's reservation as the real document does.
class FakeEditorDocument : public ConnectedControllerDelegate, public SQLEditorControllerDelegate
{
public:
    // Records every description, even a refused one. When grantReservation is false, the && stops
    // before the root is asked.
    bool connectedControllerWantsRootReservationFor(ConnectedController *,
                                                    const QString &description) override
    {
        reservations << description;
        return grantReservation && root->reserveRoot(description);
    }
    void connectedControllerWantsEndRootReservation(ConnectedController *) override
    {
        ++releases;
        // Tests check whether the release ran on the main thread.
        releasedOnMainThread = MainThread::isMainThread();
        root->releaseReservedRoot();
    }
    bool connectedControllerWantsToChangeFocus(ConnectedController *, bool) override { return allowFocus; }
    bool connectedControllerWantsClearRootSelection(ConnectedController *) override
    {
        ++clearedSelections;
        return true;
    }
    ConnectionParametersPtr connectedControllerWantsConnectionParameters(ConnectedController *) override
    {
        return connectionParameters;
    }
    QString connectedControllerWantsUniqueConnectionIdentifier(ConnectedController *) override { return "X"; }
    RootWait *connectedControllerWantsRootWait(const ConnectedController *) override { return &rootWait; }

    void sqlEditorControllerWillExecuteStatement() override { ++willExecute; }
    void sqlEditorControllerDidNotExecute(bool resultCleared) override { notExecuted << resultCleared; }
    // Stores the request instead of answering it, so the model waits until answerParameters
    // replays the stored action.
    void sqlEditorControllerNeedsParameters(const QStringList &names, const QVariant &userInfo,
                                            ParameterAction action, const QVariantMap &cache) override
    {
        parameterNames = names;
        parameterUserInfo = userInfo;
        parameterAction = std::move(action);
        parameterCache = cache;
    }
    void sqlEditorControllerLoadedResultSetWithInfo(const LoadedResultInfo &info) override
    {
        loadedResultsets << info;
    }
    void sqlEditorControllerExecutionResult(const QString &message) override { results << message; }
    void sqlEditorControllerRequiresMissingPlanTable() override { ++planTableRequests; }
    void sqlEditorControllerAnalysisResult(const QVariantMap &plan) override { plans << plan; }

    // Answers the parameter form as the form does.
    void answerParameters(const QVariantMap &values)
    {
        // Replays the stored names and user info with the test's values, as the form would answer.
        parameterAction(ParameterAnswer{parameterNames, values, parameterUserInfo});
    }

    std::shared_ptr<FakeVornRootClient> root;
    // Told of a reservation's end by the test, as the document's session is by the lease.
    RootWait rootWait{[this] { return root->reserved(); }, nullptr};
    bool grantReservation = true;
    bool allowFocus = true;
    // Non-null by default, so the model gets parameters unless a test clears them.
    ConnectionParametersPtr connectionParameters = std::make_shared<ConnectionParameters>();
    QStringList reservations;
    int releases = 0;
    bool releasedOnMainThread = false;
    int clearedSelections = 0;
    int willExecute = 0;
    QList<bool> notExecuted;
    QStringList parameterNames;
    QVariant parameterUserInfo;
    ParameterAction parameterAction;
    QVariantMap parameterCache;
    QList<LoadedResultInfo> loadedResultsets;
    QStringList results;
    int planTableRequests = 0;
    QList<QVariantMap> plans;
};

class BeepCountingController : public SQLEditorController
{
public:
    using SQLEditorController::SQLEditorController;
    int beeps = 0;

protected:
    void beep() override { ++beeps; }
};

namespace EditorControllerFakes
{

// Keeps the queue's order, so tests can compare whole sequences of alerts.
inline QStringList alertTitles(const StatusManager &statusManager)
{
    QStringList titles;
    for (const auto &message : statusManager.messageQueue())
        titles << message->title;
    return titles;
}

} // namespace EditorControllerFakes
