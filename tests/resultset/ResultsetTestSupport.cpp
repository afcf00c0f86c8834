/*
 * Test wiring for resultset tests. FakeResultsetDocument records each reservation, release, update
 * and removed row, and passes the grid's events on when a grid is attached. ResultsetFixture
 * connects a root client to a target and builds a notifier, a thread controller, a status manager
 * and a ResultsetController that uses the document as both of its delegates. Its destructor first
 * waits for idle, then detaches the grid, then drops the controller before ending the status
 * manager and the connection. show and showTable load a result into the root and reset the
 * controller from it. Free helpers build a counting query per database and click Remove in a
 * removal question.
 */
#include "ResultsetTestSupport.h"

#include "TestServers.h"
#include "WaitFor.h"
#include "bridge/ThreadController.h"
#include "client/VornBrowserClient.h"
#include "kit/UserNotifier.h"
#include "platform/DesktopNotifier.h"
#include "resultset/ResultsetViewController.h"
#include "status/StatusManager.h"
#include "status/StatusManagerMessage.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDBusConnection>
#include <QMessageBox>

// Every description is recorded, even a refused one. With refuseReservations set, the root is
// never asked at all.
bool FakeResultsetDocument::connectedControllerWantsRootReservationFor(ConnectedController *,
                                                                       const QString &description)
{
    reservations << description;
    return !refuseReservations && root_->reserveRoot(description);
}

// The removal is recorded even when no grid is attached.
void FakeResultsetDocument::resultSetRemovedRowAt(qint64 row)
{
    removedRows << row;
    if (grid)
        grid->resultsetRemovedRowAt(row);
}

void FakeResultsetDocument::connectedControllerWantsEndRootReservation(ConnectedController *)
{
    ++releases;
    root_->releaseReservedRoot();
}

void FakeResultsetDocument::resultsetHasBeenUpdated()
{
    ++updates;
    if (grid)
        grid->resultsetUpdated();
}

void FakeResultsetDocument::resultsetHasBeenReset()
{
    if (grid)
        grid->resultsetReset();
}

ResultsetFixture::ResultsetFixture(const DatabaseTarget &target, int rowLimit, int connectionFlags,
                                   const QString &timestampPattern)
    : client(std::make_shared<ReleaseCountingRootClient>(rowLimit, timestampPattern)), root(*client),
      desktop(std::make_unique<DesktopNotifier>(QDBusConnection("no-desktop"))),
      notifier(std::make_unique<UserNotifier>(*desktop)), threads(std::make_shared<ThreadController>()),
      status(std::make_shared<StatusManager>(client, *notifier)), document(client)
{
    // 10 is the connection wait in seconds. A failed connect is only a non-fatal failure, so
    // construction still finishes.
    EXPECT_TRUE(root.connect(target, 10, connectionFlags)) << root.lastErrorMessage().toStdString();
    controller = std::make_unique<ResultsetController>(client);
    controller->setDelegate(&document);
    controller->setResultsetDelegate(&document);
    controller->setThreadController(threads);
    controller->setStatusManager(status);
}

ResultsetFixture::~ResultsetFixture()
{
    // Background work must end before the grid is detached and the controller it uses is
    // destroyed.
    waitForIdle();
    if (document.grid)
        document.grid->setResultsetController(nullptr);
    controller.reset();
    status->endStatusManager();
    root.endConnection();
}

::testing::AssertionResult ResultsetFixture::show(const QString &sql)
{
    root.execute(sql);
    // On failure the controller is not reset, and the database's message is returned with the
    // statement.
    if (!root.lastActionSuccessful())
        return ::testing::AssertionFailure()
               << sql.toStdString() << ": " << root.lastErrorMessage().toStdString();
    controller->resetResultsetFromRoot();
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult ResultsetFixture::showTable(const QString &name)
{
    const std::shared_ptr<VornBrowserClient> browser = root.browser();
    // Opens the table through the browser in the currently selected schema.
    const BackendOutcome outcome = browser->selectElement(browser->selectedSchema(), "TABLE", name);
    if (!outcome.successful)
        return ::testing::AssertionFailure()
               << name.toStdString() << ": " << outcome.errorMessage.toStdString();
    controller->resetResultsetFromRoot();
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult ResultsetFixture::showItems()
{
    ::testing::AssertionResult made =
        root.run("CREATE TABLE item (id INTEGER PRIMARY KEY, name VARCHAR(40), amount DECIMAL(8, 2))");
    // The loop stops at the first failed statement, and that failure is what gets returned. Here
    // the names are 'n' plus the id.
    for (int id = 1; made && id <= 6; ++id)
        made = root.run(QString("INSERT INTO item VALUES (%1, 'n%1', %1.5)").arg(id));
    return made ? showTable("item") : made;
}

bool ResultsetFixture::waitForIdle()
{
    // Idle means the controller is absent or not preloading, the root is not reserved, and no
    // thread is registered. The result is checked again after up to 60 seconds of waiting.
    const auto idle = [this] {
        return (!controller || !controller->isPreloading()) && !root.reserved() &&
               threads->numberOfRegisteredThreads(true) == 0;
    };
    VORN_WAIT_UNTIL(idle(), 60000);
    return idle();
}

QStringList ResultsetFixture::alerts() const
{
    QStringList texts;
    // Each queued status message becomes "title: message".
    for (const auto &message : status->messageQueue())
        texts << message->title + ": " + message->message;
    return texts;
}

void ResultsetDatabaseTest::SetUp()
{
    // SQLite needs only a file in the temporary folder. Other databases take their target from the
    // test servers.
    if (GetParam() == "SQLite") {
        target_ = sqliteTarget(folder_);
        return;
    }
    auto server = serverTarget(GetParam());
    VORN_REQUIRE_SERVER(server, GetParam().toStdString());
    target_ = *server;
}

// Gives rows n = 1 to count, each labelled "row n". For example, count 3 gives (1, 'row 1'), (2,
// 'row 2'), (3, 'row 3').
QString numbersQuery(const QString &type, int count)
{
    if (type == "PostgreSQL")
        return QString("SELECT g AS n, 'row ' || g AS label FROM generate_series(1, %1) g").arg(count);
    if (type == "MySQL")
        return QString("SELECT seq AS n, CONCAT('row ', seq) AS label FROM seq_1_to_%1").arg(count);
    return QString("WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < %1) "
                   "SELECT n, 'row ' || n AS label FROM c")
        .arg(count);
}

// Looks for a visible message box whose text matches question, or any box when question is empty.
// It waits up to 5 seconds for a Remove button and clicks it. If several boxes qualify, the last
// Remove found is the one clicked.
bool confirmRemoval(const QString &question)
{
    QAbstractButton *remove = nullptr;
    const auto asked = [&] {
        for (QWidget *widget : QApplication::allWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(widget);
            if (!box || !box->isVisible() || (!question.isEmpty() && box->text() != question))
                continue;
            for (QAbstractButton *button : box->buttons())
                remove = button->text() == "Remove" ? button : remove;
        }
        return remove != nullptr;
    };
    VORN_WAIT_UNTIL(asked(), 5000);
    if (remove)
        remove->click();
    return remove != nullptr;
}
