#pragma once

// The editor model of a document connected through the real backend: a document that lends the root
// as the real one does and answers the parameter form at once, and a fixture per database that runs
// the editor's text and reads the outcome.
#include "../backend/BackendTestSupport.h"
#include "../status/StatusManagerFakes.h"
#include "EditorTestSupport.h"
#include "TestServers.h"

#include "WaitFor.h"

#include "bridge/ThreadController.h"
#include "client/VornResultset.h"
#include "client/VornRootClient.h"
#include "connection/ConnectedControllerDelegate.h"
#include "editor/SQLEditorController.h"
#include "editor/SQLEditorControllerDelegate.h"
#include "editor/SQLEditorTextStorage.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

// A root of its own through the shared bridge, initialised like a document's root.
inline VornRootClientPtr newRoot()
{
    startedBackend();
    VornRootClientPtr root = VornRootClient::create();
    if (!root)
        return nullptr;
    RootSettings settings;
    settings.supportFolder = QDir::tempPath();
    settings.quickFilterUseLikeMatchOnNumeric = false;
    root->initRoot(settings);
    return root;
}

// Auto-commit (flag 1), 10 s to connect, to the target's database at the port given.
inline ConnectRequestFields autoCommitRequest(const DatabaseTarget &target, const QString &port)
{
    return {.server = target.server,
            .port = port,
            .database = target.database,
            .userName = target.user,
            .password = target.password,
            .databaseType = target.type,
            .clientName = "Vorn test",
            .timeOutSeconds = 10,
            .flags = 1};
}

// A document that lends the root as the real one does and answers the parameter form at once.
class EditorBackendDocument : public ConnectedControllerDelegate, public SQLEditorControllerDelegate
{
public:
    bool connectedControllerWantsRootReservationFor(ConnectedController *, const QString &activity) override
    {
        return root->reserveRoot(activity);
    }
    void connectedControllerWantsEndRootReservation(ConnectedController *) override
    {
        root->releaseReservedRoot();
        ++releases;
    }
    bool connectedControllerWantsToChangeFocus(ConnectedController *, bool) override { return true; }
    bool connectedControllerWantsClearRootSelection(ConnectedController *) override
    {
        root->clearResultset();
        return true;
    }
    ConnectionParametersPtr connectedControllerWantsConnectionParameters(ConnectedController *) override
    {
        return nullptr;
    }
    QString connectedControllerWantsUniqueConnectionIdentifier(ConnectedController *) override { return "T"; }

    void sqlEditorControllerWillExecuteStatement() override {}
    void sqlEditorControllerDidNotExecute(bool) override { ++notExecuted; }
    void sqlEditorControllerNeedsParameters(const QStringList &names, const QVariant &userInfo,
                                            ParameterAction action, const QVariantMap &) override
    {
        action(ParameterAnswer{names, parameters, userInfo});
    }
    void sqlEditorControllerLoadedResultSetWithInfo(const LoadedResultInfo &info) override { loaded << info; }
    void sqlEditorControllerExecutionResult(const QString &message) override { results << message; }

    VornRootClientPtr root;
    QVariantMap parameters;
    int releases = 0;
    int notExecuted = 0;
    QList<LoadedResultInfo> loaded;
    QStringList results;
};

class EditorBackendTest : public ::testing::TestWithParam<QString>
{
protected:
    void SetUp() override
    {
        EditorTestSupport::writeDefaultPreferences();
        DatabaseTarget &target = target_;
        if (GetParam() == "SQLite") {
            target = sqliteTarget(folder_);
        } else {
            auto server = serverTarget(GetParam());
            VORN_REQUIRE_SERVER(server, GetParam().toStdString());
            target = *server;
        }
        root_ = newRoot();
        ASSERT_TRUE(root_) << "no Java VM";
        const BackendOutcome connected = root_->startNewConnection(autoCommitRequest(target, target.port));
        ASSERT_TRUE(connected) << connected.errorMessage.toStdString();
        document_.root = root_;
        statusManager_ = std::make_shared<StatusManager>(root_, notifier_.notifier);
        controller_ = std::make_unique<SQLEditorController>(root_);
        controller_->setDelegate(&document_);
        controller_->setSqlEditorDelegate(&document_);
        controller_->setStatusManager(statusManager_);
        controller_->setThreadController(threads_);
        controller_->resetSqlEditorFromRoot();
    }

    // Starts the whole text as one block.
    void start(const QString &sql)
    {
        controller_->setContents(sql);
        ASSERT_TRUE(controller_->canExecuteSQLInRange({0, 0}));
        TextRange extended;
        controller_->executeSQLInRange({0, 0}, &extended);
    }
    // Runs the whole text selected: blank lines between its statements do not end it.
    void runSelected(const QString &sql)
    {
        const int releases = document_.releases;
        controller_->setContents(sql);
        TextRange extended;
        controller_->executeSQLInRange({0, sql.size()}, &extended);
        waitForEnd(releases);
    }
    void waitForEnd(int releasesBefore)
    {
        ASSERT_WAIT_FOR_MS(document_.releases > releasesBefore, 60000);
        ASSERT_WAIT_FOR_MS(threads_->numberOfRegisteredThreads(true) == 0, 10000);
        EditorTestSupport::processEvents();
    }
    void run(const QString &sql)
    {
        const int releases = document_.releases;
        start(sql);
        waitForEnd(releases);
    }
    // The last result without its timing, which must be there.
    QString lastResult() const
    {
        if (document_.results.isEmpty())
            return QString();
        const QString result = document_.results.last();
        const QRegularExpression timing("\n\nTiming: \\d+\\.\\d\\d seconds$");
        EXPECT_TRUE(result.contains(timing)) << result.toStdString();
        return result.section(timing, 0, 0);
    }

    // Where the root is connected.
    const DatabaseTarget &target() const { return target_; }

    QTemporaryDir folder_;
    DatabaseTarget target_;
    VornRootClientPtr root_;
    EditorBackendDocument document_;
    FakeClock clock_;
    FakeNotifier notifier_{clock_};
    std::shared_ptr<StatusManager> statusManager_;
    std::shared_ptr<ThreadController> threads_ = std::make_shared<ThreadController>(startedBackend());
    std::unique_ptr<SQLEditorController> controller_;
};
