#pragma once

#include "elements/BrowserElement.h"
#include "resultset/Filter.h"

#include <functional>

class BrowserController;
class QMimeData;
class QWidget;

// What a drag of a browser element carries: its filter (the element; on a table or view the SELECT
// text that Alt or Shift asks for, the UPDATE text with Ctrl too; the document of the window it leaves),
// as plain text that statement or else the element's qualified name, and both statement texts, so that
// a drop side may pick by the modifiers held when it drops. Main thread.
class BrowserElementDrag
{
public:
    // The extra formats of the statement texts.
    static inline const QString selectTextType = QStringLiteral("text/x-vorn-select-statement");
    static inline const QString updateTextType = QStringLiteral("text/x-vorn-update-statement");

    // The browser that names the elements, null while the pane has none; the window the drag leaves.
    BrowserElementDrag(std::function<const BrowserController *()> browser, std::function<QWidget *()> window);

    FilterPtr filterForElement(const BrowserElementPtr &element, Qt::KeyboardModifiers modifiers) const;
    // Null without an element or a browser.
    QMimeData *pasteboardForElement(const BrowserElementPtr &element, Qt::KeyboardModifiers modifiers) const;
    // Rewrites the data of a browser drag under way for the modifiers now held.
    void updatePasteboard(QMimeData *data, Qt::KeyboardModifiers modifiers) const;
    // The filter a drag's data carries; null for data of another kind.
    static FilterPtr filterOf(const QMimeData *data);

private:
    std::function<const BrowserController *()> browser_;
    std::function<QWidget *()> window_;
};
