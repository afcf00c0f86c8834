/*
 * Builds and runs the stored-code editor pane: two text views over the controller's header and
 * body storages, with a Header/Body toggle and member list for packages, a revert button, a shared
 * find bar and a warnings list below a splitter. `setProcedureEditorController` binds the
 * storages, and `procedureUpdate` and `procedureReset` bring every control in line with the
 * controller. Edits are passed on through `textEdited` and mark the member list stale. Caret moves
 * restart a single-shot timer whose `autoproclistupdate` reloads members when needed and selects
 * the one under the caret. Commands check the controller's `can…` first, and the interface state
 * saves and restores the toggle, the warnings height and each text's selection and scroll.
 */
#include "ddl/ProcedureEditorViewController.h"

#include "ddl/ProcedureEditorController.h"
#include "ddl/ProcedureWarnings.h"
#include "editor/SQLEditorFont.h"
#include "editor/SQLEditorRulerView.h"
#include "editor/SQLEditorTextStorage.h"
#include "editor/SQLTextView.h"
#include "kit/TextFindBar.h"
#include "platform/NotificationCenter.h"
#include "platform/Preferences.h"
#include "window/EditorHeaderView.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyle>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace
{

// Uses the same "procedure" context as the `QT_TRANSLATE_NOOP` marks in `buildView`, so marked
// titles and direct strings are found under one context.
QString procedureText(const char *text)
{
    return QCoreApplication::translate("procedure", text);
}

// The warnings view's smallest height, and its height when no saved state gives one.
constexpr int lowerMinimum = 50;
constexpr int defaultLowerHeight = 60;

// A 14-point picture for a warnings line, kept in the warnings text as a resource.
QImage statusImage(QStyle::StandardPixmap which)
{
    return QApplication::style()->standardIcon(which).pixmap(14, 14).toImage();
}

// For example (12, 3) gives "{12, 3}", the form `savedRange` reads back.
QString rangeText(int location, int length)
{
    return QStringLiteral("{%1, %2}").arg(location).arg(length);
}

// A saved "{location, length}"; the caret at 0 when it is unreadable or lies past the text.
std::pair<int, int> savedRange(const QString &text, int textLength)
{
    // For example "{12, 3}" becomes "12, 3", which splits into 12 and 3; with a text length of 10,
    // 12 + 3 > 10 gives {0, 0}. A missing part comes back empty from `value()`, so its `toInt`
    // fails and the caret goes to 0 as well.
    QString inner = text;
    inner.remove(QLatin1Char('{')).remove(QLatin1Char('}'));
    const QStringList parts = inner.split(QLatin1Char(','));
    bool locationOk = false, lengthOk = false;
    const int location = parts.value(0).trimmed().toInt(&locationOk);
    const int length = parts.value(1).trimmed().toInt(&lengthOk);
    if (!locationOk || !lengthOk || location < 0 || length < 0 || location + length > textLength)
        return {0, 0};
    return {location, length};
}

} // namespace

ProcedureEditorViewController::ProcedureEditorViewController(QObject *parent) : PaneViewController(parent)
{
    buildView();
    // Debounces caret moves: each selection change restarts it, so only the last move within
    // `caretFollowDelayMs` updates the member list.
    proclisttimer_ = new QTimer(this);
    proclisttimer_->setSingleShot(true);
    proclisttimer_->setInterval(caretFollowDelayMs);
    connect(proclisttimer_, &QTimer::timeout, this, &ProcedureEditorViewController::autoproclistupdate);
    // Only the header view's font is refreshed here; the body view keeps the font it got in
    // `buildView`.
    preferencesObserver_ = NotificationCenter::defaultCenter().addObserver(
        Preferences::sqlPreferenceUpdateNotification, nullptr,
        [this](const auto &) { sqlTextView_->setFont(SQLEditorFont::editorFont()); });
}

ProcedureEditorViewController::~ProcedureEditorViewController()
{
    // Clearing the delegates keeps the text views from calling back into this object once it is
    // gone.
    NotificationCenter::defaultCenter().removeObserver(preferencesObserver_);
    sqlTextView_->setDelegate(nullptr);
    sqlBodyTextView_->setDelegate(nullptr);
}

void ProcedureEditorViewController::buildView()
{
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("ProcedureEditor"));
    auto *layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *header = new EditorHeaderView;
    auto *bar = new QHBoxLayout(header);
    bar->setContentsMargins(8, 2, 8, 2);
    packageControlView_ = new QWidget;
    auto *segments = new QHBoxLayout(packageControlView_);
    segments->setContentsMargins(0, 0, 0, 0);
    segments->setSpacing(0);
    // Exclusive ids 0 and 1 are the segments `packageToggle` receives, with 1 meaning the body.
    packageControl_ = new QButtonGroup(this);
    packageControl_->setExclusive(true);
    const char *titles[] = {QT_TRANSLATE_NOOP("procedure", "Header"), QT_TRANSLATE_NOOP("procedure", "Body")};
    for (int segment = 0; segment < 2; ++segment) {
        auto *button = new QToolButton;
        button->setText(procedureText(titles[segment]));
        button->setCheckable(true);
        button->setChecked(segment == 0);
        packageControl_->addButton(button, segment);
        segments->addWidget(button);
    }
    connect(packageControl_, &QButtonGroup::idClicked, this, &ProcedureEditorViewController::packageToggle);
    procedureListLabel_ = new QLabel(procedureText("Procedure:"));
    procedureList_ = new QComboBox;
    procedureList_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    connect(procedureList_, &QComboBox::activated, this,
            &ProcedureEditorViewController::packageProcedureUpdate);
    revertButton_ = new QPushButton(procedureText("Revert"));
    // Stays off until `procedureUpdate` or `textEdited` asks the controller whether there is
    // anything to revert.
    revertButton_->setEnabled(false);
    connect(revertButton_, &QPushButton::clicked, this, [this] { revertProcedure(); });
    bar->addWidget(packageControlView_);
    bar->addSpacing(12);
    bar->addWidget(procedureListLabel_);
    bar->addWidget(procedureList_);
    bar->addStretch(1);
    bar->addWidget(revertButton_);
    layout->addWidget(header);

    splitView_ = new QSplitter(Qt::Vertical);
    splitView_->setChildrenCollapsible(false);
    textStack_ = new QStackedWidget;
    sqlTextView_ = new SQLTextView;
    sqlBodyTextView_ = new SQLTextView;
    for (SQLTextView *text : {sqlTextView_, sqlBodyTextView_}) {
        text->setDelegate(this);
        text->document()->setDocumentMargin(4);
        connect(text, &QPlainTextEdit::textChanged, this, &ProcedureEditorViewController::textEdited);
        textStack_->addWidget(text);
    }
    sqlTextView_->setFont(SQLEditorFont::editorFont());
    sqlBodyTextView_->setFont(SQLEditorFont::editorFont());
    warningView_ = new QTextBrowser;
    warningView_->setOpenLinks(false);
    warningView_->setMinimumHeight(lowerMinimum);
    // The three images are stored under the names that `updateWarnings` puts into its `img` tags,
    // so the warnings HTML needs no files.
    warningView_->document()->addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("vorn:error")),
                                          statusImage(QStyle::SP_MessageBoxCritical));
    warningView_->document()->addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("vorn:notice")),
                                          statusImage(QStyle::SP_MessageBoxInformation));
    warningView_->document()->addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("vorn:noerror")),
                                          statusImage(QStyle::SP_DialogApplyButton));
    connect(warningView_, &QTextBrowser::anchorClicked, this,
            [this](const QUrl &link) { warningLinkClicked(link.toString().toLongLong()); });
    // One find bar below the text, for whichever of header and body is shown.
    auto *texts = new QWidget;
    auto *textsLayout = new QVBoxLayout(texts);
    textsLayout->setContentsMargins(0, 0, 0, 0);
    textsLayout->setSpacing(0);
    textsLayout->addWidget(textStack_, 1);
    // Both views share the one bar, so a search goes to whichever text is in the stack.
    auto *findBar = new TextFindBar(texts);
    textsLayout->addWidget(findBar);
    sqlTextView_->setFindBar(findBar);
    sqlBodyTextView_->setFindBar(findBar);
    splitView_->addWidget(texts);
    splitView_->addWidget(warningView_);
    // The warnings keep their height when the pane is resized.
    splitView_->setStretchFactor(0, 1);
    splitView_->setStretchFactor(1, 0);
    // The filter is needed for the resize rule in `eventFilter`.
    splitView_->installEventFilter(this);
    layout->addWidget(splitView_, 1);

    auto *revertShortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Period), view);
    // With this context the shortcut fires only while focus is inside this pane's view.
    revertShortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(revertShortcut, &QShortcut::activated, this, [this] { revertProcedure(); });
    setView(view);
    // Starts the warnings view on the "No errors" line before any controller is set.
    updateWarnings({});
}

bool ProcedureEditorViewController::eventFilter(QObject *watched, QEvent *event)
{
    // The divider stays in the lower half.
    if (watched == splitView_ && event->type() == QEvent::Resize)
        textStack_->setMinimumHeight(splitView_->height() / 2);
    return PaneViewController::eventFilter(watched, event);
}

void ProcedureEditorViewController::setProcedureEditorController(ProcedureEditorController *controller)
{
    // A pending caret-follow update would otherwise run against the newly set controller with a
    // stale member list.
    proclisttimer_->stop();
    if (controller != controller_) {
        controller_ = controller;
        // Storages, selections and the ruler are rebuilt only on a real change of controller;
        // setting the same one again just refreshes the controls below. Only the header view gets
        // a new ruler.
        sqlTextView_->setTextStorage(controller ? controller->sqlEditorTextStorage() : nullptr);
        sqlBodyTextView_->setTextStorage(controller ? controller->sqlEditorBodyTextStorage() : nullptr);
        sqlTextView_->setSelectedRange(0, 0);
        sqlBodyTextView_->setSelectedRange(0, 0);
        sqlTextView_->setVerticalRuler(std::make_unique<SQLEditorRulerView>(sqlTextView_));
    }
    procedureUpdate();
}

void ProcedureEditorViewController::procedureUpdate()
{
    const bool package = controller_ && controller_->isPackage();
    updateWarnings(controller_ ? controller_->warnings() : QVariantList());
    revertButton_->setEnabled(controller_ && controller_->canRevert());
    packageControlView_->setVisible(package);
    procedureList_->setVisible(package);
    procedureListLabel_->setVisible(package);
    // A package can stop being one after a reload; the body text is then of no use, so the view
    // goes back to the header.
    if (modusIsBody_ && !package)
        packageToggle(0);
    loadSelectableProcedures();
    const bool editable = controller_ && controller_->hasEditableSource();
    sqlTextView_->setReadOnly(!editable);
    sqlBodyTextView_->setReadOnly(!editable);
}

void ProcedureEditorViewController::procedureReset()
{
    // Lets the ruler catch up with text replaced from the backend. The caret-follow update then
    // runs at once rather than after the timer's delay.
    if (SQLEditorRulerView *ruler = sqlTextView_->verticalRuler())
        ruler->sourceUpdated();
    procedureUpdate();
    autoproclistupdate();
}

void ProcedureEditorViewController::textEdited()
{
    // Set even without a controller, so the next caret-follow update reloads the members from the
    // edited text.
    proclistInvalid_ = true;
    if (!controller_)
        return;
    controller_->sourceUpdated();
    revertButton_->setEnabled(controller_->canRevert());
}

// Commands.

void ProcedureEditorViewController::compile(QObject *)
{
    // Commands can come from menus or shortcuts while the action is disabled, so every handler
    // checks the controller's `can…` again.
    if (controller_ && controller_->canCompile())
        controller_->compileAndCommit();
}

void ProcedureEditorViewController::executeSql(QObject *)
{
    if (!controller_ || !controller_->canExecute())
        return;
    const QStringList members = controller_->packageProcedures();
    // Outside a package there is nothing to choose, so the run starts at once.
    if (members.isEmpty()) {
        controller_->execute();
        return;
    }
    // A window-modal sheet that deletes itself on close. `list` is its child and still exists
    // while `accepted` is handled.
    auto *sheet = new QDialog(view()->window());
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowTitle(procedureText("Execute"));
    auto *layout = new QVBoxLayout(sheet);
    layout->addWidget(new QLabel(procedureText("Which function or procedure do you want to execute?")));
    auto *list = new QComboBox;
    list->addItems(members);
    const QString selected = controller_->selectedPackageProcedure();
    if (!selected.isEmpty())
        list->setCurrentText(selected);
    layout->addWidget(list);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, sheet, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, sheet, &QDialog::reject);
    layout->addWidget(buttons);
    connect(sheet, &QDialog::accepted, this, [this, list] {
        // The controller may have been replaced or cleared while the sheet was open.
        if (!controller_)
            return;
        // The choice is stored in the controller before the run, which picks up the selected
        // member.
        controller_->setSelectedPackageProcedure(list->currentText());
        controller_->execute();
    });
    sheet->setWindowModality(Qt::WindowModal);
    sheet->open();
}

void ProcedureEditorViewController::cancelExecution(QObject *)
{
    if (controller_)
        controller_->cancelExecution();
}

void ProcedureEditorViewController::revertProcedure(QObject *)
{
    if (controller_ && controller_->canRevert())
        controller_->revert();
}

bool ProcedureEditorViewController::validateAction(const QString &action) const
{
    // Hidden or windowless panes disable all actions; actions not listed here stay enabled when a
    // controller is present.
    if (!controller_ || !view() || !view()->window() || !view()->isVisible())
        return false;
    if (action == QLatin1String("compile:"))
        return controller_->canCompile();
    if (action == QLatin1String("executeSql:"))
        return controller_->canExecute();
    if (action == QLatin1String("cancelExecution:"))
        return controller_->canCancelExecution();
    if (action == QLatin1String("revertProcedure:"))
        return controller_->canRevert();
    return true;
}

// Header and body.

SQLTextView *ProcedureEditorViewController::shownTextView() const
{
    return modusIsBody_ ? sqlBodyTextView_ : sqlTextView_;
}

void ProcedureEditorViewController::packageToggle(int segment)
{
    // Checking the button keeps the segment control in step when the toggle comes from code, as in
    // `procedureUpdate` or `decodeInferfaceState`.
    if (QAbstractButton *button = packageControl_->button(segment))
        button->setChecked(true);
    const bool body = segment == 1;
    if (body != modusIsBody_) {
        modusIsBody_ = body;
        textStack_->setCurrentWidget(shownTextView());
        shownTextView()->setFocus();
    }
    // The list is rebuilt even when the segment did not change, because header and body list
    // different members.
    loadSelectableProcedures();
}

// Warnings.

void ProcedureEditorViewController::updateWarnings(const QVariantList &warnings)
{
    const QString font = QStringLiteral("font-family: Monaco, monospace; font-size: 10pt;");
    const QString text = QStringLiteral("color: #4d4d4d;");
    // Warnings are separated by `<br>`, and each message and position is HTML-escaped before it
    // goes into the markup.
    QString html = QStringLiteral("<div style=\"%1\">").arg(font);
    if (warnings.isEmpty()) {
        html += QStringLiteral("<img src=\"vorn:noerror\" width=14 height=14> <span style=\"%1\">%2</span>")
                    .arg(text, procedureText("No errors").toHtmlEscaped());
    }
    for (int i = 0; i < warnings.size(); ++i) {
        const QVariantMap warning = warnings.at(i).toMap();
        const qint64 line = ProcedureWarnings::line(warning);
        QString position = ProcedureWarnings::positionText(warning).toHtmlEscaped();
        // Only warnings with a line above 0 become links; the rest show their position as plain
        // text.
        if (line > 0)
            position =
                QStringLiteral("<a style=\"color: #003300;\" href=\"%1\">%2</a>").arg(line).arg(position);
        if (i > 0)
            html += QStringLiteral("<br>");
        // A notice says how a build went well: it does not look like an error.
        const QString image = ProcedureWarnings::isNotice(warning) ? QStringLiteral("vorn:notice")
                                                                   : QStringLiteral("vorn:error");
        html += QStringLiteral("<img src=\"%1\" width=14 height=14> <span style=\"color: black;\">%2%3</span>"
                               "<span style=\"%4\">%5</span>")
                    .arg(image, position, procedureText(": ").toHtmlEscaped(), text,
                         warning.value(QStringLiteral("message")).toString().toHtmlEscaped());
    }
    warningView_->setHtml(html + QStringLiteral("</div>"));
}

void ProcedureEditorViewController::warningLinkClicked(qint64 line)
{
    if (!controller_ || line <= 0)
        return;
    // In a package, a line number past the header's last line switches to the body, and that same
    // number is then selected there.
    if (!modusIsBody_ && controller_->isPackage() && line > controller_->sqlEditorTextStorage()->lineCount())
        packageToggle(1);
    selectLine(shownTextView(), line, false);
    shownTextView()->setFocus();
}

void ProcedureEditorViewController::selectLine(SQLTextView *view, qint64 line, bool caretOnlyWithoutNext)
{
    SQLEditorTextStorage *storage = view->textStorage();
    // Out-of-range lines, including a stale number after edits, are ignored without moving the
    // caret.
    if (line < 1 || line > storage->lineCount())
        return;
    const qint64 start = storage->characterIndexForLineNumber(line);
    const qint64 next = line < storage->lineCount() ? storage->characterIndexForLineNumber(line + 1) : -1;
    if (next >= start)
        view->setSelectedRange(int(start), int(next - start));
    else if (!caretOnlyWithoutNext || start >= 2)
        view->setSelectedRange(int(start), 0);
    view->ensureCursorVisible();
}

// Members of a package.

const ProcedureMembers &ProcedureEditorViewController::shownMembers() const
{
    // Gives callers an empty list to iterate when no controller is set.
    static const ProcedureMembers none;
    if (!controller_)
        return none;
    return modusIsBody_ ? controller_->selectableProceduresBody() : controller_->selectableProcedures();
}

void ProcedureEditorViewController::loadSelectableProcedures()
{
    // Keeps the clearing and refilling from being sent on as changes of the list.
    const QSignalBlocker blocker(procedureList_);
    procedureList_->clear();
    QStringList executable;
    // Runnable names always come from the header's members, even while the body's members are
    // listed.
    if (controller_)
        for (const ProcedureMember &member : controller_->selectableProcedures())
            executable << member.name;
    for (const ProcedureMember &member : shownMembers()) {
        // The member's `resultName` goes in as item data; the shown text is its type and name.
        procedureList_->addItem(member.type + QLatin1Char(' ') + member.name, member.resultName);
        const int row = procedureList_->count() - 1;
        // Members the header declares can be run.
        procedureList_->setItemData(
            row, executable.contains(member.name) ? QColor(0, 51, 0) : QColor(128, 128, 128),
            Qt::ForegroundRole);
    }
}

void ProcedureEditorViewController::packageProcedureUpdate(int index)
{
    if (!controller_ || index < 0 || index >= shownMembers().size())
        return;
    // The result name and line are taken before the reload, which can change the list. Afterwards
    // the jump happens only if a member with that result name is still there, and it goes to the
    // line taken before.
    const QString resultName = shownMembers().at(index).resultName;
    const qint64 line = shownMembers().at(index).line;
    controller_->reloadSelectableProcedures();
    for (const ProcedureMember &member : shownMembers()) {
        if (member.resultName == resultName) {
            selectLine(shownTextView(), line, true);
            break;
        }
    }
}

void ProcedureEditorViewController::textViewSelectionChanged(SQLTextView *, int, int)
{
    // Restarting the timer means a burst of caret moves causes a single member-list update.
    proclisttimer_->start();
}

void ProcedureEditorViewController::autoproclistupdate()
{
    proclisttimer_->stop();
    if (!controller_)
        return;
    // Members are parsed again only after an edit; plain caret moves reuse the current list.
    if (proclistInvalid_) {
        proclistInvalid_ = false;
        controller_->reloadSelectableProcedures();
        loadSelectableProcedures();
    }
    SQLTextView *shown = shownTextView();
    const qint64 caretLine = shown->textStorage()->lineNumberForCharacterAtIndex(shown->selectedLocation());
    const int index = memberIndexForCaretLine(shownMembers(), caretLine);
    // The index is checked against the combo because the controller's list and the combo can
    // differ in size.
    if (index >= 0 && index < procedureList_->count())
        procedureList_->setCurrentIndex(index);
}

// Interface state.

void ProcedureEditorViewController::encodeInferfaceState(QVariantMap &state) const
{
    // The selection is saved as "{location, length}" text, and the warnings height is saved as a
    // double.
    state.insert(QStringLiteral("packageToggle"), modusIsBody_ ? 1 : 0);
    state.insert(QStringLiteral("lowerSize"), double(warningView_->height()));
    state.insert(QStringLiteral("headerRange"),
                 rangeText(sqlTextView_->selectedLocation(), sqlTextView_->selectedLength()));
    state.insert(QStringLiteral("headerScroll"), sqlTextView_->verticalScrollBar()->value());
    state.insert(QStringLiteral("bodyRange"),
                 rangeText(sqlBodyTextView_->selectedLocation(), sqlBodyTextView_->selectedLength()));
    state.insert(QStringLiteral("bodyScroll"), sqlBodyTextView_->verticalScrollBar()->value());
}

void ProcedureEditorViewController::decodeInferfaceState(const QVariantMap &state)
{
    // The split starts from the splitter's height minus its handle, and `max` keeps the text's
    // share at 0 or more. For example, height 400, handle 5 and lower 60 give sizes {335, 60}.
    const int lower = int(state.value(QStringLiteral("lowerSize"), defaultLowerHeight).toDouble());
    const int total = splitView_->height() - splitView_->handleWidth();
    splitView_->setSizes({std::max(0, total - lower), lower});
    packageToggle(state.value(QStringLiteral("packageToggle")).toInt() == 1 ? 1 : 0);
    const std::pair<SQLTextView *, QString> texts[] = {{sqlTextView_, QStringLiteral("header")},
                                                       {sqlBodyTextView_, QStringLiteral("body")}};
    for (const auto &[text, key] : texts) {
        const auto [location, length] = savedRange(state.value(key + QStringLiteral("Range")).toString(),
                                                   text->document()->characterCount() - 1);
        text->setSelectedRange(location, length);
        text->verticalScrollBar()->setValue(state.value(key + QStringLiteral("Scroll")).toInt());
    }
}

void ProcedureEditorViewController::setDefaultInterfaceState()
{
    // Resets both carets to the start, gives the warnings their default height and shows the
    // header.
    sqlTextView_->setSelectedRange(0, 0);
    sqlBodyTextView_->setSelectedRange(0, 0);
    const int total = splitView_->height() - splitView_->handleWidth();
    splitView_->setSizes({std::max(0, total - defaultLowerHeight), defaultLowerHeight});
    packageToggle(0);
}
