/*
 * Runs one window whose tabs are documents. The window is built on first use, with the tab bar
 * above a content area. The ordered document list and the active document decide what is shown.
 * Each switch goes through sendBackActiveDocument and then bringForward, so interfaceStates_ saves
 * the leaving tab's state and restores the arriving one's. Closing and moving tabs are handed to
 * closing_ and moves_, which call back through lambdas bound in the constructor. Tab bar queries
 * are checked against the bounds of documents_, and the subclass hooks at the end only log a
 * warning.
 */
#include "tabs/TabbedWindowController.h"

#include "kit/Colors.h"
#include "kit/CommandRouter.h"
#include "platform/Preferences.h"
#include "platform/UserDefaults.h"
#include "tabs/Tab.h"
#include "tabs/TabContextMenu.h"
#include "tabs/TabTitles.h"
#include "tabs/Tabbar.h"
#include "tabs/TabbedDocument.h"
#include "tabs/TabbedWindowMenu.h"
#include "tabs/TabsLog.h"

#include <QApplication>
#include <QMenu>
#include <QShortcut>
#include <QToolBar>
#include <QVBoxLayout>

namespace
{

// Function-local static list of every constructed controller. The constructor appends and the
// destructor removes, so allWindowControllers returns them in construction order.
QList<TabbedWindowController *> &liveControllers()
{
    static QList<TabbedWindowController *> controllers;
    return controllers;
}

// Translates in the "tabbedwindowcontroller" context.
QString tabbedText(const char *text)
{
    return QCoreApplication::translate("tabbedwindowcontroller", text);
}

} // namespace

// moves_ is built in the header from interfaceStates_ and closing_, so those two members must stay
// declared before it. closing_ gets a snapshot getter for the tab list, a per-document finish
// step, a step that clears sub-controllers and the active document, a window-close step and a
// final step.
TabbedWindowController::TabbedWindowController(QObject *parent)
    : QObject(parent),
      interfaceStates_({[this](QVariantMap &archive) { encodeInferfaceState(archive); },
                        [this](const QVariantMap &archive) { decodeInferfaceState(archive); },
                        [this] { setDefaultInterfaceState(); }}),
      closing_({this, [this] { return documents_; },
                [this](TabbedDocument *document) { finishDocumentClose(document); },
                [this] {
                    clearControllers();
                    activeDocument_ = nullptr;
                },
                [this] {
                    // Reports false without touching anything when the window was never loaded or
                    // is hidden; only a visible window is asked to close.
                    if (!window_ || !window_->isVisible())
                        return false;
                    window_->closeWindow();
                    return true;
                },
                [this] {
                    // Emits while the controller is still whole, so receivers can use the pointer.
                    // deleteLater defers the deletion to the event loop, so the closing code still
                    // on the stack can finish.
                    emit windowClosed(this);
                    deleteLater();
                }})
{
    documents_.reserve(8);
    liveControllers().append(this);
}

// Detaches the tab bar and window delegates so neither calls into a destroyed controller. A
// document's shared controller is cleared only when it points here.
TabbedWindowController::~TabbedWindowController()
{
    liveControllers().removeAll(this);
    if (tabbar_)
        tabbar_->setDelegate(nullptr);
    if (window_)
        window_->setDelegate(nullptr);
    for (TabbedDocument *document : std::as_const(documents_)) {
        if (document->sharedWindowController() == this)
            document->setSharedWindowController(nullptr);
    }
}

QList<TabbedWindowController *> TabbedWindowController::allWindowControllers()
{
    return liveControllers();
}

AdvancedWindow *TabbedWindowController::window()
{
    // Lazy: the first call builds the whole window through loadWindow.
    if (!window_)
        loadWindow();
    return window_.get();
}

void TabbedWindowController::loadWindow()
{
    // Idempotent, so window() and explicit callers can both call it.
    if (window_)
        return;
    window_ = std::make_unique<AdvancedWindow>();
    // window_ is owned by the unique_ptr, so Qt must not delete it on close as well.
    window_->setAttribute(Qt::WA_DeleteOnClose, false);
    auto *central = new QWidget;
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // createTabbar is virtual and may return null; every later use of tabbar_ checks for that.
    tabbar_ = createTabbar();
    if (tabbar_) {
        layout->addWidget(tabbar_->widget());
        tabbar_->setDelegate(this);
    }
    mainContent_ = new QWidget;
    // The stretch factor of 1 gives mainContent all height not taken by the tab bar.
    layout->addWidget(mainContent_, 1);
    window_->setCentralWidget(central);
    // toolbar() is a hook; the default returns null, so no toolbar is added.
    installToolbar(toolbar());
    window_->setDelegate(this);
    window_->setEnableCloseTabOverride(false);
    CommandRouter::shared().setWindowResponder(window_.get(), this);
    installTabWalkingKeys();
    // Called last, so the subclass finds mainContent, the tab bar, the toolbar and the routing
    // already in place.
    windowDidLoad();
}

// Ctrl+Tab and Ctrl+Shift+Tab walk the tabs wherever the keyboard is in the window, as in the
// desktop's other tabbed programs; no pane keeps the key for itself.
void TabbedWindowController::installTabWalkingKeys()
{
    // Table mapping key lists to member-function pointers. Shift+Tab can arrive as Key_Backtab, so
    // the backward walk lists both forms.
    const struct {
        QList<QKeySequence> keys;
        void (TabbedWindowController::*walk)(QObject *);
    } walks[] = {
        {{QKeySequence(Qt::CTRL | Qt::Key_Tab)}, &TabbedWindowController::selectNextTab},
        {{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab),
          QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab)},
         &TabbedWindowController::selectPreviousTab},
    };
    for (const auto &walk : walks) {
        // Parented to the window, so the shortcut lives as long as the window does.
        auto *shortcut = new QShortcut(window_.get());
        shortcut->setKeys(walk.keys);
        // The member pointer is captured by value, and the walk runs with a null sender.
        connect(shortcut, &QShortcut::activated, this, [this, walk = walk.walk] { (this->*walk)(nullptr); });
    }
}

void TabbedWindowController::installToolbar(QToolBar *toolbar)
{
    // Reinstalling the same toolbar is a no-op. Otherwise the old one is removed before the new
    // one is added; QPointer reads null if the old one was already deleted.
    if (toolbar == currentToolbar_)
        return;
    if (currentToolbar_)
        window_->removeToolBar(currentToolbar_);
    currentToolbar_ = toolbar;
    if (toolbar) {
        window_->addToolBar(toolbar);
        toolbar->show();
    }
}

// --- Tab list ---------------------------------------------------------------------------------

void TabbedWindowController::addDocument(TabbedDocument *document, bool nextToActive)
{
    // Duplicates trip the assert in debug builds and are ignored in release builds. Example: with
    // tabs A, B, C, active B (index 1) and nextToActive set, the new tab goes to position 2. With
    // no active tab it is appended.
    Q_ASSERT_X(!documents_.contains(document), "addDocument", "adding document allready in windowcontroller");
    if (documents_.contains(document))
        return;
    const qsizetype active = activeDocument_ ? documents_.indexOf(activeDocument_) : -1;
    addDocumentAtPosition(document, nextToActive && active >= 0 ? int(active + 1) : int(documents_.size()));
}

void TabbedWindowController::addDocumentAtPosition(TabbedDocument *document, int position)
{
    Q_ASSERT_X(!documents_.contains(document), "addDocument", "adding document allready in windowcontroller");
    if (documents_.contains(document))
        return;
    // qBound clamps the position into 0..size. With 3 tabs, -3 becomes 0 and 10 becomes 3.
    documents_.insert(qBound(0, position, int(documents_.size())), document);
    // A document deleted behind our back must not stay in the list.
    connect(document, &QObject::destroyed, this, [this](QObject *gone) {
        // The pointer is only compared here, never dereferenced.
        documents_.removeAll(static_cast<TabbedDocument *>(gone));
        if (activeDocument_ == gone)
            activeDocument_ = nullptr;
    });
    documentsUpdated();
    TabTitles::refreshAlike(TabTitles::plainTitle(*document), document);
}

void TabbedWindowController::removeDocument(TabbedDocument *document)
{
    const qsizetype index = documents_.indexOf(document);
    if (index < 0)
        return;
    // Order matters: the document is taken out of the list before any reactivation, and the
    // disconnect also drops the destroyed handler.
    document->removeWindowController(this);
    documents_.removeAt(index);
    QObject::disconnect(document, nullptr, this, nullptr);
    removeWindowStatesForDocument(document);
    interfaceStates_.removeFocus(document->documentId());
    TabTitles::refreshAlike(TabTitles::plainTitle(*document), document);
    // After removeAt the right neighbour sits at the same index. Example: removing active B at 1
    // from A, B, C activates C. Removing C at 2 falls back to B at 1.
    if (document == activeDocument_) {
        if (index < documents_.size())
            activateDocument(documents_.at(index));
        else if (index > 0)
            activateDocument(documents_.at(index - 1));
        else {
            // The last tab is gone. activateDocument(nullptr) already refreshed the tab bar and
            // menu, so this returns early.
            activateDocument(nullptr);
            return;
        }
    }
    documentsUpdated();
}

void TabbedWindowController::documentsUpdated()
{
    hideOrShowTabbar();
    if (tabbar_)
        tabbar_->reEvaluateTabs();
    // The Window menu may not exist, so it is checked before updating.
    if (TabbedWindowMenu *menu = TabbedWindowMenu::shared())
        menu->updateWindowMenu();
}

void TabbedWindowController::documentStatusUpdated(TabbedDocument *document)
{
    const qsizetype index = documents_.indexOf(document);
    // A document that is not one of this window's tabs is ignored.
    if (index < 0)
        return;
    // Only that tab is redrawn, and the window title changes only for the active tab.
    if (tabbar_)
        tabbar_->reEvaluateTab(int(index));
    if (document == activeDocument_)
        synchronizeWindowTitleWithDocumentName();
    // The toolbar is reinstalled only with a loaded window, but updateToolbar runs either way.
    if (needToolbarUpdate()) {
        if (window_)
            installToolbar(toolbar());
        updateToolbar();
    }
}

// --- Activation ---------------------------------------------------------------------------------

bool TabbedWindowController::isMainWindow() const
{
    // False before the window is loaded.
    return window_ && window_->isActiveWindow();
}

void TabbedWindowController::sendBackActiveDocument(bool storeState)
{
    // Expects activeDocument_ to be non-null, since it is dereferenced unchecked. activateDocument
    // calls this only when it is set.
    TabbedDocument *old = activeDocument_;
    if (isMainWindow())
        old->documentTabWillResignMain();
    old->documentTabWillOrderOut();
    // With storeState false the leaving tab's state is not saved.
    interfaceStates_.sendBack(old->documentId(), window_.get(), storeState);
}

void TabbedWindowController::bringForward(TabbedDocument *document)
{
    // Set first, so the routing and every callback below see the new document as active.
    activeDocument_ = document;
    if (window_)
        CommandRouter::shared().setDocumentResponder(window_.get(), document);
    document->addWindowController(this);
    // The document loads into this window before its interface state is restored.
    document->loadDocumentInWindowController(this);
    interfaceStates_.bringForward(document->documentId(), window_.get());
    // A tab opened, restored or kept without focus starts with the keyboard where its commands apply.
    if (window_ && !window_->focusWidget())
        if (QWidget *responder = initialFirstResponder())
            responder->setFocus(Qt::OtherFocusReason);
    documentsUpdated();
    activeDocumentUpdated(document);
    // The document is told it is in front, and main if the window is, only after the bar and
    // subclass have caught up.
    document->documentTabDidOrderFront();
    if (isMainWindow())
        document->documentTabDidBecomeMain();
    synchronizeWindowTitleWithDocumentName();
}

void TabbedWindowController::activateDocument(TabbedDocument *document)
{
    // Re-activating the current document does nothing.
    if (document == activeDocument_)
        return;
    if (activeDocument_)
        sendBackActiveDocument(documents_.contains(activeDocument_));
    if (document) {
        bringForward(document);
        return;
    }
    // No document: commands route to no document and the subclass resets to its default interface
    // state.
    activeDocument_ = nullptr;
    if (window_)
        CommandRouter::shared().setDocumentResponder(window_.get(), nullptr);
    setDefaultInterfaceState();
    documentsUpdated();
    synchronizeWindowTitleWithDocumentName();
}

void TabbedWindowController::activateTab(int index)
{
    // Out-of-range indexes are ignored.
    if (index >= 0 && index < documents_.size())
        activateDocument(documents_.at(index));
}

int TabbedWindowController::activeTab() const
{
    // -1 when no tab is active.
    return activeDocument_ ? int(documents_.indexOf(activeDocument_)) : -1;
}

void TabbedWindowController::selectNextTab(QObject *)
{
    // Wraps around. Example: 3 tabs, active index 2 → (2+1)%3 = 0, the first tab.
    if (!documents_.isEmpty())
        activateTab((activeTab() + 1) % int(documents_.size()));
}

void TabbedWindowController::selectPreviousTab(QObject *)
{
    const int count = int(documents_.size());
    // Adding count before subtracting keeps the operand non-negative. Example: active 0 of 3 →
    // (0+3-1)%3 = 2, the last tab.
    if (count > 0)
        activateTab((activeTab() + count - 1) % count);
}

// --- Interface states -----------------------------------------------------------------------------

void TabbedWindowController::setWindowStates(const QByteArray &states, TabbedDocument *document)
{
    // States are keyed by documentId; a null document is ignored.
    if (document)
        interfaceStates_.setState(document->documentId(), states);
}

QByteArray TabbedWindowController::windowStatesForDocument(TabbedDocument *document) const
{
    return document ? interfaceStates_.state(document->documentId()) : QByteArray();
}

void TabbedWindowController::removeWindowStatesForDocument(TabbedDocument *document)
{
    if (document)
        interfaceStates_.removeState(document->documentId());
}

void TabbedWindowController::prepareForAppRestoration()
{
    // Captures what is on screen now into the active tab's slot, since the stored state of the tab
    // in front may be stale.
    if (activeDocument_)
        setWindowStates(interfaceStates_.capture(), activeDocument_);
}

QByteArray TabbedWindowController::archiveInterfaceState(const QVariantMap &state)
{
    return TabInterfaceStates::archive(state);
}

std::optional<QVariantMap> TabbedWindowController::unarchiveInterfaceState(const QByteArray &data)
{
    return TabInterfaceStates::unarchive(data);
}

// --- Tab bar delegate -------------------------------------------------------------------------------

QString TabbedWindowController::titleForTab(int index) const
{
    // Out-of-range indexes give an empty title.
    return index >= 0 && index < documents_.size() ? TabTitles::tabTitle(*documents_.at(index)) : QString();
}

QString TabbedWindowController::toolTipForTab(int index) const
{
    // The tooltip shows the full window title.
    return index >= 0 && index < documents_.size() ? TabTitles::windowTitle(*documents_.at(index))
                                                   : QString();
}

unsigned TabbedWindowController::labelForTab(int index) const
{
    // An out-of-range index gives label 0.
    return index >= 0 && index < documents_.size() ? documents_.at(index)->documentLabel() : 0;
}

std::optional<TabbedDocumentState> TabbedWindowController::tabState(int index) const
{
    // nullopt never equals a state, so the is…ForTab checks read false for a bad index.
    if (index < 0 || index >= documents_.size())
        return std::nullopt;
    return documents_.at(index)->documentState();
}

void TabbedWindowController::moveTabFrom(int from, int to)
{
    const int count = int(documents_.size());
    // Moves only between valid, distinct indexes. activeDocument_ is a pointer, so activeTab
    // follows the move.
    if (from == to || from < 0 || to < 0 || from >= count || to >= count)
        return;
    documents_.move(from, to);
}

void TabbedWindowController::closeTab(int index)
{
    if (index < 0 || index >= documents_.size())
        return;
    // Brings the tab forward first, so it is the active document while closing_ handles it.
    activateTab(index);
    closeDocument(documents_.at(index));
}

void TabbedWindowController::tabShouldBeMovedToOwnWindow(int index)
{
    moves_.toOwnWindow(index);
}

void TabbedWindowController::tabShouldBeDroppedToForeignTabBar(TabbarView *tabBar, int position,
                                                               int fromPosition, TabbarView *)
{
    // Null when there is no bar or its delegate is not a controller; that null target goes on to
    // moves_.
    auto *target = tabBar ? dynamic_cast<TabbedWindowController *>(tabBar->delegate()) : nullptr;
    moveDocumentToController(fromPosition, target, position);
}

void TabbedWindowController::moveDocumentToController(int fromIndex, TabbedWindowController *target,
                                                      int position)
{
    moves_.toWindow(fromIndex, target, position);
}

void TabbedWindowController::tabBarMightReceiveDrop(TabbarView *)
{
    // Builds the window if needed, then shows, raises and activates it so the drop can land.
    AdvancedWindow *shown = window();
    shown->show();
    shown->raise();
    shown->activateWindow();
}

// External drops are accepted and ignored.
void TabbedWindowController::tabBarReceivedExternalDrop(const QString &, const QByteArray &) {}

void TabbedWindowController::collectAllTabs(QObject *)
{
    moves_.collectAll();
}

// --- Menus ------------------------------------------------------------------------------------------

QMenu *TabbedWindowController::tabWantsContextMenu(int index)
{
    // The documents getter returns the list as it is when the menu calls it.
    return TabContextMenu::create(index,
                                  {window_.get(), this, [this] { return documents_; },
                                   [this](int tab) { activateTab(tab); }, [this](int tab) { closeTab(tab); },
                                   [this](int tab, QMenu *menu) { return createTabMenuItems(tab, menu); }});
}

QList<QAction *> TabbedWindowController::createTabMenuItems(int tab, QMenu *menu)
{
    auto *item = new QAction(tabbedText("Color label"), menu);
    auto *submenu = new QMenu(QStringLiteral("Color label submenu"), menu);
    // Labels 0 through 9, ten entries; label 0 gets no icon.
    for (unsigned label = 0; label <= 9; ++label) {
        QAction *choice = submenu->addAction(
            QCoreApplication::translate("connection", qPrintable(Colors::nameKeyForTabLabel(label))));
        if (label > 0)
            choice->setIcon(Tab::imageForLabel(label));
        // The tab index and label travel in the action's data and are read back by
        // changeLabelFromMenu.
        choice->setData(QVariantMap{{"tab", tab}, {"label", label}});
        connect(choice, &QAction::triggered, this, [this, choice] { changeLabelFromMenu(choice); });
    }
    item->setMenu(submenu);
    return {item};
}

void TabbedWindowController::changeLabelFromMenu(QAction *sender)
{
    const QVariantMap represented = sender->data().toMap();
    const int tab = represented.value("tab").toInt();
    // The index stored when the menu was built is checked again, because tabs may have changed
    // since.
    if (tab < 0 || tab >= documents_.size())
        return;
    documents_.at(tab)->setTabLabel(represented.value("label").toUInt());
    documentsUpdated();
}

void TabbedWindowController::performCloseTabFromMenu(QAction *sender)
{
    // Expects the action's data to hold the tab index as an int.
    closeTab(sender->data().toInt());
}

QPixmap TabbedWindowController::imageForLabel(unsigned label)
{
    return Tabbar::imageForLabel(label);
}

// --- Closing ----------------------------------------------------------------------------------------

void TabbedWindowController::closeDocument(TabbedDocument *document)
{
    // closing_ runs the document's closing checks. Answers come back through doCloseDoc, and the
    // finish happens in finishDocumentClose.
    closing_.closeDocument(document);
}

void TabbedWindowController::finishDocumentClose(TabbedDocument *document)
{
    removeDocument(document);
    // removeDocument returns early for a document not in the list, so this call still detaches
    // such a document.
    document->removeWindowController(this);
    document->destroyResources();
    document->close();
}

void TabbedWindowController::doCloseDoc(TabbedDocument *document, bool shouldClose)
{
    closing_.documentAnswered(document, shouldClose);
}

void TabbedWindowController::performCloseTab()
{
    // Passes the active document, which is null when no tab is active.
    closeDocument(activeDocument_);
}

void TabbedWindowController::performCloseTab(QObject *)
{
    performCloseTab();
}

void TabbedWindowController::closeAllTabs()
{
    closing_.closeAllTabs();
}

void TabbedWindowController::doCloseDocForWindow(TabbedDocument *document, bool shouldClose)
{
    closing_.documentAnsweredForWindow(document, shouldClose);
}

void TabbedWindowController::closeEmptyWindow()
{
    closing_.closeEmptyWindow();
}

void TabbedWindowController::windowWillClose()
{
    closing_.windowWillClose();
}

// --- Window -----------------------------------------------------------------------------------------

QString TabbedWindowController::windowTitleForDocumentDisplayName(const QString &) const
{
    // Ignores the display name and titles from the active document.
    return activeDocument_ ? TabTitles::windowTitle(*activeDocument_) : QString();
}

void TabbedWindowController::synchronizeWindowTitleWithDocumentName()
{
    // The title is the active document's edited mark followed by its window title; nothing changes
    // without a window.
    if (window_)
        window_->setWindowTitle((activeDocument_ ? TabTitles::editedMark(*activeDocument_) : QString()) +
                                windowTitleForDocumentDisplayName({}));
}

void TabbedWindowController::windowDidBecomeMain()
{
    if (activeDocument_)
        activeDocument_->documentTabDidBecomeMain();
}

void TabbedWindowController::windowDidResignMain()
{
    if (activeDocument_)
        activeDocument_->documentTabWillResignMain();
}

void TabbedWindowController::windowDidChangeFullScreen(bool)
{
    if (tabbar_)
        tabbar_->fullScreenStateUpdate();
}

void TabbedWindowController::hideOrShowTabbar()
{
    if (!tabbar_)
        return;
    // Example: one tab with the preference off hides the bar; a second tab shows it.
    const bool shown =
        documents_.size() > 1 || UserDefaults::standard().boolForKey(PreferenceKey::alwaysShowTabbar);
    tabbar_->widget()->setVisible(shown);
}

void TabbedWindowController::registerForExternalDragType(const QString &type)
{
    if (tabbar_)
        tabbar_->registerForExternalDragType(type);
}

// --- Hooks --------------------------------------------------------------------------------------------

QToolBar *TabbedWindowController::toolbar()
{
    // Each hook's default only logs a warning. toolbar returns null, so installToolbar adds
    // nothing.
    qCWarning(lcTabs, "TabbedWindowController::toolbar() is not overridden");
    return nullptr;
}

void TabbedWindowController::encodeInferfaceState(QVariantMap &)
{
    qCWarning(lcTabs, "TabbedWindowController::encodeInferfaceState() is not overridden");
}

void TabbedWindowController::decodeInferfaceState(const QVariantMap &)
{
    qCWarning(lcTabs, "TabbedWindowController::decodeInferfaceState() is not overridden");
}

void TabbedWindowController::setDefaultInterfaceState()
{
    qCWarning(lcTabs, "TabbedWindowController::setDefaultInterfaceState() is not overridden");
}

void TabbedWindowController::activeDocumentUpdated(TabbedDocument *)
{
    qCWarning(lcTabs, "TabbedWindowController::activeDocumentUpdated() is not overridden");
}

bool TabbedWindowController::needToolbarUpdate()
{
    qCWarning(lcTabs, "TabbedWindowController::needToolbarUpdate() is not overridden");
    // False, so by default documentStatusUpdated never reinstalls or updates the toolbar.
    return false;
}

void TabbedWindowController::updateToolbar()
{
    qCWarning(lcTabs, "TabbedWindowController::updateToolbar() is not overridden");
}

void TabbedWindowController::clearControllers()
{
    qCWarning(lcTabs, "TabbedWindowController::clearControllers() is not overridden");
}

TabbarView *TabbedWindowController::createTabbar()
{
    // Not parented here; loadWindow puts its widget into the window's layout.
    return new Tabbar;
}
