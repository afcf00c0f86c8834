// A connection document in a real window, in manual-commit mode on PostgreSQL and MariaDB, whose
// session the server ends (killed by a second client) or whose network path is cut while an edit waits
// uncommitted: the first action that finds the connection gone says so, and that the changes are lost,
// once; the tab shows itself disconnected at once, and closing it asks nothing.
#include "BackendTestSupport.h"
#include "DocumentTestSupport.h"
#include "DocumentWindowFixture.h"
#include "TcpProxy.h"
#include "TestServers.h"
#include "WaitFor.h"
#include "browser/BrowserController.h"
#include "client/SqlConnectionClient.h"
#include "document/VornDocument.h"
#include "resultset/ResultsetController.h"
#include "status/StatusManager.h"

#include <QApplication>
#include <QMessageBox>

#include <gtest/gtest.h>

#include <functional>

namespace
{

const QString stockTable = QStringLiteral("lost_doc_stock");
const QString changesLost = QStringLiteral("The changes that were not committed are lost.");

class VornDocumentLostConnectionTest : public ::testing::TestWithParam<QString>,
                                       protected DocumentWindowFixture
{
protected:
    void SetUp() override
    {
        startedDocumentBackend();
        const std::optional<DatabaseTarget> target = serverTarget(GetParam());
        VORN_REQUIRE_SERVER(target, GetParam().toStdString());
        target_ = *target;
        ASSERT_NO_FATAL_FAILURE(
            createTable(target_, stockTable,
                        {"CREATE TABLE " + stockTable + " (code VARCHAR(10) PRIMARY KEY, qty INTEGER)",
                         "INSERT INTO " + stockTable + " VALUES ('a', 1)"}));
        ASSERT_TRUE(killer_.connect(target_, 10, 1)) << killer_.lastErrorMessage().toStdString();
        ASSERT_NO_FATAL_FAILURE(openDocumentWindow());
    }

    void TearDown() override
    {
        closeDocumentWindow();
        killer_.endConnection();
    }

    // Connected through the proxy in manual-commit mode, with the table's row edited and not committed;
    // the server's id of the document's session.
    QString connectAndEdit(TcpProxy &proxy)
    {
        DatabaseTarget proxied = target_;
        proxied.port = proxy.port();
        connectTo(proxied, 0);
        runToEnd(GetParam() == "PostgreSQL" ? "SELECT pg_backend_pid()" : "SELECT CONNECTION_ID()");
        const QString id = cell(0, 1);
        showConnectionSchema();
        VORN_WAIT_UNTIL(shownElement(stockTable), 30000);
        selectInBrowser(shownElement(stockTable));
        ResultsetController *rows = document->roles().resultsetController();
        EXPECT_EQ(rows->numberOfRowsInResultset(), 1);
        EXPECT_TRUE(rows->shouldEditColumn("qty", 1));
        rows->setValueOfColumn("qty", 1, "5");
        EXPECT_TRUE(rows->shouldEndEdit());
        waitForIdle();
        EXPECT_TRUE(document->session().vornRoot->dirty());
        // The statements typed are no work to save: the closing checks here are the connection's.
        document->setDocumentEdited(false);
        return id;
    }

    void kill(const QString &sessionId)
    {
        ASSERT_FALSE(sessionId.isEmpty());
        ASSERT_TRUE(killer_.run(GetParam() == "PostgreSQL" ? "SELECT pg_terminate_backend(" + sessionId + ")"
                                                           : "KILL " + sessionId));
    }

    // The alerts queued or on show, as title and message.
    QStringList alerts() const
    {
        const StatusManager &status = *document->session().statusManager;
        QStringList texts;
        if (status.activeMessage())
            texts << status.activeMessage()->title + ": " + status.activeMessage()->message;
        for (const auto &message : status.messageQueue())
            texts << message->title + ": " + message->message;
        return texts;
    }

    // Takes the alerts off the screen and out of the queue.
    void dismissAlerts() const
    {
        document->session().statusManager->clear();
        for (QWidget *widget : QApplication::allWidgets()) {
            if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible())
                box->reject();
        }
        QCoreApplication::processEvents();
    }

    // The first stretch of the text, of at least the length, that the text says twice; empty when none.
    static QString repeatedStretch(const QString &text, qsizetype length = 30)
    {
        for (qsizetype at = 0; at + length <= text.size(); ++at) {
            const QString stretch = text.mid(at, length);
            if (text.indexOf(stretch, at + 1) >= 0)
                return stretch;
        }
        return {};
    }

    static QMessageBox *shownMessageBox()
    {
        for (QWidget *widget : QApplication::allWidgets()) {
            if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible())
                return box;
        }
        return nullptr;
    }

    static bool messageBoxShown() { return shownMessageBox() != nullptr; }

    DatabaseTarget target_;
    TestRootClient killer_;
};

TEST_P(VornDocumentLostConnectionTest, TheFirstActionThatFindsTheConnectionGoneDisconnectsTheTab)
{
    BrowserController *browser = nullptr;
    const struct {
        const char *action;
        bool cut; // else killed by the server
        std::function<void()> run;
    } cases[] = {
        {"Commit", false, [&] { browser->commit(); }},
        {"Rollback", true, [&] { browser->rollback(); }},
        {"a statement", false, [&] { runToEnd("SELECT 42"); }},
        {"a grid read", true, [&] { document->roles().resultsetController()->refresh(); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.action) + (c.cut ? ", network cut" : ", session killed"));
        TcpProxy proxy(target_.server, target_.port);
        ASSERT_NE(proxy.port(), "0");
        const QString sessionId = connectAndEdit(proxy);
        ASSERT_FALSE(HasFailure());
        browser = document->roles().browserController();
        ASSERT_TRUE(browser->canCommitOrRollback());
        if (c.cut)
            proxy.cut();
        else
            ASSERT_NO_FATAL_FAILURE(kill(sessionId));

        c.run();
        waitForIdle();
        ASSERT_WAIT_FOR(!document->session().connected);
        // The tab lets go of what it showed once the main thread hears of it.
        VORN_WAIT_UNTIL(document->roles().resultsetController()->numberOfRowsInResultset() == 0, 5000);
        EXPECT_FALSE(document->closing().hasConnection());
        EXPECT_FALSE(browser->canCommitOrRollback());
        EXPECT_EQ(document->session().statusManager->connectionStatusText(),
                  "Disconnected from the database");
        EXPECT_EQ(document->roles().resultsetController()->numberOfRowsInResultset(), 0)
            << "the lost value is no longer on show";
        // Said once, by the action's own alert.
        ASSERT_WAIT_FOR(!alerts().isEmpty());
        QCoreApplication::processEvents();
        EXPECT_EQ(alerts().size(), 1) << alerts().join(" | ").toStdString();
        EXPECT_TRUE(alerts().join('\n').contains(changesLost)) << alerts().join(" | ").toStdString();
        // The driver's reason is said once, however deep it sits among the failure's causes.
        EXPECT_EQ(repeatedStretch(alerts().join('\n')).toStdString(), "")
            << alerts().join(" | ").toStdString();

        // Closing asks nothing more: no Commit or Rollback question, no second alert.
        dismissAlerts();
        document->setDocumentEdited(false);
        std::optional<bool> agreed;
        document->closing().canClose([&](bool answer) { agreed = answer; });
        ASSERT_WAIT_FOR(agreed.has_value());
        EXPECT_TRUE(*agreed);
        EXPECT_FALSE(messageBoxShown());
        EXPECT_TRUE(alerts().isEmpty()) << alerts().join(" | ").toStdString();
        EXPECT_TRUE(killer_.run("SELECT qty FROM " + stockTable));
        EXPECT_EQ(killer_.resultset()->rowValues(1).value("qty").toString(), "1") << "nothing was committed";
    }
}

// The document has not found the connection gone when the tab is closed. Where nothing has, the close
// asks about the uncommitted changes as ever, once: rolled back, they are gone with the connection; a
// commit that finds the connection gone says, once, that they are lost. Where the backend found it
// first (its keep-alive), nothing is asked: the close says once that the changes are lost. Either way
// the tab is disconnected and the same close goes on: no second question, no alert left behind, nothing
// committed.
TEST_P(VornDocumentLostConnectionTest, ClosingATabWhoseSessionWasKilledTakesOneClose)
{
    const struct {
        const char *answer; // to the Commit or Rollback question; none where it is not to be asked
        bool backendKnows;
        bool toldLost;
    } cases[] = {{"Rollback", false, false}, {"Commit", false, true}, {nullptr, true, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.answer ? c.answer : "found by the backend");
        TcpProxy proxy(target_.server, target_.port);
        ASSERT_NE(proxy.port(), "0");
        const QString sessionId = connectAndEdit(proxy);
        ASSERT_FALSE(HasFailure());
        ASSERT_NO_FATAL_FAILURE(kill(sessionId));
        if (c.backendKnows) {
            // A round trip of the backend's own, past the document, as the keep-alive makes.
            document->session().vornRoot->sqlConnection()->executeQuery("SELECT 1", {});
            ASSERT_FALSE(document->session().vornRoot->isConnected());
            ASSERT_TRUE(document->session().connected);
        }

        std::optional<bool> agreed;
        document->closing().canClose([&](bool answer) { agreed = answer; });
        if (c.answer) {
            QString question;
            ASSERT_TRUE(answerMessageBox(c.answer, &question));
            EXPECT_TRUE(question.contains("uncommitted changes")) << question.toStdString();
        }
        if (c.toldLost) {
            const auto toldOrAnswered = [&] {
                const QMessageBox *box = shownMessageBox();
                return agreed.has_value() || (box && box->buttons().size() == 1);
            };
            ASSERT_WAIT_FOR_MS(toldOrAnswered(), 30000);
            ASSERT_FALSE(agreed.has_value()) << "the close ended before it said the changes were lost";
            QString told;
            ASSERT_TRUE(answerMessageBox("OK", &told));
            EXPECT_TRUE(told.contains(changesLost)) << told.toStdString();
            EXPECT_EQ(repeatedStretch(told).toStdString(), "") << told.toStdString();
        }
        ASSERT_WAIT_FOR_MS(agreed.has_value(), 30000);
        EXPECT_TRUE(*agreed);
        EXPECT_FALSE(messageBoxShown());
        waitForIdle();
        EXPECT_FALSE(document->session().connected);
        EXPECT_EQ(document->session().statusManager->connectionStatusText(),
                  "Disconnected from the database");
        QCoreApplication::processEvents();
        EXPECT_TRUE(alerts().isEmpty()) << alerts().join(" | ").toStdString();
        EXPECT_TRUE(killer_.run("SELECT qty FROM " + stockTable));
        EXPECT_EQ(killer_.resultset()->rowValues(1).value("qty").toString(), "1") << "nothing was committed";
        dismissAlerts();
    }
}

INSTANTIATE_TEST_SUITE_P(Servers, VornDocumentLostConnectionTest, ::testing::Values("PostgreSQL", "MySQL"),
                         [](const auto &info) { return info.param.toStdString(); });

} // namespace
