/*
 * Builds the preview pane: a message, a choice of source or converted values, the grid on an
 * ImportPreviewTableModel, and a busy view. update shows the busy view until the controller has a
 * preview, and then reloads the grid. A click on a cell or a header selects that whole column and
 * tells the delegate. selectColumn, called by pages, selects without telling it.
 */
#include "transfer/ImportPreviewViewController.h"

#include "transfer/ImportController.h"
#include "transfer/ImportPreviewTableModel.h"
#include "transfer/ImportPreviewViewControllerDelegate.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QProgressBar>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

namespace
{
QString text(const char *key)
{
    return QCoreApplication::translate("importer", key);
}
} // namespace

ImportPreviewViewController::ImportPreviewViewController()
{
    view_ = new QWidget;
    auto *layout = new QVBoxLayout(view_);
    layout->setContentsMargins(0, 0, 0, 0);
    message_ = new QLabel;
    message_->setWordWrap(true);
    layout->addWidget(message_);

    sourceSelectBox_ = new QWidget;
    auto *choices = new QHBoxLayout(sourceSelectBox_);
    choices->setContentsMargins(0, 0, 0, 0);
    sourceSelect_ = new QButtonGroup(sourceSelectBox_);
    // The buttons take ids 0 (source values) and 1 (converted values). reloadPreview reads id 1 as
    // converted.
    const char *names[] = {QT_TRANSLATE_NOOP("importer", "Source values"),
                           QT_TRANSLATE_NOOP("importer", "Converted values")};
    for (int row = 0; row < 2; ++row) {
        auto *choice = new QRadioButton(text(names[row]));
        sourceSelect_->addButton(choice, row);
        choices->addWidget(choice);
    }
    choices->addStretch();
    sourceSelect_->button(0)->setChecked(true);
    // Hidden until setDisplayTargetFormatSupported(true); while hidden, the grid shows source
    // values.
    sourceSelectBox_->hide();
    layout->addWidget(sourceSelectBox_);

    model_ = new ImportPreviewTableModel(view_);
    table_ = new QTableView;
    table_->setModel(model_);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A click selects one whole column, matching the column choice on the pages.
    table_->setSelectionBehavior(QAbstractItemView::SelectColumns);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setWordWrap(false);
    table_->setTextElideMode(Qt::ElideRight);
    table_->horizontalHeader()->setMinimumSectionSize(100);
    table_->horizontalHeader()->setDefaultSectionSize(130);
    // Rows take just the font's height plus 4 pixels, since cells never wrap.
    table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 4);
    table_->setMinimumHeight(140);
    layout->addWidget(table_, 1);

    waitView_ = new QWidget;
    auto *wait = new QVBoxLayout(waitView_);
    waitWheel_ = new QProgressBar;
    waitWheel_->setTextVisible(false);
    waitWheel_->setMaximumWidth(160);
    wait->addStretch();
    wait->addWidget(waitWheel_, 0, Qt::AlignCenter);
    wait->addStretch();
    waitView_->hide();
    layout->addWidget(waitView_, 1);

    QObject::connect(sourceSelect_, &QButtonGroup::idClicked, view_, [this] { reloadPreview(); });
    // A click on any cell counts as choosing its column.
    QObject::connect(table_, &QTableView::clicked, view_,
                     [this](const QModelIndex &index) { columnClicked(index.column()); });
    QObject::connect(table_->horizontalHeader(), &QHeaderView::sectionClicked, view_,
                     [this](int column) { columnClicked(column); });
}

ImportPreviewViewController::~ImportPreviewViewController()
{
    delegate_ = nullptr;
    // A view placed in another widget is deleted by that widget; only a view with no parent is
    // deleted here.
    if (view_ && !view_->parent())
        delete view_;
}

void ImportPreviewViewController::setImportController(ImportController *controller)
{
    importController_ = controller;
    model_->setImportController(controller);
}

void ImportPreviewViewController::setDisplayTargetColumns(bool display)
{
    model_->setDisplayTargetColumns(display);
    reloadPreview();
}

void ImportPreviewViewController::setDisplayTargetFormatSupported(bool supported)
{
    sourceSelectBox_->setVisible(supported);
    // Hiding the choice also resets it to source values, so the converted view is not left on
    // unseen.
    if (!supported)
        sourceSelect_->button(0)->setChecked(true);
    reloadPreview();
}

void ImportPreviewViewController::setHideUnusedSourceColumns(bool hide)
{
    // Takes effect at the next reload.
    model_->setHideUnusedSourceColumns(hide);
}

void ImportPreviewViewController::setSourceMessage(const QString &message)
{
    message_->setText(message);
}

void ImportPreviewViewController::update()
{
    // Busy until there is a controller with a preview.
    const bool waiting = !importController_ || !importController_->hasPreview();
    // The view that goes is hidden before the other shows: a view that shows lays the window out at
    // once, and the two together would grow it.
    (waiting ? static_cast<QWidget *>(table_) : waitView_)->hide();
    (waiting ? waitView_ : static_cast<QWidget *>(table_))->show();
    // A range of 0 to 0 makes the bar a busy indicator; 0 to 1 stops it.
    waitWheel_->setRange(0, waiting ? 0 : 1);
    if (!waiting)
        reloadPreview();
}

void ImportPreviewViewController::reloadPreview()
{
    // isHidden checks the box's own flag, so the choice counts even while the window itself is not
    // shown.
    model_->setConverted(!sourceSelectBox_->isHidden() && sourceSelect_->checkedId() == 1);
    model_->reload();
    // The headers take the room of what the grid now holds ("Skipped" beside the lines left out) at
    // once, not at the window's next change of size, which may never come.
    table_->doItemsLayout();
    table_->scrollToTop();
}

// An index outside the grid's columns leaves nothing selected. The delegate is not told.
void ImportPreviewViewController::selectColumn(qint64 index)
{
    table_->clearSelection();
    if (index < 0 || index >= model_->columnCount())
        return;
    table_->selectColumn(int(index));
    // Scrolls to the column's first row so that it comes into view.
    table_->scrollTo(model_->index(0, int(index)));
}

void ImportPreviewViewController::columnClicked(int column)
{
    selectColumn(column);
    // Only a column the user clicked reaches the delegate.
    if (delegate_)
        delegate_->importPreviewViewControllerSelectedColumn(column);
}
