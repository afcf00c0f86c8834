#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QPixmap>
#include <QStringList>

#include <functional>

class ResultsetController;

// The grid's table model over the result-set model. Column 0 is the row-number column "_ROWNUM_COL";
// every other column is identified by the backend's unique column name and titled by its label; columns
// of numbers are right-aligned. Grid rows count from 0, the result-set model's from 1. A data cell holding
// SQL NULL (of any type, large objects included) has no display value, so it stays apart from an empty
// text. A row write the database refused marks the cell it refused and the row's number.
class ResultsetTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    static const QString rowNumberColumn; // "_ROWNUM_COL"
    // True for the cell whose pending value a row write the database refused failed on, and for that
    // row's row-number cell; their tool tip is the database's reason.
    static constexpr int RefusedRole = Qt::UserRole + 1;
    // The text an editor opens the cell with, and what it hands back untouched: the shown text, but for a
    // date or time the pattern shows only part of, which opens whole (a hidden time, seconds, fraction),
    // so that what is typed back is what was seen. Asks the database: for an editor, not for painting.
    static constexpr int EditorTextRole = Qt::UserRole + 2;

    explicit ResultsetTableModel(QObject *parent = nullptr);

    // Takes the columns and the row count of the result-set model (or none).
    void reset(ResultsetController *resultsetController);
    // Takes the model's new row count: added rows are inserted, fewer rows reset the rows.
    void noteNumberOfRowsChanged();
    // One row (0-based) went from the result-set model.
    void rowRemoved(int row);
    // A new row (0-based) came into the result-set model there.
    void rowInserted(int row);
    // The row's values changed (written, or an edit dropped).
    void rowChanged(int row);
    // Header decorations of sorted columns, by identifier.
    void setSortImages(const QHash<QString, QPixmap> &images);

    // The database refused to write the row (0-based) being edited, on the value of the column (-1: it
    // did not say which), for this reason. The cell and the row's number are marked, and say why, until
    // something is typed again or the row's edit ends.
    void setRefusedEdit(int row, int column, const QString &message);
    void clearRefusal();
    // The row's edit ended (written or dropped): its refusal goes.
    void editEnded();
    // The refused row while its edit lasts; -1 otherwise.
    int refusedRow() const;
    QString refusalMessage() const { return refusalMessage_; }

    QString identifier(int column) const;
    // The column with that identifier; -1 when there is none.
    int columnForIdentifier(const QString &identifier) const;
    QStringList identifiers() const { return identifiers_; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    // Data cells of an editable result take typed values; whether a cell may start editing is the
    // result-set model's to say when editing starts.
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    // Cells may be dragged once a writer puts them on the drag's pasteboard (null refuses the drag).
    using PasteboardWriter = std::function<QMimeData *(const QModelIndexList &)>;
    void setPasteboardWriter(PasteboardWriter writer) { pasteboardWriter_ = std::move(writer); }
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    // The row (0-based) the result-set model edits now; -1 when none.
    int editedRow() const;
    bool isRefusedCell(const QModelIndex &index) const;
    bool isNull(const QVariant &value, const QString &column, int row) const;

    ResultsetController *resultsetController_ = nullptr;
    QStringList identifiers_;
    QStringList titles_;
    QList<bool> numberColumns_;
    int rowCount_ = 0;
    bool editable_ = false;
    QHash<QString, QPixmap> sortImages_;
    PasteboardWriter pasteboardWriter_;
    int refusedRow_ = -1;
    int refusedColumn_ = -1;
    QString refusalMessage_;
    // What the result-set model shows for a binary value.
    QString binaryText_;
};
