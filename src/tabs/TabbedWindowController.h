#pragma once

#include "kit/AdvancedWindow.h"
#include "tabs/TabClosing.h"
#include "tabs/TabInterfaceStates.h"
#include "tabs/TabMoves.h"
#include "tabs/TabbarDelegate.h"
#include "tabs/TabbedDocument.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariantMap>

#include <memory>
#include <optional>

class QAction;
class QMenu;
class QToolBar;
class TabbarView;

// Holds several documents as the tabs of one window: keeps the tab order and the active tab, moves
// tabs between windows (through its moves part), and answers the tab bar. On every switch its interface
// states (a part of its own) keep the window's state and focus for the tab that goes to the back and restore
// them for the one that comes to the front; its closing part closes tabs through each document's closing
// checks and the window when the last tab has gone; the controller deletes itself once its window
// has closed. It is its window's responder for the command router, and the active tab's document
// follows it in the chain.
// Subclasses supply the panes (built into mainContent in windowDidLoad), the toolbar and the
// interface-state archiving through the hooks below.
class TabbedWindowController : public QObject, public TabbarDelegate, public AdvancedWindowDelegate
{
    Q_OBJECT
public:
    explicit TabbedWindowController(QObject *parent = nullptr);
    ~TabbedWindowController() override;

    // Every live controller, oldest first (the application's window list order).
    static QList<TabbedWindowController *> allWindowControllers();

    // The window is made on first use (or by loadWindow): the tab bar above mainContent.
    AdvancedWindow *window();
    bool isWindowLoaded() const { return window_ != nullptr; }
    void loadWindow();
    QWidget *mainContent() const { return mainContent_; }
    TabbarView *tabbar() const { return tabbar_; }

    // Tab list.
    const QList<TabbedDocument *> &documents() const { return documents_; }
    TabbedDocument *activeDocument() const { return activeDocument_; }
    TabbedDocument *document() const { return activeDocument_; }
    void addDocument(TabbedDocument *document, bool nextToActive);
    void addDocumentAtPosition(TabbedDocument *document, int position);
    void removeDocument(TabbedDocument *document);
    // The tabs changed, or the tab settings did: the bar lays them out again, shows or hides, and the
    // Window menu follows.
    void documentsUpdated();
    void documentStatusUpdated(TabbedDocument *document);
    void documentUpdated(TabbedDocument *document) { documentStatusUpdated(document); }

    // Activation.
    void activateDocument(TabbedDocument *document);
    // Menu commands, reached through the command router.
    Q_INVOKABLE void selectNextTab(QObject *sender = nullptr);
    Q_INVOKABLE void selectPreviousTab(QObject *sender = nullptr);

    // Interface states of the tabs, archived.
    void setWindowStates(const QByteArray &states, TabbedDocument *document);
    QByteArray windowStatesForDocument(TabbedDocument *document) const;
    void removeWindowStatesForDocument(TabbedDocument *document);
    const QHash<quint64, QByteArray> &windowStatesForDocuments() const { return interfaceStates_.states(); }
    const QHash<quint64, QPointer<QWidget>> &firstRespondersForDocuments() const
    {
        return interfaceStates_.focus();
    }
    // Stores the state now on screen for the active tab (before restoration data is written, and
    // before a tab leaves for another window).
    void prepareForAppRestoration();
    static QByteArray archiveInterfaceState(const QVariantMap &state);
    // Nothing for data that is not an archive of ours.
    static std::optional<QVariantMap> unarchiveInterfaceState(const QByteArray &data);

    // TabbarDelegate.
    int numberOfTabs() const override { return int(documents_.size()); }
    void activateTab(int index) override;
    int activeTab() const override;
    QString titleForTab(int index) const override;
    QString toolTipForTab(int index) const override;
    unsigned labelForTab(int index) const override;
    bool isDirtyForTab(int index) const override { return tabState(index) == TabbedDocumentStateDirty; }
    bool isBusyForTab(int index) const override { return tabState(index) == TabbedDocumentStateBusy; }
    bool isAlertForTab(int index) const override { return tabState(index) == TabbedDocumentStateAlert; }
    bool isSuccessForTab(int index) const override { return tabState(index) == TabbedDocumentStateSuccess; }
    void moveTabFrom(int from, int to) override;
    void closeTab(int index) override;
    void tabShouldBeMovedToOwnWindow(int index) override;
    void tabShouldBeDroppedToForeignTabBar(TabbarView *tabBar, int position, int fromPosition,
                                           TabbarView *ofTabBar) override;
    void tabBarMightReceiveDrop(TabbarView *tabBar) override;
    void tabBarReceivedExternalDrop(const QString &type, const QByteArray &data) override;
    QMenu *tabWantsContextMenu(int index) override;

    // Moves the document at fromIndex into another window at position, with its interface state; this
    // window closes when it is left without tabs.
    void moveDocumentToController(int fromIndex, TabbedWindowController *target, int position);
    Q_INVOKABLE void collectAllTabs(QObject *sender = nullptr);

    // Menus and labels. The items are parented to the given menu.
    virtual QList<QAction *> createTabMenuItems(int tab, QMenu *menu);
    void changeLabelFromMenu(QAction *sender);
    void performCloseTabFromMenu(QAction *sender);
    static QPixmap imageForLabel(unsigned label);

    // Closing.
    void closeDocument(TabbedDocument *document);
    void doCloseDoc(TabbedDocument *document, bool shouldClose);
    void doCloseDocForWindow(TabbedDocument *document, bool shouldClose);
    void performCloseTab() override;
    Q_INVOKABLE void performCloseTab(QObject *sender);
    void closeAllTabs() override;
    void windowWillClose() override;

    // Window.
    QString windowTitleForDocumentDisplayName(const QString &displayName) const;
    void synchronizeWindowTitleWithDocumentName();
    void windowDidBecomeMain() override;
    void windowDidResignMain() override;
    void windowDidChangeFullScreen(bool isFullScreen) override;
    // The tab bar shows while the window has more than one tab, or always when the preferences say so.
    void hideOrShowTabbar();
    void registerForExternalDragType(const QString &type);

    // Hooks of the subclass.
    virtual QToolBar *toolbar();
    virtual void encodeInferfaceState(QVariantMap &archive);
    virtual void decodeInferfaceState(const QVariantMap &archive);
    virtual void setDefaultInterfaceState();
    virtual void activeDocumentUpdated(TabbedDocument *activeDocument);
    virtual bool needToolbarUpdate();
    virtual void updateToolbar();
    virtual void clearControllers();
    // The tab bar of a new window.
    virtual TabbarView *createTabbar();
    // The window exists: build the panes into mainContent.
    virtual void windowDidLoad() {}
    // Where the keyboard goes in a tab brought forward that remembers no other place; null for none.
    virtual QWidget *initialFirstResponder() const { return nullptr; }

signals:
    // The window has closed; the controller is deleted right after.
    void windowClosed(TabbedWindowController *controller);

private:
    bool isMainWindow() const;
    // Nothing for an index out of range.
    std::optional<TabbedDocumentState> tabState(int index) const;
    void sendBackActiveDocument(bool storeState);
    void bringForward(TabbedDocument *document);
    void finishDocumentClose(TabbedDocument *document);
    void closeEmptyWindow();
    void installToolbar(QToolBar *toolbar);
    void installTabWalkingKeys();

    std::unique_ptr<AdvancedWindow> window_;
    QPointer<QWidget> mainContent_;
    TabbarView *tabbar_ = nullptr;
    QPointer<QToolBar> currentToolbar_;
    QList<TabbedDocument *> documents_;
    TabbedDocument *activeDocument_ = nullptr;
    TabInterfaceStates interfaceStates_;
    TabClosing closing_;
    TabMoves moves_{*this, interfaceStates_, closing_};
};
