/*
 * Turns a column filter dropped on an outline element into a choice of target column. mayDrop only
 * checks that the drag carries a filter with a column name and that there is a target. drop builds
 * a menu from the columns the browser's drops offer for that filter and element, lets the injected
 * chooser or the real menu pick one, and hands the picked column back to the drops to accept. The
 * drops are fetched through a function on every drop.
 */
#include "browser/BrowserColumnDrop.h"

#include "browser/BrowserDrops.h"
#include "browser/BrowserElementDrag.h"
#include "browser/BrowserElementStore.h"

#include <QCoreApplication>
#include <QMenu>

#include <utility>

namespace
{
// Set as the "tag" property of a triggered menu item; the drop itself goes by the picked item's
// index, not by this value.
constexpr int chosenDropItemTag = 9393;
} // namespace

BrowserColumnDrop::BrowserColumnDrop(std::function<BrowserDrops *()> drops) : drops_(std::move(drops)) {}

bool BrowserColumnDrop::mayDrop(const QMimeData *data, const BrowserElementPtr &target)
{
    if (!target)
        return false;
    const FilterPtr filter = BrowserElementDrag::filterOf(data);
    return filter && !filter->columnName().isEmpty();
}

bool BrowserColumnDrop::drop(const QMimeData *data, const BrowserElementPtr &target,
                             const QPoint &globalPosition, Qt::KeyboardModifiers modifiers)
{
    const FilterPtr filter = BrowserElementDrag::filterOf(data);
    BrowserDrops *drops = drops_();
    // Repeats mayDrop's tests and also needs the drops, which are null while the pane has no
    // browser; any miss refuses the drop before a menu is built.
    if (!target || !filter || filter->columnName().isEmpty() || !drops)
        return false;
    bool hasDefault = false;
    // hasDefault only decides whether the first real column is drawn bold.
    const QStringList columns = drops->dropColumnsAvailableFor(*filter, *target, &hasDefault);

    QMenu menu;
    menu.setTitle(QStringLiteral("DropMenu"));
    QAction *header = menu.addAction(
        QCoreApplication::translate("browser", "Select a column to drop '%1' on").arg(filter->columnName()));
    header->setEnabled(false);
    menu.addSeparator();
    QAction *first = nullptr;
    QList<QAction *> items;
    for (const QString &column : columns) {
        // An empty string in the list becomes a separator and gets no item, so items holds only
        // real columns and its indices are the ones the chooser returns.
        if (column.isEmpty()) {
            menu.addSeparator();
            continue;
        }
        QAction *item = menu.addAction(column);
        item->setData(column);
        QObject::connect(item, &QAction::triggered, item,
                         [item] { item->setProperty("tag", chosenDropItemTag); });
        items << item;
        // first is the first real column; exec opens the menu with it under the cursor, and it is
        // the item drawn bold when hasDefault is set.
        if (!first) {
            first = item;
            if (hasDefault) {
                QFont bold = item->font();
                bold.setBold(true);
                item->setFont(bold);
            }
        }
    }
    // A chooser set by tests replaces the modal menu. Otherwise exec blocks until a pick or
    // dismissal, the picked action is triggered so its tag is set, and its index in items is the
    // result.
    const int chosen = chooser_ ? chooser_(menu, first, globalPosition) : [&] {
        QAction *picked = menu.exec(globalPosition, first);
        if (picked)
            picked->trigger();
        return picked ? int(items.indexOf(picked)) : -1;
    }();
    // Covers dismissal (-1) and any index a chooser returns past the items, e.g. 3 when three
    // columns were offered.
    if (chosen < 0 || chosen >= items.size())
        return false;
    // Only the Ctrl bit of the modifiers is passed on.
    return drops->shouldAcceptDrop(filter, target, items.at(chosen)->data().toString(),
                                   modifiers & Qt::ControlModifier);
}
