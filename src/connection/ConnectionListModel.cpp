/*
 * Keeps two lists of shared connection definitions: allConnections_, the saved order read from and
 * written back to the user defaults, and filteredConnections_, the visible rows, which rebuildRows
 * builds from the search words and groupedConnections from the grouping. Every change (save,
 * label, remove, move) edits allConnections_, writes it with storeConnections, rebuilds the rows
 * through runSearchFromController and then selects again. The selection is held as a pointer,
 * selectedConnection_, and changes the model makes itself reach the view through
 * selectionRequested. Drag and drop carries only a version and a row number, which canMoveRow
 * checks against group borders before moveRow reorders both lists.
 */
#include "connection/ConnectionListModel.h"

#include "connection/SavedConnections.h"
#include "kit/LabelImages.h"
#include "platform/UserDefaults.h"
#include "settings/DocumentHelper.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QIODevice>
#include <QMimeData>
#include <QSize>

#include <algorithm>
#include <map>

namespace
{

// Version of the drag payload, so that a payload of another layout is refused.
constexpr qint32 dragPayloadVersion = 1;

// A null pointer given to the constructor means every read and write goes to
// UserDefaults::standard().
UserDefaults &defaultsOrStandard(UserDefaults *defaults)
{
    return defaults ? *defaults : UserDefaults::standard();
}

QString connectionText(const char *text)
{
    return QCoreApplication::translate("connection", text);
}

// A blank or whitespace-only value falls back to the text; the untranslated fallbacks begin with a
// space, which sorts before any letter or digit among the map keys in groupedConnections.
QString keyOrFallback(const QString &value, const char *fallback)
{
    return value.trimmed().isEmpty() ? connectionText(fallback) : value;
}

} // namespace

// Used as the MIME format of the drag payload; a drop is only accepted when it carries this
// format.
const QString ConnectionListModel::dragType = QStringLiteral("ConnectionViewControllerDND");

ConnectionListModel::ConnectionListModel(UserDefaults *defaults, QObject *parent)
    : QAbstractTableModel(parent), defaults_(defaults)
{
}

int ConnectionListModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: no index has children.
    return parent.isValid() ? 0 : int(filteredConnections_.size());
}

int ConnectionListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ConnectionListModel::data(const QModelIndex &index, int role) const
{
    // connectionAt returns null for an out-of-range row, so an invalid index yields an empty
    // value.
    const ConnectionParametersPtr connection = connectionAt(index.row());
    if (!connection)
        return {};
    const bool header = isHeader(*connection);
    switch (role) {
    case Qt::DisplayRole:
        // A header shows only its name, in the label column; the view spans that cell over all
        // columns.
        if (header)
            return index.column() == LabelColumn ? QVariant(connection->connectionName()) : QVariant();
        return displayValue(*connection, index.column());
    case Qt::DecorationRole:
        // Label 0 means no label and gets no mark.
        if (header || index.column() != LabelColumn || connection->label() == 0)
            return {};
        return LabelImages::markForLabel(unsigned(connection->label()));
    case Qt::SizeHintRole:
        // Row heights of 19 for a header and 17 for a connection, the same values layOutRows in
        // the view sets.
        return QSize(-1, header ? 19 : 17);
    default:
        return {};
    }
}

QVariant ConnectionListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    if (section == NameColumn)
        return connectionText("Name");
    if (section == TypeColumn)
        return connectionText("Type");
    return QString();
}

QVariant ConnectionListModel::displayValue(const ConnectionParameters &connection, int column) const
{
    if (column == NameColumn)
        return connection.connectionName();
    if (column == TypeColumn)
        return ConnectionParameters::databaseTypeTitle(connection.databaseType());
    return QString();
}

Qt::ItemFlags ConnectionListModel::flags(const QModelIndex &index) const
{
    // The invalid index stands for the space around the rows; it must accept drops for drops
    // between rows and at the end to be offered.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    // Header rows are enabled but neither selectable nor draggable.
    if (isHeaderRow(index.row()))
        return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

Qt::DropActions ConnectionListModel::supportedDropActions() const
{
    return Qt::MoveAction;
}

QStringList ConnectionListModel::mimeTypes() const
{
    return {dragType};
}

QMimeData *ConnectionListModel::mimeData(const QModelIndexList &indexes) const
{
    // Only the first index's row is written; a header row yields no payload and so no drag.
    if (indexes.isEmpty() || isHeaderRow(indexes.first().row()))
        return nullptr;
    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
    // The payload is two qint32 values, the version and the row: dragging row 3 writes 1 then 3.
    out << dragPayloadVersion << qint32(indexes.first().row());
    auto *mime = new QMimeData;
    mime->setData(dragType, payload);
    return mime;
}

namespace
{

// The dragged row of a payload; -1 when it is not one of ours.
int draggedRowOf(const QMimeData *data)
{
    if (!data || !data->hasFormat(ConnectionListModel::dragType))
        return -1;
    QDataStream in(data->data(ConnectionListModel::dragType));
    qint32 version = 0;
    qint32 row = -1;
    in >> version >> row;
    // A short read or another version yields -1, which canMoveRow refuses.
    return in.status() == QDataStream::Ok && version == dragPayloadVersion ? row : -1;
}

} // namespace

bool ConnectionListModel::canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int,
                                          const QModelIndex &parent) const
{
    // A drop onto a row comes with that row as parent: only drops between rows move.
    if (action != Qt::MoveAction || parent.isValid())
        return false;
    // Row -1 comes with a drop below the last row and is read as "at the end", rowCount().
    return canMoveRow(draggedRowOf(data), row < 0 ? rowCount() : row);
}

bool ConnectionListModel::dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                                       const QModelIndex &parent)
{
    if (!canDropMimeData(data, action, row, column, parent))
        return false;
    // canDropMimeData already checked the payload, so moveRow sees the same decoded row.
    return moveRow(draggedRowOf(data), row < 0 ? rowCount() : row);
}

ConnectionParametersPtr ConnectionListModel::connectionAt(int row) const
{
    // Negative rows and rows past the end give null rather than failing.
    return row >= 0 && row < filteredConnections_.size() ? filteredConnections_.at(row) : nullptr;
}

bool ConnectionListModel::isHeaderRow(int row) const
{
    const ConnectionParametersPtr connection = connectionAt(row);
    return connection && isHeader(*connection);
}

bool ConnectionListModel::isHeader(const ConnectionParameters &connection)
{
    // A header is told apart only by its null database type, so any definition without one counts
    // as a header.
    return connection.databaseType().isNull();
}

int ConnectionListModel::rowOf(const ConnectionParametersPtr &connection) const
{
    return connection ? int(filteredConnections_.indexOf(connection)) : -1;
}

int ConnectionListModel::savedIndexOf(const ConnectionParametersPtr &connection) const
{
    return connection ? int(allConnections_.indexOf(connection)) : -1;
}

void ConnectionListModel::setSelectedConnection(const ConnectionParametersPtr &connection)
{
    const int row = rowOf(connection);
    // A connection that is not a row, or is a header, clears the selection and asks the view for
    // row -1.
    selectedConnection_ = row >= 0 && !isHeaderRow(row) ? connection : nullptr;
    emit selectionRequested(selectedConnection_ ? row : -1);
}

void ConnectionListModel::selectRow(int row)
{
    // No signal: the view made this selection itself and only the model needs to follow.
    selectedConnection_ = isHeaderRow(row) ? nullptr : connectionAt(row);
}

void ConnectionListModel::reloadConnections()
{
    UserDefaults &defaults = defaultsOrStandard(defaults_);
    // The selection is dropped because the reloaded list holds new definitions.
    allConnections_ = SavedConnections::allConnections(&defaults);
    selectedConnection_ = nullptr;
    if (defaults.contains(SavedConnections::lastSelectedConnectionGroupingKey)) {
        const qint64 tag = defaults.integerForKey(SavedConnections::lastSelectedConnectionGroupingKey);
        // A stored value outside the Grouping range is ignored and the current grouping kept; the
        // grouping is restored before the rows are built so they use it.
        if (tag >= NoGrouping && tag <= UserNameGrouping) {
            grouping_ = int(tag);
            emit groupingRestored(grouping_);
        }
    }
    // Clearing the last match makes the rebuild show every saved connection.
    lastMatch_.clear();
    runSearchFromController();
    if (defaults.contains(SavedConnections::lastSelectedConnectionKey)) {
        const qint64 index = defaults.integerForKey(SavedConnections::lastSelectedConnectionKey);
        // The remembered value is an index into the saved list; it is checked against the list's
        // size and must be a visible row before it is selected.
        if (index >= 0 && index < allConnections_.size() && rowOf(allConnections_.at(index)) >= 0)
            setSelectedConnection(allConnections_.at(index));
    }
}

ConnectionParametersPtr
ConnectionListModel::savedMatchOf(const ConnectionParameters &documentConnection) const
{
    // The database type must match in both passes.
    const auto sameType = [&](const ConnectionParameters &saved) {
        return DocumentHelper::nullsEmptyEqual(saved.databaseType(), documentConnection.databaseType());
    };
    // First pass: same name in saved order, first hit wins; an empty document name skips to the
    // second pass.
    for (const ConnectionParametersPtr &saved : allConnections_)
        if (sameType(*saved) && !documentConnection.connectionName().isEmpty() &&
            saved->connectionName() == documentConnection.connectionName())
            return saved;
    // Second pass: same server, port, database and user name, again first hit in saved order.
    for (const ConnectionParametersPtr &saved : allConnections_)
        if (sameType(*saved) &&
            DocumentHelper::nullsEmptyEqual(saved->server(), documentConnection.server()) &&
            DocumentHelper::nullsEmptyEqual(saved->port(), documentConnection.port()) &&
            DocumentHelper::nullsEmptyEqual(saved->database(), documentConnection.database()) &&
            DocumentHelper::nullsEmptyEqual(saved->userName(), documentConnection.userName()))
            return saved;
    return nullptr;
}

void ConnectionListModel::selectForDocument(const ConnectionParameters &documentConnection)
{
    setSelectedConnection(savedMatchOf(documentConnection));
}

void ConnectionListModel::storeConnections()
{
    QVariantList dictionaries;
    // The whole list is written each time, in its current order, replacing what was stored.
    for (const ConnectionParametersPtr &connection : std::as_const(allConnections_))
        dictionaries.append(connection->dictionary());
    UserDefaults &defaults = defaultsOrStandard(defaults_);
    defaults.setObject(dictionaries, SavedConnections::allConnectionsKey);
    defaults.synchronize();
}

bool ConnectionListModel::searchUpdated(const QString &text, bool fromController)
{
    const QString match = text.trimmed();
    // Typing "abc " after "abc" trims to the same text and rebuilds nothing.
    if (!fromController && match == lastMatch_)
        return false;
    lastMatch_ = match;
    // The old selection is kept aside and the view told to clear its own before the reset, then
    // selectAfterSearch picks again.
    const ConnectionParametersPtr remembered = selectedConnection_;
    selectedConnection_ = nullptr;
    emit selectionRequested(-1);
    rebuildRows(match);
    selectAfterSearch(remembered);
    return true;
}

void ConnectionListModel::rebuildRows(const QString &text)
{
    QStringList words;
    // Splits on single spaces, dropping empty words and lowering case: "Pg  Local" gives "pg" and
    // "local".
    for (const QString &word : text.split(' '))
        if (!word.trimmed().isEmpty())
            words.append(word.trimmed().toLower());
    QList<ConnectionParametersPtr> passing;
    for (const ConnectionParametersPtr &connection : std::as_const(allConnections_)) {
        const QString searchString = connection->searchString();
        // A connection passes only when its search string contains every word; no words at all
        // lets every connection pass.
        const bool passes = std::all_of(words.cbegin(), words.cend(),
                                        [&](const QString &word) { return searchString.contains(word); });
        if (passes)
            passing.append(connection);
    }
    // A reset rather than row inserts and removals; the view lays out spans and heights again on
    // modelReset.
    beginResetModel();
    filteredConnections_ = groupedConnections(passing, grouping_);
    endResetModel();
}

void ConnectionListModel::selectAfterSearch(const ConnectionParametersPtr &remembered)
{
    // The previous selection wins when it is still a row.
    if (remembered && rowOf(remembered) >= 0) {
        setSelectedConnection(remembered);
        return;
    }
    // Row 0 and then row 1: in a grouped list row 0 is a header and cannot be selected.
    if (rowCount() >= 2)
        setSelectedConnection(filteredConnections_.at(1));
    else if (rowCount() == 1)
        setSelectedConnection(filteredConnections_.at(0));
}

void ConnectionListModel::runSearchFromController()
{
    searchUpdated(lastMatch_, true);
}

void ConnectionListModel::groupingUpdated(int grouping)
{
    // Taken before the rebuild, which clears the selection; reselecting it afterwards also clears
    // the fallback row chosen by selectAfterSearch when nothing was selected before.
    const ConnectionParametersPtr remembered = selectedConnection_;
    grouping_ = grouping;
    runSearchFromController();
    setSelectedConnection(remembered);
    UserDefaults &defaults = defaultsOrStandard(defaults_);
    // Stored as the Grouping value, which reloadConnections reads back and range-checks.
    defaults.setObject(qint64(grouping), SavedConnections::lastSelectedConnectionGroupingKey);
    defaults.synchronize();
}

QString ConnectionListModel::groupKey(const ConnectionParameters &connection, int grouping)
{
    // The default case serves UserNameGrouping; NoGrouping never gets here because
    // groupedConnections returns first.
    switch (grouping) {
    case ServerGrouping:
        return keyOrFallback(connection.server(), " No server");
    case DatabaseTypeGrouping:
        return connection.databaseType().isNull()
                   ? connectionText(" No database type")
                   : ConnectionParameters::databaseTypeTitle(connection.databaseType());
    case LabelGrouping:
        // Only labels 1 to 9 have names; 0 and any other value go to the "No label" group.
        return connection.label() >= 1 && connection.label() <= 9
                   ? ConnectionParameters::labelName(connection.label())
                   : connectionText(" No label");
    default:
        return keyOrFallback(connection.userName(), " No username");
    }
}

QList<ConnectionParametersPtr>
ConnectionListModel::groupedConnections(const QList<ConnectionParametersPtr> &rows, int grouping)
{
    if (grouping == NoGrouping)
        return rows;
    // QString's operator< is the literal, case-sensitive comparison of UTF-16 code units.
    std::map<QString, QList<ConnectionParametersPtr>> groups;
    for (const ConnectionParametersPtr &connection : rows) {
        const QString key = groupKey(*connection, grouping);
        auto &group = groups[key];
        // The header is a fresh definition carrying only the key as its name, made when the group
        // gets its first member: rows x(b), y(a), z(b) become header a, y, header b, x, z.
        if (group.isEmpty()) {
            auto header = std::make_shared<ConnectionParameters>();
            header->setConnectionName(key);
            group.append(header);
        }
        group.append(connection);
    }
    QList<ConnectionParametersPtr> grouped;
    for (const auto &[key, group] : groups)
        grouped.append(group);
    return grouped;
}

void ConnectionListModel::saveConnection(const ConnectionParametersPtr &connection)
{
    // An already saved connection is not added twice; its edited fields are simply stored again.
    if (savedIndexOf(connection) < 0)
        allConnections_.append(connection);
    storeConnections();
    runSearchFromController();
    setSelectedConnection(connection);
}

void ConnectionListModel::changeLabelOfSelection(quint64 label)
{
    const ConnectionParametersPtr connection = selectedConnection_;
    if (!connection)
        return;
    // The label is changed on the shared definition, so the saved list holds the change before it
    // is stored.
    connection->setLabel(label);
    storeConnections();
    runSearchFromController();
    setSelectedConnection(connection);
}

void ConnectionListModel::removeSelectedConnection()
{
    const ConnectionParametersPtr connection = selectedConnection_;
    if (!connection)
        return;
    // Removed from both lists; the rows are rebuilt right after from the saved list anyway.
    filteredConnections_.removeAll(connection);
    allConnections_.removeAll(connection);
    selectedConnection_ = nullptr;
    storeConnections();
    runSearchFromController();
}

void ConnectionListModel::rememberOpenedConnection(const ConnectionParametersPtr &connection)
{
    // The saved index is remembered, not the row, so it still holds under another search or
    // grouping; an unsaved connection is ignored.
    const int index = savedIndexOf(connection);
    if (index < 0)
        return;
    UserDefaults &defaults = defaultsOrStandard(defaults_);
    defaults.setObject(qint64(index), SavedConnections::lastSelectedConnectionKey);
    defaults.synchronize();
}

bool ConnectionListModel::canMoveRow(int draggedRow, int row) const
{
    // row may equal rowCount(), meaning after the last row.
    if (draggedRow < 0 || draggedRow >= rowCount() || isHeaderRow(draggedRow) || row < 0 || row > rowCount())
        return false;
    // Every row from the smaller of the two to just below the larger must be a connection: the
    // connection stays within its group.
    for (int r = std::min(draggedRow, row); r < std::max(draggedRow, row); ++r) {
        // With rows header a, y, header b, x, z: dragging z (4) to row 3 passes; to row 1 the loop
        // meets header b at row 2 and refuses.
        if (isHeaderRow(r))
            return false;
    }
    return true;
}

bool ConnectionListModel::moveRow(int draggedRow, int row)
{
    if (!canMoveRow(draggedRow, row))
        return false;
    const ConnectionParametersPtr moved = filteredConnections_.at(draggedRow);
    ConnectionParametersPtr anchor;
    bool after = false;
    // Dropping at the end places it after the last row.
    if (row >= rowCount()) {
        anchor = filteredConnections_.last();
        after = true;
    } else if (!isHeaderRow(row)) {
        anchor = filteredConnections_.at(row);
    } else {
        // Dropping on a header's place puts it after the last connection of the group above; a
        // header at row 0 is refused by canMoveRow, so row - 1 is never -1.
        anchor = filteredConnections_.at(row - 1);
        after = true;
    }
    // The same pointer as anchor means a drop beside itself, such as dragging y to the row just
    // below it; nothing moves and nothing is stored.
    if (anchor != moved) {
        // Removing first and then finding the anchor keeps the index right whether the connection
        // moves up or down; the anchor is a connection, so it is in both lists.
        const auto moveNextTo = [&](QList<ConnectionParametersPtr> &list) {
            list.removeAll(moved);
            const qsizetype at = list.indexOf(anchor);
            list.insert(after ? at + 1 : at, moved);
        };
        // Both lists change, so the view gets a reset rather than a row move.
        beginResetModel();
        moveNextTo(filteredConnections_);
        moveNextTo(allConnections_);
        endResetModel();
        storeConnections();
    }
    // Selected after the reset so the view shows the moved connection in its new row.
    setSelectedConnection(moved);
    return true;
}
