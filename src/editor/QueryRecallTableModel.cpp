/*
 * Shows the recall controller's filtered statements as a flat two-column table of statement and
 * Retain check box. Every cell is read through the controller when asked for. The model keeps no
 * rows of its own: reload resets it whole, and a check toggled in the Retain column goes straight
 * to the controller, which saves and filters again. Rows can be dragged out as text.
 */
#include "editor/QueryRecallTableModel.h"

#include "editor/QueryRecallController.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QMimeData>

QueryRecallTableModel::QueryRecallTableModel(QObject *parent) : QAbstractTableModel(parent) {}

void QueryRecallTableModel::setController(QueryRecallController *controller)
{
    controller_ = controller;
    reload();
}

void QueryRecallTableModel::reload()
{
    // An empty reset makes the views drop their rows, selection included, and ask rowCount and
    // data again.
    beginResetModel();
    endResetModel();
}

QString QueryRecallTableModel::queryForRow(int row) const
{
    // Rows outside the filtered list, or a missing controller, give an empty string.
    if (!controller_ || row < 0 || row >= controller_->queryCount())
        return QString();
    return SQLParserComponent::stringForComponents(controller_->componentsForQueryAt(row), false);
}

int QueryRecallTableModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent gets no child rows, which keeps the table flat.
    return parent.isValid() || !controller_ ? 0 : int(controller_->queryCount());
}

int QueryRecallTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant QueryRecallTableModel::data(const QModelIndex &index, int role) const
{
    if (!controller_ || !index.isValid() || index.row() >= controller_->queryCount())
        return {};
    if (index.column() == statementColumn) {
        // A statement of many lines reads as one flowing text in its row; the tooltip and the
        // detail view show its lines.
        if (role == Qt::DisplayRole)
            return queryForRow(index.row()).simplified();
        if (role == Qt::ToolTipRole)
            return queryForRow(index.row());
        if (role == Qt::FontRole)
            return QFontDatabase::systemFont(QFontDatabase::FixedFont);
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignLeft | Qt::AlignTop);
    }
    // Only the Retain column carries a check state, read from the entry's retain mark.
    if (index.column() == storeColumn && role == Qt::CheckStateRole)
        return controller_->storeForQueryAt(index.row()) ? Qt::Checked : Qt::Unchecked;
    return {};
}

QVariant QueryRecallTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return section == storeColumn ? QCoreApplication::translate("queryrecall", "Retain")
                                  : QCoreApplication::translate("queryrecall", "Statement");
}

Qt::ItemFlags QueryRecallTableModel::flags(const QModelIndex &index) const
{
    // Every cell can start a drag, the check box column included.
    Qt::ItemFlags flags = QAbstractTableModel::flags(index) | Qt::ItemIsDragEnabled;
    if (index.column() == storeColumn)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

bool QueryRecallTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!controller_ || index.column() != storeColumn || role != Qt::CheckStateRole ||
        index.row() >= controller_->queryCount())
        return false;
    // The store filters and tells the window again, which reloads this model.
    controller_->updateStoreForQueryAt(index.row(), value.toInt() == Qt::Checked);
    return true;
}

QStringList QueryRecallTableModel::mimeTypes() const
{
    return {QStringLiteral("text/plain"), filterItemType};
}

QMimeData *QueryRecallTableModel::mimeData(const QModelIndexList &indexes) const
{
    if (indexes.isEmpty())
        return nullptr;
    // Only the first index's row goes on the drag. The same text is set as plain text and as UTF-8
    // bytes under filterItemType.
    const QString query = queryForRow(indexes.first().row());
    auto *data = new QMimeData;
    data->setText(query);
    data->setData(filterItemType, query.toUtf8());
    return data;
}
