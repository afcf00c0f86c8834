#include "resultset/ResultsetViewController.h"

#include "kit/DragAndDroppableTableView.h"
#include "kit/DragAndDroppableTableViewOtherView.h"
#include "kit/DragAndDroppableTableViewSourceView.h"
#include "kit/ShortcutVisualizer.h"
#include "resultset/GridCommandRules.h"
#include "resultset/GridQuickFilterBar.h"
#include "resultset/GridRowsText.h"
#include "resultset/GridSheets.h"
#include "resultset/QuickFilterView.h"
#include "resultset/ResultsetController.h"
#include "resultset/ResultsetHeaderView.h"
#include "resultset/ResultsetRowNumberDelegate.h"
#include "resultset/ResultsetSplitView.h"
#include "resultset/ResultsetTableModel.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFontDatabase>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOption>
#include <QTableView>
#include <QThread>
#include <QVBoxLayout>

#include <algorithm>

namespace
{
QFont cellFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSize(11);
    return font;
}
} // namespace

ResultsetViewController::ResultsetViewController(QObject *parent)
    : PaneViewController(parent), keys_(*this), cellEditors_(*this), drags_(*this, this),
      contextMenu_(*this, this), recordEditing_(*this), removal_(*this, this)
{
    auto *gridPane = new QWidget;
    auto *layout = new QVBoxLayout(gridPane);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The kit grid: drags cells out as filter items and dims the rest while a drag lasts.
    tableView_ = new DragAndDroppableTableView(gridPane);
    layout->addWidget(tableView_);
    rowLimitNotice_ = new QLabel(gridPane);
    rowLimitNotice_->setContentsMargins(6, 3, 6, 3);
    rowLimitNotice_->setWordWrap(true);
    rowLimitNotice_->hide();
    layout->addWidget(rowLimitNotice_);
    staleRowsNotice_ = new QLabel(gridPane);
    staleRowsNotice_->setContentsMargins(6, 3, 6, 3);
    staleRowsNotice_->setWordWrap(true);
    staleRowsNotice_->hide();
    layout->addWidget(staleRowsNotice_);
    sheets_ = new GridSheets(
        *this,
        [this] {
            quickFilterBar_->load();
            quickFilterBar_->fit(true);
        },
        this);
    quickFilterBar_ = new GridQuickFilterBar(*this, *sheets_, gridPane, this);
    QWidget *view = quickFilterBar_->view();
    setView(view);
    ShortcutVisualizer::setDelegateForView(view, this);

    tableModel_ = new ResultsetTableModel(this);
    tableView_->setModel(tableModel_);
    tableView_->setFrameShape(QFrame::NoFrame);
    tableView_->setSelectionBehavior(QAbstractItemView::SelectRows);
    tableView_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tableView_->setWordWrap(false);
    tableView_->setFont(cellFont());
    tableView_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    tableView_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    tableView_->verticalHeader()->hide();
    tableView_->verticalHeader()->setDefaultSectionSize(QFontMetrics(cellFont()).height() + 4);
    tableView_->setItemDelegateForColumn(0, new ResultsetRowNumberDelegate(tableView_));

    auto *header = new ResultsetHeaderView(tableView_);
    tableView_->setHorizontalHeader(header);
    header->setSectionsMovable(true);
    header->setSectionsClickable(true);
    header->setHighlightSections(false);
    header->setMinimumSectionSize(GridColumnLayout::rowNumberColumnWidth);
    header->setStretchLastSection(false);
    columns_ = std::make_unique<GridColumnLayout>(static_cast<GridAccess &>(*this), this);
    QScrollBar *scrollBar = tableView_->verticalScrollBar();
    connect(scrollBar, &QScrollBar::valueChanged, this, &ResultsetViewController::reportVisibleRange);
    connect(scrollBar, &QScrollBar::rangeChanged, this, &ResultsetViewController::reportVisibleRange);
    tableView_->viewport()->installEventFilter(this);
    setUpEditing();
    setUpKeys();
    if (auto *grid = qobject_cast<DragAndDroppableTableView *>(tableView_.data()))
        grid->setDragDelegate(this);
    tableModel_->setPasteboardWriter(
        [this](const QModelIndexList &indexes) { return drags_.pasteboardFor(indexes); });
    buildColumns();
}

ResultsetViewController::~ResultsetViewController()
{
    // The window may keep the view longer than this controller lives.
    ShortcutVisualizer::setDelegateForView(view(), nullptr);
}

void ResultsetViewController::setResultsetController(ResultsetController *resultsetController)
{
    resultsetController_ = resultsetController;
    resultsetReset();
}

void ResultsetViewController::detachModel()
{
    setResultsetController(nullptr);
}

void ResultsetViewController::resultsetReset()
{
    removal_.reset();
    staleRowsNotice_->hide();
    Q_ASSERT_X(QThread::currentThread() == qApp->thread(), "ResultsetViewController::resultsetReset",
               "the grid is rebuilt for a new result on the main thread only");
    buildColumns();
    quickFilterBar_->load();
    quickFilterBar_->fit(false);
}

void ResultsetViewController::buildColumns()
{
    {
        GridColumnLayout::Arranging arranging(*columns_);
        tableModel_->reset(resultsetController_);
        columns_->build();
    }
    showRowLimitNotice();
    reportVisibleRange();
}

void ResultsetViewController::resultsetUpdated()
{
    {
        GridColumnLayout::Arranging arranging(*columns_);
        const int horizontal = tableView_->horizontalScrollBar()->value();
        const int vertical = tableView_->verticalScrollBar()->value();
        tableModel_->noteNumberOfRowsChanged();
        quickFilterBar_->update();
        quickFilterBar_->fit(false);
        columns_->rowsChanged();
        tableView_->horizontalScrollBar()->setValue(horizontal);
        tableView_->verticalScrollBar()->setValue(vertical);
    }
    showRowLimitNotice();
    reportVisibleRange();
}

void ResultsetViewController::showRowLimitNotice()
{
    const bool stopped = resultsetController_ && resultsetController_->stoppedAtRowLimit();
    if (stopped)
        rowLimitNotice_->setText(
            QCoreApplication::translate(
                "resultset", "The result stops at the row limit: only its first %1 rows are shown.")
                .arg(QLocale().toString(tableModel_->rowCount())));
    rowLimitNotice_->setVisible(stopped);
}

void ResultsetViewController::markRowsStale(const QString &why)
{
    staleRowsNotice_->setText(why);
    staleRowsNotice_->show();
}

void ResultsetViewController::resultsetQuickFilterOrSortUpdated()
{
    staleRowsNotice_->hide();
    tableView_->scrollToTop();
    tableView_->horizontalScrollBar()->setValue(0);
}

// Qt views take each removal as it comes: there is no batch to begin.
void ResultsetViewController::resultsetWillUpdate() {}

void ResultsetViewController::resultsetCancelledUpdate()
{
    cancelTableViewUpdates();
}

void ResultsetViewController::cancelTableViewUpdates()
{
    tableModel_->noteNumberOfRowsChanged();
}

void ResultsetViewController::resultsetRemovedRowAt(qint64 row)
{
    tableModel_->rowRemoved(int(row - 1));
    removal_.rowRemoved();
    reportVisibleRange();
}

void ResultsetViewController::resultsetWillBeOrderedOut()
{
    columns_->store();
}

void ResultsetViewController::reportVisibleRange()
{
    if (!resultsetController_ || columns_->arranging())
        return;
    const int rows = tableModel_->rowCount();
    const int first = rows > 0 ? std::max(0, tableView_->rowAt(0)) : 0;
    const int bottom = tableView_->rowAt(tableView_->viewport()->height() - 1);
    const int last = bottom >= 0 ? bottom : rows - 1;
    const qint64 length = rows > 0 ? std::max(0, last - first + 1) : 0;
    resultsetController_->willDisplayRange(qint64(first) + 1, length);
}

bool ResultsetViewController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == tableView_->viewport()) {
        if (event->type() == QEvent::Resize)
            reportVisibleRange();
        if ((event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) &&
            !keys_.mayPress(static_cast<QMouseEvent *>(event)->position().toPoint()))
            return true;
    }
    if (watched == tableView_ && event->type() == QEvent::KeyPress &&
        keys_.keyPressed(static_cast<QKeyEvent *>(event)))
        return true;
    return PaneViewController::eventFilter(watched, event);
}

void ResultsetViewController::encodeInferfaceState(QVariantMap &archive) const
{
    columns_->encodeInterfaceState(archive);
}

void ResultsetViewController::decodeInferfaceState(const QVariantMap &archive)
{
    columns_->decodeInterfaceState(archive);
}

void ResultsetViewController::setDefaultInterfaceState()
{
    tableView_->scrollToTop();
    tableView_->horizontalScrollBar()->setValue(0);
}

void ResultsetViewController::selectResultset(QObject *)
{
    tableView_->setFocus();
    if (!tableView_->selectionModel()->hasSelection() && tableModel_->rowCount() > 0)
        tableView_->selectRow(0);
}

void ResultsetViewController::refresh(QObject *)
{
    if (resultsetController_)
        resultsetController_->refresh();
}

QList<VisualShortcut> ResultsetViewController::visualShortcuts()
{
    VisualShortcut shortcut = VisualShortcut::visualShortCutWithView(
        tableView_, QRect(50, 50, 50, 50), QStringLiteral("l"), Qt::ControlModifier | Qt::AltModifier, true);
    shortcut.subTitle = QCoreApplication::translate("infopanel", "Select the resultset");
    QList<VisualShortcut> shortcuts{shortcut};
    shortcuts += quickFilterBar_->visualShortcuts();
    return shortcuts;
}

bool ResultsetViewController::validateAction(const QString &action) const
{
    return GridCommandRules::enabled(action, {resultsetController_, *tableView_, *sheets_,
                                              *quickFilterBar_->quickFilterController(), cellEditors_});
}

QString ResultsetViewController::selectedRowsText() const
{
    return GridRowsText::selectedRows(*tableView_);
}

void ResultsetViewController::copy(QObject *)
{
    GridRowsText::copySelectedRows(*tableView_);
}
