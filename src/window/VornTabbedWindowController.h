#pragma once

#include "platform/NotificationCenter.h"
#include "tabs/TabbedWindowController.h"
#include "window/ContentPane.h"
#include "window/PaneKeyboardOrder.h"
#include "window/WindowContentPane.h"
#include "window/WindowPaneToggles.h"
#include "window/WindowSheets.h"

#include <functional>
#include <memory>
#include <optional>

class ContentSplitView;
class EmptyViewController;
class FeaturedToolbar;
class MainSplitView;
class MainWindowDocument;
class NotSupportedViewController;
class PaneViewController;
class SimpleActionViewController;
class SimpleTextViewController;
class SplitViewController;
class ToolbarController;

// The main window: schema browser, centre and info column side by side; in the centre the SQL
// editor, the content pane and the execution log stacked. All tabs share the panes; the active
// document fills them. Builds the panes and the keyboard's way through them, the toolbar from the
// document's features and the tab title submenu of the tab menu; its parts switch the content pane when
// the document asks, show and hide the panes, and hold the sheets. Main thread only.
class VornTabbedWindowController : public TabbedWindowController
{
    Q_OBJECT
public:
    // Panes whose controllers come from other parts of the program. Until one registers a
    // maker, a placeholder stands in.
    enum class Pane { Browser, Resultset, InfoColumn, Logger, SqlEditor, Analyser, ProcedureEditor, Status };
    using PaneMaker = std::function<std::unique_ptr<PaneViewController>()>;
    static void setPaneMaker(Pane pane, PaneMaker maker);
    // Receives the bytes of a filter item dropped on the tab bar, with the window's controller.
    using FilterDropHandler = std::function<void(const QByteArray &filterData, VornTabbedWindowController *)>;
    static void setFilterDropHandler(FilterDropHandler handler);
    static inline const QString FilterItemType = QStringLiteral("com.ostrel.apps.vorn.filter-item");

    explicit VornTabbedWindowController(QObject *parent = nullptr);
    ~VornTabbedWindowController() override;

    MainWindowDocument *activeMainDocument() const;
    PaneViewController *pane(Pane which) const;
    EmptyViewController *emptyViewController() const { return content_.empty(); }
    NotSupportedViewController *notSupportedViewController() const { return content_.notSupported(); }
    SimpleTextViewController *simpleTextViewController() const { return content_.simpleText(); }
    SimpleActionViewController *simpleActionViewController() const { return content_.simpleAction(); }
    SplitViewController *splitViewController() const { return splitViewController_.get(); }
    ToolbarController *toolbarController() const { return toolbarController_.get(); }
    MainSplitView *mainSplitView() const;
    ContentSplitView *contentSplitView() const;

    // Content pane, by the document's active-content code (0 empty, 1 result grid, 2 analyser,
    // 3 read-only text, 4 text and button, 5 procedure editor, 9 busy, -1 not supported).
    void showContent(ContentPane pane) { content_.show(pane); }
    void setEmptyView() { showContent(ContentPane::Nothing); }
    void setResultsetView() { showContent(ContentPane::Resultset); }
    void setNotSupportedView() { showContent(ContentPane::NotSupported); }
    void setSimpleTextView() { showContent(ContentPane::SimpleText); }
    void setSimpleActionView() { showContent(ContentPane::SimpleAction); }
    void setAnalyserView() { showContent(ContentPane::Analyser); }
    void setProcedureView() { showContent(ContentPane::Procedure); }
    void setBusyView() { showContent(ContentPane::Busy); }

    // Shows the SQL editor if it is hidden, then hands it the text.
    void insertText(const QString &text);
    // A statement picked outside the document windows (the query history): the frontmost document
    // window takes it as insertText does and comes to the front. False when no document window shows.
    static bool insertTextInFrontDocument(const QString &text);
    void synchronizeViewButtons() { paneToggles_.synchronizeViewButtons(); }
    // Retitles the pane and toolbar toggles of the View menu; always usable.
    Q_INVOKABLE bool validateMenuItem(QAction *item) const
    {
        paneToggles_.validateMenuItem(item);
        return true;
    }
    void changeTitleFromMenu(QAction *sender);

    // Sheets and assistants the window holds for its documents; their controllers come from
    // other parts of the program, which register how to make them.
    using Sheet = WindowSheets::Sheet;
    using SheetMaker = WindowSheets::Maker;
    static void setSheetMaker(Sheet sheet, SheetMaker maker)
    {
        WindowSheets::setMaker(sheet, std::move(maker));
    }
    // Import and export controllers live from their create to their destroy call.
    QObject *createImportViewController() { return sheets_.create(Sheet::Import); }
    QObject *currentImportViewController() const { return sheets_.current(Sheet::Import); }
    void destroyImportViewController() { sheets_.destroy(Sheet::Import); }
    QObject *createExportViewController() { return sheets_.create(Sheet::Export); }
    QObject *currentExportViewController() const { return sheets_.current(Sheet::Export); }
    void destroyExportViewController() { sheets_.destroy(Sheet::Export); }
    QObject *sharedExportViewController() { return sheets_.shared(Sheet::Export); }
    // Made on first use, then kept.
    QObject *sharedRecycleBinViewController() { return sheets_.shared(Sheet::RecycleBin); }
    QObject *sharedConnectionDetailsViewController() { return sheets_.shared(Sheet::ConnectionDetails); }

    // TabbedWindowController hooks.
    QToolBar *toolbar() override;
    void encodeInferfaceState(QVariantMap &archive) override;
    void decodeInferfaceState(const QVariantMap &archive) override;
    void setDefaultInterfaceState() override;
    void activeDocumentUpdated(TabbedDocument *activeDocument) override;
    bool needToolbarUpdate() override;
    void updateToolbar() override;
    void clearControllers() override;
    QList<QAction *> createTabMenuItems(int tab, QMenu *menu) override;
    void tabBarReceivedExternalDrop(const QString &type, const QByteArray &data) override;
    void windowDidLoad() override;
    QWidget *initialFirstResponder() const override;
    void windowDidBecomeMain() override;

public slots:
    void toggleMainLeftView(QObject *) { paneToggles_.toggleMainLeftView(); }
    void toggleMainRightView(QObject *) { paneToggles_.toggleMainRightView(); }
    void toggleContentUpperView(QObject *) { paneToggles_.toggleContentUpperView(); }
    void toggleContentLowerView(QObject *) { paneToggles_.toggleContentLowerView(); }
    void enableContentUpperView(QObject *) { paneToggles_.enableContentUpperView(); }
    void toggleSplitViews(QObject *sender) { paneToggles_.toggleSplitViews(sender); }
    void toggleToolbarShown(QObject *) { paneToggles_.toggleToolbarShown(); }
    // Gives the SQL editor the keyboard (Ctrl+Alt+E), showing it first when it is hidden.
    void selectSqlEditor(QObject *sender);
    // Gives the next (F6) or the previous (Shift+F6) pane that shows the keyboard.
    void selectNextPane(QObject *) { PaneKeyboardOrder::of(*this).moveKeyboard(1); }
    void selectPreviousPane(QObject *) { PaneKeyboardOrder::of(*this).moveKeyboard(-1); }

private:
    QList<PaneViewController *> stateKeepingPanes() const;
    QList<QRect> otherDocumentWindows() const;
    void setResponderChain(QObject *afterBrowser);
    void orderTabChain();
    void giveKeyboardToEditorIfNobodyHasIt();
    void refreshToolbar();

    std::unique_ptr<ToolbarController> toolbarController_;
    std::unique_ptr<SplitViewController> splitViewController_;
    std::unique_ptr<PaneViewController> panes_[8];
    WindowContentPane content_;
    WindowPaneToggles paneToggles_{*splitViewController_, *toolbarController_};
    WindowSheets sheets_{*this};
    NotificationCenter::ObserverId infoVisibleObserver_ = 0;
    NotificationCenter::ObserverId splitUpdatesObserver_ = 0;
};
