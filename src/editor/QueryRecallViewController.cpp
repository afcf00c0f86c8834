/*
 * Builds the Query History window: a search field and a connection menu that set the controller's
 * filter, the model's table, a detail pane for the selected row and a Clear History button. User
 * edits reach the controller only while loading_ is false. loadUp sets that flag while it copies
 * the controller's search, connections and filter back into the widgets, so those copies do not
 * feed back. Selecting a row fills the detail pane with a coloured copy of the statement. A
 * double-click, Return or the row menu hands the statement text to selectedQuery_.
 */
#include "editor/QueryRecallViewController.h"

#include "editor/QueryRecallTableModel.h"
#include "editor/QueryRecallTableView.h"
#include "kit/LabelImages.h"
#include "kit/LabeledTextField.h"
#include "kit/ScreenPlacement.h"
#include "platform/NotificationCenter.h"
#include "platform/Preferences.h"
#include "platform/UserDefaults.h"
#include "sql/SQLInterpreter.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

namespace
{

QString text(const char *key)
{
    return QCoreApplication::translate("queryrecall", key);
}

bool isReservedRole(quint64 role)
{
    // Inclusive ranges of interpreter component types that are coloured as reserved. The values 10
    // and 11 lie between the ranges and are checked separately for the context colour.
    return (role >= 1 && role <= 9) || (role >= 20 && role <= 29);
}

} // namespace

QueryRecallViewController::QueryRecallViewController(QWidget *parent)
    : QWidget(parent, Qt::Window), model_(new QueryRecallTableModel(this)), searchField_(new QLineEdit(this)),
      connections_(new QComboBox(this)), tableView_(new QueryRecallTableView(this)),
      detailView_(new QWidget(this)), detailSql_(new QTextEdit(detailView_)),
      detailDate_(new QLabel(detailView_)), detailConnection_(new LabeledTextField(detailView_)),
      clearButton_(new QPushButton(text("Clear History"), this))
{
    setWindowTitle(text("Query History"));
    resize(620, 520);
    searchField_->setPlaceholderText(text("Search"));
    searchField_->setClearButtonEnabled(true);
    auto *top = new QHBoxLayout;
    top->addWidget(searchField_, 1);
    top->addWidget(connections_);

    tableView_->setModel(model_);
    tableView_->setSelectionBehavior(QAbstractItemView::SelectRows);
    tableView_->setSelectionMode(QAbstractItemView::SingleSelection);
    tableView_->setDragEnabled(true);
    tableView_->setDragDropMode(QAbstractItemView::DragOnly);
    tableView_->setWordWrap(true);
    tableView_->verticalHeader()->hide();
    tableView_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Three whole lines of the statement a row, none cut through.
    const QFontMetrics lines(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // With a line spacing of 15 pixels, a row is 3 × 15 + 8 = 53 pixels high, and the Fixed mode
    // keeps word wrap from changing that.
    tableView_->verticalHeader()->setDefaultSectionSize(3 * lines.lineSpacing() + 8);
    tableView_->horizontalHeader()->setSectionResizeMode(QueryRecallTableModel::statementColumn,
                                                         QHeaderView::Stretch);
    tableView_->horizontalHeader()->setSectionResizeMode(QueryRecallTableModel::storeColumn,
                                                         QHeaderView::ResizeToContents);

    detailSql_->setReadOnly(true);
    detailSql_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    auto *details = new QVBoxLayout(detailView_);
    details->setContentsMargins(0, 0, 0, 0);
    auto *facts = new QHBoxLayout;
    facts->addWidget(detailConnection_, 1);
    facts->addWidget(detailDate_);
    details->addLayout(facts);
    details->addWidget(detailSql_);
    // Hidden until a row is selected; selectionChanged shows and hides it from then on.
    detailView_->hide();

    auto *splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(tableView_);
    splitter->addWidget(detailView_);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 1);

    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(clearButton_);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(splitter, 1);
    layout->addLayout(bottom);

    connect(searchField_, &QLineEdit::textChanged, this, [this](const QString &search) {
        // loading_ keeps loadUp's own setText from writing the search back into the controller.
        if (controller_ && !loading_)
            controller_->setSearch(search);
    });
    connect(connections_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!controller_ || loading_ || index < 0)
            return;
        // Index 0 is All connections, so index i is the controller's connection i - 1. value()
        // gives a null pointer when that is out of range, which means no filter.
        controller_->setConnection(index == 0 ? nullptr : controller_->connections().value(index - 1));
    });
    // A statement goes to the editor on a double-click, on Return and from the context menu.
    connect(tableView_, &QTableView::doubleClicked, this,
            [this](const QModelIndex &index) { doubleClick(index.row()); });
    // The filter catches Return and Enter on the table before the table handles them itself.
    tableView_->installEventFilter(this);
    tableView_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tableView_, &QWidget::customContextMenuRequested, this, &QueryRecallViewController::showRowMenu);
    connect(clearButton_, &QPushButton::clicked, this, &QueryRecallViewController::clear);
    connect(tableView_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &QueryRecallViewController::selectionChanged);
    // Also hooked to resets, so the detail pane follows the selection that a reset clears.
    connect(model_, &QAbstractItemModel::modelReset, this, &QueryRecallViewController::selectionChanged);

    // Reads the colours before the first load. The observer keeps them current and reloads on each
    // later change.
    sqlEditorDefaultsUpdated();
    preferencesObserver_ =
        NotificationCenter::defaultCenter().addObserver(Preferences::sqlPreferenceUpdateNotification, nullptr,
                                                        [this](const auto &) { sqlEditorDefaultsUpdated(); });
}

QueryRecallViewController::~QueryRecallViewController()
{
    NotificationCenter::defaultCenter().removeObserver(preferencesObserver_);
    // Detaching keeps the controller from calling this window after it is gone.
    if (controller_)
        controller_->setDelegate(nullptr);
}

void QueryRecallViewController::setQueryRecallController(QueryRecallController *controller)
{
    // The previous controller is detached first, so it stops calling this window.
    if (controller_)
        controller_->setDelegate(nullptr);
    controller_ = controller;
    if (controller_)
        controller_->setDelegate(this);
    model_->setController(controller_);
    loadUp();
}

void QueryRecallViewController::orderOut()
{
    // Statements that ran wait for the delayed save before the list holds them: the user who opens
    // the history right after running one looks for it, so it is saved now.
    if (controller_ && controller_->savePending())
        controller_->store();
    // It opens beside the document window it was asked from, not in a corner of the screen; where there
    // is no room beside it, it leaves that window's toolbar free.
    QWidget *from = QApplication::activeWindow();
    // Placement happens only when this window is hidden and another window with a screen is
    // active. An open history window is just raised.
    if (!isVisible() && from && from != this && from->screen()) {
        const auto *mainWindow = qobject_cast<const QMainWindow *>(from);
        const QWidget *content = mainWindow ? mainWindow->centralWidget() : nullptr;
        // The top of the document's content in global coordinates, or the window's own top when it
        // is not a main window with a central widget.
        const int contentTop = content ? content->mapToGlobal(QPoint(0, 0)).y() : from->geometry().top();
        ScreenPlacement::placeOnScreen(this, ScreenPlacement::beside(from->frameGeometry(), frameSize(),
                                                                     from->screen()->availableGeometry(),
                                                                     contentTop));
    }
    show();
    raise();
    activateWindow();
}

void QueryRecallViewController::sqlEditorDefaultsUpdated()
{
    const UserDefaults &defaults = UserDefaults::standard();
    normal_ = QColor(defaults.stringForKey(PreferenceKey::syntaxNormalColor));
    reserved_ = QColor(defaults.stringForKey(PreferenceKey::syntaxReservedColor));
    context_ = QColor(defaults.stringForKey(PreferenceKey::syntaxContextColor));
    literal_ = QColor(defaults.stringForKey(PreferenceKey::syntaxLiteralColor));
    comment_ = QColor(defaults.stringForKey(PreferenceKey::syntaxCommentColor));
    // The reload resets the model, which clears the selection and hides the detail pane. The next
    // selection draws with the new colours.
    loadUp();
}

void QueryRecallViewController::loadUp()
{
    // Set for the whole reload: clearing and refilling the combo and setting the search text emit
    // signals that the handlers then ignore.
    loading_ = true;
    model_->reload();
    connections_->clear();
    connections_->addItem(text("All connections"));
    if (controller_) {
        // The text is set only when it differs, so the field's cursor stays put on a reload caused
        // by typing.
        if (searchField_->text() != controller_->search())
            searchField_->setText(controller_->search());
        // Stays at 0, All connections, when no filter is set or the filter's connection is not in
        // the list.
        int selected = 0;
        const QList<ConnectionParametersPtr> connections = controller_->connections();
        for (int i = 0; i < connections.size(); ++i) {
            const unsigned label = unsigned(connections.at(i)->label());
            // Label 0 adds the name without a mark.
            if (label == 0)
                connections_->addItem(connections.at(i)->connectionName());
            else
                connections_->addItem(LabelImages::markForLabel(label), connections.at(i)->connectionName());
            if (controller_->connection() && connections.at(i)->isEqualTo(*controller_->connection()))
                selected = i + 1;
        }
        connections_->setCurrentIndex(selected);
    }
    // Follows the filtered row count, although Clear History also removes unretained entries
    // outside the filter.
    clearButton_->setEnabled(controller_ && controller_->queryCount() > 0);
    loading_ = false;
}

QString QueryRecallViewController::queryForRow(int row) const
{
    return model_->queryForRow(row);
}

QTextDocument *QueryRecallViewController::colouredQuery(int row, QObject *owner) const
{
    // The document is owned by owner. Each component's text is inserted with its own colour, so
    // the document spells out the statement piece by piece.
    auto *document = new QTextDocument(owner);
    document->setDefaultFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    QTextCursor cursor(document);
    for (const auto &component :
         SQLInterpreter().interpreteComponents(controller_->componentsForQueryAt(row))) {
        const SQLParserComponentPtr &parsed = component->parserComponent();
        QColor color = normal_;
        // The checks run in this order. A comment never takes a reserved or literal colour, and a
        // literal takes the literal colour only when its interpreter type is neither reserved nor
        // context.
        if (parsed->parserComponentType() == SQLParserComponent::Comment)
            color = comment_;
        else if (isReservedRole(component->interpreterComponentType()))
            color = reserved_;
        else if (component->interpreterComponentType() == 10 || component->interpreterComponentType() == 11)
            color = context_;
        else if (parsed->parserComponentType() == SQLParserComponent::Literal)
            color = literal_;
        QTextCharFormat format;
        format.setForeground(color);
        cursor.insertText(parsed->string(), format);
    }
    return document;
}

QString QueryRecallViewController::dateText(int row) const
{
    const QDateTime date = QueryRecallController::dateFromReferenceSeconds(controller_->dateForQueryAt(row));
    // The stored seconds become a UTC time, which is shown in local time in the locale's short
    // form.
    return QLocale().toString(date.toLocalTime(), QLocale::ShortFormat);
}

void QueryRecallViewController::selectionChanged()
{
    const QModelIndexList rows = tableView_->selectionModel()->selectedRows();
    // With single selection this is the first selected row, or -1 when there is none, which hides
    // the pane.
    const int row = rows.isEmpty() ? -1 : rows.first().row();
    if (!controller_ || row < 0 || row >= controller_->queryCount()) {
        detailView_->hide();
        return;
    }
    // The new document has detailSql_ as its owner, so it lives as long as the text view.
    detailSql_->setDocument(colouredQuery(row, detailSql_));
    detailDate_->setText(dateText(row));
    const ConnectionParametersPtr connection = controller_->connectionParametersForQueryAt(row);
    detailConnection_->setText(connection->connectionName());
    detailConnection_->setLabel(unsigned(connection->label()));
    detailView_->show();
}

void QueryRecallViewController::doubleClick(int row)
{
    // Does nothing when no selectedQuery_ callback is set or the row is out of range. The callback
    // gets the statement with its line breaks.
    if (!controller_ || row < 0 || row >= controller_->queryCount() || !selectedQuery_)
        return;
    selectedQuery_(queryForRow(row));
}

QMenu *QueryRecallViewController::rowMenu(int row)
{
    auto *menu = new QMenu(this);
    // Deleted when it closes, so each right-click builds a fresh menu.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction *insert = menu->addAction(text("Insert in SQL Editor"), this, [this, row] { doubleClick(row); });
    // The action is shown but disabled when no callback could take the statement.
    insert->setEnabled(controller_ && row >= 0 && row < controller_->queryCount() && selectedQuery_);
    return menu;
}

void QueryRecallViewController::showRowMenu(const QPoint &position)
{
    const QModelIndex index = tableView_->indexAt(position);
    if (!index.isValid())
        return;
    // Moves the current index to the clicked row before the menu opens.
    tableView_->setCurrentIndex(index);
    rowMenu(index.row())->popup(tableView_->viewport()->mapToGlobal(position));
}

bool QueryRecallViewController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == tableView_ && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Keypad Enter carries KeypadModifier, which is masked off; any other modifier leaves the
        // key to the table. Returning true keeps the table from handling the key as well.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier &&
            tableView_->currentIndex().isValid()) {
            doubleClick(tableView_->currentIndex().row());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void QueryRecallViewController::clear()
{
    auto *alert = new QMessageBox(
        QMessageBox::Warning, text("Are you sure you want to remove all query history?"),
        text("Are you sure you want to remove all query history?"), QMessageBox::NoButton, this);
    alert->setInformativeText(
        text("This removes all Query Recall history, regardless of your search or connection "
             "filter and cannot be undone.\nNote that statements marked in the 'Retain' "
             "column will not be removed."));
    QPushButton *remove = alert->addButton(text("Remove"), QMessageBox::DestructiveRole);
    alert->addButton(text("Cancel"), QMessageBox::RejectRole);
    alert->setDefaultButton(remove);
    // Window-modal and opened with open(), so the alert does not block the event loop, and the
    // answer arrives through finished.
    alert->setWindowModality(Qt::WindowModal);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    connect(alert, &QMessageBox::finished, this, [this, alert, remove] {
        // Only the Remove button clears the history. Cancel, Escape or closing the alert leaves it
        // as it is.
        if (alert->clickedButton() == remove && controller_)
            controller_->clear();
    });
    alert->open();
}

void QueryRecallViewController::keyPressEvent(QKeyEvent *event)
{
    // Escape and the platform's Close shortcut both close the window. Find moves to the search
    // field with its text selected.
    if (event->key() == Qt::Key_Escape || event->matches(QKeySequence::Close)) {
        close();
        return;
    }
    if (event->matches(QKeySequence::Find)) {
        searchField_->setFocus();
        searchField_->selectAll();
        return;
    }
    QWidget::keyPressEvent(event);
}
