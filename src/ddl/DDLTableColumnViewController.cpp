/*
 * The table assistant's column list. The form describes one column; add checks it through
 * missingForAdd and appends it to columns_ as a map. remove takes a column out together with the
 * key columns and non-check constraints that name it. updateInterface recomputes the enabled
 * fields and the Add note, redraws the table from columns_, and writes columns_ to the shared
 * "columns" on every call. setDdlController must run first to fill the types and learn whether
 * auto numbering exists.
 */
#include "ddl/DDLTableColumnViewController.h"

#include "client/VornAssistantClient.h"
#include "ddl/DdlInput.h"
#include "kit/ReturnKeys.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace
{

QString ddlText(const char *text)
{
    return QCoreApplication::translate("ddl", text);
}

// Formats the size cell. Size 10 with precision 2 gives "10, 2", only size 10 gives "10", only
// precision 2 gives "2", and neither gives an empty cell.
QString sizeText(const QVariantMap &column)
{
    const bool size = column.contains("size");
    const bool precision = column.contains("precision");
    if (size && precision)
        return QStringLiteral("%1, %2")
            .arg(column.value("size").toLongLong())
            .arg(column.value("precision").toLongLong());
    if (size)
        return QString::number(column.value("size").toLongLong());
    if (precision)
        return QString::number(column.value("precision").toLongLong());
    return QString();
}

} // namespace

DDLTableColumnViewController::DDLTableColumnViewController()
    : columnName_(new QLineEdit), types_(new QComboBox), size_(new QLineEdit), precision_(new QLineEdit),
      notEmpty_(new QCheckBox(ddlText("Allow empty values"))),
      autoNumber_(new QCheckBox(ddlText("Auto number"))), defaultVal_(new QLineEdit),
      addButton_(new QPushButton(ddlText("Add"))), removeButton_(new QPushButton(ddlText("Remove"))),
      addNote_(new QLabel), tableView_(new QTableWidget(0, 6))
{
    tableView_->setHorizontalHeaderLabels({ddlText("Name"), ddlText("Type"), ddlText("Size"),
                                           ddlText("Not empty"), ddlText("Auto"), ddlText("Default")});
    tableView_->setSelectionBehavior(QAbstractItemView::SelectRows);
    tableView_->setSelectionMode(QAbstractItemView::SingleSelection);
    // The cells only display columns_; the list changes through add and remove alone.
    tableView_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tableView_->verticalHeader()->hide();
    tableView_->horizontalHeader()->setStretchLastSection(true);
    auto *form = new QFormLayout;
    form->addRow(ddlText("Name:"), columnName_);
    form->addRow(ddlText("Type:"), types_);
    auto *sizes = new QHBoxLayout;
    sizes->addWidget(size_);
    sizes->addWidget(precision_);
    size_->setPlaceholderText(ddlText("Size"));
    precision_->setPlaceholderText(ddlText("Precision"));
    form->addRow(ddlText("Size:"), sizes);
    form->addRow(ddlText("Default:"), defaultVal_);
    auto *boxes = new QHBoxLayout;
    boxes->addWidget(notEmpty_);
    boxes->addWidget(autoNumber_);
    boxes->addStretch();
    boxes->addWidget(removeButton_);
    boxes->addWidget(addButton_);
    auto *layout = new QVBoxLayout(view_);
    layout->setContentsMargins(18, 18, 18, 18);
    layout->addLayout(form);
    layout->addLayout(boxes);
    // What the column still lacks, under the Add button it keeps disabled.
    addNote_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    addNote_->setWordWrap(true);
    addNote_->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(addNote_);
    layout->addWidget(tableView_, 1);
    for (QPushButton *button : {addButton_, removeButton_})
        button->setAutoDefault(false);
    QObject::connect(addButton_, &QPushButton::clicked, view_, [this] { add(); });
    QObject::connect(removeButton_, &QPushButton::clicked, view_, [this] { remove(); });
    // Every keystroke in these fields rechecks the column, so Add and its note follow the typing.
    // The default field is left out because nothing checks it.
    for (QLineEdit *field : {columnName_, size_, precision_})
        QObject::connect(field, &QLineEdit::textChanged, view_, [this] { updateInterface(); });
    QObject::connect(types_, &QComboBox::currentIndexChanged, view_, [this] { updateInterface(); });
    // A selection change only affects Remove, but the whole page is redrawn.
    QObject::connect(tableView_, &QTableWidget::itemSelectionChanged, view_, [this] { updateInterface(); });
    // Return in the column's fields adds the column typed there; with no name typed it goes on to Next.
    auto *returnKeys = new ReturnKeys(view_, [this] {
        if (columnName_->text().trimmed().isEmpty())
            return false;
        add();
        return true;
    });
    for (QLineEdit *field : {columnName_, size_, precision_, defaultVal_})
        returnKeys->watch(field);
    view_->resize(560, 400);
}

void DDLTableColumnViewController::setDdlController(DDLController *controller)
{
    DDLSubViewController::setDdlController(controller);
    // Blocked so that filling the types doesn't run updateInterface before supportsAutoNumber_ is
    // known; it runs once below.
    const QSignalBlocker blocker(types_);
    types_->clear();
    if (const std::shared_ptr<VornAssistantClient> database = assistant()) {
        types_->addItems(database->types());
        // If the default type isn't listed, the index is -1 and no type is chosen. Add then stays
        // disabled with "The column needs a type."
        types_->setCurrentIndex(types_->findText(database->defaultColumnType()));
        // Without an assistant client, the earlier value stays: false unless a previous controller
        // set it.
        supportsAutoNumber_ = database->supportsAutoNumber();
    }
    autoNumber_->setEnabled(supportsAutoNumber_);
    updateInterface();
}

QString DDLTableColumnViewController::missingForAdd() const
{
    // The checks run in order and the first failure becomes the note: invalid name, empty name, no
    // type, duplicate name, missing size.
    const std::optional<QString> name = DdlInput::identifier(columnName_->text());
    if (!name)
        return ddlText("A column name has only letters, digits and \"_\".");
    if (name->isEmpty())
        return ddlText("The column needs a name.");
    const QString type = types_->currentText();
    if (type.isEmpty())
        return ddlText("The column needs a type.");
    for (const QVariant &column : columns_)
        if (column.toMap().value("name").toString().compare(*name, Qt::CaseInsensitive) == 0)
            return ddlText("There is a column named %1 already.").arg(*name);
    // A type that needs a size gets one that the database can take.
    const std::shared_ptr<VornAssistantClient> database = assistant();
    const std::optional<qlonglong> size = DdlInput::integer(size_->text());
    // DdlInput::integer gives no value for an empty or non-numeric field, so "" and "abc" fail
    // here while "0" passes; a negative number fails too. Without an assistant client, no size is
    // required.
    if (database && database->requireSize(type) && (!size || *size < 0))
        return ddlText("A %1 column needs a size.").arg(type);
    return QString();
}

bool DDLTableColumnViewController::canAdd() const
{
    return missingForAdd().isEmpty();
}

void DDLTableColumnViewController::updateInterface()
{
    const std::shared_ptr<VornAssistantClient> database = assistant();
    const QString type = types_->currentText();
    // A field for a size or precision the type doesn't show is disabled, and add then leaves its
    // value out.
    size_->setEnabled(database && database->showSize(type));
    precision_->setEnabled(database && database->showPrecision(type));
    const QString missing = missingForAdd();
    addButton_->setEnabled(missing.isEmpty());
    addNote_->setText(missing);
    const int selected = tableView_->currentRow();
    // Computed from the selection before the table is redrawn below.
    removeButton_->setEnabled(selected >= 0 && selected < columns_.size() &&
                              !tableView_->selectedItems().isEmpty());

    // Blocked so that refilling the rows emits no selection change, which would call this method
    // again.
    const QSignalBlocker blocker(tableView_);
    tableView_->setRowCount(columns_.size());
    for (int row = 0; row < columns_.size(); ++row) {
        const QVariantMap column = columns_.at(row).toMap();
        const QStringList cells{column.value("name").toString(),
                                column.value("type").toString(),
                                sizeText(column),
                                column.value("empty").toInt() == 1 ? ddlText("No") : ddlText("Yes"),
                                !supportsAutoNumber_                      ? QString()
                                : column.value("autonumber").toInt() == 1 ? ddlText("Yes")
                                                                          : ddlText("No"),
                                column.value("default").toString()};
        for (int cell = 0; cell < cells.size(); ++cell)
            tableView_->setItem(row, cell, new QTableWidgetItem(cells.at(cell)));
    }
    // Written on every call, even for plain keystrokes, so the other pages always see the current
    // list.
    setShared("columns", columns_);
}

void DDLTableColumnViewController::add()
{
    // Return in a field calls add directly, so the check is repeated here even though the button
    // is disabled then.
    if (!canAdd())
        return;
    // The dereference relies on canAdd, which only passes with a valid, non-empty identifier. The
    // stored name is what DdlInput::identifier makes of the text.
    QVariantMap column{{"name", *DdlInput::identifier(columnName_->text())},
                       {"type", types_->currentText()},
                       {"empty", notEmpty_->isChecked() ? 1 : 0},
                       {"default", defaultVal_->text()}};
    // The key is present only when auto numbering is supported, matching the blank table cell.
    if (supportsAutoNumber_)
        column.insert("autonumber", autoNumber_->isChecked() ? 1 : 0);
    // An empty or non-numeric field gives no size; "0" is a size.
    if (const std::optional<qlonglong> size = DdlInput::integer(size_->text()); size && size_->isEnabled())
        column.insert("size", *size);
    if (const std::optional<qlonglong> precision = DdlInput::integer(precision_->text());
        precision && precision_->isEnabled())
        column.insert("precision", *precision);
    columns_ << column;
    // Each clear emits textChanged and so runs updateInterface; columnsChanged then redraws once
    // more with the new row.
    for (QLineEdit *field : {columnName_, defaultVal_, size_, precision_})
        field->clear();
    notEmpty_->setChecked(false);
    autoNumber_->setChecked(false);
    columnsChanged();
    // The next column is typed at once, also after a click on Add (which is disabled now).
    columnName_->setFocus();
}

void DDLTableColumnViewController::remove()
{
    const int row = tableView_->currentRow();
    if (row < 0 || row >= columns_.size())
        return;
    // The removed column's name is matched case-insensitively below, like the duplicate check in
    // missingForAdd.
    const QString name = columns_.takeAt(row).toMap().value("name").toString();
    // A key or constraint on a column that is gone would only make the create fail.
    QStringList keys = shared("keyColumns").toStringList();
    keys.removeIf([&name](const QString &key) { return key.compare(name, Qt::CaseInsensitive) == 0; });
    // Written back only when the key already exists, so a page that never set "keyColumns" doesn't
    // get an empty list from here.
    if (sharedData() && sharedData()->contains("keyColumns"))
        setShared("keyColumns", keys);
    QVariantList constraints = shared("constraints").toList();
    // Check constraints are kept, since they name no column. Unique and foreign key records on the
    // column go: removing "id" also drops one whose column is "ID".
    constraints.removeIf([&name](const QVariant &constraint) {
        const QVariantMap record = constraint.toMap();
        return record.value("type").toString() != QLatin1String("check") &&
               record.value("column").toString().compare(name, Qt::CaseInsensitive) == 0;
    });
    if (sharedData() && sharedData()->contains("constraints"))
        setShared("constraints", constraints);
    // With the selection cleared, Remove stays disabled until a row is picked again.
    tableView_->clearSelection();
    columnsChanged();
}

void DDLTableColumnViewController::columnsChanged()
{
    updateInterface();
    tellUpdated();
}

bool DDLTableColumnViewController::canContinue()
{
    // Continuing needs at least one added column; the form's unsaved fields don't count.
    return !columns_.isEmpty();
}
