/*
 * Provides a window-modal dialog for editing one filter condition as text. setFilter loads the
 * text and a list of column maps (name, type, operators). The column box refills the operator box.
 * The AND, OR and AND NOT buttons are wired to member actions, and extendFilter appends to the
 * text a condition the delegate builds from the chosen column, operator and value. Set refuses
 * text with a ';' outside quotes. Otherwise it ends the dialog with 1, Cancel ends it with 0, and
 * panelEnded hands the code to the delegate. The panel is built in the constructor and rebuilt by
 * ensurePanel whenever panel_ is null.
 */
#include "resultset/FilterWindowController.h"

#include "kit/TypedText.h"
#include "resultset/FilterWindowControllerDelegate.h"
#include "resultset/QuickFilterOperatorTitles.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>

namespace
{
// A column entry with this name ends the column list: it and every entry after it are left out of
// the column box.
const QString emptyMarker = QStringLiteral("__EMPTY__");

// Translates in the "filterwindow" context, the same one the QT_TRANSLATE_NOOP connective titles
// are marked in, so those titles are found here at run time.
QString text(const char *key)
{
    return QCoreApplication::translate("filterwindow", key);
}

QFont conditionFont()
{
    // The condition is shown in the system's fixed-pitch font at 11 points.
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSize(11);
    return font;
}
} // namespace

FilterWindowController::FilterWindowController(QObject *parent) : QObject(parent)
{
    // Built at once so the setters and filter() find their widgets before the panel is first
    // shown.
    buildPanel();
}

FilterWindowController::~FilterWindowController()
{
    delete panel_;
}

void FilterWindowController::ensurePanel()
{
    // Called before any widget is touched, and builds only while panel_ is null.
    if (!panel_)
        buildPanel();
}

void FilterWindowController::buildPanel()
{
    // Made without a parent; showOnWindow gives it the window it opens on.
    panel_ = new QDialog;
    panel_->setWindowTitle(text("Filter"));
    panel_->setWindowModality(Qt::WindowModal);
    auto *layout = new QVBoxLayout(panel_);

    filterText_ = new QPlainTextEdit(panel_);
    filterText_->setFont(conditionFont());
    // Tab moves focus to the next control instead of typing a tab into the condition.
    filterText_->setTabChangesFocus(true);
    filterText_->setMinimumSize(520, 140);
    layout->addWidget(new QLabel(text("Condition:"), panel_));
    layout->addWidget(filterText_, 1);

    auto *builder = new QHBoxLayout;
    columnNames_ = new QComboBox(panel_);
    operators_ = new QComboBox(panel_);
    value_ = new QLineEdit(panel_);
    value_->setPlaceholderText(text("Value"));
    builder->addWidget(columnNames_);
    builder->addWidget(operators_);
    builder->addWidget(value_, 1);
    // Each button's title serves as its translated label and, untranslated, as its object name,
    // and its action is the member called on click.
    const struct {
        const char *title;
        void (FilterWindowController::*action)();
    } connectives[] = {{QT_TRANSLATE_NOOP("filterwindow", "AND"), &FilterWindowController::andAction},
                       {QT_TRANSLATE_NOOP("filterwindow", "OR"), &FilterWindowController::orAction},
                       {QT_TRANSLATE_NOOP("filterwindow", "AND NOT"), &FilterWindowController::andNotAction}};
    for (const auto &connective : connectives) {
        auto *button = new QPushButton(text(connective.title), panel_);
        // Buttons are kept from becoming the default, so Set alone is the default button.
        button->setAutoDefault(false);
        // The untranslated title keeps the object name the same in every language.
        button->setObjectName(QString::fromLatin1(connective.title));
        connect(button, &QPushButton::clicked, this, connective.action);
        builder->addWidget(button);
    }
    layout->addLayout(builder);
    // The operators offered depend on the column's type and list, so picking a column rebuilds
    // them.
    connect(columnNames_, &QComboBox::currentIndexChanged, this, &FilterWindowController::updateOperators);

    notice_ = new QLabel(panel_);
    notice_->setWordWrap(true);
    notice_->setStyleSheet(QStringLiteral("color: #c0392b;"));
    notice_->hide();
    layout->addWidget(notice_);

    auto *buttons = new QHBoxLayout;
    auto *clear = new QPushButton(text("Clear"), panel_);
    clear->setAutoDefault(false);
    connect(clear, &QPushButton::clicked, this, &FilterWindowController::clearFilter);
    auto *cancelButton = new QPushButton(text("Cancel"), panel_);
    cancelButton->setAutoDefault(false);
    connect(cancelButton, &QPushButton::clicked, this, &FilterWindowController::cancel);
    setButton_ = new QPushButton(text("Set"), panel_);
    setButton_->setDefault(true);
    connect(setButton_, &QPushButton::clicked, this, &FilterWindowController::setFilterAction);
    buttons->addWidget(clear);
    buttons->addStretch();
    buttons->addWidget(cancelButton);
    buttons->addWidget(setButton_);
    layout->addLayout(buttons);
    // What the notice says no longer holds once the text changes.
    connect(filterText_, &QPlainTextEdit::textChanged, notice_, &QLabel::hide);
    // finished also fires when the dialog is dismissed without Set or Cancel, so the delegate
    // always learns the outcome.
    connect(panel_, &QDialog::finished, this, &FilterWindowController::panelEnded);
}

void FilterWindowController::setFilter(const QString &filter, const QVariantList &columnInfo)
{
    ensurePanel();
    // Kept for infoForColumn, which updateOperators reads whenever the column changes.
    columnInfo_ = columnInfo;
    filterText_->setPlainText(filter);
    {
        // Blocked so clearing and filling the box does not rebuild the operators once per item;
        // updateOperators runs once afterwards.
        const QSignalBlocker blocker(columnNames_);
        columnNames_->clear();
        for (const QVariant &entry : columnInfo) {
            // An entry without a name adds an empty item. For example, names id, __EMPTY__, x give
            // a box holding only id.
            const QString name = entry.toMap().value(QStringLiteral("name")).toString();
            if (name == emptyMarker)
                break;
            columnNames_->addItem(name);
        }
    }
    updateOperators();
}

void FilterWindowController::updateOperators()
{
    // Each operator's code is stored as item data, which extendFilter passes to the delegate. Its
    // title comes from the code and the column type.
    operators_->clear();
    // An unknown column yields an empty map, and so no operators.
    const QVariantMap info = infoForColumn(columnNames_->currentText());
    const QString type = info.value(QStringLiteral("type")).toString();
    for (const QVariant &code : info.value(QStringLiteral("operators")).toList())
        operators_->addItem(textualOperatorForOperator(code.toString(), type), code.toString());
}

QVariantMap FilterWindowController::infoForColumn(const QString &name) const
{
    // A linear search in which the first entry with the name wins if names repeat; an empty map is
    // returned when none matches.
    for (const QVariant &entry : columnInfo_) {
        const QVariantMap info = entry.toMap();
        if (info.value(QStringLiteral("name")).toString() == name)
            return info;
    }
    return {};
}

void FilterWindowController::showOnWindow(QWidget *window)
{
    ensurePanel();
    // Reparented only when the window differs. The current flags are kept so it stays a dialog,
    // and modality is set again after setParent.
    if (window && panel_->parentWidget() != window) {
        panel_->setParent(window, panel_->windowFlags());
        panel_->setWindowModality(Qt::WindowModal);
    }
    // A notice left from an earlier session is hidden; open() shows the dialog without blocking.
    notice_->hide();
    panel_->open();
    filterText_->setFocus();
    filterText_->moveCursor(QTextCursor::End);
}

QString FilterWindowController::filter() const
{
    // The text comes through typedText of the document; an empty string is returned if the editor
    // has not been built.
    return filterText_ ? typedText(*filterText_->document()) : QString();
}

void FilterWindowController::setFilterAction()
{
    // The panel stays open on refusal. For example, "a = 1; b = 2" is refused, while "name =
    // 'x;y'" passes.
    if (containsStatementSeparator(filter())) {
        showNotice(text("The filter is one condition: it may not contain a ';' outside quotes."));
        return;
    }
    // Return code 1 reaches the delegate through finished and panelEnded.
    panel_->done(1);
}

void FilterWindowController::cancel()
{
    panel_->done(0);
}

void FilterWindowController::clearFilter()
{
    // Clearing emits textChanged, which also hides any notice.
    filterText_->clear();
}

void FilterWindowController::extendFilter(const QString &connective)
{
    const QString column = columnNames_->currentText();
    // No delegate or no column selected leaves the condition empty, and the user sees the notice
    // instead.
    const QString condition = delegate_ && !column.isEmpty()
                                  ? delegate_->filterWindowNeedsQueryForColumn(
                                        this, column, value_->text(), operators_->currentData().toString())
                                  : QString();
    if (condition.isEmpty()) {
        showNotice(text("No condition can be made of this column, operator and value."));
        return;
    }
    notice_->hide();
    QString appended = condition;
    // The connective is added only after non-blank text. For example, "a = 1" with OR and "b > 2"
    // becomes "a = 1 OR b > 2".
    if (!filter().trimmed().isEmpty())
        appended = QStringLiteral(" %1 ").arg(connective) + condition;
    // Added at the end as typing would, so that Undo takes it back.
    QTextCursor cursor(filterText_->document());
    // The condition always goes to the end, wherever the caret was; setTextCursor then puts the
    // caret after it.
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(appended);
    filterText_->setTextCursor(cursor);
}

bool FilterWindowController::containsStatementSeparator(const QString &condition)
{
    // Holds the open quote character, or null outside quotes. Only the same character closes it,
    // so in "x = \"it's\"; y" the apostrophe is ignored and the ';' counts.
    QChar quote;
    for (const QChar c : condition) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'\'' || c == u'"' || c == u'`') {
            quote = c;
        } else if (c == u';') {
            return true;
        }
    }
    return false;
}

void FilterWindowController::panelEnded(int returnCode)
{
    // Passes 1 after Set and 0 after Cancel or any other rejection.
    if (delegate_)
        delegate_->filterWindowEndedWithStatus(this, returnCode);
}

void FilterWindowController::showNotice(const QString &message)
{
    // The notice stays until the text changes, a condition is appended or the panel is shown
    // again.
    notice_->setText(message);
    notice_->show();
}
