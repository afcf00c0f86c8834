#pragma once

#include <QString>

class VornRootClient;

// What the open transaction is after a failed action, in the status bar's words. A database that rolls
// back only the failed statement keeps the earlier uncommitted changes, and the user is told they are
// kept; one whose transaction the failure ended leaves only a Rollback.
class TransactionStatusTexts
{
public:
    // The final status of a failed statement: failedTitle, unless the open transaction holds changes.
    // Asked after the failure, on the thread that ran it.
    static QString failedStatementStatus(const VornRootClient &root, const QString &failedTitle);
    static QString keptChanges();
    static QString endedTransaction();
};
