/*
 * Builds the document's status bar from seven parts on one content widget and fills them from a
 * StatusManager. setStatusManager, statusReset and statusUpdated each refresh every part from the
 * manager and then lay the parts out again. A reset lays them out at once; an update animates the
 * layout on a later main-thread turn. orderViews packs the connection, database and selection
 * parts from the left and the uncommitted, read-only and records parts from the right, with the
 * busy-status part to the left of those. A one-second timer keeps an open transaction's elapsed
 * time current, and an event filter catches the content widget's resizes and left clicks on the
 * database part.
 */
#include "document/StatusManagerViewController.h"

#include "document/StatusManagerButtonCell.h"
#include "document/StatusManagerViewPart.h"
#include "platform/MainThread.h"
#include "status/StatusBarElement.h"
#include "status/StatusManager.h"
#include "status/StatusManagerAlertSheet.h"
#include "status/StatusManagerMessage.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QMouseEvent>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QWidget>

// The status-bar images live in a static library: make sure its resource initialiser runs.
static void initDocumentIcons()
{
    // Q_INIT_RESOURCE must be used outside any namespace, which is why this wrapper sits at file
    // scope.
    Q_INIT_RESOURCE(document_icons);
}

namespace
{

QString statusmanagerText(const char *text)
{
    return QCoreApplication::translate("statusmanager", text);
}

// State 1 reads as connecting and 2 as connected; any other value, 0 included, reads as not
// connected.
QString connectTooltip(qint64 state, const QString &name)
{
    const bool named = !name.isEmpty();
    switch (state) {
    case 1:
        return named ? statusmanagerText("Connecting to %1").arg(name) : statusmanagerText("Connecting");
    case 2:
        return named ? statusmanagerText("Connected to %1, click to disconnect").arg(name)
                     : statusmanagerText("Connected, click to disconnect");
    default:
        return named ? statusmanagerText("Not connected, click to (re)connect to %1").arg(name)
                     : statusmanagerText("Not connected, click to (re)connect");
    }
}

// How long the transaction has been open: "5s", "1m1s", "1h2m", as the busy text counts.
QString elapsedText(qint64 seconds)
{
    // Worked examples: 61 s gives minutes 1 and "1m1s". 3720 s gives 3720/3600 = 1 hour and 62 %
    // 60 = 2 minutes, so "1h2m".
    const qint64 minutes = seconds / 60;
    if (seconds < 60)
        return QStringLiteral("%1s").arg(seconds);
    if (seconds < 3600)
        return QStringLiteral("%1m%2s").arg(minutes).arg(seconds - 60 * minutes);
    // From one hour on, the seconds are dropped.
    return QStringLiteral("%1h%2m").arg(seconds / 3600).arg(minutes % 60);
}

QString recordsText(qint64 count, bool fullyLoaded, bool loadFailed)
{
    // A failed load takes precedence over a full load. The singular text is used only for exactly
    // one record, so 0 reads as "0 records".
    if (loadFailed)
        return (count == 1 ? statusmanagerText("Loaded %1 record, loading the rest failed")
                           : statusmanagerText("Loaded %1 records, loading the rest failed"))
            .arg(count);
    if (fullyLoaded)
        return (count == 1 ? statusmanagerText("%1 record") : statusmanagerText("%1 records")).arg(count);
    return (count == 1 ? statusmanagerText("Loaded %1 record") : statusmanagerText("Loaded %1 records"))
        .arg(count);
}

} // namespace

StatusManagerViewController::StatusManagerViewController(QWidget *parent)
    : contentStatusView_(new QWidget(parent))
{
    initDocumentIcons();
    contentStatusView_->setMinimumHeight(23);
    // The filter catches the bar's resizes so the parts can be laid out again.
    contentStatusView_->installEventFilter(this);
    // Later parts lie in front of earlier ones.
    statusView_ = createPart(false, true);
    recordsView_ = createPart(true, true);
    readOnlyView_ = createPart(true, true);
    uncommittedView_ = createPart(true, true);
    selectionView_ = createPart(true, false);
    databaseView_ = createPart(true, false);
    connectView_ = createPart(true, false);
    // These right-side parts start far to the right, out of sight, until the first layout places
    // them.
    for (StatusManagerViewPart *part : {uncommittedView_, readOnlyView_, statusView_, recordsView_})
        part->move(1000, 0);
    // The status part is hidden and shown by fading this effect; orderViews sets its opacity.
    statusView_->setGraphicsEffect(new QGraphicsOpacityEffect(statusView_));
    // The bar starts as not connected until a manager says otherwise.
    connectView_->setButton(
        QStringLiteral("NotConnected"), QString(), [this] { connectButtonPressed(); }, QKeySequence());
    // "Not connected" beside the icon connects too, as the icon does.
    databaseView_->installEventFilter(this);
    transactionClock_.setInterval(1000);
    // Each tick renders the elapsed time again. When the text's width changes, as from 59s to
    // 1m0s, the parts are laid out again without animation.
    QObject::connect(&transactionClock_, &QTimer::timeout, this, [this] {
        const int width = uncommittedView_->width();
        updateUncommitted();
        if (uncommittedView_->width() != width)
            orderViews(false); // the longer time takes its room
    });
}

StatusManagerViewController::~StatusManagerViewController()
{
    // There is nothing to undo when the content view is already gone.
    if (!contentStatusView_)
        return;
    contentStatusView_->removeEventFilter(this);
    // Deleted here only when it has no parent; a parented view is left to its parent.
    if (!contentStatusView_->parent())
        delete contentStatusView_;
}

StatusManagerViewPart *StatusManagerViewController::createPart(bool heightend, bool rightAligned)
{
    auto *part = new StatusManagerViewPart(contentStatusView_);
    part->setHeightend(heightend);
    part->setRightAligned(rightAligned);
    part->show();
    return part;
}

void StatusManagerViewController::setStatusManager(StatusManager *statusManager)
{
    statusManager_ = statusManager;
    // Setting a manager resets the view. With a null manager, update returns before touching any
    // part.
    statusReset();
}

void StatusManagerViewController::statusReset()
{
    update(true);
}

void StatusManagerViewController::statusUpdated()
{
    update(false);
}

void StatusManagerViewController::update(bool reset)
{
    if (!statusManager_)
        return;
    // The connection state drives the first two parts; the others read the manager directly.
    const qint64 state = statusManager_->connectionStatus();
    updateConnection(state, statusManager_->connectionStatusConnectionName());
    updateDatabaseAndSelection(state);
    updateReadOnly();
    updateUncommitted();
    updateRecords();
    updateStatus();
    // A deferred layout goes through a QPointer, so the task does nothing if the controller was
    // destroyed in the meantime.
    if (reset) {
        orderViews(false);
    } else {
        MainThread::post([controller = QPointer<StatusManagerViewController>(this)] {
            if (controller)
                controller->orderViews(true);
        });
    }
}

void StatusManagerViewController::updateConnection(qint64 state, const QString &name)
{
    connectView_->setButton(
        state == 2 ? QStringLiteral("Connected") : QStringLiteral("NotConnected"),
        connectTooltip(state, name), [this] { connectButtonPressed(); }, QKeySequence());
    connectView_->setShown(true);
}

void StatusManagerViewController::updateDatabaseAndSelection(qint64 state)
{
    databaseView_->setShown(true);
    // Only while not connected does the database text act as a connect button: it gets a hand
    // cursor and the connect button's tooltip, and eventFilter handles the click.
    databaseView_->setCursor(state == 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    databaseView_->setToolTip(state == 0 ? connectView_->buttonField()->toolTip() : QString());
    if (state == 0) {
        databaseView_->setText(statusmanagerText("Not connected"));
        // Not connected hides the selection, and the early return skips its update.
        selectionView_->setShown(false);
        return;
    }
    const QString schema = statusManager_->selectedSchema();
    // Null schema and element names reach the parts as empty strings.
    databaseView_->setText(schema.isNull() ? QString("") : schema);
    const StatusBarElement *element = statusManager_->selectedElement();
    selectionView_->setShown(element != nullptr);
    if (element) {
        selectionView_->setIcon(element->icon().pixmap(14, 14));
        selectionView_->setText(element->name().isNull() ? QString("") : element->name());
    }
}

void StatusManagerViewController::updateReadOnly()
{
    const QString reason = statusManager_->readOnlyReason();
    // A null reason hides the part, but an empty reason that is not null still shows it.
    readOnlyView_->setShown(!reason.isNull());
    if (!reason.isNull())
        readOnlyView_->setButton(
            QStringLiteral("ReadOnly"), reason, [this] { showReadOnly(); }, QKeySequence());
}

// Work that waits for Commit or Rollback is visible whatever made it, and so is a transaction of the
// user's that holds no change (a row locked FOR UPDATE, an isolation level): with the time it is open.
void StatusManagerViewController::updateUncommitted()
{
    // The timer also calls this and may fire after the manager was removed; the clock then stops.
    if (!statusManager_) {
        transactionClock_.stop();
        return;
    }
    const bool changes = statusManager_->uncommittedChanges();
    // A transaction that is open but holds no changes still shows the part.
    const bool waiting = changes || statusManager_->transactionOpen();
    uncommittedView_->setShown(waiting);
    if (!waiting) {
        transactionClock_.stop();
        return;
    }
    // The clock starts once and keeps running for as long as a transaction waits.
    if (!transactionClock_.isActive())
        transactionClock_.start();
    // An aborted transaction shows a fixed text, with no time.
    if (statusManager_->transactionAborted()) {
        uncommittedView_->setText(QCoreApplication::translate("status", "Transaction failed"));
        uncommittedView_->setToolTip(QCoreApplication::translate(
            "status",
            "A failure ended the transaction: its changes are lost, and only Rollback (Ctrl+Shift+R) "
            "ends it"));
        return;
    }
    const int seconds = statusManager_->transactionSeconds();
    const QString what = changes ? QCoreApplication::translate("status", "Uncommitted changes")
                                 : QCoreApplication::translate("status", "Transaction open");
    // A negative seconds value shows the text alone: -1 gives "Transaction open", while 75 gives
    // "Transaction open 1m15s".
    uncommittedView_->setText(seconds < 0 ? what : QStringLiteral("%1 %2").arg(what, elapsedText(seconds)));
    uncommittedView_->setToolTip(
        changes ? QCoreApplication::translate(
                      "status",
                      "Changes of this connection wait for Commit (Ctrl+Shift+K) or Rollback (Ctrl+Shift+R)")
                : QCoreApplication::translate(
                      "status", "A transaction of this connection is open: what it holds (locked "
                                "rows, table locks, its settings) stays until Commit (Ctrl+Shift+K) "
                                "or Rollback (Ctrl+Shift+R)"));
}

void StatusManagerViewController::updateRecords()
{
    const qint64 rows = statusManager_->loadedRows();
    // A negative count hides the part; 0 still shows.
    recordsView_->setShown(rows >= 0);
    if (rows >= 0)
        recordsView_->setText(
            recordsText(rows, statusManager_->fullyLoaded(), statusManager_->resultsetLoadFailed()));
}

void StatusManagerViewController::updateStatus()
{
    if (statusManager_->activeStatus()) {
        // A cancel button with Ctrl+period is offered only when the manager says the action can be
        // cancelled.
        if (statusManager_->canCancelAction())
            statusView_->setButton(
                QStringLiteral("CancelAction"), statusmanagerText("Cancel the running action"),
                [this] { cancelButtonPressed(); }, QKeySequence(Qt::ControlModifier | Qt::Key_Period));
        else
            statusView_->hideButton();
        statusView_->setText(busyText());
        statusView_->setShown(true);
        return;
    }
    const QString text = statusManager_->connectionStatusText();
    statusView_->setBusy(false);
    statusView_->hideButton();
    // Idle text shows only when the SQL editor is the status source; for other sources the part
    // stays hidden.
    if (!text.isEmpty() && statusManager_->statusManagerSource() == StatusManager::SqlEditor) {
        statusView_->setText(text);
        statusView_->setShown(true);
    } else {
        statusView_->setText(QString(""));
        statusView_->setShown(false);
    }
}

QString StatusManagerViewController::busyText() const
{
    // The bar's own mark closes the text: one the work's text ends with already is not doubled.
    QString text = statusManager_->connectionStatusText();
    if (text.endsWith(QChar(0x2026)))
        text.chop(1);
    const double elapsed = statusManager_->currentTime() - statusManager_->activeStatusStart();
    // For the first two seconds only the ellipsis is added; after that the elapsed time shows too.
    if (elapsed < 2.0)
        return text + QStringLiteral("…");
    return statusText(text, elapsed);
}

QString StatusManagerViewController::statusText(const QString &text, double time)
{
    // Fractions are dropped. Text "X" at 75.8 seconds gives 75, then 1 minute and 15 seconds, so
    // "X 1m15s…".
    const qint64 seconds = qint64(time);
    const qint64 minutes = seconds / 60;
    const qint64 hours = seconds / 3600;
    if (seconds < 60)
        return QStringLiteral("%1 %2s…").arg(text).arg(seconds);
    if (seconds < 3600)
        return QStringLiteral("%1 %2m%3s…").arg(text).arg(minutes).arg(seconds - 60 * minutes);
    return QStringLiteral("%1 %2h%3m…").arg(text).arg(hours).arg(minutes % 60);
}

void StatusManagerViewController::statusTextUpdated()
{
    if (!statusManager_ || !statusManager_->activeStatus())
        return;
    // The right edge stays put while the text changes width, so the part grows or shrinks to the
    // left without a full layout.
    const int rightEdge = statusView_->x() + statusView_->width();
    statusView_->setText(busyText());
    statusView_->move(rightEdge - statusView_->width(), statusView_->y());
}

void StatusManagerViewController::placePart(StatusManagerViewPart *part, const QPoint &position, bool animate)
{
    if (!animate) {
        part->move(position);
        return;
    }
    auto *slide = new QPropertyAnimation(part, "pos");
    // Each slide joins the current group, so a part is animated only after orderViews has created
    // the group.
    slide->setDuration(animationMilliseconds);
    slide->setEndValue(position);
    animation_->addAnimation(slide);
}

void StatusManagerViewController::orderViews(bool animate)
{
    // Any layout animation in progress is stopped and discarded before the positions are worked
    // out again. Without animation, no group is made and the parts move directly.
    if (animation_)
        animation_->stop();
    delete animation_;
    if (animate)
        animation_ = new QParallelAnimationGroup(this);

    const int width = contentStatusView_->width();
    int x = 0;
    // Hidden left-side parts are parked just off the left edge. Shown parts are laid from x = 0
    // and overlap by 3 pixels: a 30-wide connect part at 0 puts the database part at 27. The
    // selection part, which comes last, adds no width.
    for (StatusManagerViewPart *part : {connectView_, databaseView_, selectionView_}) {
        if (!part->isShown()) {
            placePart(part, QPoint(-part->width(), 1), animate);
            continue;
        }
        placePart(part, QPoint(x, 1), animate);
        if (part != selectionView_)
            x = int(x + part->width() - 3.0);
    }

    // The right side starts 3 pixels in from the right edge, and each shown part moves the edge
    // left by its width minus 2. For example, a width of 400 and a 60-wide part give 397 - 58 =
    // 339.
    x = int(width - 3.0);
    for (StatusManagerViewPart *part : {uncommittedView_, readOnlyView_, recordsView_}) {
        if (part->isShown()) {
            x = int(x - (part->width() - 2.0));
            placePart(part, QPoint(x, 1), animate);
        } else {
            placePart(part, QPoint(animate ? width : width + 1, 1), animate);
        }
    }
    // The status part always sits to the left of the right-side parts, shown or not; it is hidden
    // only through its opacity.
    x = int(x - (statusView_->width() - 2.0));
    placePart(statusView_, QPoint(x, 1), animate);
    auto *opacity = static_cast<QGraphicsOpacityEffect *>(statusView_->graphicsEffect());
    const qreal alpha = statusView_->isShown() ? 1.0 : 0.0;
    if (animate) {
        auto *fade = new QPropertyAnimation(opacity, "opacity");
        fade->setDuration(animationMilliseconds);
        fade->setEndValue(alpha);
        animation_->addAnimation(fade);
        // The group deletes itself once it stops.
        animation_->start(QAbstractAnimation::DeleteWhenStopped);
    } else {
        opacity->setOpacity(alpha);
    }
}

void StatusManagerViewController::showReadOnly()
{
    if (!statusManager_)
        return;
    const QString reason = statusManager_->readOnlyReason();
    // There is nothing to show when the manager has no read-only reason.
    if (reason.isNull())
        return;
    StatusManagerMessage message;
    message.title = reason;
    message.message = statusManager_->extendedReadOnlyReason();
    message.messageType = StatusManagerMessage::Information;
    // The sheet only informs, so its answer is ignored.
    StatusManagerAlertSheet::begin(contentStatusView_->window(), message, [](QMessageBox *, int) {});
}

void StatusManagerViewController::cancelButtonPressed()
{
    if (statusManager_)
        statusManager_->cancelAction();
}

void StatusManagerViewController::connectButtonPressed()
{
    if (!statusManager_)
        return;
    switch (statusManager_->connectionStatus()) {
    case 0:
        statusManager_->reconnect();
        break;
    case 2:
        statusManager_->disconnect();
        break;
    default: // connecting: nothing to do until it ends
        break;
    }
}

bool StatusManagerViewController::eventFilter(QObject *watched, QEvent *event)
{
    // The resize is not consumed and still reaches the view.
    if (watched == contentStatusView_ && event->type() == QEvent::Resize)
        orderViews(false);
    // A left click on the database text connects only while not connected. The event is consumed
    // there, so the part does not handle it again.
    if (watched == databaseView_ && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton && statusManager_ &&
        statusManager_->connectionStatus() == 0) {
        connectButtonPressed();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
