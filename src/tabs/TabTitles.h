#pragma once

#include <QString>

class TabbedDocument;

// How a tabbed window names its documents: the tab's title and the window's, each after a mark
// while the document has unsaved text.
class TabTitles
{
public:
    // The context (the connection) with the document's name when it has a file, else the context
    // alone, or the name when there is no context.
    static QString tabTitle(const TabbedDocument &document);
    // The context with the document's name, or the name alone; without the mark.
    static QString windowTitle(const TabbedDocument &document);
    // "*" while the document has unsaved text.
    static QString editedMark(const TabbedDocument &document);
};
