/*
 * Drives the tab framework's window controller through the test document and controller from
 * TabsTestSupport.h. Each check reads one of four things: the hooks the document and controller
 * write to one shared HookLog, the tab names in order, the window's focus, or the first field's
 * text. Each fixture test builds shown windows with windowWith, which empties the log so that a
 * test sees only the hooks of its own steps. The fixture owns the documents; TearDown deletes
 * whatever controllers the framework still lists. Tests that need a window to close hold it in a
 * QPointer and wait for it to go null.
 */
#include "TabsTestSupport.h"
#include "WaitFor.h"

#include "kit/CommandRouter.h"

#include <QAction>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{

// Stands at the application's end of the command chain: the context menu's New Tab reaches its
// invokable newTab, which only counts calls.
class NewTabResponder : public QObject
{
    Q_OBJECT
public:
    int newTabs = 0;
    Q_INVOKABLE void newTab(QObject *) { ++newTabs; }
};

class TabbedWindowControllerTest : public ::testing::Test
{
protected:
    // Frees every controller still registered, torn-off windows' included, so that no window
    // carries over into the next test.
    void TearDown() override
    {
        for (TabbedWindowController *controller : TabbedWindowController::allWindowControllers())
            delete controller;
    }

    // Documents live until the fixture ends or a test clears documents_. Each one writes its hooks
    // to the shared log and appends any controller it creates to made.
    TestDocument *document(const QString &name)
    {
        documents_.push_back(std::make_unique<TestDocument>(name, &log));
        documents_.back()->madeControllers = &made;
        return documents_.back().get();
    }

    // A shown window holding the named documents as tabs, the first one active.
    TestWindowController *windowWith(const QStringList &names, bool activate = false)
    {
        auto *controller = new TestWindowController(&log);
        // loadWindow builds the window and, through the test controller's windowDidLoad, the two
        // fields the tests type into and focus.
        controller->loadWindow();
        controller->window()->resize(400, 200);
        controller->window()->show();
        // Focus and key events need an active window, so those tests ask for one and wait until
        // the window is active.
        if (activate) {
            controller->window()->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(controller->window()));
        }
        // Adding with false adds the tab without switching to it; activateTab(0) afterwards makes
        // the first name the active tab.
        for (const QString &name : names)
            document(name)->makeWindowControllers(controller, false);
        // With no names there is no tab 0 to activate.
        if (!names.isEmpty())
            controller->activateTab(0);
        // Discards the hooks of building, so a test's first take() holds only its own steps.
        log.take();
        return controller;
    }

    // Tab order as display names; the test documents answer with the name they were made with.
    static QStringList names(const TabbedWindowController *controller)
    {
        QStringList result;
        for (const TabbedDocument *document : controller->documents())
            result << document->contextDisplayName();
        return result;
    }

    // Shared by every test document and controller the fixture makes; entries read like "A.load"
    // or "controller.encode".
    HookLog log;
    // Filled by createTabbedWindowController, as happens when a tab is torn off into its own
    // window.
    QList<TestWindowController *> made;
    // Owns the documents in the order they were made, so index 1 is the second name given to
    // windowWith.
    std::vector<std::unique_ptr<TestDocument>> documents_;
};

} // namespace

TEST_F(TabbedWindowControllerTest, ActivationRunsTheHooksInOrder)
{
    TestWindowController *controller = windowWith({}, true);
    TestDocument *a = document("A");
    a->makeWindowControllers(controller, true);
    // First document in an empty window: no earlier tab to archive, and no stored state, so the
    // controller sets the default.
    EXPECT_EQ(log.take(), (QStringList{"A.load", "controller.default", "controller.activeDocumentUpdated",
                                       "A.orderFront", "A.becomeMain"}));
    TestDocument *b = document("B");
    b->makeWindowControllers(controller, true);
    // A leaves first, and its interface state is archived (encode). B has nothing stored and gets
    // the default. Switching back to A below decodes A's archive instead.
    EXPECT_EQ(log.take(),
              (QStringList{"A.resignMain", "A.orderOut", "controller.encode", "B.load", "controller.default",
                           "controller.activeDocumentUpdated", "B.orderFront", "B.becomeMain"}));
    controller->activateDocument(a);
    EXPECT_EQ(log.take(),
              (QStringList{"B.resignMain", "B.orderOut", "controller.encode", "A.load", "controller.decode",
                           "controller.activeDocumentUpdated", "A.orderFront", "A.becomeMain"}));
    controller->activateDocument(a); // already active: nothing runs, nothing is archived
    EXPECT_TRUE(log.take().isEmpty());
    // The title is the display name followed by the file's name in parentheses, Untitled here as A
    // has no path.
    EXPECT_EQ(controller->window()->windowTitle(), "A (Untitled)");
}

TEST_F(TabbedWindowControllerTest, SwitchingBackRestoresStateAndFocusWithTheEditEnded)
{
    TestWindowController *controller = windowWith({"A", "B"}, true);
    TabbedDocument *a = controller->documents().at(0);
    TabbedDocument *b = controller->documents().at(1);
    controller->field->setText("alpha");
    controller->field->setFocus();
    ASSERT_EQ(controller->window()->focusWidget(), controller->field);
    QSignalSpy ended(controller->field, &QLineEdit::editingFinished);

    controller->activateDocument(b);
    // Switching away takes focus from the field, so its edit ends exactly once; the text "alpha"
    // is what A's archive keeps.
    EXPECT_EQ(ended.count(), 1);
    EXPECT_EQ(controller->field->text(), ""); // B has no state yet: the default
    controller->field->setText("beta");
    // Focus is remembered per document: B leaves with the other field focused, A with the first.
    controller->other->setFocus();

    controller->activateDocument(a);
    EXPECT_EQ(controller->field->text(), "alpha");
    EXPECT_EQ(controller->window()->focusWidget(), controller->field);
    controller->activateDocument(b);
    EXPECT_EQ(controller->field->text(), "beta");
    EXPECT_EQ(controller->window()->focusWidget(), controller->other);
}

TEST_F(TabbedWindowControllerTest, RemovingTheActiveTabActivatesTheRightNeighbourOrTheNewLast)
{
    struct Case {
        int active;
        int removed;
        QString expectedActive;
    };
    const Case cases[] = {
        {1, 1, "C"}, // middle: right neighbour
        {3, 3, "C"}, // last: the new last tab
        {0, 0, "B"},
        {1, 2, "B"}, // not the active one: the active tab stays
    };
    // Each case builds a fresh four-tab window and deletes it afterwards. Example: active 3 with
    // tab 3 removed leaves A, B, C and activates the new last tab, C.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.removed);
        TestWindowController *controller = windowWith({"A", "B", "C", "D"});
        controller->activateTab(c.active);
        controller->removeDocument(controller->documents().at(c.removed));
        ASSERT_EQ(controller->documents().size(), 3);
        EXPECT_EQ(controller->activeDocument()->contextDisplayName(), c.expectedActive);
        delete controller;
    }
    TestWindowController *controller = windowWith({"A", "B", "C"});
    TabbedDocument *b = controller->documents().at(1);
    controller->closeTab(1); // made active first, so its right neighbour follows
    EXPECT_EQ(names(controller), (QStringList{"A", "C"}));
    EXPECT_EQ(controller->activeDocument()->contextDisplayName(), "C");
    // Closing the tab also closes the document and unties it from the window.
    EXPECT_TRUE(b->isClosed());
    EXPECT_EQ(b->sharedWindowController(), nullptr);
}

TEST_F(TabbedWindowControllerTest, MoveTabEndsAtTheTargetIndex)
{
    struct Case {
        int from;
        int to;
        QStringList order;
    };
    const Case cases[] = {
        {0, 2, {"B", "C", "A", "D"}}, {3, 1, {"A", "D", "B", "C"}}, {2, 2, {"A", "B", "C", "D"}},
        {0, 3, {"B", "C", "D", "A"}}, {3, 0, {"D", "A", "B", "C"}}, {1, 9, {"A", "B", "C", "D"}},
    };
    // The target index is where the tab ends up. From 0 to 2 on A B C D takes A out, leaving B C
    // D, and puts it at 2, giving B C A D. Index 9, past the end, leaves the order as it was.
    for (const Case &c : cases) {
        TestWindowController *controller = windowWith({"A", "B", "C", "D"});
        controller->moveTabFrom(c.from, c.to);
        EXPECT_EQ(names(controller), c.order) << c.from << "->" << c.to;
        delete controller;
    }
}

TEST_F(TabbedWindowControllerTest, CloseAllAsksFromTheRightAndStopsOnRefusal)
{
    QPointer<TestWindowController> controller = windowWith({"A", "B", "C", "D"});
    // B refuses at once. Asking goes right to left, D then C, and stops at B. A is never asked,
    // and the window stays open.
    documents_[1]->closeAnswer = [this](TabbedDocument::CloseCallback answer) {
        answer(documents_[1].get(), false);
    };
    controller->closeAllTabs();
    EXPECT_EQ(log.take().filter("askClose"), (QStringList{"D.askClose", "C.askClose", "B.askClose"}));
    EXPECT_EQ(names(controller), (QStringList{"A", "B"}));
    EXPECT_TRUE(controller->window()->isVisible());
    EXPECT_TRUE(documents_[2]->isClosed());
    EXPECT_FALSE(documents_[1]->isClosed());

    // Answers that come later (after a sheet): a second request meanwhile asks nobody twice.
    TabbedDocument::CloseCallback pending;
    documents_[1]->closeAnswer = [&pending](TabbedDocument::CloseCallback answer) { pending = answer; };
    controller->closeAllTabs();
    controller->closeAllTabs();
    EXPECT_EQ(log.take().filter("askClose"), (QStringList{"B.askClose"}));
    // Yes from B carries the walk on to A, whose unset closeAnswer says yes. No tab is left, so
    // the controller clears its controllers.
    pending(documents_[1].get(), true);
    EXPECT_TRUE(log.take().contains("controller.clearControllers"));
    WAIT_FOR(controller.isNull()); // the window closed and the controller went with it
}

TEST_F(TabbedWindowControllerTest, ClosedDocumentsLeaveNoStateOrFocusBehind)
{
    TestWindowController *controller = windowWith({"A", "B", "C"}, true);
    // Each visit archives the document being left, so B ends with both a stored state and a
    // remembered focus field.
    for (int tab : {1, 2, 0, 1, 0}) {
        controller->field->setFocus();
        controller->activateTab(tab);
    }
    TabbedDocument *b = documents_[1].get();
    ASSERT_TRUE(controller->windowStatesForDocuments().contains(b->documentId()));
    ASSERT_TRUE(controller->firstRespondersForDocuments().contains(b->documentId()));
    controller->closeTab(1);
    EXPECT_FALSE(controller->windowStatesForDocuments().contains(b->documentId()));
    EXPECT_FALSE(controller->firstRespondersForDocuments().contains(b->documentId()));
    // The document leaving as the active tab stored nothing either on its way out.
    controller->closeTab(controller->activeTab());
    EXPECT_EQ(controller->windowStatesForDocuments().size(), 1);
    EXPECT_EQ(controller->firstRespondersForDocuments().size(), 1);

    // A new document never meets an old one's state, wherever it is allocated.
    const quint64 oldId = documents_[0]->documentId();
    documents_.clear();
    TestDocument *fresh = document("E");
    // Ids only grow, so no entry keyed by a destroyed document's id can match E.
    EXPECT_GT(fresh->documentId(), oldId);
    log.take();
    fresh->makeWindowControllers(controller, true);
    // E gets the default rather than a decode: it starts with nothing stored.
    EXPECT_TRUE(log.take().contains("controller.default"));
}

TEST_F(TabbedWindowControllerTest, FocusTargetIsHeldWeakly)
{
    TestWindowController *controller = windowWith({"A", "B"}, true);
    auto *temporary = new QLineEdit(controller->mainContent());
    temporary->show();
    temporary->setFocus();
    // A leaves with focus on the temporary field, which is what the controller remembers for A.
    controller->activateTab(1);
    delete temporary;
    controller->activateTab(0); // the remembered field is gone: no focus is given to anything stale
    EXPECT_EQ(controller->window()->focusWidget(), nullptr);
}

TEST_F(TabbedWindowControllerTest, TabsAnswerTheBarFromTheirDocuments)
{
    // The third document has an empty name and shows as Untitled in the bar.
    TestWindowController *controller = windowWith({"A", "B", ""});
    // A path adds the file's name in parentheses; B, with no path, shows its name alone.
    documents_[0]->setFilePath("/tmp/report.sql");
    documents_[1]->state = TabbedDocumentStateAlert;
    documents_[1]->setTabLabel(4);
    EXPECT_EQ(controller->titleForTab(0), "A (report.sql)");
    EXPECT_EQ(controller->titleForTab(1), "B");
    EXPECT_EQ(controller->titleForTab(2), "Untitled");
    EXPECT_EQ(controller->labelForTab(1), 4u);
    EXPECT_TRUE(controller->isAlertForTab(1));
    EXPECT_FALSE(controller->isBusyForTab(1));
    documents_[2]->state = TabbedDocumentStateBusy;
    EXPECT_TRUE(controller->isBusyForTab(2));
    // Previous and next wrap around: from the first tab back to the last, 2, and from the last on
    // to 0.
    EXPECT_EQ(controller->activeTab(), 0);
    controller->selectPreviousTab();
    EXPECT_EQ(controller->activeTab(), 2);
    controller->selectNextTab();
    EXPECT_EQ(controller->activeTab(), 0);

    // A status change redraws only that document's tab, 1. The document made outside stands in no
    // window, so its update redraws no bar.
    controller->bar->reEvaluatedTabs.clear();
    documents_[1]->documentStatusUpdated();
    EXPECT_EQ(controller->bar->reEvaluatedTabs, QList<int>{1});
    TestDocument outside("X");
    outside.documentUpdated(); // in no window: nothing to redraw
    // The controller hands drag types straight to its bar.
    controller->registerForExternalDragType("com.ostrel.apps.vorn.filter-item");
    EXPECT_EQ(controller->bar->externalTypes, QStringList{"com.ostrel.apps.vorn.filter-item"});
}

// Ctrl+Tab and Ctrl+Shift+Tab walk the tabs round from wherever the keyboard is in the window, a text
// field included, and type nothing there.
TEST_F(TabbedWindowControllerTest, CtrlTabAndCtrlShiftTabWalkTheTabsFromAnyField)
{
    TestWindowController *controller = windowWith({"A", "B", "C"}, true);
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int tab;
    } walk[] = {
        {Qt::Key_Tab, Qt::ControlModifier, 1},
        {Qt::Key_Tab, Qt::ControlModifier, 2},
        {Qt::Key_Tab, Qt::ControlModifier, 0},
        {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 2},
        {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 1},
    };
    for (const auto &step : walk) {
        SCOPED_TRACE(step.tab);
        // The field is refocused at every step, because a switch restores the new tab's remembered
        // focus, which may lie elsewhere.
        QLineEdit *focused = controller->field;
        focused->setFocus();
        ASSERT_WAIT_FOR(focused->hasFocus());
        QTest::keyClick(focused, step.key, step.modifiers);
        EXPECT_EQ(controller->activeTab(), step.tab);
        // The shortcut is taken before the field can see it, so no tab character is typed.
        EXPECT_EQ(focused->text().count(u'\t'), 0);
    }
}

TEST_F(TabbedWindowControllerTest, TabListChangesRedrawTheBarAndTheWindowMenu)
{
    // Made before the window, so it is the shared Window menu while B is added. It unregisters
    // itself when it goes out of scope.
    CountingWindowMenu menu;
    TestWindowController *controller = windowWith({"A"});
    const int bar = controller->bar->reEvaluations;
    const int menus = menu.updates;
    document("B")->makeWindowControllers(controller, true);
    EXPECT_GT(controller->bar->reEvaluations, bar);
    EXPECT_GT(menu.updates, menus);
    // The controller itself is the bar's delegate.
    EXPECT_EQ(controller->bar->delegate(), controller);
}

TEST_F(TabbedWindowControllerTest, OnlyTheActiveTabHasAWindowController)
{
    TestWindowController *controller = windowWith({"A", "B"});
    TestDocument *a = documents_[0].get();
    TestDocument *b = documents_[1].get();
    // Only the active tab's document is visible and has the window controller among its own. B is
    // tied to the window only through sharedWindowController.
    EXPECT_TRUE(a->isVisible());
    EXPECT_EQ(a->windowController(), controller);
    EXPECT_EQ(a->windowControllers().size(), 1);
    EXPECT_FALSE(b->isVisible());
    EXPECT_EQ(b->windowController(), nullptr);
    EXPECT_TRUE(b->windowControllers().isEmpty());
    EXPECT_EQ(b->sharedWindowController(), controller);
    a->makeWindowControllers(controller, true); // already the active tab: no second tab
    EXPECT_EQ(controller->documents().size(), 2);
    // showThisDocument brings the hidden tab's document forward, making it visible.
    b->showThisDocument();
    EXPECT_TRUE(b->isVisible());
}

TEST_F(TabbedWindowControllerTest, DroppedTabKeepsItsStateAndEmptiedWindowCloses)
{
    TestWindowController *source = windowWith({"A", "B"});
    QPointer<TestWindowController> target = windowWith({"C"});
    source->field->setText("state of A");
    // Each document's field text is archived as it leaves the active tab, so A and B hold
    // different states.
    source->activateTab(1);
    source->field->setText("state of B");
    source->activateTab(0);

    // B (not active) goes to the end of the other window's bar with the state it had.
    source->tabShouldBeDroppedToForeignTabBar(target->bar, 1, 1, source->bar);
    EXPECT_EQ(names(source), QStringList{"A"});
    EXPECT_EQ(names(target), (QStringList{"C", "B"}));
    // The dropped tab becomes active in the target, whose field shows B's archived text.
    EXPECT_EQ(target->activeDocument()->contextDisplayName(), "B");
    EXPECT_EQ(target->field->text(), "state of B");
    EXPECT_EQ(documents_[1]->sharedWindowController(), target);

    // The only tab, moved away: its state is the one on screen, and its window closes.
    QPointer<TestWindowController> emptied = source;
    source->field->setText("A edited");
    source->tabShouldBeDroppedToForeignTabBar(target->bar, 0, 0, source->bar);
    EXPECT_EQ(names(target), (QStringList{"A", "C", "B"}));
    EXPECT_EQ(target->field->text(), "A edited");
    WAIT_FOR(emptied.isNull());
}

TEST_F(TabbedWindowControllerTest, TearingOffATabGivesItAWindowOfItsOwn)
{
    TestWindowController *controller = windowWith({"A"});
    controller->tabShouldBeMovedToOwnWindow(0); // the only tab: nothing happens
    EXPECT_TRUE(made.isEmpty());
    document("B")->makeWindowControllers(controller, true);
    controller->field->setText("B's state");
    // B is active, with text not yet archived. It leaves for a window its document makes through
    // createTabbedWindowController, so made records that window.
    controller->tabShouldBeMovedToOwnWindow(1);
    ASSERT_EQ(made.size(), 1);
    EXPECT_EQ(names(controller), QStringList{"A"});
    EXPECT_EQ(names(made[0]), QStringList{"B"});
    EXPECT_EQ(made[0]->field->text(), "B's state");
    EXPECT_TRUE(made[0]->window()->isVisible());
}

TEST_F(TabbedWindowControllerTest, CollectAllTabsGathersEveryWindowInOrder)
{
    TestWindowController *first = windowWith({"A", "B"});
    QPointer<TestWindowController> second = windowWith({"C"});
    QPointer<TestWindowController> third = windowWith({"D", "E", "F"});
    // The other windows' tabs follow this window's own, in the order the windows were made, and
    // the emptied windows close.
    first->collectAllTabs();
    EXPECT_EQ(names(first), (QStringList{"A", "B", "C", "D", "E", "F"}));
    WAIT_FOR(second.isNull() && third.isNull());
    EXPECT_EQ(TabbedWindowController::allWindowControllers(), QList<TabbedWindowController *>{first});
}

TEST_F(TabbedWindowControllerTest, ContextMenuAndColourLabels)
{
    TestWindowController *controller = windowWith({"A", "B"});
    NewTabResponder application;
    // Gives New Tab, which the window does not handle itself, a responder at the end of the chain.
    CommandRouter::shared().addApplicationResponder(&application);
    std::unique_ptr<QMenu> menu(controller->tabWantsContextMenu(1));
    EXPECT_EQ(menu->title(), "TabMenu");
    QStringList titles;
    for (QAction *item : menu->actions())
        titles << (item->isSeparator() ? "-" : item->text());
    EXPECT_EQ(titles, (QStringList{"New Tab", "Duplicate Tab", "-", "Close Tab", "-", "Color label", "-",
                                   "Collect All Tabs", "-", "Tab Preferences"}));
    EXPECT_EQ(menu->actions().at(0)->shortcut(), QKeySequence("Ctrl+T"));
    EXPECT_EQ(menu->actions().at(1)->shortcut(), QKeySequence("Ctrl+Shift+T"));
    QMenu *labels = menu->actions().at(5)->menu();
    // None plus nine entries. The position is the label value: triggering Purple, at 6, sets B's
    // label to 6.
    ASSERT_EQ(labels->actions().size(), 10);
    EXPECT_EQ(labels->actions().at(0)->text(), "None");
    EXPECT_TRUE(labels->actions().at(0)->icon().isNull());
    EXPECT_EQ(labels->actions().at(6)->text(), "Purple");
    EXPECT_FALSE(labels->actions().at(6)->icon().isNull());
    labels->actions().at(6)->trigger();
    EXPECT_EQ(documents_[1]->tabLabel(), 6u);

    EXPECT_FALSE(menu->actions().last()->isEnabled()) << "nobody opens tab preferences: disabled, not inert";
    menu->actions().at(0)->trigger(); // New Tab goes along the chain to the application
    EXPECT_EQ(application.newTabs, 1);
    // The responder lives on the stack, so it leaves the shared router before the test ends.
    CommandRouter::shared().removeApplicationResponder(&application);
    QPointer<TestWindowController> other = windowWith({"C"});
    menu->actions().at(7)->trigger(); // Collect All Tabs: performed by the window's own controller
    EXPECT_EQ(names(controller), (QStringList{"A", "B", "C"}));
    WAIT_FOR(other.isNull());

    menu->actions().at(3)->trigger(); // Close Tab of tab 1
    EXPECT_EQ(names(controller), (QStringList{"A", "C"}));
    // Label 0 has no image. Label 12, past the menu's last entry, still gets an 18 by 18 image.
    EXPECT_TRUE(controller->imageForLabel(0).isNull());
    EXPECT_EQ(controller->imageForLabel(12).size(), QSize(18, 18));
}

TEST(TabbedDocument, BaseHooksLogAndAnswerNeutralValues)
{
    // A bare document: every hook answers an empty or neutral value.
    TabbedDocument document;
    EXPECT_EQ(document.tabLabel(), 0u);
    EXPECT_TRUE(document.initializationInfo().isEmpty());
    EXPECT_EQ(document.documentState(), TabbedDocumentStateNone);
    EXPECT_EQ(document.contextDisplayName(), "contextDisplayName");
    EXPECT_TRUE(document.restorableDocumentInfo().isEmpty());
    EXPECT_EQ(document.createTabbedWindowController(), nullptr);
    // createTabbedWindowController gives null, so no window and no registered controller result.
    document.makeWindowControllers(); // no window controller can be made: nothing happens
    EXPECT_EQ(document.sharedWindowController(), nullptr);
    EXPECT_TRUE(TabbedWindowController::allWindowControllers().isEmpty());
}

TEST(TabbedWindowController, InterfaceStateArchivesRoundTripAndRejectForeignData)
{
    // Bytes including a zero, a boolean and a number must all survive the round trip unchanged.
    const QVariantMap state{{"split", QByteArray("\x00\x01", 2)}, {"visible", true}, {"width", 240}};
    const QByteArray data = TabbedWindowController::archiveInterfaceState(state);
    EXPECT_EQ(TabbedWindowController::unarchiveInterfaceState(data), state);
    // Empty data, data in another format and a cut-off archive each give no value rather than a
    // partial map.
    EXPECT_FALSE(TabbedWindowController::unarchiveInterfaceState({}).has_value());
    EXPECT_FALSE(TabbedWindowController::unarchiveInterfaceState("bplist00 something else").has_value());
    EXPECT_FALSE(TabbedWindowController::unarchiveInterfaceState(data.left(10)).has_value());
}

#include "TabbedWindowControllerTest.moc"
