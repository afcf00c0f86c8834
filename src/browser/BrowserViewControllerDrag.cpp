/*
 * Builds and reads the data of drags between the schema browser and the result grids.
 * filterForElement wraps an element in a Filter and, for tables and views, adds a SELECT or UPDATE
 * text chosen by the held modifiers. pasteboardForElement archives that filter into mime data, and
 * the outline delegate callbacks rebuild the data when the modifiers change and turn dropped data
 * back into a filter. A grid column dropped on an element opens a menu of candidate columns, and
 * the chosen column goes to the controller's drop handling. Grid drag notifications start and end
 * a drag mode that narrows the store to the dragged element and column.
 */
#include "browser/BrowserController.h"
#include "browser/BrowserElementStore.h"
#include "browser/BrowserOutlineModel.h"
#include "browser/BrowserViewController.h"
#include "kit/CommandRouter.h"
#include "resultset/FilterDragSource.h"
#include "tabs/TabbedDocument.h"
#include "tabs/TabbedWindowController.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMenu>
#include <QMimeData>

namespace
{
// Stored in the "tag" property of whichever drop menu item gets triggered.
constexpr int chosenDropItemTag = 9393;

// Option in the design; Shift as well, for desktops whose window manager takes Alt-drags.
bool optionHeld(Qt::KeyboardModifiers modifiers)
{
    return modifiers & (Qt::AltModifier | Qt::ShiftModifier);
}

// Gives null when there is no data or the data lacks the archived filter format.
FilterPtr filterOf(const QMimeData *data)
{
    return data && data->hasFormat(Filter::filterItemType)
               ? Filter::fromArchive(data->data(Filter::filterItemType))
               : nullptr;
}

// The grid's notification carries the filter itself or its archive.
FilterPtr filterOf(const QVariant &value)
{
    // An archive is decoded; any other value goes through qvariant_cast, which yields a null
    // pointer when the variant holds no FilterPtr.
    if (value.typeId() == QMetaType::QByteArray)
        return Filter::fromArchive(value.toByteArray());
    return qvariant_cast<FilterPtr>(value);
}
} // namespace

FilterPtr BrowserViewController::filterForElement(const BrowserElementPtr &element,
                                                  Qt::KeyboardModifiers modifiers) const
{
    // A filter carrying the element is returned even without a controller or element; only the
    // text drop and the source document need the controller.
    auto filter = std::make_shared<Filter>();
    filter->setElement(element);
    if (!browserController_ || !element)
        return filter;
    if (element->browserType() == BrowserElement::Table || element->browserType() == BrowserElement::View) {
        const QString name = browserController_->qualifiedNameOfBrowserElement(*element);
        // Ctrl with Alt or Shift gives UPDATE, and Alt or Shift alone gives SELECT; Ctrl alone or
        // no modifier leaves the text drop empty. For example, Ctrl+Shift on a table qualified as
        // s.t gives "UPDATE\n\ts.t\nSET\n\t".
        if ((modifiers & Qt::ControlModifier) && optionHeld(modifiers))
            filter->setTextDrop(QStringLiteral("UPDATE\n\t%1\nSET\n\t").arg(name));
        else if (optionHeld(modifiers))
            filter->setTextDrop(QStringLiteral("SELECT\n\t*\nFROM\n\t%1").arg(name));
    }
    // The drag's source is the document the window shows.
    if (auto *window = qobject_cast<TabbedWindowController *>(
            CommandRouter::shared().windowResponder(outline_ ? outline_->window() : nullptr)))
        filter->setSourceDocument(window->activeDocument());
    return filter;
}

QMimeData *BrowserViewController::pasteboardForElement(const BrowserElementPtr &element,
                                                       Qt::KeyboardModifiers modifiers) const
{
    if (!element || !browserController_)
        return nullptr;
    const FilterPtr filter = filterForElement(element, modifiers);
    // The caller owns the returned object.
    auto *data = new QMimeData;
    data->setData(Filter::filterItemType, filter->archive());
    // The plain text falls back to the qualified name when the held modifiers produced no text
    // drop.
    data->setText(filter->textDrop().isEmpty() ? browserController_->qualifiedNameOfBrowserElement(*element)
                                               : filter->textDrop());
    // Alt alone forces the SELECT variant, whose text is empty only for elements that are not
    // tables or views, so both extra formats are written just for those two types.
    const FilterPtr select = filterForElement(element, Qt::AltModifier);
    if (!select->textDrop().isEmpty()) {
        data->setData(selectTextType, select->textDrop().toUtf8());
        data->setData(updateTextType,
                      filterForElement(element, Qt::AltModifier | Qt::ControlModifier)->textDrop().toUtf8());
    }
    return data;
}

DragAndDropItemSource *
BrowserViewController::dragAndDroppableOutlineViewItemFromPasteboard(DragAndDroppableOutlineView *,
                                                                     const QMimeData *data)
{
    const FilterPtr filter = filterOf(data);
    // Only data that carries an archived filter yields a drag source.
    return filter ? new FilterDragSource(filter) : nullptr;
}

void BrowserViewController::dragAndDroppableOutlineViewNeedsUpdatedPasteboard(DragAndDroppableOutlineView *,
                                                                              QMimeData *data,
                                                                              Qt::KeyboardModifiers modifiers)
{
    const FilterPtr filter = filterOf(data);
    if (!filter || !filter->element())
        return;
    // The data is rebuilt from the filter's own element, so changing modifiers mid-drag swaps the
    // texts. Each fresh format overwrites the matching one, and formats absent from the fresh data
    // stay as they were.
    const std::unique_ptr<QMimeData> fresh(pasteboardForElement(filter->element(), modifiers));
    if (!fresh)
        return;
    for (const QString &format : fresh->formats())
        data->setData(format, fresh->data(format));
}

bool BrowserViewController::outlineValidateDrop(const QMimeData *data, const QModelIndex &target)
{
    // A drop is valid only on a row that has an element and only for a filter that names a column,
    // as a column dragged from a grid does.
    if (!model_->elementAt(target))
        return false;
    const FilterPtr filter = filterOf(data);
    return filter && !filter->columnName().isEmpty();
}

bool BrowserViewController::outlineAcceptDrop(const QMimeData *data, const QModelIndex &target,
                                              const QPoint &position, Qt::KeyboardModifiers modifiers)
{
    const BrowserElementPtr element = model_->elementAt(target);
    const FilterPtr filter = filterOf(data);
    if (!element || !filter || filter->columnName().isEmpty() || !browserController_)
        return false;
    bool hasDefault = false;
    // When the controller reports a default, the first real column item is shown in bold.
    const QStringList columns =
        browserController_->drops().dropColumnsAvailableFor(*filter, *element, &hasDefault);

    QMenu menu;
    menu.setTitle(QStringLiteral("DropMenu"));
    QAction *header = menu.addAction(
        QCoreApplication::translate("browser", "Select a column to drop '%1' on").arg(filter->columnName()));
    header->setEnabled(false);
    menu.addSeparator();
    QAction *first = nullptr;
    QList<QAction *> items;
    for (const QString &column : columns) {
        // Empty names become separators rather than items, so indices into items skip them.
        if (column.isEmpty()) {
            menu.addSeparator();
            continue;
        }
        QAction *item = menu.addAction(column);
        item->setData(column);
        QObject::connect(item, &QAction::triggered, item,
                         [item] { item->setProperty("tag", chosenDropItemTag); });
        items << item;
        if (!first) {
            first = item;
            if (hasDefault) {
                QFont bold = item->font();
                bold.setBold(true);
                item->setFont(bold);
            }
        }
    }
    const QPoint point = outline_->viewport()->mapToGlobal(position) + QPoint(-50, -10);
    // The chooser hook returns an index into items. The default path runs the menu modally,
    // triggers the picked action so its tag is set, and maps it to an index, giving -1 on
    // dismissal.
    const int chosen = columnChooser_ ? columnChooser_(menu, first, point) : [&] {
        QAction *picked = menu.exec(point, first);
        if (picked)
            picked->trigger();
        return picked ? int(items.indexOf(picked)) : -1;
    }();
    // An out-of-range index from a chooser is treated as dismissal.
    if (chosen < 0 || chosen >= items.size())
        return false;
    return browserController_->drops().shouldAcceptDrop(filter, element, items.at(chosen)->data().toString(),
                                                        modifiers & Qt::ControlModifier);
}

void BrowserViewController::observeGridDrags()
{
    NotificationCenter &center = NotificationCenter::defaultCenter();
    // The "filter" entry may be a filter or its archive; a notification without one is ignored.
    observers_ << center.addObserver(
        beganDragNotification, nullptr, [this](const Notification &notification) {
            if (const FilterPtr filter = filterOf(notification.userInfo.value(QStringLiteral("filter"))))
                resultsetDragBegan(filter);
        });
    observers_ << center.addObserver(endedDragNotification, nullptr,
                                     [this](const Notification &) { resultsetDragEnded(); });
}

void BrowserViewController::resultsetDragBegan(const FilterPtr &filter)
{
    // A running fold is ended before drag mode takes over the outline.
    if (foldTimer_->isActive())
        endFold(false);
    dragModeElement_ = filter->element();
    dragModeColumn_ = filter->columnName();
    inDragMode_ = true;
    // The store is narrowed to the dragged element and column, and the outline scrolls to the top
    // so the narrowed list is visible.
    if (browserController_)
        browserController_->setTemporaryStoreConstraintedElement(dragModeElement_, dragModeColumn_);
    outline_->scrollToTop();
}

void BrowserViewController::resultsetDragEnded()
{
    // An end without a matching begin is ignored; otherwise the full store returns and the
    // selection is scrolled back into view.
    if (!inDragMode_)
        return;
    inDragMode_ = false;
    if (browserController_)
        browserController_->clearTemporaryStore();
    scrollSelectionIntoView();
}
