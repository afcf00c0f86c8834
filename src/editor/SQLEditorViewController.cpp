/*
 * Drives one SQL text view with its find bar and ruler, handing the editor's commands (run,
 * explain, format, copy as, cancel) to the controller set through setSqlEditorController and
 * selecting the stretch a command picked. Changing the controller swaps the view's text storage,
 * so each document brings its own text, colours and undo history. The commands in validateAction's
 * lists are allowed only while the text view is its window's first responder, and the stateful
 * ones only when the controller agrees. The selection and scroll position go into an archive map
 * and come back from it, and notifications keep the font and the focus current.
 */
#include "editor/SQLEditorViewController.h"

#include "editor/SQLEditorControllerInterface.h"
#include "editor/SQLEditorFont.h"
#include "editor/SQLEditorRulerView.h"
#include "editor/SQLEditorTextStorage.h"
#include "editor/SQLTextView.h"
#include "kit/CommandRouter.h"
#include "kit/TextFindBar.h"
#include "platform/NotificationCenter.h"
#include "platform/Preferences.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QMenu>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>
#include <QVBoxLayout>

namespace
{
// Keys of the interface-state archive: the selection is stored as a "{location, length}" string,
// the visible rectangle as four numbers.
const QString selectedRangeKey = QStringLiteral("SQLEditor.selectedRange");
const QString visibleRectKey = QStringLiteral("SQLEditor.visibleRect");
// A longer remembered selection is not restored.
constexpr qint64 maximumRememberedSelection = 100000000;

// Translates in the same context as SQLEditorTexts::text, so the menu titles and the model's texts
// share one catalogue.
QString localized(const char *text)
{
    return QCoreApplication::translate("sqleditorcontroller", text);
}

// Ranges are remembered in the form "{location, length}".
QString stringFromRange(TextRange range)
{
    return QStringLiteral("{%1, %2}").arg(range.location).arg(range.length);
}

TextRange rangeFromString(const QString &string)
{
    // Only non-negative whole numbers match, blanks allowed around them: "{12, 3}" gives location
    // 12 and length 3, while "{-1, 0}" or any other form falls back to {0, 0}, the text's start.
    static const QRegularExpression form(QStringLiteral("^\\{\\s*(\\d+)\\s*,\\s*(\\d+)\\s*\\}$"));
    const QRegularExpressionMatch match = form.match(string);
    if (!match.hasMatch())
        return {0, 0};
    return {match.captured(1).toLongLong(), match.captured(2).toLongLong()};
}
} // namespace

// Builds the pane with the text view above the find bar, edge to edge, then sets the font and the
// ruler. The two observer ids are kept so that the destructor can remove them.
SQLEditorViewController::SQLEditorViewController(QObject *parent) : PaneViewController(parent)
{
    auto *view = new QWidget;
    auto *layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    sqlTextView_ = new SQLTextView(view);
    layout->addWidget(sqlTextView_);
    auto *findBar = new TextFindBar(view);
    layout->addWidget(findBar);
    sqlTextView_->setFindBar(findBar);
    view->setFocusProxy(sqlTextView_); // the pane taking the keyboard gives it to the text
    setView(view);
    sqlEditorDefaultsUpdated();
    installRuler();
    sqlTextView_->setUndoRedoEnabled(true);
    sqlTextView_->setDelegate(this);
    sqlTextView_->setShowQueryBreaks(true);
    NotificationCenter &center = NotificationCenter::defaultCenter();
    // On this notification the text view takes the keyboard focus (see splitViewUpdates).
    splitViewObserver_ = center.addObserver(QStringLiteral("ContentSplitViewABecameVisible"), nullptr,
                                            [this](const Notification &) { splitViewUpdates(); });
    preferenceObserver_ = center.addObserver(Preferences::sqlPreferenceUpdateNotification, nullptr,
                                             [this](const Notification &) { sqlEditorDefaultsUpdated(); });
}

SQLEditorViewController::~SQLEditorViewController()
{
    // Both observers are removed and the view's delegate is cleared, so no notification or view
    // callback reaches this object once it is gone.
    NotificationCenter::defaultCenter().removeObserver(splitViewObserver_);
    NotificationCenter::defaultCenter().removeObserver(preferenceObserver_);
    if (sqlTextView_)
        sqlTextView_->setDelegate(nullptr);
}

void SQLEditorViewController::installRuler()
{
    // Each call puts in a new ruler in place of the old one and tells it at once that its source
    // changed, so it follows the storage now shown.
    sqlTextView_->setVerticalRuler(std::make_unique<SQLEditorRulerView>(sqlTextView_));
    sqlTextView_->verticalRuler()->sourceUpdated();
}

void SQLEditorViewController::setSqlEditorController(SQLEditorControllerInterface *controller)
{
    // Setting the same controller again does nothing, so the selection is not reset.
    if (controller == sqlEditorController_)
        return;
    sqlEditorController_ = controller;
    SQLEditorTextStorage *storage = controller ? controller->sqlEditorTextStorage() : nullptr;
    // A controller without a storage is still remembered, but the view keeps its old storage and
    // ruler.
    if (controller && !storage)
        return;
    // The selection is reset before the swap so that an old range is not applied to the new text.
    sqlTextView_->setSelectedRange(0, 0);
    sqlTextView_->setTextStorage(storage); // each document keeps its text, colours and undo history
    installRuler();
}

void SQLEditorViewController::detachModel()
{
    // Passing null also gives the view a null storage, through the setTextStorage path.
    setSqlEditorController(nullptr);
}

void SQLEditorViewController::sqlEditorDefaultsUpdated()
{
    if (sqlTextView_)
        sqlTextView_->setFont(SQLEditorFont::editorFont());
}

TextRange SQLEditorViewController::selectedRange() const
{
    return {sqlTextView_->selectedLocation(), sqlTextView_->selectedLength()};
}

void SQLEditorViewController::beep()
{
    QApplication::beep();
}

void SQLEditorViewController::executeSql(QObject *)
{
    const TextRange range = selectedRange();
    // With no controller, or one that cannot run at all, there is only a beep. A range with
    // nothing to run is also reported to the controller before the beep.
    if (!sqlEditorController_ || !sqlEditorController_->canExecuteSQL()) {
        beep();
        return;
    }
    if (!sqlEditorController_->canExecuteSQLInRange(range, false)) {
        sqlEditorController_->reportNothingToExecute(range);
        beep();
        return;
    }
    TextRange extended;
    if (!sqlEditorController_->executeSQLInRange(range, &extended))
        setSelectedRange(extended); // what would have run, for the user to look at and run as a selection
}

// As a run: a range with no statement to explain says so.
void SQLEditorViewController::analyseSql(QObject *)
{
    const TextRange range = selectedRange();
    // Unlike executeSql, the first check already looks at the range, asked with true. Only when
    // that passes and the check with false fails is the range reported as having nothing to
    // explain.
    if (!sqlEditorController_ || !sqlEditorController_->canAnalyseSQLInRange(range, true)) {
        beep();
        return;
    }
    if (!sqlEditorController_->canAnalyseSQLInRange(range, false)) {
        sqlEditorController_->reportNothingToAnalyse(range);
        beep();
        return;
    }
    TextRange extended;
    if (!sqlEditorController_->analyseSQLInRange(range, &extended))
        setSelectedRange(extended);
}

// A selection that is only blanks, or holds no blank at all (one word), counts as a caret at its start,
// which picks the whole statement around it.
TextRange SQLEditorViewController::rangeForStatementCommand() const
{
    // For example, a selected "users" (no blank) or "  \n " becomes a caret at its start, while
    // "select 1" is kept as selected.
    TextRange range = selectedRange();
    if (range.length == 0)
        return range;
    // The storage builds this string only when something is selected; per its note, string() moves
    // the characters that follow the last edit.
    const QString selected = sqlTextView_->textStorage()->string().mid(range.location, range.length);
    static const QRegularExpression blank(QStringLiteral("\\s"));
    if (selected.trimmed().isEmpty() || !selected.contains(blank))
        range.length = 0;
    return range;
}

void SQLEditorViewController::replaceRange(TextRange range, const QString &text)
{
    // A separate cursor on the document makes the edit, so the view's own cursor is not used;
    // inserting over the cursor's selection makes one undoable replacement.
    QTextCursor cursor(sqlTextView_->document());
    cursor.setPosition(int(range.location));
    cursor.setPosition(int(range.end()), QTextCursor::KeepAnchor);
    cursor.insertText(text);
}

void SQLEditorViewController::formatSql(QObject *)
{
    if (!sqlEditorController_)
        return;
    TextRange extended;
    const QString formatted =
        sqlEditorController_->formattedSQLInRange(rangeForStatementCommand(), &extended);
    // A null string means there is nothing to format. An empty but non-null one still replaces the
    // range.
    if (formatted.isNull())
        return;
    setSelectedRange(extended);
    replaceRange(extended, formatted); // one undoable edit
    // Afterwards the selection covers the formatted text: for extended {10, 20} and 35 formatted
    // characters it becomes {10, 35}.
    setSelectedRange({extended.location, formatted.size()});
}

void SQLEditorViewController::exportSql(QObject *sender)
{
    if (!sqlEditorController_)
        return;
    const auto *action = qobject_cast<const QAction *>(sender);
    // The format comes from the action's data, set by fillExportMenu; any other sender asks for an
    // empty format.
    const QString format = action ? action->data().toString() : QString();
    TextRange extended;
    const QString code =
        sqlEditorController_->exportedSQLInRange(rangeForStatementCommand(), &extended, format);
    // The clipboard takes the code whatever it is, even when empty; the statement is selected only
    // when the controller named a non-empty range.
    QApplication::clipboard()->setText(code);
    if (extended.length > 0)
        setSelectedRange(extended);
}

void SQLEditorViewController::cancelExecution(QObject *)
{
    if (sqlEditorController_)
        sqlEditorController_->cancelExecution();
}

// Allowed by validateAction at all times, but does nothing here.
void SQLEditorViewController::cancelOperation(QObject *) {}

bool SQLEditorViewController::validateAction(const QString &action) const
{
    // Only the part before the first colon names the command, so "formatSql:" is checked as
    // formatSql.
    const QString name = action.section(u':', 0, 0);
    static const QStringList always = {"cancelOperation", "increaseIdentation", "decreaseIdentation"};
    static const QStringList stateful = {"executeSql", "analyseSql", "formatSql", "exportSql",
                                         "cancelExecution"};
    if (!always.contains(name) && !stateful.contains(name))
        return false;
    // Every known command, even those in the always list, is refused unless this text view is its
    // window's first responder.
    if (CommandRouter::shared().firstResponder(sqlTextView_->window()) != sqlTextView_)
        return false;
    if (always.contains(name))
        return true;
    if (!sqlEditorController_)
        return false;
    const TextRange range = selectedRange();
    // Running is checked without the selection here; the range is checked only when the command
    // runs.
    if (name == u"executeSql")
        return sqlEditorController_->canExecuteSQL();
    if (name == u"analyseSql")
        return sqlEditorController_->canAnalyseSQLInRange(range, true);
    if (name == u"formatSql")
        return sqlEditorController_->canFormatSQLInRange(range);
    if (name == u"exportSql")
        return sqlEditorController_->canExportSQLInRange(range);
    // Any name left at this point is cancelExecution, the last entry of the stateful list.
    return sqlEditorController_->canCancelExecution();
}

void SQLEditorViewController::insertText(const QString &text)
{
    // Inserted at the view's cursor, replacing any selection, with CR and CR LF turned into line
    // feeds as the storage keeps them.
    sqlTextView_->textCursor().insertText(SQLEditorTextStorage::generalizeLineBreaks(text));
}

void SQLEditorViewController::insertQueryNearCursor(const QString &query)
{
    SQLEditorTextStorage &storage = *sqlTextView_->textStorage();
    const qint64 caret = sqlTextView_->selectedLocation();
    qint64 offset = 0;
    const SQLParserComponentList touching = storage.parsedComponentsInRange({caret, 0}, nullptr, &offset);
    // A caret that touches only a blank-line gap: the whole gap is replaced by the query with two
    // line feeds on each side. For example, a caret at 12 with offset 2 in a gap of length 4
    // replaces {10, 4}.
    if (touching.size() == 1 && touching.front()->parserComponentType() == SQLParserComponent::QueryBreak) {
        replaceRange({caret - offset, touching.front()->length()}, QStringLiteral("\n\n%1\n\n").arg(query));
        return;
    }
    TextRange statement;
    // Otherwise the query follows the statement around the caret, after a blank line. With no
    // statement found it goes at the text's start, with no line feed after it.
    if (!storage.parsedComponentsBetweenQuerySeparatorsAroundLocation(caret, &statement).isEmpty())
        replaceRange({statement.end(), 0}, QStringLiteral("\n\n%1").arg(query));
    else
        replaceRange({0, 0}, query);
}

void SQLEditorViewController::setSelectedRange(TextRange range)
{
    sqlTextView_->setSelectedRange(int(range.location), int(range.length));
}

// Commands that cannot run now are disabled, and the copy submenu shows only with formats to offer.
QMenu *SQLEditorViewController::textViewMenu(SQLTextView *, QMenu *menu, QContextMenuEvent *, int)
{
    menu->addSeparator();
    QAction *format =
        menu->addAction(localized("Format SQL Statement"), this, [this] { formatSql(nullptr); });
    // The colon form is accepted because validateAction drops everything from the first colon on.
    format->setEnabled(validateAction(QStringLiteral("formatSql:")));
    QMenu *copyAs = menu->addMenu(localized("Copy SQL Statement as"));
    copyAs->setObjectName(QStringLiteral("SqlEditorContextCopy"));
    // The submenu is hidden when no format makes a clickable item, and it is shown but disabled
    // when exporting cannot run now.
    copyAs->menuAction()->setVisible(fillExportMenu(copyAs) > 0);
    copyAs->setEnabled(validateAction(QStringLiteral("exportSql:")));
    return menu;
}

int SQLEditorViewController::fillExportMenu(QMenu *menu)
{
    // The menu is cleared first, so filling it again does not stack a second copy of the items.
    menu->clear();
    const QStringList formats =
        sqlEditorController_ ? sqlEditorController_->sqlExportFormats() : QStringList();
    int items = 0;
    for (const QString &format : formats) {
        // An empty format name stands for a separator.
        if (format.isEmpty()) {
            menu->addSeparator();
            continue;
        }
        const QString title = sqlEditorController_->displayNameForSqlExportFormat(format);
        QAction *item = menu->addAction(localized(title.toUtf8().constData()));
        // Names starting with "--" become bold, disabled headings and are not counted; only the
        // clickable formats count toward the returned number.
        if (format.startsWith(QStringLiteral("--"))) {
            QFont bold = item->font();
            bold.setBold(true);
            bold.setPointSize(14);
            item->setFont(bold);
            item->setEnabled(false);
        } else {
            item->setData(format);
            // Each item passes itself as the sender, so exportSql reads the format from its data.
            connect(item, &QAction::triggered, this, [this, item] { exportSql(item); });
            ++items;
        }
    }
    return items;
}

void SQLEditorViewController::encodeInferfaceState(QVariantMap &archive) const
{
    TextRange range = selectedRange();
    // A selection longer than maximumRememberedSelection characters is saved as {0, 0}.
    if (range.length > maximumRememberedSelection)
        range = {0, 0};
    archive.insert(selectedRangeKey, stringFromRange(range));
    // The visible rectangle is the scroll bars' values as its origin and the viewport's size.
    const QRect visible(sqlTextView_->horizontalScrollBar()->value(),
                        sqlTextView_->verticalScrollBar()->value(), sqlTextView_->viewport()->width(),
                        sqlTextView_->viewport()->height());
    archive.insert(visibleRectKey, QVariantList{visible.x(), visible.y(), visible.width(), visible.height()});
}

// The scroll position is restored only in a view of the same size; another window size keeps its own.
void SQLEditorViewController::decodeInferfaceState(const QVariantMap &archive)
{
    // The selection is restored even when the scroll position is not.
    setSelectedRange(rangeFromString(archive.value(selectedRangeKey).toString()));
    const QVariantList rect = archive.value(visibleRectKey).toList();
    // An archive without four numbers for the rectangle leaves the scroll position alone.
    if (rect.size() != 4)
        return;
    const QSize size(rect[2].toInt(), rect[3].toInt());
    if (size != sqlTextView_->viewport()->size())
        return;
    const QPoint origin(rect[0].toInt(), rect[1].toInt());
    fixScroll(origin);
    // Layout may still move the view once the window shows; put it back then.
    QMetaObject::invokeMethod(
        this, [this, origin] { fixScroll(origin); }, Qt::QueuedConnection);
}

void SQLEditorViewController::fixScroll(QPoint origin)
{
    if (sqlTextView_->horizontalScrollBar()->value() != origin.x())
        sqlTextView_->horizontalScrollBar()->setValue(origin.x());
    if (sqlTextView_->verticalScrollBar()->value() != origin.y())
        sqlTextView_->verticalScrollBar()->setValue(origin.y());
}

// A document opened without a remembered place shows its top, the caret at its first statement, so that
// Execute runs that at once.
void SQLEditorViewController::setDefaultInterfaceState()
{
    QTextCursor cursor = sqlTextView_->textCursor();
    // The caret goes to the first statement while the view scrolls to the top-left corner.
    cursor.setPosition(int(firstStatementLocation()));
    sqlTextView_->setTextCursor(cursor);
    sqlTextView_->verticalScrollBar()->setValue(0);
    sqlTextView_->horizontalScrollBar()->setValue(0);
}

// Where the first component that is neither blank nor a comment starts, within the text's first lines;
// else the text's start.
qint64 SQLEditorViewController::firstStatementLocation() const
{
    // Only the first 8192 characters are searched, or fewer in a shorter text, so the cost stays
    // bounded behind a long run of comments; past them the caret goes to 0.
    constexpr qint64 searched = 8192;
    SQLEditorTextStorage &storage = *sqlTextView_->textStorage();
    qint64 offset = 0;
    const SQLParserComponentList components =
        storage.parsedComponentsInRange({0, std::min(searched, storage.length())}, nullptr, &offset);
    // The location tracks each component's start in the text; the first component begins offset
    // characters before the searched range's start.
    qint64 location = -offset;
    for (const SQLParserComponentPtr &component : components) {
        switch (component->parserComponentType()) {
        case SQLParserComponent::Whitespace:
        case SQLParserComponent::Newline:
        case SQLParserComponent::QueryBreak:
        case SQLParserComponent::Comment:
            location += component->length();
            break;
        default:
            // The first component of any other type gives its start, kept at 0 or more; an empty
            // one gives 0. For example, after a 7-character comment and a 2-character gap, a
            // SELECT gives 9.
            return component->length() > 0 ? std::max<qint64>(0, location) : 0;
        }
    }
    // Only blanks and comments in the searched stretch: the caret goes to 0.
    return 0;
}

void SQLEditorViewController::splitViewUpdates()
{
    // Guarded because the notification may come when there is no text view.
    if (sqlTextView_)
        sqlTextView_->setFocus();
}
