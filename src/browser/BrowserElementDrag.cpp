/*
 * Builds and refreshes the data of a browser element drag. filterForElement makes a Filter
 * carrying the element, statement text picked by the modifiers held, and the active document of
 * the window the drag leaves. pasteboardForElement archives that filter into a new QMimeData, with
 * the statement or the qualified name as plain text and both statement texts in their own formats.
 * updatePasteboard rebuilds that data for the current modifiers and copies it into the drag
 * already under way. The browser and the window are fetched through callbacks each time.
 */
#include "browser/BrowserElementDrag.h"

#include "browser/BrowserController.h"
#include "kit/CommandRouter.h"
#include "tabs/TabbedDocument.h"
#include "tabs/TabbedWindowController.h"

#include <QMimeData>

#include <memory>
#include <utility>

namespace
{
// Option in the design; Shift as well, for desktops whose window manager takes Alt-drags.
bool optionHeld(Qt::KeyboardModifiers modifiers)
{
    // Either Alt or Shift counts.
    return modifiers & (Qt::AltModifier | Qt::ShiftModifier);
}
} // namespace

BrowserElementDrag::BrowserElementDrag(std::function<const BrowserController *()> browser,
                                       std::function<QWidget *()> window)
    : browser_(std::move(browser)), window_(std::move(window))
{
}

FilterPtr BrowserElementDrag::filterOf(const QMimeData *data)
{
    return data && data->hasFormat(Filter::filterItemType)
               ? Filter::fromArchive(data->data(Filter::filterItemType))
               : nullptr;
}

FilterPtr BrowserElementDrag::filterForElement(const BrowserElementPtr &element,
                                               Qt::KeyboardModifiers modifiers) const
{
    auto filter = std::make_shared<Filter>();
    filter->setElement(element);
    const BrowserController *browser = browser_();
    // Without a browser or an element, the filter carries only the element, with no statement text
    // and no source document.
    if (!browser || !element)
        return filter;
    if (element->browserType() == BrowserElement::Table || element->browserType() == BrowserElement::View) {
        const QString name = browser->qualifiedNameOfBrowserElement(*element);
        // Ctrl with Alt or Shift gives an UPDATE that stops after SET; Alt or Shift alone gives a
        // SELECT * FROM; Ctrl alone gives no text.
        if ((modifiers & Qt::ControlModifier) && optionHeld(modifiers))
            filter->setTextDrop(QStringLiteral("UPDATE\n\t%1\nSET\n\t").arg(name));
        else if (optionHeld(modifiers))
            filter->setTextDrop(QStringLiteral("SELECT\n\t*\nFROM\n\t%1").arg(name));
    }
    // The drag's source is the document the window shows.
    if (auto *window =
            qobject_cast<TabbedWindowController *>(CommandRouter::shared().windowResponder(window_())))
        filter->setSourceDocument(window->activeDocument());
    return filter;
}

QMimeData *BrowserElementDrag::pasteboardForElement(const BrowserElementPtr &element,
                                                    Qt::KeyboardModifiers modifiers) const
{
    const BrowserController *browser = browser_();
    if (!element || !browser)
        return nullptr;
    const FilterPtr filter = filterForElement(element, modifiers);
    // The caller owns the returned QMimeData.
    auto *data = new QMimeData;
    data->setData(Filter::filterItemType, filter->archive());
    data->setText(filter->textDrop().isEmpty() ? browser->qualifiedNameOfBrowserElement(*element)
                                               : filter->textDrop());
    // Alt alone yields the SELECT text; when that is empty (not a table or view), neither
    // statement format is added.
    const FilterPtr select = filterForElement(element, Qt::AltModifier);
    if (!select->textDrop().isEmpty()) {
        data->setData(selectTextType, select->textDrop().toUtf8());
        data->setData(updateTextType,
                      filterForElement(element, Qt::AltModifier | Qt::ControlModifier)->textDrop().toUtf8());
    }
    return data;
}

void BrowserElementDrag::updatePasteboard(QMimeData *data, Qt::KeyboardModifiers modifiers) const
{
    const FilterPtr filter = filterOf(data);
    if (!filter || !filter->element())
        return;
    // The rebuilt data is freed once its formats are copied.
    const std::unique_ptr<QMimeData> fresh(pasteboardForElement(filter->element(), modifiers));
    if (!fresh)
        return;
    // Each rebuilt format overwrites the matching format in the drag's data.
    for (const QString &format : fresh->formats())
        data->setData(format, fresh->data(format));
}
