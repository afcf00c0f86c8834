#pragma once

#include "platform/Keychain.h"

namespace QKeychain
{
class Job;
}

// The desktop keyring (Secret Service, or KWallet) through QtKeychain, whose jobs run on the session
// bus. A call waits for its job in a local event loop: a moment without user input (a keyring that
// answers at once shows nothing), then with the installed KeychainWait on screen, which takes the
// user's input and may stop the wait, up to a bound. A keyring that did not answer (stopped, hung)
// counts as failed for that call: a lookup finds nothing, a store stores nothing. While a job given up
// on still runs, later calls fail at once rather than wait for the same hung keyring again.
// When no keyring service runs at all, the log and the user hear about it once per run, and
// lookups answer "not found".
class SecretServiceKeychain : public Keychain
{
public:
    // Posted once per run, with the text for the user under "message".
    static const QString unavailableNotification;
    static constexpr int defaultAnswerBoundMs = 10000;
    // How long a call waits before the wait shows.
    static constexpr int quietWaitMs = 300;

    explicit SecretServiceKeychain(int answerBoundMs = defaultAnswerBoundMs);

    std::optional<QString> findPassword(const QString &service, const QString &account) override;
    bool storePassword(const QString &service, const QString &account, const QString &password) override;
    bool isMissing() const override;

    // Jobs given up on that have not ended yet.
    static int unansweredJobs();

private:
    // False when the job did not end in time: it then deletes itself once it ends.
    bool runJob(QKeychain::Job *job);
    static void reportFailure(const QKeychain::Job &job, const char *operation);

    int answerBoundMs_;
};
