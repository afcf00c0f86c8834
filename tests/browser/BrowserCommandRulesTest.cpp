// Which of the browser pane's commands are enabled, by the browser, its selection and the definitions.
#include "BrowserTestSupport.h"

#include "browser/BrowserCommandRules.h"
#include "browser/BrowserDefinitionActions.h"
#include "browser/BrowserElementStore.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{
// Only tables truncate; constraints never drop.
class RuleDefinitions : public BrowserDefinitionActions
{
public:
    // True only for a non-null element of type "TABLE", so in the cases below EMP may be truncated
    // and the constraint EMP_FK may not.
    bool canTruncate(const BrowserElementPtr &element) const override
    {
        return element && element->type() == "TABLE";
    }
    // True for any non-null element whose type is not "CONSTRAINT": EMP may be dropped, EMP_FK may
    // not.
    bool canDrop(const BrowserElementPtr &element) const override
    {
        return element && element->type() != "CONSTRAINT";
    }
    // The actions themselves do nothing, because only the can-checks above decide whether the
    // commands are enabled.
    void truncate(const BrowserElementPtr &, QWidget *) override {}
    void drop(const BrowserElementPtr &, QWidget *) override {}
    bool supportCreateNew(const QString &) const override { return true; }
    bool canCreateNew(const QString &) const override { return true; }
    void createNew(const QString &, QWidget *) override {}
};

// Schema HR holds table EMP and constraint EMP_FK and is marked fully loaded, so the store built
// from the root finds both by name.
class BrowserCommandRulesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        f.browser->addObjects("HR", "TABLE", {"EMP"});
        f.browser->addObjects("HR", "CONSTRAINT", {"EMP_FK"});
        f.root->setFullyLoaded("HR");
        f.controller->setResourceFolder(resources.path());
        f.controller->resetBrowserFromRoot();
    }

    // An empty name clears the selection with a null element; any other name is looked up in
    // schema HR.
    void select(const QString &name)
    {
        BrowserElementStore *store = f.controller->dataBrowserElementStore();
        store->setSelectedElement(name.isEmpty() ? nullptr : store->findElementInStoreWithName(name, "HR"));
    }

    // Declared before the fixture, so the temporary folder is built before the controller and
    // removed only after it is gone.
    QTemporaryDir resources;
    BrowserFixture f;
    RuleDefinitions definitions;
};

// With a null controller, the three pane commands stay enabled and everything else is off,
// including the unknown "someOtherCommand:". Compare this with the unknown "contextMenuTab:"
// below, which stays on once a browser exists.
TEST_F(BrowserCommandRulesTest, WithoutABrowserOnlyThePanesOwnCommandsRemain)
{
    for (const char *action : {"menuNothing:", "selectSearchField:", "performFindPanelAction:"})
        EXPECT_TRUE(BrowserCommandRules::enabled(action, nullptr, &definitions)) << action;
    for (const char *action : {"commit:", "navigateBack:", "menuInfo:", "menuDrop:", "someOtherCommand:"})
        EXPECT_FALSE(BrowserCommandRules::enabled(action, nullptr, &definitions)) << action;
}

TEST_F(BrowserCommandRulesTest, ElementCommandsFollowTheSelectionAndTheDefinitions)
{
    struct Case {
        const char *selected;
        bool withDefinitions;
        const char *action;
        bool enabled;
    };
    // Traced: with no selection every element command is off; with EMP and the definitions all
    // four are on; without the definitions truncate and drop go off while info stays on; EMP_FK
    // fails both can-checks.
    const QList<Case> cases{
        {"", true, "menuInfo:", false},
        {"", true, "menuFavourite:", false},
        {"", true, "menuTruncate:", false},
        {"EMP", true, "menuInfo:", true},
        {"EMP", true, "menuFavourite:", true},
        {"EMP", true, "menuTruncate:", true},
        {"EMP", true, "menuDrop:", true},
        {"EMP", false, "menuTruncate:", false},
        {"EMP", false, "menuDrop:", false},
        {"EMP", false, "menuInfo:", true},
        {"EMP_FK", true, "menuTruncate:", false},
        {"EMP_FK", true, "menuDrop:", false},
        // Nothing was loaded, so there is no way back; commands the rules do not know stay enabled.
        {"EMP", true, "navigateBack:", false},
        {"EMP", true, "contextMenuTab:", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(
            QStringLiteral("%1 %2 %3").arg(c.selected, c.action).arg(c.withDefinitions).toStdString());
        // Each case sets its own selection, so no case depends on the one before it.
        select(c.selected);
        EXPECT_EQ(BrowserCommandRules::enabled(c.action, f.controller.get(),
                                               c.withDefinitions ? &definitions : nullptr),
                  c.enabled);
    }
}
} // namespace
