/*
 * Serves the preview grid from the import controller's current rows and options. reload caches
 * only the columns to show. On source pages it also caches the rows skipped at the start and each
 * column's field in them. The rows run as follows: either a target row at 0 and then the rows
 * read, or the skipped rows and then the rows read. Skipped rows are only gathered without the
 * target row, so at most one of the two offsets applies.
 */
#include "transfer/ImportPreviewTableModel.h"

#include "transfer/ImportController.h"
#include "transfer/ImportPreviewCell.h"
#include "transfer/ImportUtils.h"

#include <QBrush>
#include <QColor>
#include <QCoreApplication>
#include <QFont>
#include <QFontDatabase>

// Wrapped in begin/endResetModel so that views drop every row and column they knew.
void ImportPreviewTableModel::reload()
{
    beginResetModel();
    columns_ = determineColumns();
    fieldPositions_.clear();
    skippedRows_.clear();
    if (importController_ && !displayTargetColumns_) {
        const ImportOptions &options = importController_->importOptions();
        skippedRows_ = options.skipped_start_rows;
        // A column's field is the number of non-sequence columns before it in import_columns. For
        // example, with [A, sequence S, B], A is 0, S is -1 and B is 1.
        for (const ImportColumnPtr &column : std::as_const(columns_)) {
            qsizetype position = 0;
            for (const ImportColumnPtr &other : options.import_columns) {
                if (other == column)
                    break;
                position += other->sequence ? 0 : 1;
            }
            fieldPositions_.append(column->sequence ? -1 : position);
        }
    }
    endResetModel();
}

// The non-hidden columns, and of those only the enabled ones when unused columns are hidden.
// Without a controller there are none.
QList<ImportColumnPtr> ImportPreviewTableModel::determineColumns() const
{
    if (!importController_)
        return {};
    QList<ImportColumnPtr> columns;
    for (const ImportColumnPtr &column : importController_->importOptions().nonHiddenImportColumns()) {
        if (!hideUnusedSourceColumns_ || column->enabled)
            columns.append(column);
    }
    return columns;
}

int ImportPreviewTableModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !importController_)
        return 0;
    // For example, 20 rows read and 3 skipped give 23 rows, and 20 rows with the target row give
    // 21.
    return int(importController_->previewRowCount() + skippedRows_.size()) + (displayTargetColumns_ ? 1 : 0);
}

int ImportPreviewTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(columns_.size());
}

// The target row's cell: the target's name, a letter image for its type, bold, on light grey.
QVariant ImportPreviewTableModel::targetData(const ImportColumn &column, int role) const
{
    const bool mapped = column.enabled && !column.map_to.isEmpty();
    const QString type = importController_->importOptions().target_column_types.value(column.map_to);
    switch (role) {
    case Qt::DisplayRole:
        return mapped ? QStringLiteral(" %1 ").arg(column.map_to) : QString();
    case Qt::DecorationRole:
        if (!mapped || type.isEmpty())
            return {};
        // A text target takes any source type.
        return ImportUtils::imageForLetter(type,
                                           type != QLatin1String("S") && type != column.input_column_type);
    case Qt::FontRole: {
        QFont bold = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        bold.setPointSize(10);
        bold.setBold(true);
        return bold;
    }
    case Qt::BackgroundRole:
        return QBrush(QColor::fromRgbF(0.8f, 0.8f, 0.8f));
    default:
        return {};
    }
}

QVariant ImportPreviewTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.column() >= columns_.size() || !importController_)
        return {};
    const ImportColumn &column = *columns_[index.column()];
    if (displayTargetColumns_ && index.row() == 0)
        return targetData(column, role);
    // Below the target row, a disabled column shows light grey in every cell.
    if (role == Qt::ForegroundRole && displayTargetColumns_ && !column.enabled)
        return QBrush(Qt::lightGray);
    if (index.row() < skippedRows_.size())
        return skippedData(index, role);
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    // For example, with 3 skipped rows, grid row 5 is row 2 of the rows read.
    const qsizetype row = index.row() - skippedRows_.size() - (displayTargetColumns_ ? 1 : 0);
    if (row >= importController_->previewRowCount())
        return {};
    // A column the row lacks shows an empty value.
    const QString value = importController_->dataRowPreview(row).value(column.column_name);
    const QString shown =
        converted_ ? ImportPreviewCell::convertedText(importController_->importOptions(), column, value)
                   : value;
    // The tooltip shows the whole value; only the display is cut.
    return role == Qt::DisplayRole ? ImportPreviewCell::cellText(shown) : shown;
}

QVariant ImportPreviewTableModel::skippedData(const QModelIndex &index, int role) const
{
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: {
        // A sequence column (-1), or a field past the row's end, shows empty.
        const QString value = skippedRows_[index.row()].value(fieldPositions_.value(index.column(), -1));
        return role == Qt::DisplayRole ? ImportPreviewCell::cellText(value) : value;
    }
    case Qt::ForegroundRole:
        return QBrush(Qt::gray);
    default:
        return {};
    }
}

QVariant ImportPreviewTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // With 3 skipped rows, sections 0 to 2 read "Skipped" and section 3 reads 1. Without skipped
    // rows, the default numbering from 1 applies.
    if (orientation == Qt::Vertical && section >= 0 && role == Qt::DisplayRole && !skippedRows_.isEmpty()) {
        // Skipped rows are told apart from the rows read, which are numbered from 1.
        if (section < skippedRows_.size())
            return QCoreApplication::translate("importer", "Skipped");
        return section - int(skippedRows_.size()) + 1;
    }
    if (orientation != Qt::Horizontal || section < 0 || section >= columns_.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    const ImportColumn &column = *columns_[section];
    if (role == Qt::DisplayRole)
        return column.column_name;
    if (role == Qt::DecorationRole && !column.input_column_type.isEmpty())
        return ImportUtils::imageForLetter(column.input_column_type);
    return {};
}
