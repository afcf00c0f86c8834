#pragma once

// A result-set model over a real backend root, with a stand-in for its document.

#include "../backend/BackendTestSupport.h"
#include "client/VornRootClient.h"
#include "connection/ConnectedControllerDelegate.h"
#include "elements/BrowserElement.h"
#include "resultset/ResultsetController.h"
#include "resultset/ResultsetControllerDelegate.h"

#include <QStringList>
#include <QTemporaryDir>

#include <atomic>
#include <memory>

class DesktopNotifier;
class ResultsetViewController;
class StatusManager;
class ThreadController;
class UserNotifier;

// A root of its own (see TestRootClient) that counts how often it was given back, by anyone.
class ReleaseCountingRootClient : public TestRootClient
{
public:
    using TestRootClient::TestRootClient;

    void releaseReservedRoot() override
    {
        ++releases;
        VornRootClient::releaseReservedRoot();
    }

    std::atomic<int> releases{0};
};

// Stands in for the document: grants reservations through the root's own reservation (so the root
// reports itself reserved while an action runs), forwards row updates to a grid, counts the rest.
class FakeResultsetDocument : public ConnectedControllerDelegate, public ResultsetControllerDelegate
{
public:
    explicit FakeResultsetDocument(VornRootClientPtr root) : root_(std::move(root)) {}

    bool connectedControllerWantsRootReservationFor(ConnectedController *,
                                                    const QString &description) override;
    void connectedControllerWantsEndRootReservation(ConnectedController *) override;
    bool connectedControllerWantsToChangeFocus(ConnectedController *, bool) override { return true; }
    bool connectedControllerWantsClearRootSelection(ConnectedController *) override { return true; }
    ConnectionParametersPtr connectedControllerWantsConnectionParameters(ConnectedController *) override
    {
        return nullptr;
    }
    QString connectedControllerWantsUniqueConnectionIdentifier(ConnectedController *) override
    {
        return "RESULTSET_TEST";
    }

    void resultsetWillUpdate() override { ++willUpdates; }
    void resultsetCancelledUpdate() override { ++cancelledUpdates; }
    void resultSetRemovedRowAt(qint64 row) override;
    void resultsetHasBeenUpdated() override;
    void resultsetQuickFilterOrSortHasBeenUpdated() override { ++filterOrSortUpdates; }
    void resultSetRequestsNewDocumentForUpdatedFilter(const ExtendedFilterPtr &, const BrowserElementPtr &,
                                                      bool) override
    {
    }
    void resultsetHasBeenReset() override;
    BrowserElementPtr resultsetNeedsSelectedElement() override { return selectedElement; }
    void resultsetSelectedSession(const QVariantMap &, const QStringList &, const QVariantList &) override {}
    void resultsetRefusedEdit(qint64 row, const QString &columnName, const QString &message) override
    {
        refusals << RefusedEdit{row, columnName, message};
    }
    void resultsetRefusedEditEnded(qint64 row) override { refusalsEnded << row; }

    bool refuseReservations = false;
    QStringList reservations;
    int releases = 0;
    int updates = 0;
    int filterOrSortUpdates = 0;
    int willUpdates = 0;
    int cancelledUpdates = 0;
    QList<qint64> removedRows;
    QList<RefusedEdit> refusals;
    QList<qint64> refusalsEnded;
    BrowserElementPtr selectedElement;
    ResultsetViewController *grid = nullptr;

private:
    VornRootClientPtr root_;
};

// A connected root, its model and the document's thread controller and status manager. The root commits
// by itself unless the flags say otherwise (startNewConnection's, 1 auto-commit), and shows dates in the
// pattern.
class ResultsetFixture
{
public:
    ResultsetFixture(const DatabaseTarget &target, int rowLimit, int connectionFlags = 1,
                     const QString &timestampPattern = "dd-MM-yyyy HH:mm:ss.S");
    ~ResultsetFixture();

    // Runs the statement and resets the model from the root; the failure message otherwise.
    ::testing::AssertionResult show(const QString &sql);
    // Loads a table of the selected schema through the browser, as the grid shows it, and resets the model.
    ::testing::AssertionResult showTable(const QString &name);
    // Makes the table "item" (id 1 to 6, name "n<id>", amount <id>.5) and shows it as showTable does.
    ::testing::AssertionResult showItems();
    // Waits until no preload runs, no worker is left and the root is free again.
    bool waitForIdle();
    // Queued alert texts and the final status.
    QStringList alerts() const;

    // The model's client of the root, and the same client as the test's: a result set's rows cross to one
    // client only.
    std::shared_ptr<ReleaseCountingRootClient> client;
    TestRootClient &root;
    std::unique_ptr<DesktopNotifier> desktop;
    std::unique_ptr<UserNotifier> notifier;
    std::shared_ptr<ThreadController> threads;
    std::shared_ptr<StatusManager> status;
    FakeResultsetDocument document;
    std::unique_ptr<ResultsetController> controller;
};

// A test run once per database type: "SQLite" on a file of its own, "PostgreSQL" and "MySQL" on the test
// servers (skipped locally, failed in CI, when they are not running).
class ResultsetDatabaseTest : public ::testing::TestWithParam<QString>
{
protected:
    void SetUp() override;

    QTemporaryDir folder_;
    DatabaseTarget target_;
};

// The numbers 1 to count in the column "n", in the dialect of the database type.
QString numbersQuery(const QString &type, int count);

// Answers Remove to the question a final removal asks (this question; any, when empty); false when none
// was asked.
bool confirmRemoval(const QString &question = {});
