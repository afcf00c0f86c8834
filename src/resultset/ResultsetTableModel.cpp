#include "resultset/ResultsetTableModel.h"

#include "resultset/Filter.h"
#include "resultset/ResultsetController.h"

#include <QCoreApplication>
#include <QMimeData>

#include <limits>

const QString ResultsetTableModel::rowNumberColumn = QStringLiteral("_ROWNUM_COL");

ResultsetTableModel::ResultsetTableModel(QObject *parent) : QAbstractTableModel(parent) {}

namespace
{
int clampedRowCount(const ResultsetController *controller)
{
    if (!controller)
        return 0;
    return int(std::min<qint64>(controller->numberOfRowsInResultset(), std::numeric_limits<int>::max()));
}
} // namespace

void ResultsetTableModel::reset(ResultsetController *resultsetController)
{
    beginResetModel();
    resultsetController_ = resultsetController;
    identifiers_ = QStringList{rowNumberColumn};
    titles_ = QStringList{QString()};
    numberColumns_ = QList<bool>{false};
    sortImages_.clear();
    if (resultsetController_) {
        const QStringList names = resultsetController_->columnNames();
        const QStringList labels = resultsetController_->columnLabels();
        identifiers_ += names;
        for (qsizetype i = 0; i < names.size(); ++i) {
            titles_.append(labels.size() == names.size() ? labels[i] : QString());
            numberColumns_.append(resultsetController_->isNumberColumn(names[i]));
        }
    }
    rowCount_ = clampedRowCount(resultsetController_);
    editable_ = resultsetController_ && resultsetController_->canEditResultSet();
    refusedRow_ = -1;
    refusedColumn_ = -1;
    refusalMessage_.clear();
    binaryText_ = QCoreApplication::translate("resultset", "<<Binary>>");
    endResetModel();
}

void ResultsetTableModel::noteNumberOfRowsChanged()
{
    const int count = clampedRowCount(resultsetController_);
    if (count > rowCount_) {
        beginInsertRows({}, rowCount_, count - 1);
        rowCount_ = count;
        endInsertRows();
    } else if (count < rowCount_) {
        beginResetModel();
        rowCount_ = count;
        endResetModel();
    } else if (rowCount_ > 0) {
        emit dataChanged(index(0, 0), index(rowCount_ - 1, columnCount() - 1));
    }
}

void ResultsetTableModel::rowRemoved(int row)
{
    if (row < 0 || row >= rowCount_) {
        noteNumberOfRowsChanged();
        return;
    }
    editEnded();
    beginRemoveRows({}, row, row);
    --rowCount_;
    endRemoveRows();
}

void ResultsetTableModel::rowInserted(int row)
{
    if (row < 0 || row > rowCount_) {
        noteNumberOfRowsChanged();
        return;
    }
    editEnded();
    beginInsertRows({}, row, row);
    ++rowCount_;
    endInsertRows();
}

void ResultsetTableModel::rowChanged(int row)
{
    if (row >= 0 && row < rowCount_)
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

Qt::ItemFlags ResultsetTableModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (editable_ && index.isValid() && index.column() > 0)
        flags |= Qt::ItemIsEditable;
    if (index.isValid() && pasteboardWriter_)
        flags |= Qt::ItemIsDragEnabled;
    return flags;
}

QStringList ResultsetTableModel::mimeTypes() const
{
    return {QStringLiteral("text/plain"), Filter::filterItemType, Filter::sqlFilterItemType};
}

QMimeData *ResultsetTableModel::mimeData(const QModelIndexList &indexes) const
{
    return pasteboardWriter_ ? pasteboardWriter_(indexes) : nullptr;
}

bool ResultsetTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !editable_ || !index.isValid() || index.column() == 0 ||
        !resultsetController_)
        return false;
    // The editor hands back the text it showed: an untouched cell (NULL among them) stays as it is.
    if (data(index, EditorTextRole).toString() == value.toString())
        return true;
    resultsetController_->rowEdits().setValueOfColumn(identifiers_[index.column()], index.row() + 1,
                                                      value.toString());
    // A new value is not refused yet.
    clearRefusal();
    emit dataChanged(index, index);
    return true;
}

int ResultsetTableModel::editedRow() const
{
    const qint64 edited = resultsetController_ ? resultsetController_->rowEdits().editingRowNumber() : -1;
    return edited >= 1 && edited <= rowCount_ ? int(edited - 1) : -1;
}

void ResultsetTableModel::setRefusedEdit(int row, int column, const QString &message)
{
    refusedRow_ = row;
    refusedColumn_ = column;
    refusalMessage_ = message;
    rowChanged(row);
}

void ResultsetTableModel::clearRefusal()
{
    const int refused = refusedRow_;
    refusedRow_ = -1;
    refusedColumn_ = -1;
    refusalMessage_.clear();
    rowChanged(refused);
}

void ResultsetTableModel::editEnded()
{
    clearRefusal();
}

int ResultsetTableModel::refusedRow() const
{
    return refusedRow_ >= 0 && refusedRow_ == editedRow() ? refusedRow_ : -1;
}

// The row-number cell of a refused row is marked too, so the refusal shows whichever cell it names (none
// where the database did not say, or one scrolled away).
bool ResultsetTableModel::isRefusedCell(const QModelIndex &index) const
{
    if (!index.isValid() || index.row() != refusedRow())
        return false;
    return index.column() == 0 || index.column() == refusedColumn_;
}

void ResultsetTableModel::setSortImages(const QHash<QString, QPixmap> &images)
{
    sortImages_ = images;
    emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

QString ResultsetTableModel::identifier(int column) const
{
    return identifiers_.value(column);
}

int ResultsetTableModel::columnForIdentifier(const QString &identifier) const
{
    return int(identifiers_.indexOf(identifier));
}

int ResultsetTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : rowCount_;
}

int ResultsetTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(identifiers_.size());
}

QVariant ResultsetTableModel::data(const QModelIndex &index, int role) const
{
    // Numbers line up by their last digit.
    if (role == Qt::TextAlignmentRole && index.isValid() && numberColumns_.value(index.column()))
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    if (role == RefusedRole)
        return isRefusedCell(index);
    if (role == Qt::ToolTipRole)
        return isRefusedCell(index) ? QVariant(refusalMessage_) : QVariant();
    if (role == EditorTextRole && index.isValid() && index.column() > 0 && resultsetController_ &&
        editable_ && !resultsetController_->management()) {
        if (const std::optional<QString> whole =
                resultsetController_->rowEdits().wholeText(identifiers_[index.column()], index.row() + 1))
            return *whole;
    }
    if ((role == Qt::EditRole || role == EditorTextRole) && index.column() > 0)
        role = Qt::DisplayRole;
    if (role != Qt::DisplayRole || !index.isValid() || index.column() == 0 || !resultsetController_)
        return index.column() == 0 && role == Qt::DisplayRole ? QVariant(QString()) : QVariant();
    // Grid column n is the model's column n - 1.
    const QString &column = identifiers_[index.column()];
    const qint64 row = index.row() + 1;
    // Only a typed value or a management view's formatting makes a value whose NULL the cell's kind does
    // not tell: every other cell goes the short way, as a grid reads millions.
    if (resultsetController_->management() || row == resultsetController_->editingRowNumber()) {
        QVariant value = resultsetController_->objectValueForColumn(column, row, index.column() - 1);
        if (!isNull(value, column, index.row()))
            return value;
        // What a copy leaves to the database is not NULL: it is empty until the copy is written.
        return resultsetController_->rowEdits().leftToDatabase(column, row) ? QVariant(QLatin1String(""))
                                                                            : QVariant();
    }
    const VornCell cell = resultsetController_->fetchedCell(column, row, index.column() - 1);
    switch (cell.kind) {
    case VornCell::Kind::Text:
    case VornCell::Kind::CharacterLob:
        return cell.string();
    case VornCell::Kind::Binary:
        return binaryText_;
    case VornCell::Kind::Null:
    case VornCell::Kind::CharacterLobNull:
    case VornCell::Kind::BinaryNull:
        break;
    }
    return QVariant();
}

// A character large object without text, and a binary value that is NULL, are NULL too, whichever way the
// backend hands them over (a row read again after a write may carry a plain NULL). Management views show
// their formatted columns' missing values as empty texts.
bool ResultsetTableModel::isNull(const QVariant &value, const QString &column, int row) const
{
    if (!value.isValid())
        return true;
    if (value.typeId() != QMetaType::QString || resultsetController_->management())
        return false;
    const QString &text = *static_cast<const QString *>(value.constData());
    if (text.isNull())
        return true;
    return text == binaryText_ && resultsetController_->largeObjects().blobValueIsEmpty(column, row + 1);
}

QVariant ResultsetTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= identifiers_.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return titles_[section];
    if (role == Qt::DecorationRole && sortImages_.contains(identifiers_[section]))
        return sortImages_.value(identifiers_[section]);
    return QVariant();
}
