// Closing a connection document on PostgreSQL, or quitting, while its session works: the rest of a result
// the program reads ahead on its own is no command of the user's, so the tab closes without asking and its
// session ends at once; a statement the user runs is still asked about.
#include "BackendTestSupport.h"
#include "DocumentTestSupport.h"
#include "DocumentWindowFixture.h"
#include "TestServers.h"
#include "WaitFor.h"
#include "connection/ClosingDocumentController.h"
#include "document/DocumentClosing.h"
#include "document/DocumentSession.h"
#include "document/VornDocument.h"
#include "editor/SQLEditorViewController.h"
#include "editor/SQLTextView.h"
#include "resultset/ResultsetController.h"

#include <QAbstractButton>
#include <QMessageBox>

#include <gtest/gtest.h>

#include <optional>

namespace
{

class VornDocumentReadAheadClosingTest : public ::testing::Test, protected DocumentWindowFixture
{
protected:
    void SetUp() override
    {
        startedDocumentBackend();
        const std::optional<DatabaseTarget> target = serverTarget("PostgreSQL");
        VORN_REQUIRE_SERVER(target, "PostgreSQL");
        target_ = *target;
        ASSERT_TRUE(watcher_.connect(target_, 10, 1)) << watcher_.lastErrorMessage().toStdString();
        ASSERT_NO_FATAL_FAILURE(openDocumentWindow());
    }

    void TearDown() override { closeDocumentWindow(); }

    // The state of the document's session as the server shows it to another; empty once it is gone.
    QString sessionState(const QString &pid)
    {
        const QStringList rows = rowsOf(watcher_, "SELECT state FROM pg_stat_activity WHERE pid = " + pid);
        return rows.isEmpty() ? QString() : rows.first();
    }

    DatabaseTarget target_;
    TestRootClient watcher_;
};

} // namespace

TEST_F(VornDocumentReadAheadClosingTest, OnlyTheUsersOwnCommandIsAskedAboutWhenTheTabClosesOrTheProgramQuits)
{
    const struct {
        const char *work;
        bool ownRead; // else the user's statement runs
        bool quit;    // else the tab closes
    } cases[] = {
        {"the program's read ahead, the tab closes", true, false},
        {"the program's read ahead, the program quits", true, true},
        {"the user's statement, the tab closes", false, false},
        {"the user's statement, the program quits", false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.work);
        if (!document) {
            ASSERT_NO_FATAL_FAILURE(openDocumentWindow());
        }
        ASSERT_NO_FATAL_FAILURE(connectTo(target_, 1));
        runToEnd("SELECT pg_backend_pid()");
        const QString pid = cell(0, 1);
        ASSERT_FALSE(pid.isEmpty());
        if (c.ownRead) {
            // Rows that come slowly: a portion read ahead takes far longer than the test waits for the end.
            runToEnd("SELECT g AS n, pg_sleep(0.02)::text AS pause FROM generate_series(1, 100000) g");
            ASSERT_GT(document->roles().resultsetController()->numberOfRowsInResultset(), 0);
            ASSERT_FALSE(document->roles().resultsetController()->isPreloading());
        } else {
            type("SELECT pg_sleep(60)");
            editor->executeSql(nullptr);
        }
        ASSERT_WAIT_FOR_MS(sessionState(pid) == "active", 10000);

        document->setDocumentEdited(false);
        std::optional<bool> agreed;
        if (c.quit)
            document->closing().canQuit([&](bool shouldQuit, bool) { agreed = shouldQuit; });
        else
            document->closing().canClose([&](bool answer) { agreed = answer; });
        QMessageBox *question = nullptr;
        ASSERT_WAIT_FOR(agreed.has_value() ||
                        (question = document->closing().closingDocumentController()->currentSheet()));
        if (c.ownRead) {
            EXPECT_FALSE(question) << question->text().toStdString();
        } else {
            ASSERT_TRUE(question);
            EXPECT_TRUE(question->text().contains("executing an SQL command"))
                << question->text().toStdString();
            QAbstractButton *stop = nullptr;
            for (QAbstractButton *button : question->buttons())
                if (button->text() == "Stop")
                    stop = button;
            ASSERT_TRUE(stop);
            stop->click();
        }
        ASSERT_WAIT_FOR_MS(agreed.has_value(), 10000);
        EXPECT_TRUE(*agreed) << "the tab closes";
        closeDocumentWindow();
        // Nothing goes on reading for a tab that closed: its session ends.
        ASSERT_WAIT_FOR_MS(sessionState(pid).isEmpty(), 10000);
    }
}
