/*
 * One condition row of a quick filter: a column menu, an operator menu, and either a one-line
 * search field or, for the custom-filter column, a multi-line text field, with add and remove
 * buttons beside them. The menus are filled from columnInfo_, a list of maps read by their "name",
 * "type", "operators" and "preferredOperator" keys. Each column item's data is the column name and
 * each operator item's data is the operator code, and the getters read those back. Choosing a
 * column rebuilds the operators, sizes the view to the row's kind, lays the controls out and tells
 * the delegate. setSelectionColumn restores a saved condition, and settingSelection_ keeps the
 * text field's change signal from reaching the delegate while it does.
 */
#include "resultset/QuickFilterItem.h"
#include "kit/TypedText.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPropertyAnimation>
#include <QThread>
#include <QToolButton>
#include <QWidget>
#include <QtDebug>

#include <algorithm>

// Sentinel name in the column info for the free-text custom filter; its menu item shows a
// translated title but keeps this as its data.
const QString QuickFilterItem::customFilterColumn = QStringLiteral("__CUSTOM_FILTER__");
// Sentinel name that marks a separator in the column info, as an empty name also does.
const QString QuickFilterItem::emptyColumn = QStringLiteral("__EMPTY__");

namespace
{
// Pixel sizes for the row's controls, and the duration of the height animation in milliseconds.
constexpr int searchFieldWidth = 170;
constexpr int controlHeight = 22;
constexpr int buttonSize = 20;
constexpr int animationMs = 350;

// Translates under the "quickfilter" context, so keys must also be registered there, as the
// operator table does.
QString quickFilterText(const char *key)
{
    return QCoreApplication::translate("quickfilter", key);
}

QString customFilterTitle()
{
    return quickFilterText("Custom Filter");
}

// The two operators that take no value; the search field hides while one of them is chosen.
bool isNullTest(const QString &code)
{
    return code == QLatin1String("IS NULL") || code == QLatin1String("NOT IS NULL");
}

// The column menu tells the row just before it opens, so the row can rebuild it for the keys held.
class ColumnMenu : public QComboBox
{
public:
    using QComboBox::QComboBox;
    std::function<void()> willPopUp;

    // Runs the hook before the list is shown, so a menu rebuilt for the held keys is already in
    // place when it opens.
    void showPopup() override
    {
        if (willPopUp)
            willPopUp();
        QComboBox::showPopup();
    }
};

QFont menuFont()
{
    QFont font = QApplication::font();
    font.setPointSize(11);
    return font;
}

QFont valueFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSize(10);
    return font;
}
} // namespace

QuickFilterItem::QuickFilterItem(const QVariantList &columnInfo, QObject *parent)
    : QObject(parent), columnInfo_(columnInfo)
{
    // The view has no parent; this object owns it and deletes it in the destructor.
    view_ = new QWidget;
    view_->setObjectName(QStringLiteral("QuickFilterItem"));
    view_->resize(400, ordinaryHeight);
    auto *columns = new ColumnMenu(view_);
    columns_ = columns;
    operators_ = new QComboBox(view_);
    for (QComboBox *menu : {columns_, operators_}) {
        menu->setFont(menuFont());
        menu->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        menu->setMaxVisibleItems(30);
    }
    columns_->setObjectName(QStringLiteral("columns"));
    operators_->setObjectName(QStringLiteral("operators"));
    searchField_ = new QLineEdit(view_);
    searchField_->setObjectName(QStringLiteral("searchField"));
    searchField_->setClearButtonEnabled(true);
    searchField_->setFont(valueFont());
    textField_ = new QPlainTextEdit(view_);
    textField_->setObjectName(QStringLiteral("textField"));
    textField_->setFont(valueFont());
    textField_->setTabChangesFocus(true);
    addButton_ = new QToolButton(view_);
    addButton_->setObjectName(QStringLiteral("addButton"));
    addButton_->setText(QStringLiteral("+"));
    addButton_->setToolTip(quickFilterText("Add a condition"));
    removeButton_ = new QToolButton(view_);
    removeButton_->setObjectName(QStringLiteral("removeButton"));
    removeButton_->setText(QStringLiteral("\u2212"));
    removeButton_->setToolTip(quickFilterText("Remove this condition"));
    for (QToolButton *button : {addButton_, removeButton_})
        button->setAutoRaise(true);

    // Columns come first because resetOperators reads the current column, and layout comes last
    // because it measures both filled menus.
    buildInitialColumnMenu();
    resetOperators();
    layout();

    connect(columns_, &QComboBox::activated, this, &QuickFilterItem::columnSelectionUpdated);
    connect(operators_, &QComboBox::activated, this, &QuickFilterItem::operatorSelectionUpdated);
    // textEdited fires only for the user's typing and not for setText, so this needs no
    // settingSelection_ check, unlike the text field below.
    connect(searchField_, &QLineEdit::textEdited, this, [this] {
        if (delegate_)
            delegate_->quickFilterItemWasUpdated(this);
    });
    connect(textField_, &QPlainTextEdit::textChanged, this, [this] {
        if (!settingSelection_ && delegate_)
            delegate_->quickFilterItemWasUpdated(this);
    });
    connect(addButton_, &QToolButton::clicked, this, [this] {
        if (delegate_)
            delegate_->quickFilterItemWantsToAddANewItem(this);
    });
    connect(removeButton_, &QToolButton::clicked, this, [this] {
        if (delegate_)
            delegate_->quickFilterItemWantsToBeRemoved(this);
    });
    // Alt (or Shift, where the window manager takes Alt-clicks) opens the menu sorted by name.
    columns->willPopUp = [this] {
        // Any Alt or Shift bit turns sorting on; with neither held the menu returns to info order.
        // setUseOrderColumns rebuilds only when this changes.
        setUseOrderColumns(QGuiApplication::queryKeyboardModifiers() & (Qt::AltModifier | Qt::ShiftModifier));
    };

    // Starting state: enabled, removable, sized for its kind without animation, and with normal
    // text colour.
    setEnabled(true);
    setEnableRemoval(true);
    showControlsForKind(false);
    setValid(true);
}

QuickFilterItem::~QuickFilterItem()
{
    delete view_;
}

// Follows the info's order. For example, entries "id", "__EMPTY__", "name", "__CUSTOM_FILTER__"
// give id, a separator, name, and the translated Custom Filter.
void QuickFilterItem::buildInitialColumnMenu()
{
    for (const QVariant &entry : columnInfo_) {
        const QString name = entry.toMap().value(QStringLiteral("name")).toString();
        if (name == customFilterColumn)
            columns_->addItem(customFilterTitle(), name);
        else if (name == emptyColumn || name.isEmpty())
            columns_->insertSeparator(columns_->count());
        else
            columns_->addItem(name, name);
    }
    // The first item becomes current. With no column info nothing is current, and columnValue
    // answers a null string.
    if (columns_->count() > 0)
        columns_->setCurrentIndex(0);
}

// Unlike the first build, either mode drops the info's separators and puts the custom filter last,
// after a separator of its own.
void QuickFilterItem::setUseOrderColumns(bool useOrderColumns)
{
    if (useOrderColumns == useOrderColumns_)
        return;
    useOrderColumns_ = useOrderColumns;
    // The selected name is kept before the menu is cleared, so it can be found again by data in
    // the new order; a name no longer present leaves nothing selected.
    const QString selected = columnValue();
    QStringList names;
    bool hasCustomFilter = false;
    for (const QVariant &entry : columnInfo_) {
        const QString name = entry.toMap().value(QStringLiteral("name")).toString();
        if (name == customFilterColumn)
            hasCustomFilter = true;
        else if (name != emptyColumn && !name.isEmpty())
            names.append(name);
    }
    // A literal comparison, as the design sorts: capitals before lower case.
    if (useOrderColumns_)
        std::sort(names.begin(), names.end(),
                  [](const QString &a, const QString &b) { return QString::compare(a, b) < 0; });
    columns_->clear();
    for (const QString &name : names)
        columns_->addItem(name, name);
    if (hasCustomFilter) {
        columns_->insertSeparator(columns_->count());
        columns_->addItem(customFilterTitle(), customFilterColumn);
    }
    columns_->setCurrentIndex(selected.isNull() ? -1 : columns_->findData(selected));
}

// Answers a null string when no item is current, which the callers test apart from an empty name.
QString QuickFilterItem::columnValue() const
{
    const QVariant data = columns_->currentData();
    return data.isValid() ? data.toString() : QString();
}

// Finds the first entry with that name by a linear search; a null or unknown name gives an empty
// map.
QVariantMap QuickFilterItem::columnEntry(const QString &columnName) const
{
    if (columnName.isNull())
        return {};
    for (const QVariant &entry : columnInfo_) {
        const QVariantMap column = entry.toMap();
        if (column.value(QStringLiteral("name")).toString() == columnName)
            return column;
    }
    return {};
}

// Answers three kinds of value: the sentinel for the custom filter, a null string when the column
// is not in the info, or the operator code.
QString QuickFilterItem::operatorValue() const
{
    if (isCustomFilter())
        return customFilterColumn;
    const QVariant data = operators_->currentData();
    if (columnEntry(columnValue()).isEmpty())
        return QString();
    // A column without operators answers the empty code: it stays parallel and filters nothing.
    return data.isValid() ? data.toString() : QStringLiteral("");
}

// The custom filter reads the text field's document through typedText; every other column reads
// the line.
QString QuickFilterItem::value() const
{
    return isCustomFilter() ? typedText(*textField_->document()) : searchField_->text();
}

// A null string when no known column is selected; textualOperatorForOperator picks its date
// wording when this is "D".
QString QuickFilterItem::columnType() const
{
    const QVariantMap entry = columnEntry(columnValue());
    return entry.isEmpty() ? QString() : entry.value(QStringLiteral("type")).toString();
}

// The index is into columnInfo_, not into the menu, whose separators and sorting can put the same
// name elsewhere.
int QuickFilterItem::indexOfColumnWithName(const QString &name) const
{
    if (name.isNull())
        return -1;
    for (qsizetype i = 0; i < columnInfo_.size(); ++i) {
        if (columnInfo_[i].toMap().value(QStringLiteral("name")).toString() == name)
            return int(i);
    }
    return -1;
}

// The position in the selected column's "operators" list, which is the operator menu's order
// because resetOperators adds them in that order. If a duplicate name's list lacks the code, the
// search goes on to the next entry.
int QuickFilterItem::indexOfOperatorWithCode(const QString &code) const
{
    if (code.isNull())
        return -1;
    const QString selected = columnValue();
    for (const QVariant &entry : columnInfo_) {
        const QVariantMap column = entry.toMap();
        if (column.value(QStringLiteral("name")).toString() != selected)
            continue;
        const int index = int(column.value(QStringLiteral("operators")).toStringList().indexOf(code));
        if (index >= 0)
            return index;
    }
    return -1;
}

// An index outside the list gives an empty string through QStringList::value.
QString QuickFilterItem::codeOfOperationAtIndex(int index) const
{
    const QVariantMap entry = columnEntry(columnValue());
    if (entry.isEmpty())
        return QString();
    return entry.value(QStringLiteral("operators")).toStringList().value(index);
}

// The "preferredOperator" code of the named column, or an empty string when the column is not
// known.
QString QuickFilterItem::preferredColumnFor(const QString &columnName) const
{
    return columnEntry(columnName).value(QStringLiteral("preferredOperator")).toString();
}

// Each code has a translation key and, for comparisons, a second key used for date columns.
QString QuickFilterItem::textualOperatorForOperator(const QString &code, const QString &type)
{
    static const QList<std::pair<QString, std::pair<const char *, const char *>>> titles = {
        {"LIKE", {QT_TRANSLATE_NOOP("quickfilter", "Contains"), nullptr}},
        {"NOTLIKE", {QT_TRANSLATE_NOOP("quickfilter", "Does not contain"), nullptr}},
        {"STARTSWITH", {QT_TRANSLATE_NOOP("quickfilter", "Starts with"), nullptr}},
        {"ENDSWITH", {QT_TRANSLATE_NOOP("quickfilter", "Ends with"), nullptr}},
        {"=",
         {QT_TRANSLATE_NOOP("quickfilter", "Equal to"), QT_TRANSLATE_NOOP("quickfilter", "DATE-- Equal to")}},
        {"!=",
         {QT_TRANSLATE_NOOP("quickfilter", "Is not equal to"),
          QT_TRANSLATE_NOOP("quickfilter", "DATE-- Is not equal to")}},
        {">",
         {QT_TRANSLATE_NOOP("quickfilter", "Greater than"),
          QT_TRANSLATE_NOOP("quickfilter", "DATE-- Greater than")}},
        {"<",
         {QT_TRANSLATE_NOOP("quickfilter", "Smaller than"),
          QT_TRANSLATE_NOOP("quickfilter", "DATE-- Smaller than")}},
        {"<=",
         {QT_TRANSLATE_NOOP("quickfilter", "Smaller or equal to"),
          QT_TRANSLATE_NOOP("quickfilter", "DATE-- Smaller or equal to")}},
        {">=",
         {QT_TRANSLATE_NOOP("quickfilter", "Greater or equal to"),
          QT_TRANSLATE_NOOP("quickfilter", "DATE-- Greater or equal to")}},
        {"IS NULL", {QT_TRANSLATE_NOOP("quickfilter", "Is empty"), nullptr}},
        {"NOT IS NULL", {QT_TRANSLATE_NOOP("quickfilter", "Is not empty"), nullptr}},
    };
    for (const auto &[known, keys] : titles) {
        if (known != code)
            continue;
        // The date key is used only when the type is "D" and the code has one; for example "LIKE"
        // on a date column still reads "Contains".
        const char *key = type == QLatin1String("D") && keys.second ? keys.second : keys.first;
        const QString title = quickFilterText(key);
        // The date keys only mark where a language words dates apart; untranslated they read as the rest.
        const QString marker = QStringLiteral("DATE-- ");
        // For example, an untranslated "DATE-- Equal to" comes back equal to its key and shows as
        // "Equal to", while a real translation is returned whole.
        return title == QLatin1String(key) && title.startsWith(marker) ? title.mid(marker.size()) : title;
    }
    // A code that is not in the table is shown as it stands.
    return code;
}

// An unknown column leaves the operator menu empty. Without a preferred operator, the first one
// added stays current.
void QuickFilterItem::resetOperators()
{
    operators_->clear();
    const QVariantMap entry = columnEntry(columnValue());
    const QString type = entry.value(QStringLiteral("type")).toString();
    for (const QString &code : entry.value(QStringLiteral("operators")).toStringList())
        operators_->addItem(textualOperatorForOperator(code, type), code);
    const int preferred =
        indexOfOperatorWithCode(entry.value(QStringLiteral("preferredOperator")).toString());
    if (preferred >= 0)
        operators_->setCurrentIndex(preferred);
    // The search field's visibility is set only after the operator is chosen, since the null tests
    // hide it.
    searchField_->setVisible(!hidesSearchField());
}

bool QuickFilterItem::hidesSearchField() const
{
    return isCustomFilter() || isNullTest(operators_->currentData().toString());
}

void QuickFilterItem::selectColumn(const QString &columnName)
{
    // A null name clears the selection; findData answers -1 for an unknown name, which clears it
    // too.
    columns_->setCurrentIndex(columnName.isNull() ? -1 : columns_->findData(columnName));
}

void QuickFilterItem::setSelectionColumn(const QString &columnName, const QString &operatorCode,
                                         const QString &value)
{
    Q_ASSERT_X(QThread::currentThread() == qApp->thread(), "QuickFilterItem",
               "Must be called on main thread");
    // Set before the text is placed, so the text field's change signal does not report this
    // restore as an edit.
    settingSelection_ = true;
    selectColumn(columnName);
    resetOperators();
    // A code the column lacks falls back to the preferred operator, and then to the first. For
    // example, "LIKE" on a column without it and without a preferred operator gives max(0, -1) =
    // 0.
    int position = indexOfOperatorWithCode(operatorCode);
    if (position < 0)
        position = std::max(0, indexOfOperatorWithCode(preferredColumnFor(columnValue())));
    // This guards the empty operator menu of an unknown column, where position 0 is not below a
    // count of 0.
    if (position < operators_->count())
        operators_->setCurrentIndex(position);
    // A null value is shown as empty text.
    const QString text = value.isNull() ? QStringLiteral("") : value;
    if (columnValue() == customFilterColumn)
        textField_->setPlainText(text);
    else
        searchField_->setText(text);
    // A restore resizes at once, with no animation.
    showControlsForKind(false);
    layout();
    settingSelection_ = false;
    // An unknown column name leaves nothing selected, and the warning lists every name in the
    // info.
    if (columnValue().isNull()) {
        QStringList known;
        for (const QVariant &entry : columnInfo_)
            known << entry.toMap().value(QStringLiteral("name")).toString();
        qWarning().noquote() << QStringLiteral("Columnname %1").arg(columnName)
                             << known.join(QStringLiteral(", "));
    }
}

// Only the height changes with the kind; the width set by layout is kept.
void QuickFilterItem::showControlsForKind(bool animated)
{
    const bool custom = isCustomFilter();
    const QSize size(view_->width(), custom ? customFilterHeight : ordinaryHeight);
    // An animation runs only when the size actually changes. It is parented to the view and
    // deletes itself when it stops.
    if (animated && view_->size() != size) {
        auto *animation = new QPropertyAnimation(view_, "size", view_);
        animation->setDuration(animationMs);
        animation->setEndValue(size);
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    } else {
        view_->resize(size);
    }
    textField_->setVisible(custom);
    operators_->setVisible(!custom);
    searchField_->setVisible(!hidesSearchField());
}

// Lays the controls out left to right from the menus' size hints, with 10 pixels between them. For
// example, with a columns width of 120 and an operators width of 100, the operators sit at 130,
// the search field at 240, its right edge at 410, add at 416 and remove at 438. The view becomes
// 438 + 20 - 1 + 3 = 460 wide.
void QuickFilterItem::layout()
{
    const int columnsWidth = columns_->sizeHint().width();
    const int operatorsWidth = operators_->sizeHint().width();
    columns_->setGeometry(0, 2, columnsWidth, controlHeight);
    const int operatorX = columnsWidth + 10;
    operators_->setGeometry(operatorX, 2, operatorsWidth, controlHeight);
    const int searchX = operatorX + operatorsWidth + 10;
    searchField_->setGeometry(searchX, 2, searchFieldWidth, controlHeight);
    const int searchRight = searchX + searchFieldWidth;
    // The text field spans the operator and search positions, both of which are hidden for the
    // custom filter.
    textField_->setGeometry(operatorX, 2, searchRight - operatorX, customFilterHeight - 4);
    addButton_->setGeometry(searchRight + 6, 3, buttonSize, buttonSize);
    removeButton_->setGeometry(searchRight + 8 + buttonSize, 3, buttonSize, buttonSize);
    view_->resize(removeButton_->geometry().right() + 3, view_->height());
}

// Both fields are coloured alike whichever one shows. Valid restores the application's text
// colour, and invalid sets a fixed colour.
void QuickFilterItem::setValid(bool valid)
{
    valid_ = valid;
    for (QWidget *field : {static_cast<QWidget *>(searchField_), static_cast<QWidget *>(textField_)}) {
        QPalette palette = field->palette();
        palette.setColor(QPalette::Text, valid ? QApplication::palette().color(QPalette::Text)
                                               : QColor::fromRgbF(1.0, 0.2, 0.0, 1.0));
        field->setPalette(palette);
    }
}

void QuickFilterItem::setEnabled(bool enabled)
{
    enabled_ = enabled;
    updateEnabling();
}

void QuickFilterItem::setEnableRemoval(bool enableRemoval)
{
    enableRemoval_ = enableRemoval;
    updateEnabling();
}

// Removal needs both the enabled flag and the removal flag; the other four controls follow the
// enabled flag alone.
void QuickFilterItem::updateEnabling()
{
    for (QWidget *control : {static_cast<QWidget *>(columns_), static_cast<QWidget *>(operators_),
                             static_cast<QWidget *>(searchField_), static_cast<QWidget *>(addButton_)})
        control->setEnabled(enabled_);
    removeButton_->setEnabled(enabled_ && enableRemoval_);
}

void QuickFilterItem::selectSearchfield()
{
    // isVisible is false while the view itself is not shown, so in that case this focuses nothing.
    if (searchField_->isVisible())
        searchField_->setFocus(Qt::ShortcutFocusReason);
    else if (textField_->isVisible())
        textField_->setFocus(Qt::ShortcutFocusReason);
}

// Operators are rebuilt first because the kind and the search field depend on them. Layout follows
// because the menu widths changed, and the delegate is told only once the values are current.
void QuickFilterItem::columnSelectionUpdated()
{
    resetOperators();
    showControlsForKind(true);
    layout();
    if (delegate_)
        delegate_->quickFilterItemWasUpdated(this);
    focusValue();
}

void QuickFilterItem::operatorSelectionUpdated()
{
    searchField_->setVisible(!hidesSearchField());
    layout();
    if (delegate_)
        delegate_->quickFilterItemWasUpdated(this);
    focusValue();
}

// isHidden checks only the widget's own flag, so this works even before the view is shown.
void QuickFilterItem::focusValue()
{
    if (!searchField_->isHidden())
        searchField_->setFocus(Qt::OtherFocusReason);
    else if (!textField_->isHidden())
        textField_->setFocus(Qt::OtherFocusReason);
}
