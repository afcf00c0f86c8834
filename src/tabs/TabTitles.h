#pragma once

#include <QString>

class TabbedDocument;

// How a tabbed window names its documents: the tab's title and the window's, each after a mark
// while the document has unsaved text. Where two open documents, in any window, would be named
// alike, each adds what tells it apart (its connection's name, or its server and port).
class TabTitles
{
public:
    // The context (the connection) with the document's name when it has a file, else the context
    // alone, or the name when there is no context.
    static QString tabTitle(const TabbedDocument &document);
    // The context with the document's name, or the name alone; without the mark. The tab's tooltip
    // and the Window menu name the document so.
    static QString windowTitle(const TabbedDocument &document);
    // "*" while the document has unsaved text.
    static QString editedMark(const TabbedDocument &document);
    // The tab's title without the mark and without what tells alike documents apart.
    static QString plainTitle(const TabbedDocument &document);
    // What tells the document apart from the other open documents of the same plain title; empty
    // when none has it.
    static QString distinction(const TabbedDocument &document);
    // The context, or the name when there is none, with what tells it apart from alike documents.
    static QString distinctContext(const TabbedDocument &document);
    // The tabs and window titles of the open documents named title show their distinctions anew.
    static void refreshAlike(const QString &title, const TabbedDocument *except);
};
