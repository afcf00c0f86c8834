/*
 * A step wizard dialog that takes everything it shows from its delegate. On each step change,
 * selectStep asks for the page identifiers, the page's controller and the button states and
 * titles, then rebuilds the radio-button index, whose button ids are rows. Pages show one at a
 * time in the single grid cell of contentBox_. Without setResizable, the fixed-size layout makes
 * the window follow each page's size; with it, the window is sized once from pageRoom_ and the
 * page fills it. The wizard ends only in closeWizard: the close button is ignored and Escape goes
 * through cancelOperation.
 */
#include "kit/AssistantWindowController.h"

#include "kit/AssistantWindowControllerDelegate.h"
#include "kit/AssistantWindowSubViewController.h"
#include "kit/ColorBox.h"
#include "platform/UserDefaults.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShortcut>

AssistantWindowController::AssistantWindowController(QWidget *parent) : QDialog(parent)
{
    setObjectName("AssistantWindowController");
    index_ = new QWidget;
    indexLayout_ = new QVBoxLayout(index_);
    indexLayout_->setContentsMargins(16, 16, 16, 16);
    indexGroup_ = new QButtonGroup(this);
    indexGroup_->setExclusive(true);
    // Button ids are rows (see setupIndex), so a click selects that step directly, without
    // auto-skip.
    connect(indexGroup_, &QButtonGroup::idClicked, this, &AssistantWindowController::radioSelect);

    title_ = new QLabel;
    title_->setStyleSheet("font-size: 14pt; font-weight: bold;");
    contentBox_ = new QFrame;
    contentBox_->setFrameShape(QFrame::Box);
    // The #contentBox selector keeps the border off frames inside the pages.
    contentBox_->setStyleSheet(QString("QFrame#contentBox { border: 1px solid %1; }")
                                   .arg(ColorBox::colors().active().paneBorder.name()));
    contentBox_->setObjectName("contentBox");
    // One cell, whose least size holds every page: see setResizable.
    auto *boxLayout = new QGridLayout(contentBox_);
    boxLayout->setContentsMargins(1, 1, 1, 1);

    autoSkip_ = new QCheckBox(tr("Skip optional steps"));
    connect(autoSkip_, &QCheckBox::clicked, this, &AssistantWindowController::autoSkipUpdate);
    cancelButton_ = new QPushButton(tr("Cancel"));
    previousButton_ = new QPushButton(tr("Back"));
    nextButton_ = new QPushButton(tr("Next"));
    nextButton_->setDefault(true);
    // Return goes to Next rather than to a focused Cancel or Back, because neither of them becomes
    // the default button on focus.
    for (QPushButton *b : {cancelButton_, previousButton_, nextButton_})
        b->setAutoDefault(false);
    nextButton_->setAutoDefault(true);
    connect(cancelButton_, &QPushButton::clicked, this, &AssistantWindowController::cancel);
    connect(previousButton_, &QPushButton::clicked, this, &AssistantWindowController::previous);
    connect(nextButton_, &QPushButton::clicked, this, &AssistantWindowController::next);
    // Ctrl+Left mirrors Back and does nothing while Back is disabled.
    auto *back = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Left), this);
    connect(back, &QShortcut::activated, this, [this] {
        if (previousButton_->isEnabled())
            previous();
    });

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(autoSkip_);
    buttons->addStretch();
    buttons->addWidget(cancelButton_);
    buttons->addWidget(previousButton_);
    buttons->addWidget(nextButton_);
    pageColumn_ = new QVBoxLayout;
    pageColumn_->addWidget(title_);
    pageColumn_->addWidget(contentBox_, 1);
    pageColumn_->addLayout(buttons);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(index_, 0, Qt::AlignTop);
    layout->addLayout(pageColumn_, 1);
    // With a fixed size, the window always takes the layout's size hint and the user cannot resize
    // it; setResizable relaxes this.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

AssistantWindowController::~AssistantWindowController()
{
    // The page's view is the page's, not the window's.
    if (currentView_)
        currentView_->setParent(nullptr);
}

void AssistantWindowController::setResizable(const QSize &pageRoom, const QSize &pageMinimum)
{
    // A default QSize is -1 by -1 and invalid, which means not resizable; clamping keeps even a
    // negative argument valid, so (-5, 300) becomes (0, 300).
    pageRoom_ = pageRoom.expandedTo(QSize(0, 0));
    // The cell's least size, not the box's: a page that needs more still grows the window.
    auto *boxLayout = static_cast<QGridLayout *>(contentBox_->layout());
    boxLayout->setColumnMinimumWidth(0, qMax(0, pageMinimum.width()));
    boxLayout->setRowMinimumHeight(0, qMax(0, pageMinimum.height()));
    // The window may now grow past its hint but not shrink below it, and the fixed maximum is
    // lifted as well.
    layout()->setSizeConstraint(QLayout::SetMinimumSize);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

void AssistantWindowController::runAsSheet(QWidget *window)
{
    // The step is chosen before the window is placed so that the page's size is known; resizing
    // comes after setParent because it measures on the parent's screen.
    current_ = nullptr;
    selectStepOrAutoNext(0);
    setParent(window, windowFlags() | Qt::Sheet);
    setWindowModality(Qt::WindowModal);
    if (isResizable())
        resizeToHoldPageRoom();
    open();
}

void AssistantWindowController::runAsModalWindow()
{
    current_ = nullptr;
    selectStepOrAutoNext(0);
    setWindowModality(Qt::ApplicationModal);
    if (isResizable())
        resizeToHoldPageRoom();
    else
        adjustSize();
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    exec();
}

void AssistantWindowController::showPageView(QWidget *view)
{
    auto *boxLayout = static_cast<QGridLayout *>(contentBox_->layout());
    // The old page's view leaves the box without being destroyed, so its controller can show it
    // again.
    if (currentView_ && currentView_ != view) {
        boxLayout->removeWidget(currentView_);
        currentView_->hide();
        currentView_->setParent(nullptr);
    }
    if (!isResizable()) {
        // The page keeps its own size: the window grows or shrinks around it.
        const QSize size = view->testAttribute(Qt::WA_Resized) ? view->size() : view->sizeHint();
        view->setFixedSize(size.expandedTo(view->minimumSize()));
    }
    if (currentView_ != view)
        boxLayout->addWidget(view, 0, 0);
    view->show();
    currentView_ = view;
    // A page that takes the window's room has it before it is asked to show its contents.
    if (isResizable())
        layout()->activate();
}

void AssistantWindowController::resizeToHoldPageRoom()
{
    // The window's size hint while the box asks for the room; the box's own minimum comes back
    // afterwards, so that the user may make the window smaller again.
    const QMargins boxMargins = contentBox_->contentsMargins() + contentBox_->layout()->contentsMargins();
    const QSize boxMinimum = contentBox_->minimumSize();
    const auto windowHintWithBox = [this](QSize minimum) {
        contentBox_->setMinimumSize(minimum);
        // The layouts keep their hints until they are told.
        pageColumn_->invalidate();
        layout()->invalidate();
        return sizeHint();
    };
    // With 2 px of frame and layout margin per side, for example, a room of 600x400 asks for a box
    // of 604x404, so the page's cell gets exactly 600x400.
    QSize size = windowHintWithBox(pageRoom_.grownBy(boxMargins).expandedTo(boxMinimum));
    windowHintWithBox(boxMinimum);
    const QWidget *placing = parentWidget() ? parentWidget() : this;
    // The size is bounded by the screen of the parent for a sheet, or by the wizard's own screen
    // otherwise.
    if (const QScreen *screen = placing->screen())
        size = size.boundedTo(screen->availableGeometry().size());
    resize(size);
}

void AssistantWindowController::selectStep(qint64 index)
{
    if (!delegate_)
        return;
    const QStringList ids = delegate_->pageIdentifiersForAssistantWindowController(this);
    // An index out of range is ignored: Back on step 0 asks for -1 and Next past the last page
    // asks for the count, and in both cases nothing changes.
    if (index < 0 || index >= ids.size())
        return;
    AssistantWindowSubViewController *page = delegate_->viewControllerForPageIdentifier(ids[index], this);
    Q_ASSERT_X(page, "selectStep", "delegate viewControllerForPageIdentifier must return viewcontroller");
    if (!page)
        return;
    current_ = page;
    showPageView(page->view());
    page->updateInterface();
    // This is set before the buttons and index are rebuilt, because the index marks and enables
    // cells by currentStep_ and the delegate may read currentStep().
    currentStep_ = index;
    setupButtons();
    setupIndex();
    autoSkip_->setChecked(autoSkipEnabled());
    autoSkip_->setVisible(delegate_->supportAutoSkipForAssistantWindowController(this));
    title_->setText(delegate_->titleForAssistantWindowController(this));
    // The desktop's title bar and window list name the assistant, not the program.
    setWindowTitle(title_->text());
    // The focus goes to the view, then to the first child that is enabled, tab-focusable and
    // visible within it, in findChildren order.
    page->view()->setFocus();
    for (QWidget *child : page->view()->findChildren<QWidget *>()) {
        if ((child->focusPolicy() & Qt::TabFocus) && child->isEnabled() && child->isVisibleTo(page->view())) {
            child->setFocus();
            break;
        }
    }
    // The delegate is told last, when the page, buttons, index and title are all in place.
    delegate_->assistantWindowController(this, page);
}

bool AssistantWindowController::autoSkipEnabled()
{
    if (!delegate_ || !delegate_->supportAutoSkipForAssistantWindowController(this))
        return false;
    const QString key = delegate_->autoSkipPreferenceKeyForAssistantWindowController(this);
    // An empty key gives false without reading the defaults.
    return !key.isEmpty() && UserDefaults::standard().boolForKey(key);
}

void AssistantWindowController::selectStepOrAutoNext(qint64 index)
{
    qint64 target = index;
    if (delegate_ && autoSkipEnabled()) {
        const QStringList ids = delegate_->pageIdentifiersForAssistantWindowController(this);
        // The loop advances while the following page is navigable: with pages a, b, c, d, index 1,
        // c navigable and d not, the wizard lands on c. The page at index itself is not tested.
        while (target + 1 < ids.size() && delegate_->canNavigateToPageIdentifier(ids[target + 1], this))
            ++target;
    }
    selectStep(target);
}

void AssistantWindowController::reevaluateInterface()
{
    // For the delegate to call when a page's state changes; the page, title and auto-skip box stay
    // as they are.
    setupButtons();
    setupIndex();
}

void AssistantWindowController::setupButtons()
{
    nextButton_->setText(delegate_->titleForForwardButtonForAssistantWindowController(this));
    previousButton_->setEnabled(delegate_->canMoveBackwardForAssistantWindowController(this));
    nextButton_->setEnabled(delegate_->canMoveForwardForAssistantWindowController(this));
    // Cancel is hidden, not disabled, when the delegate forbids it.
    cancelButton_->setVisible(delegate_->canCancelAssistantWindowController(this));
    // Without a title from the delegate, the text is left as it was, which may still be an earlier
    // custom title.
    if (const std::optional<QString> title =
            delegate_->titleForCancelButtonForAssistantWindowController(this))
        cancelButton_->setText(*title);
}

QList<QAbstractButton *> AssistantWindowController::indexCells() const
{
    return indexGroup_->buttons();
}

void AssistantWindowController::setupIndex()
{
    const QList<QAbstractButton *> old = indexGroup_->buttons();
    // Every cell is rebuilt on each call, because the delegate lists the pages afresh.
    for (QAbstractButton *cell : old) {
        indexGroup_->removeButton(cell);
        delete cell;
    }
    const QStringList ids = delegate_->pageIdentifiersForAssistantWindowController(this);
    for (int row = 0; row < ids.size(); ++row) {
        auto *cell = new QRadioButton(delegate_->nameForPageIdentifier(ids[row], this));
        // The current row is always enabled and checked; cells take no focus, so Tab stays within
        // the page and the buttons.
        cell->setFocusPolicy(Qt::NoFocus);
        cell->setEnabled(row == currentStep_ || delegate_->canNavigateToPageIdentifier(ids[row], this));
        cell->setChecked(row == currentStep_);
        indexGroup_->addButton(cell, row);
        indexLayout_->addWidget(cell);
        cell->show();
    }
    // The window's layout learns the index's width now, not in a later pass: until then it would
    // hand the page a width that is the index's.
    index_->updateGeometry();
}

void AssistantWindowController::endEditing()
{
    // Moving the focus away commits what an editor of the page holds.
    if (QWidget *focus = focusWidget())
        focus->clearFocus();
}

void AssistantWindowController::next()
{
    // Committing first lets the delegate's decisions and the next page see the edited values.
    endEditing();
    if (delegate_->forwardButtonCancelsAssistantWindowController(this)) {
        closeWizard();
        return;
    }
    selectStepOrAutoNext(currentStep_ + 1);
}

void AssistantWindowController::previous()
{
    endEditing();
    // Back steps one page at a time with no auto-skip, even onto a page that Next skipped.
    selectStep(currentStep_ - 1);
}

void AssistantWindowController::cancel()
{
    if (!delegate_->canCancelAssistantWindowController(this)) {
        // A refused cancel beeps; after that, the confirmation may still refuse.
        QApplication::beep();
        return;
    }
    if (!delegate_->cancelConfirmationForAssistantWindowController(this))
        return;
    closeWizard();
}

void AssistantWindowController::radioSelect(int row)
{
    selectStep(row);
}

void AssistantWindowController::autoSkipUpdate()
{
    // The preference is written only on a user click: the setChecked in selectStep does not emit
    // clicked, so showing a step never rewrites it.
    if (!delegate_->supportAutoSkipForAssistantWindowController(this))
        return;
    const QString key = delegate_->autoSkipPreferenceKeyForAssistantWindowController(this);
    if (!key.isEmpty())
        UserDefaults::standard().setObject(autoSkip_->isChecked(), key);
}

void AssistantWindowController::cancelOperation()
{
    // Unlike cancel, no confirmation is asked, and a refusal neither beeps nor closes.
    if (delegate_->canCancelAssistantWindowController(this) ||
        (nextButton_->isEnabled() && delegate_->forwardButtonCancelsAssistantWindowController(this)))
        closeWizard();
}

QList<VisualShortcut> AssistantWindowController::visualShortcuts()
{
    // These are the three keys the dialog handles: Escape through reject, Ctrl+Left through the
    // shortcut and Return through the default button, each shown as usable when its button is
    // enabled.
    return {
        VisualShortcut::visualShortCutWithView(cancelButton_, "\033", Qt::NoModifier,
                                               cancelButton_->isEnabled()),
        VisualShortcut::visualShortCutWithView(previousButton_, "\u2190", Qt::ControlModifier,
                                               previousButton_->isEnabled()),
        VisualShortcut::visualShortCutWithView(nextButton_, "\r", Qt::NoModifier, nextButton_->isEnabled())};
}

void AssistantWindowController::reject()
{
    // Escape and every other reject go through cancelOperation instead of closing the dialog.
    cancelOperation();
}

void AssistantWindowController::closeEvent(QCloseEvent *event)
{
    // The window's close button never ends the wizard.
    event->ignore();
}

void AssistantWindowController::closeWizard()
{
    // The result is always 0, also when the forward button ends the wizard, so exec returns 0; the
    // delegate hears of it after the window has closed.
    done(0);
    delegate_->cancelledAssistantWindowController(this);
}
