/*
 * The last page of the import wizard: a status line and progress bar that are shown during the
 * import, then a closing message. Call start() before the import begins and stop() once it ends.
 */
#include "connection/Vorn2UpgradeFinish.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

Vorn2UpgradeFinish::Vorn2UpgradeFinish()
{
    auto *view = new QWidget;
    view->setObjectName("Vorn2UpgradeFinish");
    status_ = new QLabel(QCoreApplication::translate("vorn2upgrade", "Importing connections…"));
    progress_ = new QProgressBar;
    finishedMessage_ = new QLabel(QCoreApplication::translate(
        "vorn2upgrade", "Your connections have been imported. Click 'Finish' to start using Vorn."));
    finishedMessage_->setWordWrap(true);
    auto *layout = new QVBoxLayout(view);
    layout->addStretch();
    layout->addWidget(status_);
    layout->addWidget(progress_);
    layout->addWidget(finishedMessage_);
    layout->addStretch();
    view->resize(520, 320);
    setView(view);
}

void Vorn2UpgradeFinish::start()
{
    finishedMessage_->hide();
    // A range of 0 to 0 makes QProgressBar show a busy indicator with no percentage.
    progress_->setRange(0, 0);
    progress_->show();
    status_->show();
}

void Vorn2UpgradeFinish::stop(int unstoredPasswords)
{
    // A non-empty range ends the busy animation before the bar is hidden.
    progress_->setRange(0, 1);
    progress_->hide();
    status_->hide();
    // A count of zero or less leaves the message as the constructor built it. A count of 3 adds a
    // blank line, then "The passwords of 3 connections could not be stored…".
    if (unstoredPasswords > 0) {
        finishedMessage_->setText(
            finishedMessage_->text() + QStringLiteral("\n\n") +
            QCoreApplication::translate("vorn2upgrade",
                                        "The passwords of %1 connections could not be stored in the keyring; "
                                        "Vorn keeps them until you quit, and after that asks for them when "
                                        "you connect.")
                .arg(unstoredPasswords));
    }
    finishedMessage_->show();
}
