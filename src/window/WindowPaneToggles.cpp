/*
 * Routes the main window's pane commands to the two split views that the SplitViewController hands
 * out on every call: the main split view's A and B sides back the browser and inspector panels,
 * and the content split view's A and B sides back the SQL editor and the execution log. A
 * View-menu toggle flips one side. A toolbar pane button instead sets its side to the button's
 * checked state, and then synchronizeViewButtons reads all four sides back into the four buttons.
 * validateMenuItem is asked for each View-menu item and gives a toggle its Hide or Show title from
 * the current state of its pane or of the toolbar.
 */
#include "window/WindowPaneToggles.h"

#include "window/ContentSplitView.h"
#include "window/FeaturedToolbar.h"
#include "window/MainSplitView.h"
#include "window/SplitViewController.h"
#include "window/ToolbarController.h"
#include "window/ToolbarItemAdjustableLayout.h"

#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>

#include <utility>

MainSplitView *WindowPaneToggles::mainSplitView() const
{
    return splitViews_.mainSplitView();
}

ContentSplitView *WindowPaneToggles::contentSplitView() const
{
    return splitViews_.contentSplitView();
}

void WindowPaneToggles::toggleMainLeftView()
{
    // Reads the current state and sets its negation, so two calls in a row leave the browser panel
    // as it was.
    mainSplitView()->setViewAEnabled(!mainSplitView()->viewAEnabled());
}

void WindowPaneToggles::toggleMainRightView()
{
    mainSplitView()->setViewBEnabled(!mainSplitView()->viewBEnabled());
}

void WindowPaneToggles::toggleContentUpperView()
{
    contentSplitView()->setViewAEnabled(!contentSplitView()->viewAEnabled());
}

void WindowPaneToggles::toggleContentLowerView()
{
    contentSplitView()->setViewBEnabled(!contentSplitView()->viewBEnabled());
}

void WindowPaneToggles::enableContentUpperView()
{
    // Unlike the toggles above, this only ever asks for the upper view on, whatever its current
    // state, and passes a second argument that the toggles leave at its default.
    contentSplitView()->setViewAEnabled(true, false);
}

void WindowPaneToggles::toggleSplitViews(QObject *sender)
{
    // A sender that is not a button, such as a menu action or null, changes nothing and skips the
    // resync below.
    auto *button = qobject_cast<QAbstractButton *>(sender);
    if (!button)
        return;
    // By the time this runs the click has already flipped the button, so its checked state is the
    // state the pane should take.
    const bool on = button->isChecked();
    // The sender is matched by identity against the toolbar's four pane buttons; any other button
    // changes no pane but still reaches the resync.
    if (button == toolbar_.leftPaneButton())
        mainSplitView()->setViewAEnabled(on);
    else if (button == toolbar_.rightPaneButton())
        mainSplitView()->setViewBEnabled(on);
    else if (button == toolbar_.topPaneButton())
        contentSplitView()->setViewAEnabled(on);
    else if (button == toolbar_.bottomPaneButton())
        contentSplitView()->setViewBEnabled(on);
    // Resyncs all four buttons from the split views rather than trusting the pressed one, so every
    // button shows the state its pane actually ended in.
    synchronizeViewButtons();
}

void WindowPaneToggles::toggleToolbarShown()
{
    // With no toolbar, nothing happens.
    if (FeaturedToolbar *bar = toolbar_.toolbar())
        bar->setHidden(!bar->isHidden());
}

void WindowPaneToggles::synchronizeViewButtons()
{
    // Before the window's split views exist there is nothing to read, so the buttons are left as
    // they are; only the main view is checked here.
    if (!mainSplitView())
        return;
    // Each button is paired with the side of the split view it stands for; the order of the pairs
    // does not matter.
    const std::pair<QAbstractButton *, bool> states[] = {
        {toolbar_.leftPaneButton(), mainSplitView()->viewAEnabled()},
        {toolbar_.rightPaneButton(), mainSplitView()->viewBEnabled()},
        {toolbar_.bottomPaneButton(), contentSplitView()->viewBEnabled()},
        {toolbar_.topPaneButton(), contentSplitView()->viewAEnabled()},
    };
    for (const auto &[button, enabled] : states) {
        // A button the toolbar does not have comes back null and is skipped.
        if (button)
            button->setChecked(enabled);
    }
}

void WindowPaneToggles::validateMenuItem(QAction *item) const
{
    // The command name the item carries, e.g. "toggleMainLeftView:"; for an item without the
    // property this is empty and no toggle below matches.
    const QString action = item->property("vornAction").toString();
    struct Toggle {
        const char *action;
        bool enabled;
        const char *hide;
        const char *show;
    };
    // With no toolbar, the toolbar toggle counts as hidden and is offered as "Show &Toolbar".
    const FeaturedToolbar *bar = toolbar_.toolbar();
    // Both titles of a toggle underline one letter, which no other item of the View menu uses.
    const Toggle toggles[] = {
        {"toggleMainLeftView:", mainSplitView()->viewAEnabled(),
         QT_TRANSLATE_NOOP("menu", "Hide &Browser Panel"), QT_TRANSLATE_NOOP("menu", "Show &Browser Panel")},
        {"toggleMainRightView:", mainSplitView()->viewBEnabled(),
         QT_TRANSLATE_NOOP("menu", "Hide &Inspector Panel"),
         QT_TRANSLATE_NOOP("menu", "Show &Inspector Panel")},
        {"toggleContentUpperView:", contentSplitView()->viewAEnabled(),
         QT_TRANSLATE_NOOP("menu", "Hide SQL &Editor"), QT_TRANSLATE_NOOP("menu", "Show SQL &Editor")},
        {"toggleContentLowerView:", contentSplitView()->viewBEnabled(),
         QT_TRANSLATE_NOOP("menu", "Hide Execution &Log"), QT_TRANSLATE_NOOP("menu", "Show Execution &Log")},
        {"toggleToolbarShown:", bar && !bar->isHidden(), QT_TRANSLATE_NOOP("menu", "Hide &Toolbar"),
         QT_TRANSLATE_NOOP("menu", "Show &Toolbar")},
    };
    // The key a toggle's title names after its tab stays.
    const QString key = item->text().section(u'\t', 1);
    // At most one entry matches an item's action name; any other item keeps its title. E.g. with
    // the browser shown, "Show &Browser Panel\tF9" becomes "Hide &Browser Panel" plus "\tF9"; a
    // title without a tab gets no tab back.
    for (const Toggle &t : toggles) {
        // QT_TRANSLATE_NOOP above only marks the strings for extraction; the translation in the
        // "menu" context is looked up here, each time the menu is checked.
        if (action == QLatin1String(t.action))
            item->setText(QCoreApplication::translate("menu", t.enabled ? t.hide : t.show) +
                          (key.isEmpty() ? QString() : u'\t' + key));
    }
}
