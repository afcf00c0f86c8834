/*
 * Builds and runs the main document window. On load it makes the eight pane controllers from
 * makers registered process-wide, or placeholders where none are registered. It lays them into a
 * main split and a content split above a fixed-height status strip, links the responder chain and
 * tab order, and installs window shortcuts. The TabbedWindowController hooks then archive
 * interface state through the split controller and the state-keeping panes, and rebuild the
 * toolbar when the active document's feature bits change. WindowContentPane swaps the content slot
 * and, through the callback given in the constructor, relinks the responder chain after the
 * browser.
 */
#include "window/VornTabbedWindowController.h"

#include "kit/CommandRouter.h"
#include "tabs/TabbedDocumentController.h"
#include "window/ContentSplitView.h"
#include "window/DocumentWindowPlacement.h"
#include "window/FeaturedToolbar.h"
#include "window/MainSplitView.h"
#include "window/MainWindowDocument.h"
#include "window/PlaceholderPaneViewController.h"
#include "window/SimpleActionViewController.h"
#include "window/SimpleTextViewController.h"
#include "window/SplitViewController.h"
#include "window/ToolbarController.h"
#include "window/ToolbarItemAdjustableLayout.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QShortcut>
#include <QVBoxLayout>

namespace
{

// This must equal the number of Pane enumerators and the size of panes_, because a Pane's value
// indexes both directly.
constexpr int PaneCount = 8;

std::array<VornTabbedWindowController::PaneMaker, PaneCount> &paneMakers()
{
    // Function-local statics shared by every window. A maker registered after a window has loaded
    // only affects windows that load later.
    static std::array<VornTabbedWindowController::PaneMaker, PaneCount> makers;
    return makers;
}

VornTabbedWindowController::FilterDropHandler &filterDropHandler()
{
    static VornTabbedWindowController::FilterDropHandler handler;
    return handler;
}

// Returns untranslated source text. The QT_TRANSLATE_NOOP marks let these strings be extracted,
// and windowDidLoad translates them under the "window" context. The empty string is only reached
// for a value outside the enum.
const char *paneName(VornTabbedWindowController::Pane pane)
{
    using Pane = VornTabbedWindowController::Pane;
    switch (pane) {
    case Pane::Browser:
        return QT_TRANSLATE_NOOP("window", "Schema browser");
    case Pane::Resultset:
        return QT_TRANSLATE_NOOP("window", "Result grid");
    case Pane::InfoColumn:
        return QT_TRANSLATE_NOOP("window", "Inspector");
    case Pane::Logger:
        return QT_TRANSLATE_NOOP("window", "Execution log");
    case Pane::SqlEditor:
        return QT_TRANSLATE_NOOP("window", "SQL editor");
    case Pane::Analyser:
        return QT_TRANSLATE_NOOP("window", "Analyser");
    case Pane::ProcedureEditor:
        return QT_TRANSLATE_NOOP("window", "Procedure editor");
    case Pane::Status:
        return QT_TRANSLATE_NOOP("window", "Status");
    }
    return "";
}

QString menuText(const char *text)
{
    // Uses the "menu" context, which matches the QT_TRANSLATE_NOOP marks in createTabMenuItems.
    return QCoreApplication::translate("menu", text);
}

// The status pane's fixed height, in pixels.
constexpr int StatusBarHeight = 24;

} // namespace

void VornTabbedWindowController::setPaneMaker(Pane pane, PaneMaker maker)
{
    // Not range-checked: the pane value must be one of the eight enumerators.
    paneMakers()[size_t(pane)] = std::move(maker);
}

void VornTabbedWindowController::setFilterDropHandler(FilterDropHandler handler)
{
    filterDropHandler() = std::move(handler);
}

VornTabbedWindowController::VornTabbedWindowController(QObject *parent)
    : TabbedWindowController(parent), toolbarController_(std::make_unique<ToolbarController>()),
      splitViewController_(std::make_unique<SplitViewController>()),
      content_(*splitViewController_, [this](PaneViewController *shown) {
          setResponderChain(shown);
          orderTabChain();
      })
{
}

VornTabbedWindowController::~VornTabbedWindowController()
{
    // Both observer lambdas capture this, so they must be removed before the controller goes.
    NotificationCenter::defaultCenter().removeObserver(infoVisibleObserver_);
    NotificationCenter::defaultCenter().removeObserver(splitUpdatesObserver_);
}

MainWindowDocument *VornTabbedWindowController::activeMainDocument() const
{
    return qobject_cast<MainWindowDocument *>(activeDocument());
}

PaneViewController *VornTabbedWindowController::pane(Pane which) const
{
    return panes_[size_t(which)].get();
}

MainSplitView *VornTabbedWindowController::mainSplitView() const
{
    return splitViewController_->mainSplitView();
}

ContentSplitView *VornTabbedWindowController::contentSplitView() const
{
    return splitViewController_->contentSplitView();
}

void VornTabbedWindowController::windowDidLoad()
{
    for (int i = 0; i < PaneCount; ++i) {
        const PaneMaker &maker = paneMakers()[size_t(i)];
        // A registered maker that returns null also falls back to a placeholder named after the
        // pane.
        panes_[i] = maker ? maker() : nullptr;
        if (!panes_[i])
            panes_[i] = std::make_unique<PlaceholderPaneViewController>(
                QCoreApplication::translate("window", paneName(Pane(i))));
    }

    auto *main = new MainSplitView;
    auto *content = new ContentSplitView;
    // Main split slots are 0 browser, 1 content split, 2 info column. Content split slots are 0
    // SQL editor and 2 log; slot 1 is the swappable content view.
    main->setView(pane(Pane::Browser)->view(), 0);
    main->setView(content, 1);
    main->setView(pane(Pane::InfoColumn)->view(), 2);
    content->setView(pane(Pane::SqlEditor)->view(), 0);
    content->setView(pane(Pane::Logger)->view(), 2);
    // content_ receives the three swappable panes and the editor's widget, which the empty view is
    // given to follow.
    content_.windowLoaded(pane(Pane::Resultset), pane(Pane::Analyser), pane(Pane::ProcedureEditor),
                          pane(Pane::SqlEditor)->view());
    splitViewController_->setMainSplitView(main);
    splitViewController_->setContentSplitView(content);
    QWidget *status = pane(Pane::Status)->view();
    status->setFixedHeight(StatusBarHeight);
    // The layout becomes mainContent()'s layout. The split takes all the stretch, while the status
    // strip keeps its fixed height.
    auto *layout = new QVBoxLayout(mainContent());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(main, 1);
    layout->addWidget(status);

    // Both observers listen for the notification from any sender (nullptr).
    infoVisibleObserver_ = NotificationCenter::defaultCenter().addObserver(
        "MainSplitViewBBecameVisible", nullptr,
        [this](const Notification &) { pane(Pane::InfoColumn)->paneBecameVisible(); });
    splitUpdatesObserver_ = NotificationCenter::defaultCenter().addObserver(
        "SplitViewUpdates", nullptr, [this](const Notification &) {
            synchronizeViewButtons();
            // Focus is only moved for the active window, so split updates in a background window
            // leave the keyboard where it is.
            if (window()->isActiveWindow())
                giveKeyboardToEditorIfNobodyHasIt();
        });

    // A blank widget fills the content slot until setDefaultInterfaceState below shows the empty
    // view. The responder chain meanwhile ends at the browser.
    auto *blank = new QWidget;
    blank->resize(10, 10);
    splitViewController_->setContentView(blank);
    setResponderChain(nullptr);
    orderTabChain();
    // Back to the SQL editor from anywhere in the window (the browser's search and the grid have
    // keys of their own).
    auto *toEditor = new QShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_E), window());
    connect(toEditor, &QShortcut::activated, this, [this] { selectSqlEditor(nullptr); });
    // F9 shows and hides the browser, as the side panes of the desktop's own programs (the Super key
    // the design used belongs to the desktop on Linux).
    auto *browserPanel = new QShortcut(QKeySequence(Qt::Key_F9), window());
    connect(browserPanel, &QShortcut::activated, this, [this] { toggleMainLeftView(nullptr); });
    // F6 and Shift+F6 go from pane to pane, also out of the SQL editor, whose Tab indents.
    auto *nextPane = new QShortcut(QKeySequence(Qt::Key_F6), window());
    connect(nextPane, &QShortcut::activated, this, [this] { selectNextPane(nullptr); });
    auto *previousPane = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F6), window());
    connect(previousPane, &QShortcut::activated, this, [this] { selectPreviousPane(nullptr); });
    // The new window is placed relative to the frames of the other loaded document windows.
    DocumentWindowPlacement::place(window(), otherDocumentWindows());
    // This needs the split views installed above; without them it returns at once.
    setDefaultInterfaceState();
    registerForExternalDragType(FilterItemType);
}

void VornTabbedWindowController::windowDidBecomeMain()
{
    TabbedWindowController::windowDidBecomeMain();
    giveKeyboardToEditorIfNobodyHasIt();
}

// A window that comes in front, or whose editor slides in, with nothing holding the keyboard gives it
// to the editor: its commands apply at once.
void VornTabbedWindowController::giveKeyboardToEditorIfNobodyHasIt()
{
    // Does nothing without an active document or when some widget in the window already has focus.
    // It also does nothing when the editor is hidden, since initialFirstResponder then returns
    // null.
    if (activeDocument() && !window()->focusWidget())
        if (QWidget *editor = initialFirstResponder())
            editor->setFocus(Qt::ActiveWindowFocusReason);
}

// Tab goes from the schema browser to the SQL editor, the content below it (the grid) and the info
// column; the toolbar's buttons take no keyboard focus. A content view put in later joins the chain at
// its place.
void VornTabbedWindowController::orderTabChain()
{
    PaneKeyboardOrder::of(*this).orderTabChain();
}

// The SQL editor, when it shows: a new or restored tab starts there.
QWidget *VornTabbedWindowController::initialFirstResponder() const
{
    const ContentSplitView *content = contentSplitView();
    // Null when the content split is missing or its editor slot is disabled.
    return content && content->viewAEnabled() ? pane(Pane::SqlEditor)->view() : nullptr;
}

// Window controller -> SQL editor -> info column -> browser [-> what follows the browser].
void VornTabbedWindowController::setResponderChain(QObject *afterBrowser)
{
    CommandRouter &router = CommandRouter::shared();
    // Commands not handled by a pane pass down this chain in order. The last link is what the
    // content pane reported, or null.
    router.setNextResponder(this, pane(Pane::SqlEditor));
    router.setNextResponder(pane(Pane::SqlEditor), pane(Pane::InfoColumn));
    router.setNextResponder(pane(Pane::InfoColumn), pane(Pane::Browser));
    router.setNextResponder(pane(Pane::Browser), afterBrowser);
}

QList<QRect> VornTabbedWindowController::otherDocumentWindows() const
{
    QList<QRect> others;
    for (TabbedWindowController *controller : TabbedWindowController::allWindowControllers()) {
        // Skips this window, windows without a document and windows not yet loaded.
        if (controller != this && controller->activeDocument() && controller->isWindowLoaded())
            others << controller->window()->frameGeometry();
    }
    return others;
}

void VornTabbedWindowController::insertText(const QString &text)
{
    if (!contentSplitView()->viewAEnabled())
        contentSplitView()->setViewAEnabled(true);
    QObject *editor = pane(Pane::SqlEditor);
    // The method is looked up by its signature. An editor pane without it is still shown and
    // focused, but the text is dropped.
    if (editor->metaObject()->indexOfMethod("insertQueryNearCursor(QString)") >= 0)
        QMetaObject::invokeMethod(editor, "insertQueryNearCursor", Q_ARG(QString, text));
    // selectSqlEditor focuses the editor if it reports enabled, and enables it otherwise.
    selectSqlEditor(nullptr);
}

void VornTabbedWindowController::selectSqlEditor(QObject *)
{
    // A hidden editor slides in and takes the keyboard once it shows.
    if (!contentSplitView()->viewAEnabled())
        contentSplitView()->setViewAEnabled(true);
    else
        pane(Pane::SqlEditor)->view()->setFocus(Qt::ShortcutFocusReason);
}

bool VornTabbedWindowController::insertTextInFrontDocument(const QString &text)
{
    TabbedDocumentController *documents = TabbedDocumentController::sharedDocumentController();
    const QList<TabbedWindowController *> backToFront =
        documents ? documents->windowControllersBackToFront() : QList<TabbedWindowController *>();
    // Walks from the front window backwards and uses the first loaded, visible window of this
    // class that has an active document. Without a document controller the list is empty and the
    // result is false.
    for (auto it = backToFront.crbegin(); it != backToFront.crend(); ++it) {
        auto *front = qobject_cast<VornTabbedWindowController *>(*it);
        if (!front || !front->isWindowLoaded() || !front->window()->isVisible() || !front->activeDocument())
            continue;
        front->insertText(text);
        front->window()->raise();
        front->window()->activateWindow();
        return true;
    }
    return false;
}

// --- Tabs -------------------------------------------------------------------------------------

QList<QAction *> VornTabbedWindowController::createTabMenuItems(int tab, QMenu *menu)
{
    // An out-of-range tab yields no items at all, not even the base class's.
    if (tab < 0 || tab >= documents().size())
        return {};
    QList<QAction *> items = TabbedWindowController::createTabMenuItems(tab, menu);
    auto *title = new QAction(menuText("Title"), menu);
    auto *submenu = new QMenu(QStringLiteral("titleSubmenu"), menu);
    const auto *document = qobject_cast<MainWindowDocument *>(documents().at(tab));
    const char *names[] = {QT_TRANSLATE_NOOP("menu", "Name of selected element"),
                           QT_TRANSLATE_NOOP("menu", "Name of document"),
                           QT_TRANSLATE_NOOP("menu", "Name of the connection")};
    // The format number is the index into names. The data carries both tab and format, so
    // changeTitleFromMenu needs nothing else; for example, the second tab's "Name of document"
    // carries {"tab": 1, "tabTitleFormat": 1}.
    for (int format = 0; format < 3; ++format) {
        QAction *choice = submenu->addAction(menuText(names[format]));
        choice->setCheckable(true);
        choice->setChecked(document && document->tabTitleFormat() == format);
        choice->setData(QVariantMap{{"tab", uint(tab)}, {"tabTitleFormat", format}});
        connect(choice, &QAction::triggered, this, [this, choice] { changeTitleFromMenu(choice); });
    }
    title->setMenu(submenu);
    items << title;
    return items;
}

void VornTabbedWindowController::changeTitleFromMenu(QAction *sender)
{
    const QVariantMap represented = sender->data().toMap();
    const int tab = represented.value("tab").toInt();
    // The tab index is checked again against the current document list before use.
    if (tab < 0 || tab >= documents().size())
        return;
    if (auto *document = qobject_cast<MainWindowDocument *>(documents().at(tab)))
        document->setTabTitleFormat(represented.value("tabTitleFormat").toInt());
    // Runs for every choice, including a tab whose document is not a MainWindowDocument.
    documentsUpdated();
}

void VornTabbedWindowController::tabBarReceivedExternalDrop(const QString &type, const QByteArray &data)
{
    // Other drag types, and any drop made before a handler is registered, are ignored.
    if (type == FilterItemType && filterDropHandler())
        filterDropHandler()(data, this);
}

// --- Interface state and toolbar ------------------------------------------------------------

QList<PaneViewController *> VornTabbedWindowController::stateKeepingPanes() const
{
    // The status pane is left out, so it keeps no interface state.
    return {pane(Pane::Browser),  pane(Pane::Resultset),       pane(Pane::InfoColumn), pane(Pane::SqlEditor),
            pane(Pane::Analyser), pane(Pane::ProcedureEditor), pane(Pane::Logger)};
}

void VornTabbedWindowController::encodeInferfaceState(QVariantMap &archive)
{
    // Before windowDidLoad there is no main split, so nothing is archived.
    if (!mainSplitView())
        return;
    splitViewController_->encodeInferfaceState(archive);
    for (PaneViewController *p : stateKeepingPanes())
        p->encodeInferfaceState(archive);
}

void VornTabbedWindowController::decodeInferfaceState(const QVariantMap &archive)
{
    if (!mainSplitView())
        return;
    // The view buttons are synchronized before the split and panes read the archive.
    synchronizeViewButtons();
    splitViewController_->decodeInferfaceState(archive);
    for (PaneViewController *p : stateKeepingPanes())
        p->decodeInferfaceState(archive);
}

void VornTabbedWindowController::setDefaultInterfaceState()
{
    if (!mainSplitView())
        return;
    splitViewController_->setDefaultInterfaceState();
    for (PaneViewController *p : stateKeepingPanes())
        p->setDefaultInterfaceState();
    // After the defaults, the content slot returns to the empty view and the toggles follow the
    // new split state.
    setEmptyView();
    synchronizeViewButtons();
}

void VornTabbedWindowController::activeDocumentUpdated(TabbedDocument *)
{
    refreshToolbar();
}

void VornTabbedWindowController::refreshToolbar()
{
    if (needToolbarUpdate())
        toolbar();
    updateToolbar();
}

QToolBar *VornTabbedWindowController::toolbar()
{
    const FeaturedToolbar *existing = toolbarController_->toolbar();
    const MainWindowDocument *document = activeMainDocument();
    // Uses the document's features, else the existing toolbar's, else 0. For example, with no
    // active document and an existing toolbar of features 5, features 5 are requested again.
    const qint64 features = document ? document->toolbarFeatures() : existing ? existing->features() : 0;
    return toolbarController_->toolbarWithFeatures(features);
}

bool VornTabbedWindowController::needToolbarUpdate()
{
    const MainWindowDocument *document = activeMainDocument();
    const FeaturedToolbar *existing = toolbarController_->toolbar();
    // With no active document, no update is reported.
    return document && (!existing || existing->features() != document->toolbarFeatures());
}

void VornTabbedWindowController::updateToolbar()
{
    ToolbarItemAdjustableLayout *spacer = toolbarController_->adjustableRightItem();
    // The right spacer is rebound only when it points at another split view, so repeated updates
    // do not reset its settings.
    if (spacer && spacer->splitView() != mainSplitView()) {
        spacer->setSplitView(mainSplitView());
        spacer->setSynchronizeLeftSide(true);
        spacer->setDividerIndex(1);
    }
    synchronizeViewButtons();
    if (const MainWindowDocument *document = activeMainDocument())
        toolbarController_->setRecycleBinFull(document->toolbarRecylceBinIsFull());
    if (FeaturedToolbar *toolbar = toolbarController_->toolbar())
        toolbar->validateVisibleItems();
}

void VornTabbedWindowController::clearControllers()
{
    // Every pane but the analyser and procedure editor detaches first. The simple text and action
    // views then lose their controllers, and the analyser and procedure editor detach last.
    for (Pane p :
         {Pane::InfoColumn, Pane::Resultset, Pane::Browser, Pane::SqlEditor, Pane::Logger, Pane::Status})
        pane(p)->detachModel();
    content_.simpleText()->setSimpleTextController(nullptr);
    content_.simpleAction()->setSimpleActionController(nullptr);
    pane(Pane::Analyser)->detachModel();
    pane(Pane::ProcedureEditor)->detachModel();
}
