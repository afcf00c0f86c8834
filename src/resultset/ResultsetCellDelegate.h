#pragma once

#include <QStyledItemDelegate>

#include <functional>

class QMenu;

// Draws and edits the grid's data cells. NULL shows as a dimmed "NULL", apart from an empty text; a cell
// whose typed value the database refused is framed in red; the current cell is framed while the grid has
// the keyboard. Editing starts only where the grid allows it (asked when the editor would open), in place
// for a value of one short line and in the grid's popup editor for a longer one; a cell is written only
// when a key changed its editor's text. The delegate remembers whether the edit ended with Return, which
// moves on a row, and hands Tab and Shift+Tab in an editor to the grid, which moves to the next or
// previous cell. The editor's context menu holds the standard text commands and the grid's own items for
// the cell.
class ResultsetCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using Permission = std::function<bool(const QModelIndex &)>;
    using MenuItems = std::function<void(QMenu *, const QModelIndex &)>;
    using Tabbed = std::function<void(bool forward)>;
    using TooLongForLine = std::function<void(const QModelIndex &)>;

    ResultsetCellDelegate(Permission mayEdit, QObject *parent);

    // What a NULL cell shows.
    static QString nullText();

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    // Opens the in-place editor with the cell's whole value (ResultsetTableModel::EditorTextRole).
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    // Hands the editor's text to the cell only when it was changed: a value opened and left is never
    // written.
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    // Adds the grid's items to the context menu of an editor.
    void setEditorMenuItems(MenuItems items) { menuItems_ = std::move(items); }
    // Tab (forward) or Shift+Tab ended an edit: its text is handed over and the editor closed first.
    void setTabbed(Tabbed tabbed) { tabbed_ = std::move(tabbed); }
    // A value too long or of several lines for the in-place editor is handed here instead, for the popup
    // editor (called once the current event is done).
    void setTooLongForLine(TooLongForLine tooLong) { tooLong_ = std::move(tooLong); }
    // Whether the value is edited in the popup editor rather than in place: longer than a line is read,
    // or of several lines, which a line editor would join into one.
    static bool needsPopupEditor(const QString &value);
    // Whether the last edit ended with Return; cleared by the next edit.
    bool endedWithReturn() const { return endedWithReturn_; }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
    bool eventFilter(QObject *editor, QEvent *event) override;

private:
    Permission mayEdit_;
    MenuItems menuItems_;
    Tabbed tabbed_;
    TooLongForLine tooLong_;
    mutable bool endedWithReturn_ = false;
};
