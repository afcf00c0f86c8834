// What later starts hand over waits while a question is open (a question that shows, one run in its own
// event loop, the keyring's wait, a sheet such as the Connect sheet), and is taken in order once it is
// answered.
#include "app/HandedFiles.h"

#include "WaitFor.h"
#include "connection/ConnectionHelper.h"
#include "connection/ConnectionPanel.h"
#include "connection/ConnectionsBackupAlerts.h"
#include "connection/DatabaseTypeTraits.h"
#include "platform/Keychain.h"

#include <QApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace
{

using Meanwhile = std::function<void()>;

// A keyring that answers late: its call runs the main thread's events until the answer comes, as the
// desktop's does while the wait shows.
class LateKeychain : public Keychain
{
public:
    explicit LateKeychain(Meanwhile meanwhile) : meanwhile_(std::move(meanwhile)) {}

    std::optional<QString> findPassword(const QString &, const QString &) override
    {
        const Waiting waiting;
        QEventLoop loop;
        QTimer::singleShot(0, &loop, [&] {
            meanwhile_();
            loop.quit();
        });
        loop.exec();
        return QStringLiteral("late");
    }
    bool storePassword(const QString &, const QString &, const QString &) override { return false; }

private:
    Meanwhile meanwhile_;
};

// Answers the question that runs in its own event loop once meanwhile has run.
void answerModalLater(const Meanwhile &meanwhile)
{
    QTimer::singleShot(0, qApp, [meanwhile] {
        meanwhile();
        if (QWidget *question = QApplication::activeModalWidget())
            question->close();
    });
}

struct Question {
    const char *what;
    // Opens the question, runs meanwhile while it is open, and answers it.
    std::function<void(const Meanwhile &meanwhile)> ask;
};

const Question questions[] = {
    {"a question that shows",
     [](const Meanwhile &meanwhile) {
         QMessageBox box(QMessageBox::Question, "Vorn", "Import?");
         box.setWindowModality(Qt::ApplicationModal);
         box.show();
         meanwhile();
         box.done(0);
     }},
    {"a question in its own event loop",
     [](const Meanwhile &meanwhile) {
         answerModalLater(meanwhile);
         bool replace = false;
         ConnectionsBackupAlerts().confirm("Import Connections Backup", "Vorn found 1 connections to import.",
                                           "Import", "Cancel", "Replace all existing connections", &replace);
     }},
    {"the keyring's wait",
     [](const Meanwhile &meanwhile) {
         std::unique_ptr<Keychain> previous = Keychain::setShared(std::make_unique<LateKeychain>(meanwhile));
         ConnectionHelper::passwordFromKeychainType("PostgreSQL", "host", "5432", "db", "me");
         Keychain::setShared(std::move(previous));
     }},
    {"the Connect sheet on a document's window",
     [](const Meanwhile &meanwhile) {
         QWidget window;
         window.show();
         ConnectionPanel panel;
         panel.openPanelOnWindow(&window);
         meanwhile();
         panel.cancel();
     }},
};

} // namespace

TEST(HandedFiles, FilesHandedOverWhileAQuestionIsOpenWaitForItsAnswer)
{
    for (const Question &question : questions) {
        SCOPED_TRACE(question.what);
        QList<QStringList> taken;
        HandedFiles handed([&taken](const QStringList &files) { taken.append(files); });
        bool ran = false;
        question.ask([&] {
            ran = true;
            ASSERT_TRUE(HandedFiles::questionOpen());
            handed.hand({"/tmp/a.sql"});
            handed.hand({});
            VORN_WAIT_EVENTS_HANDLED();
            EXPECT_TRUE(taken.isEmpty());
            EXPECT_EQ(handed.waiting(), 2);
        });
        ASSERT_TRUE(ran);
        ASSERT_WAIT_FOR_EQ(taken.size(), 2);
        EXPECT_EQ(taken, (QList<QStringList>{{"/tmp/a.sql"}, {}}));
        EXPECT_FALSE(HandedFiles::questionOpen());
    }
}

// Files whose opening asks a question of its own: the next start's files wait for its answer too.
TEST(HandedFiles, AStartWhoseFilesAskWaitsBeforeTheNext)
{
    QStringList taken;
    QList<bool> nextWaited;
    HandedFiles *handedPointer = nullptr;
    HandedFiles handed([&](const QStringList &files) {
        taken += files;
        if (files != QStringList{"/tmp/backup.vornconnections"})
            return;
        questions[1].ask([&] {
            handedPointer->hand({"/tmp/b.sql"});
            VORN_WAIT_EVENTS_HANDLED();
            nextWaited.append(!taken.contains("/tmp/b.sql"));
        });
    });
    handedPointer = &handed;
    handed.hand({"/tmp/backup.vornconnections"});
    ASSERT_WAIT_FOR_EQ(taken.size(), 2);
    EXPECT_EQ(nextWaited, QList<bool>{true});
    EXPECT_EQ(taken, (QStringList{"/tmp/backup.vornconnections", "/tmp/b.sql"}));
}
