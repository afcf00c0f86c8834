#pragma once

#include "transfer/ImportSubViewController.h"

class QLabel;
class QProgressBar;
class QPushButton;
class SQLTextView;

// The last page: follows the import the assistant started as it brought the page up, and at the end
// shows the generated INSERT text or the refused rows and what the reader noted about the file, which
// go into the SQL editor or onto the clipboard, and, when the rows wait in the connection's open
// transaction, that they are not committed yet, with a button that commits them and one that stops the
// commit.
class ImportStatusViewController : public ImportSubViewController
{
public:
    ImportStatusViewController();

    void updateInterface() override;
    // The run has ended: completed, with refusals, failed or stopped.
    bool canContinue() const override;
    void cancel();
    void commit();
    // Stops the commit; on a silent network a further Stop a while later offers to drop the connection,
    // asked over the assistant, which covers the document's window.
    void stopCommit();
    void insertIntoEditor();
    void copyToClipboard();
    // The refused rows when there are any, else the generated statements.
    QString resultText() const;
    // Above the counts: that the import runs, or how it ended.
    static QString heading(qint64 state);

    QLabel *statusMessage() const { return statusMessage_; }
    QLabel *headerText() const { return headerText_; }
    QProgressBar *progress() const { return progress_; }
    QPushButton *cancelButton() const { return cancelButton_; }
    QLabel *commitText() const { return commitText_; }
    QPushButton *commitButton() const { return commitButton_; }
    QPushButton *stopCommitButton() const { return stopCommitButton_; }
    QWidget *statusView() const { return statusView_; }
    QWidget *resultView() const { return resultView_; }
    SQLTextView *resultSqlView() const { return resultSqlView_; }

private:
    void setStatusView();
    void setResultView();
    void setLogMessage();
    void showCommit();

    QLabel *headerText_ = nullptr;
    QLabel *statusMessage_ = nullptr;
    QProgressBar *progress_ = nullptr;
    QPushButton *cancelButton_ = nullptr;
    QWidget *commitView_ = nullptr;
    QLabel *commitText_ = nullptr;
    QPushButton *commitButton_ = nullptr;
    QPushButton *stopCommitButton_ = nullptr;
    QWidget *statusView_ = nullptr;
    QWidget *resultView_ = nullptr;
    // Takes the room below the status while there is no log to show.
    QWidget *stretch_ = nullptr;
    SQLTextView *resultSqlView_ = nullptr;
};
