/*
 * A window-modal sheet lists stored filter names in a one-column table, where a name can be
 * renamed in place and the selected one deleted. names_ is the sheet's copy of the backend's
 * names. NamesModel reads names_ directly and turns an edit into rename. reloadList refills names_
 * from the StoredFilters that the access function returns on each call, which may be null. When
 * the sheet finishes it deletes itself, so a sheet runs once.
 */
#include "resultset/EditedStoredFilters.h"

#include "resultset/StoreQuickFilter.h"
#include "resultset/StoredFilters.h"

#include <QAbstractListModel>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace
{
QString text(const char *key)
{
    return QCoreApplication::translate("quickfilter", key);
}
} // namespace

// The names, editable in place; an edit asks the sheet to rename.
class EditedStoredFilters::NamesModel : public QAbstractListModel
{
public:
    // Parented to the sheet, so it dies with it, and the reference it keeps to the sheet stays
    // valid for its life.
    explicit NamesModel(EditedStoredFilters &sheet) : QAbstractListModel(&sheet), sheet_(sheet) {}

    // names_ is already changed and the model keeps no copy, so an empty reset is enough to make
    // the view read it again.
    void reload()
    {
        beginResetModel();
        endResetModel();
    }
    int rowCount(const QModelIndex &parent = {}) const override
    {
        // A flat list: only the invisible root has rows.
        return parent.isValid() ? 0 : int(sheet_.names_.size());
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
            return {};
        // QStringList::value gives an empty string for an out-of-range row.
        return sheet_.names_.value(index.row());
    }
    QVariant headerData(int, Qt::Orientation orientation, int role) const override
    {
        return orientation == Qt::Horizontal && role == Qt::DisplayRole ? text("Stored filters") : QVariant();
    }
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable
                               : Qt::NoItemFlags;
    }
    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        if (!index.isValid() || role != Qt::EditRole)
            return false;
        // The edit goes to the backend through the sheet; a false answer tells the view the value
        // was not taken.
        return sheet_.rename(index.row(), value.toString());
    }

private:
    EditedStoredFilters &sheet_;
};

// A table that can hand the name being typed to its model before the sheet ends.
class EditedStoredFilters::CommittingTableView : public QTableView
{
public:
    using QTableView::QTableView;

    // Finds the open editor by asking each row for its index widget. Committing it calls the
    // model's setData, and so rename, before the editor closes.
    void commitEditing()
    {
        if (state() != QAbstractItemView::EditingState)
            return;
        for (int row = 0; row < model()->rowCount(); ++row) {
            if (QWidget *editor = indexWidget(model()->index(row, 0))) {
                commitData(editor);
                closeEditor(editor, QAbstractItemDelegate::NoHint);
                return;
            }
        }
    }
};

EditedStoredFilters::EditedStoredFilters(QWidget *parent)
    : QDialog(parent), namesModel_(new NamesModel(*this)), dataview_(new CommittingTableView(this)),
      removeButton_(new QPushButton(text("Delete"), this)), notice_(new QLabel(this))
{
    setWindowTitle(text("Edit Stored Filters"));
    // Window-modal: it blocks only the window it belongs to.
    setWindowModality(Qt::WindowModal);
    auto *layout = new QVBoxLayout(this);
    dataview_->setModel(namesModel_);
    dataview_->setSelectionBehavior(QAbstractItemView::SelectRows);
    dataview_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Editing starts on a double-click, the platform edit key, or a click on a row already
    // selected.
    dataview_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                               QAbstractItemView::SelectedClicked);
    dataview_->verticalHeader()->hide();
    dataview_->horizontalHeader()->setStretchLastSection(true);
    dataview_->setShowGrid(false);
    dataview_->setMinimumSize(320, 200);
    layout->addWidget(dataview_, 1);
    // Holds the refusal text for an unusable name. It is shown only after such a refusal and
    // hidden on the next accepted attempt.
    notice_->setStyleSheet(QStringLiteral("color: #c0392b;"));
    notice_->setWordWrap(true);
    notice_->hide();
    layout->addWidget(notice_);
    auto *buttons = new QHBoxLayout;
    // Without auto-default, Return in the sheet goes to Close, the default button, never to
    // Delete.
    removeButton_->setAutoDefault(false);
    auto *close = new QPushButton(text("Close"), this);
    close->setDefault(true);
    buttons->addWidget(removeButton_);
    buttons->addStretch();
    buttons->addWidget(close);
    layout->addLayout(buttons);
    connect(removeButton_, &QPushButton::clicked, this, &EditedStoredFilters::deleteAction);
    connect(close, &QPushButton::clicked, this, &EditedStoredFilters::closeAction);
    connect(dataview_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &EditedStoredFilters::updateRemoveButton);
    // Each finished sheet schedules its own deletion.
    connect(this, &QDialog::finished, this, &QObject::deleteLater);
}

void EditedStoredFilters::runModalOnWindow(QWidget *window, FiltersAccess storedFilters)
{
    storedFilters_ = std::move(storedFilters);
    // Moved under the given window with its flags kept, and modality set again so that it blocks
    // the new window.
    if (window && parentWidget() != window) {
        setParent(window, windowFlags());
        setWindowModality(Qt::WindowModal);
    }
    // open() returns at once; the list is filled right after the sheet shows.
    open();
    reloadList();
}

void EditedStoredFilters::reloadList()
{
    // The access function is asked again on each call, so the sheet sees when the backend changes
    // or goes away. With no backend the list is empty.
    StoredFilters *filters = storedFilters_ ? storedFilters_() : nullptr;
    names_ = filters ? filters->names() : QStringList();
    namesModel_->reload();
    updateRemoveButton();
}

bool EditedStoredFilters::rename(int row, const QString &newName)
{
    StoredFilters *filters = storedFilters_ ? storedFilters_() : nullptr;
    // No backend, a row out of range, or an unchanged name: nothing is asked and false is
    // returned.
    if (!filters || row < 0 || row >= names_.size() || newName == names_[row])
        return false;
    // A name StoreQuickFilter cannot use is refused here, with the notice, before the backend sees
    // it.
    if (!StoreQuickFilter::isUsableName(newName)) {
        notice_->setText(StoreQuickFilter::unusableNameMessage());
        notice_->show();
        return false;
    }
    notice_->hide();
    // The backend says itself why it refused a name (one in use); the list shows what it kept.
    const bool renamed = filters->rename(names_[row], newName);
    // names_ changes at once so the table shows the new name while the edit is still ending.
    if (renamed)
        names_[row] = newName;
    // Read again once the edit has ended: the table is still inside it.
    QMetaObject::invokeMethod(this, &EditedStoredFilters::reloadList, Qt::QueuedConnection);
    return renamed;
}

void EditedStoredFilters::deleteAction()
{
    StoredFilters *filters = storedFilters_ ? storedFilters_() : nullptr;
    const int row = selectedRow();
    // selectedRow gives -1 when nothing is selected.
    if (!filters || row < 0 || row >= names_.size())
        return;
    // Removed by name, then the list is read again from the backend.
    filters->remove(names_[row]);
    reloadList();
}

void EditedStoredFilters::closeAction()
{
    // A name still being typed is committed first, or closing would drop it.
    dataview_->commitEditing();
    done(0);
}

QTableView *EditedStoredFilters::dataview() const
{
    return dataview_;
}

int EditedStoredFilters::selectedRow() const
{
    const QModelIndexList rows = dataview_->selectionModel()->selectedRows();
    // Single selection, so the first selected row is the only one.
    return rows.isEmpty() ? -1 : rows.first().row();
}

void EditedStoredFilters::updateRemoveButton()
{
    // Delete is enabled only while a row is selected.
    removeButton_->setEnabled(selectedRow() >= 0);
}
