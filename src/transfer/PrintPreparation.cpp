/*
 * Runs a print view's preparation on a background lane while a sheet shows the rows loaded so far
 * and offers to cancel. start() leases the connection's root, sets the status, shows the sheet and
 * hands the work to the controller. Progress comes back to the main thread as queued calls. The
 * finishing callback sets the status, hides the sheet and emits prepared or cancelled, and the
 * destructor cancels the lane.
 */
#include "transfer/PrintPreparation.h"

#include "client/BackgroundRunner.h"
#include "connection/ConnectedController.h"
#include "status/StatusManager.h"
#include "transfer/PrintPreparationSheet.h"
#include "transfer/PrintView.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace
{

QString printingText(const char *text)
{
    return QCoreApplication::translate("printing", text);
}

} // namespace

PrintPreparation::PrintPreparation(ConnectedController &controller, std::shared_ptr<PrintView> view,
                                   QWidget *window)
    : controller_(controller), view_(std::move(view)), window_(window),
      lane_(std::make_shared<BackgroundLane>())
{
}

PrintPreparation::~PrintPreparation()
{
    lane_->cancel();
    delete sheet_;
}

bool PrintPreparation::start()
{
    RootLease lease = controller_.leaseRoot(printingText("Printing data"));
    // Without the lease nothing is started, no sheet is shown, and the caller gets false.
    if (!lease)
        return false;
    if (const auto status = controller_.statusManager())
        status->setActiveConnectionStatus(printingText("Preparing print operation"));
    sheet_ = new PrintPreparationSheet(window_);
    connect(sheet_, &PrintPreparationSheet::cancelRequested, this, [this] {
        // The worker stops before its next row; the sheet goes at once.
        cancelled_ = true;
        lane_->cancel();
        if (sheet_)
            sheet_->hide();
    });
    sheet_->show();

    // The worker and its callbacks can outlive this object, so they hold a guarded pointer and
    // their own copy of the shared view, and do nothing once the object is gone.
    QPointer<PrintPreparation> self(this);
    std::shared_ptr<PrintView> view = view_;
    controller_.runReserved(
        std::move(lease), BackgroundTask(QStringLiteral("Print Preparation")).onLane(lane_),
        [view, self](const WorkerControl &control) {
            view->prepare(control, [self](qint64 rows) {
                // The progress callback runs on the worker thread, so the row count is posted to
                // qApp's thread and the sheet is only touched there.
                QMetaObject::invokeMethod(
                    qApp,
                    [self, rows] {
                        if (self)
                            self->progressed(rows);
                    },
                    Qt::QueuedConnection);
            });
            return QString();
        },
        // failure is empty unless the preparation failed.
        [self](const QString &failure) {
            if (!self)
                return;
            const bool failed = !failure.isEmpty();
            // A failure counts as cancelled too, so only a run that neither failed nor was
            // cancelled emits prepared.
            const bool cancelled = self->cancelled_ || failed;
            if (const auto status = self->controller_.statusManager()) {
                status->setConnectionStatus(cancelled ? printingText("Print job cancelled")
                                                      : printingText("Print job prepared"));
                if (failed)
                    status->runErrorWithTitle(printingText("Print error"), failure);
            }
            if (self->sheet_)
                self->sheet_->hide();
            if (cancelled)
                emit self->cancelled();
            else
                emit self->prepared();
        },
        [](const QString &message) {
            return message.isEmpty() ? printingText("Vorn was unable to prepare the print job") : message;
        });
    return true;
}

void PrintPreparation::progressed(qint64 rows)
{
    if (sheet_)
        sheet_->showLoaded(rows);
}
