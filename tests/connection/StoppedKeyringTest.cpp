// Runs against a real Secret Service (GNOME Keyring on a private session bus) that is stopped as a
// hung daemon is: alive, holding its name on the bus, answering nothing.
#include "connection/ConnectionViewController.h"

#include "SavedStagingConnection.h"
#include "SecretServiceReader.h"
#include "WaitFor.h"
#include "connection/ConnectionHelper.h"
#include "connection/DatabaseTypeTraits.h"
#include "connection/KeychainWaitDialog.h"
#include "platform/Keychain.h"
#include "platform/SecretServiceKeychain.h"

#include <QApplication>
#include <QLineEdit>
#include <QProgressDialog>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <csignal>
#include <optional>
#include <utility>

namespace
{

class KnownTypeTraits : public DatabaseTypeTraits
{
public:
    bool hasLocalDatabaseFileConnection(const QString &type) const override { return type == "SQLite"; }
    bool hasDedicatedTransactionSupport(const QString &) const override { return true; }
};

// The daemon stopped while the object lives, or until resumed.
class StoppedDaemon
{
public:
    explicit StoppedDaemon(qint64 pid) : pid_(pid) { ::kill(pid_t(pid_), SIGSTOP); }
    ~StoppedDaemon() { resume(); }
    StoppedDaemon(const StoppedDaemon &) = delete;
    StoppedDaemon &operator=(const StoppedDaemon &) = delete;
    void resume()
    {
        if (std::exchange(pid_, 0) != 0)
            ::kill(pid_t(pid_), SIGCONT);
    }

private:
    qint64 pid_;
};

// What the program did while a connect waited for the keyring: whether work posted meanwhile ran, and
// whether the wait showed (answered with a key when one is given).
struct WhileWaiting {
    bool postedRan = false;
    bool waitShown = false;
    bool postedRanBeforeTheWaitShowed = false;
};

class StoppedKeyringTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "run through with-secret-service.sh";
        daemon = SecretServiceReader::daemonProcess();
        ASSERT_GT(daemon, 0);
        ASSERT_TRUE(ConnectionHelper::storePasswordInKeychainType("PostgreSQL", "pghost", "5432", "SALES",
                                                                  "scott", "pw"));
        saveOnlyTheStagingConnection();
        Keychain::setWait(std::make_unique<KeychainWaitDialog>());

        controller = std::make_unique<ConnectionViewController>(nullptr, std::make_unique<KnownTypeTraits>());
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(controller->view());
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        controller->setSelectedConnection(controller->model().allConnections().first());
    }

    void TearDown() override { Keychain::setWait(nullptr); }

    // Connects from the list while watching the program; key answers the wait when it shows.
    WhileWaiting connectWatching(std::optional<Qt::Key> key)
    {
        WhileWaiting seen;
        QMetaObject::invokeMethod(
            qApp, [&seen] { seen.postedRan = true; }, Qt::QueuedConnection);
        auto *wait = static_cast<KeychainWaitDialog *>(Keychain::wait());
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (!wait->dialog() || !wait->dialog()->isVisible() || seen.waitShown)
                return;
            seen.waitShown = true;
            seen.postedRanBeforeTheWaitShowed = seen.postedRan;
            if (key)
                QTest::keyClick(wait->dialog(), *key);
        });
        watch.start(20);
        controller->connect();
        return seen;
    }

    // The wait over, the keyboard is back in the window the connect started from.
    void expectPasswordForm()
    {
        VORN_WAIT_UNTIL(QApplication::activeWindow() == &window, 5000);
        EXPECT_EQ(QApplication::activeWindow(), &window) << "the keyboard is back in the window";
        EXPECT_EQ(controller->mode(), ConnectionViewController::Mode::Edit);
        EXPECT_TRUE(controller->editor().connectsOnSave()) << "the form asks for the password to connect";
        EXPECT_TRUE(controller->passwordField()->text().isEmpty());
        controller->cancelCreateConnection();
    }

    // Resumes the daemon and waits until the calls given up on have ended.
    static void resume(StoppedDaemon &stopped)
    {
        stopped.resume();
        ASSERT_WAIT_FOR_EQ_MS(SecretServiceKeychain::unansweredJobs(), 0, 60000);
    }

    qint64 daemon = 0;
    QWidget window;
    std::unique_ptr<ConnectionViewController> controller;
};

} // namespace

TEST_F(StoppedKeyringTest, ACancelledWaitEndsInThePasswordFormAndTheKeyringIsNotWaitedForAgain)
{
    StoppedDaemon stopped(daemon);
    const WhileWaiting seen = connectWatching(Qt::Key_Escape);
    EXPECT_TRUE(seen.waitShown) << "the wait showed and took the key";
    EXPECT_TRUE(seen.postedRanBeforeTheWaitShowed) << "the program went on with its events";
    expectPasswordForm();

    // While that call hangs, the next ones give up at once: no second wait, nothing stored.
    EXPECT_FALSE(ConnectionHelper::storePasswordInKeychainType("PostgreSQL", "pghost", "5432", "SALES",
                                                               "scott", "new"));
    EXPECT_EQ(static_cast<KeychainWaitDialog *>(Keychain::wait())->dialog(), nullptr);

    resume(stopped);
    EXPECT_EQ(SecretServiceReader::item(
                  ConnectionHelper::urlForDatabaseType("PostgreSQL", "pghost", "5432", "SALES", "scott"),
                  ConnectionHelper::accountForUserName("scott", "pghost", "SALES"))
                  ->secret,
              "pw");
}

TEST_F(StoppedKeyringTest, AWaitNobodyAnswersEndsAtItsBoundInThePasswordForm)
{
    const std::unique_ptr<Keychain> previous = Keychain::setShared(
        std::make_unique<SecretServiceKeychain>(SecretServiceKeychain::quietWaitMs + 1000));
    StoppedDaemon stopped(daemon);
    const WhileWaiting seen = connectWatching(std::nullopt);
    EXPECT_TRUE(seen.waitShown);
    EXPECT_TRUE(seen.postedRan);
    expectPasswordForm();
    resume(stopped);
    // The keyring answers again once it runs.
    EXPECT_EQ(ConnectionHelper::passwordFromKeychainType("PostgreSQL", "pghost", "5432", "SALES", "scott"),
              std::optional<QString>("pw"));
}
