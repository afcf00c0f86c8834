#include "tabs/TabClosing.h"

#include "TabsTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{

// A window of plain tabs: closing one takes it out of the list; what the window does is logged.
class TabClosingTest : public ::testing::Test
{
protected:
    TabClosingTest()
    {
        for (const char *name : {"A", "B", "C"}) {
            documents_.push_back(std::make_unique<TestDocument>(name, &log));
            tabs << documents_.back().get();
        }
    }

    TabClosing::Window window()
    {
        return {context.get(),
                [this] { return tabs; },
                [this](TabbedDocument *document) {
                    tabs.removeAll(document);
                    log.add(document->contextDisplayName() + ".closed");
                },
                [this] { log.add("window.clearControllers"); },
                [this] {
                    log.add("window.closeShown");
                    return shown;
                },
                [this] { log.add("window.gone"); }};
    }

    TestDocument &document(int index) { return *documents_[size_t(index)]; }

    HookLog log;
    QList<TabbedDocument *> tabs;
    bool shown = true;
    std::unique_ptr<QObject> context = std::make_unique<QObject>();
    std::vector<std::unique_ptr<TestDocument>> documents_;
};

TEST_F(TabClosingTest, LastTabClosedClosesTheWindowOnceWhetherShownOrNot)
{
    for (const bool windowShown : {true, false}) {
        SCOPED_TRACE(windowShown ? "shown" : "hidden");
        shown = windowShown;
        tabs = {&document(0)};
        TabClosing closing(window());
        closing.closeDocument(&document(0));
        // A shown window comes back through windowWillClose once it has closed on screen.
        if (windowShown)
            closing.windowWillClose();
        closing.closeEmptyWindow();
        EXPECT_EQ(log.take(), (QStringList{"A.askClose", "A.closed", "window.clearControllers",
                                           "window.closeShown", "window.gone"}));
    }
}

TEST_F(TabClosingTest, RefusedTabStaysAndKeepsTheWindow)
{
    TabClosing closing(window());
    document(1).closeAnswer = [this](TabbedDocument::CloseCallback answer) { answer(&document(1), false); };
    closing.closeDocument(&document(1));
    closing.closeAllTabs();
    EXPECT_EQ(log.take(), (QStringList{"B.askClose", "C.askClose", "C.closed", "B.askClose"}));
    EXPECT_EQ(tabs.size(), 2);
}

// The window's closing asks its tabs first; a tab that answers later finds the question still open,
// and an answer that comes after the window has gone is dropped.
TEST_F(TabClosingTest, WindowClosingAsksTheTabsAndLateAnswersNeedTheWindow)
{
    TabClosing closing(window());
    TabbedDocument::CloseCallback pending;
    document(2).closeAnswer = [&pending](TabbedDocument::CloseCallback answer) { pending = answer; };
    closing.windowWillClose();
    closing.closeAllTabs();
    EXPECT_EQ(log.take(), QStringList{"C.askClose"}) << "a second request asks nobody twice";
    pending(&document(2), true);
    EXPECT_EQ(log.take(), (QStringList{"C.closed", "B.askClose", "B.closed", "A.askClose", "A.closed",
                                       "window.clearControllers", "window.closeShown"}));

    tabs = {&document(2)};
    TabClosing later(window());
    later.closeDocument(&document(2));
    log.take();
    context.reset();
    pending(&document(2), true);
    EXPECT_TRUE(log.take().isEmpty());
    EXPECT_EQ(tabs.size(), 1);
}

} // namespace
