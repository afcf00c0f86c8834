#pragma once

#include "elements/BrowserElement.h"
#include "resultset/Filter.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class ConnectedController;

// Grid values dragged onto the browser's objects: whether an object takes the dragged column (a key
// between them, or a column of the same name), the columns offered for a drop, and the objects the
// column of a source was dropped on last, kept in the connection's settings up to the preferred number
// of recent items (a statement's result counting as one source). An accepted drop loads the target
// filtered by the dragged values, or opens it in a new tab. Main thread.
class BrowserDrops
{
public:
    // The two ends of an accepted drop: the target in a new tab, or loaded here (later: once the drop's
    // event has ended).
    using NewTab = std::function<void(const BrowserElementPtr &target, const FilterPtr &filter)>;
    using Load = std::function<void(const FilterPtr &filter, bool later)>;

    BrowserDrops(ConnectedController &connection, NewTab newTab, Load load);

    // A drop on a column chosen for the target; false when nothing is loaded here.
    bool shouldAcceptDrop(const FilterPtr &filter, const BrowserElementPtr &target, const QString &column,
                          bool newTab);
    // A drop on the target itself, accepted by a key from its column to the dragged table or by a column
    // of the dragged name.
    bool shouldAcceptDrop(const FilterPtr &filter, const BrowserElementPtr &target, bool newTab);
    // The target's columns, those a key or the same name suggest first and then an empty separator
    // (hasDefault says so), then all of them.
    QStringList dropColumnsAvailableFor(const Filter &filter, const BrowserElement &target, bool *hasDefault);

    void storeRecentDrop(const BrowserElement &source, const QString &column, const BrowserElement &target);
    QList<BrowserElementPtr> recentDropElements(const BrowserElement &source, const QString &column);
    // The settings key of drops from the column of the source; escaped so that no two sources share one.
    static QString dropSourceKey(const BrowserElement &source, const QString &column);

private:
    // Takes an accepted drop's filter to its target: a new tab, or a load here.
    bool deliver(const FilterPtr &filter, const BrowserElementPtr &target, bool newTab, bool later);

    ConnectedController &connection_;
    NewTab newTab_;
    Load load_;
};
