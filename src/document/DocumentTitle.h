#pragma once

#include "elements/BrowserElement.h"
#include "window/ContentPane.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>

class DocumentSession;

// What a document's tab and toolbar show of its connection: the context in the tab's title, in the
// format the user chose for it, and the toolbar's features.
class DocumentTitle
{
public:
    // The tab-title formats are MainWindowDocument's; the browser's selected element is asked for only
    // when the format names it.
    static QString contextName(const DocumentSession &session,
                               const std::function<BrowserElementPtr()> &selectedElement, int format);
    // What tells the connection apart from another whose tabs read the same: its name, then where it
    // is (server and port, or the database file).
    static QStringList distinctions(const DocumentSession &session);
    static qint64 toolbarFeatures(const DocumentSession &session, ContentPane activeContent);
};
