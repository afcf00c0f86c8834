/*
 * A wizard page that sets the columns of a new constraint, the whole key a foreign key refers to,
 * or the condition of a CONDITIONAL constraint. It reads "type", "table" and "schema" from the
 * shared data of earlier steps and writes "columns", "references" and "condition" back. User
 * actions move column names between availableColumns_ and usedColumns_ and then call changed(),
 * which rebuilds every widget through updateInterface() and reports the new state with
 * tellUpdated(). updateInterface() reloads columns and keys from the database only when the shared
 * table differs from columnsSource_, and that reload also drops the columns chosen so far.
 */
#include "ddl/DDLConstraintDetailsViewController.h"

#include "client/VornRootClient.h"
#include "ddl/DDLController.h"
#include "editor/SQLEditorTextStorage.h"
#include "editor/SQLTextView.h"
#include "kit/TypedText.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{

// Looks up the translation of a text in the "ddl" context.
QString ddlText(const char *text)
{
    return QCoreApplication::translate("ddl", text);
}

} // namespace

DDLConstraintDetailsViewController::DDLConstraintDetailsViewController()
    : titleMessage_(new QLabel), available_(new QListWidget), used_(new QListWidget),
      usedHeader_(new QLabel(ddlText("Constraint columns"))),
      referenceTitle_(new QLabel(ddlText("References:"))), references_(new QComboBox),
      conditionHeader_(new QLabel(ddlText("Condition"))), condition_(new SQLTextView),
      add_(new QPushButton(ddlText("Add"))), remove_(new QPushButton(ddlText("Remove")))
{
    titleMessage_->setWordWrap(true);
    auto *buttons = new QVBoxLayout;
    for (QPushButton *button : {add_, remove_}) {
        // An auto-default button in a dialog becomes the default when it has focus, so Enter could
        // trigger Add or Remove; turning that off keeps Enter for the dialog.
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    buttons->addStretch();
    auto *layout = new QGridLayout(view_);
    layout->setContentsMargins(18, 18, 18, 18);
    layout->addWidget(titleMessage_, 0, 0, 1, 3);
    layout->addWidget(new QLabel(ddlText("Available columns")), 1, 0);
    layout->addWidget(usedHeader_, 1, 2);
    // The condition header and editor share cells (1,2) and (2,2) with the used-columns header and
    // list; updateInterface() shows exactly one of the two pairs, depending on whether the type is
    // CONDITIONAL.
    layout->addWidget(conditionHeader_, 1, 2);
    layout->addWidget(available_, 2, 0);
    layout->addLayout(buttons, 2, 1);
    layout->addWidget(used_, 2, 2);
    layout->addWidget(condition_, 2, 2);
    layout->addWidget(referenceTitle_, 3, 0);
    layout->addWidget(references_, 3, 1, 1, 2);
    // Each connection uses view_ as its context object, so Qt drops it when the view is destroyed.
    QObject::connect(add_, &QPushButton::clicked, view_, [this] { add(); });
    QObject::connect(remove_, &QPushButton::clicked, view_, [this] { remove(); });
    QObject::connect(available_, &QListWidget::itemDoubleClicked, view_, [this] { add(); });
    QObject::connect(used_, &QListWidget::itemDoubleClicked, view_, [this] { remove(); });
    QObject::connect(available_, &QListWidget::itemSelectionChanged, view_, [this] { updateInterface(); });
    QObject::connect(used_, &QListWidget::itemSelectionChanged, view_, [this] { updateInterface(); });
    // activated fires only on a user choice, not on setCurrentIndex(), so fillReferences()
    // selecting a row does not loop back into chooseReference().
    QObject::connect(references_, &QComboBox::activated, view_,
                     [this](int index) { chooseReference(index); });
    // Typing only stores the trimmed condition and notifies; it skips updateInterface(), so the
    // lists are not rebuilt on every keystroke.
    QObject::connect(condition_, &SQLTextView::textChanged, view_, [this] {
        setShared("condition", typedText(*condition_->document()).trimmed());
        tellUpdated();
    });
    view_->resize(560, 380);
}

// Derives what is shown from the shared "type", reloads the column data when the table changed,
// and refills all lists from availableColumns_ and usedColumns_, which are the real state; the
// widgets only mirror them.
void DDLConstraintDetailsViewController::updateInterface()
{
    const QString type = shared("type").toString();
    const bool foreignKey = type == QLatin1String("FOREIGNKEY");
    const bool check = type == QLatin1String("CONDITIONAL");
    titleMessage_->setText(
        check
            ? ddlText("Below you can enter the condition for this Constraint. Use the Available columns as a "
                      "reference to the columns in this table.")
        : foreignKey
            ? ddlText("Select the columns you wish to use in the new constraint. Select the primary key "
                      "it references below.")
            : ddlText("Select the columns you wish to use in the new constraint."));
    referenceTitle_->setVisible(foreignKey);
    references_->setVisible(foreignKey);
    condition_->setVisible(check);
    conditionHeader_->setVisible(check);
    used_->setVisible(!check);
    usedHeader_->setVisible(!check);
    remove_->setVisible(!check);

    const QString table = shared("table").toString();
    // A change of table invalidates the chosen columns and the offered keys, because they belong
    // to the old table.
    if (columnsSource_ != table) {
        usedColumns_.clear();
        keys_.clear();
        const std::shared_ptr<VornAssistantClient> database = assistant();
        availableColumns_ =
            database ? database->searchableColumnNamesForSchemaAndTable(shared("schema").toString(), table)
                     : QStringList();
        if (database)
            keys_ = DdlPrimaryKeys::wholeKeys(
                database->primaryKeysForSchemaTable(shared("schema").toString(), QString()));
        columnsSource_ = table;
        // Writes the now-empty column list, so the shared data no longer names columns of the old
        // table.
        setShared("columns", usedColumns_);
        // The condition editor's text storage is given the root's reserved and context words
        // whenever the table is loaded; without a controller this is skipped.
        if (ddlController()) {
            SQLEditorTextStorage *storage = condition_->textStorage();
            storage->setReservedWords(ddlController()->vornRoot()->reservedWords());
            storage->setContextWords(ddlController()->vornRoot()->contextWords());
        }
    }
    fillReferences();
    {
        // Clearing and refilling the lists emits itemSelectionChanged, which is wired to
        // updateInterface(); the blockers stop that recursion.
        const QSignalBlocker blockAvailable(available_);
        const QSignalBlocker blockUsed(used_);
        // The old current row is clamped to the new length: row 5 with 4 items left becomes row 3;
        // with no current row or an empty list none is set.
        const int availableRow = available_->currentRow();
        available_->clear();
        available_->addItems(availableColumns_);
        if (availableRow >= 0 && available_->count() > 0)
            available_->setCurrentRow(std::min(availableRow, available_->count() - 1));
        used_->clear();
        used_->addItems(usedColumns_);
    }
    // Add and Remove are enabled only when their list has both a current row and a selected item.
    add_->setEnabled(available_->currentRow() >= 0 && !available_->selectedItems().isEmpty());
    remove_->setEnabled(used_->currentRow() >= 0 && !used_->selectedItems().isEmpty());
}

// Rebuilds the key combo box and makes the shared "references" match what it shows, stored as the
// table followed by the key's columns.
void DDLConstraintDetailsViewController::fillReferences()
{
    // A foreign key refers to a whole key with as many columns as it has itself.
    const QStringList chosen = shared("references").toStringList();
    // Example: with two used columns, only two-column keys are offered; with no used column, no
    // key has zero columns, so none is offered.
    offeredKeys_.clear();
    for (const DdlPrimaryKey &key : keys_)
        if (key.columns.size() == usedColumns_.size())
            offeredKeys_ << key;
    const QSignalBlocker blocker(references_);
    references_->clear();
    // The first offered key is preselected unless the earlier choice is still offered, so
    // "references" can move to another key when the column count changes.
    int selected = offeredKeys_.isEmpty() ? -1 : 0;
    for (int i = 0; i < offeredKeys_.size(); ++i) {
        references_->addItem(DdlPrimaryKeys::title(offeredKeys_.at(i)));
        if (QStringList{offeredKeys_.at(i).table} + offeredKeys_.at(i).columns == chosen)
            selected = i;
    }
    references_->setCurrentIndex(selected);
    // With no key offered, "references" is removed, which makes canContinue() fail for a foreign
    // key.
    if (selected < 0)
        removeShared("references");
    else
        setShared("references",
                  QStringList{offeredKeys_.at(selected).table} + offeredKeys_.at(selected).columns);
}

// Stores the key the user picked; the index is checked against offeredKeys_ because the combo box
// could hold rows that are no longer offered.
void DDLConstraintDetailsViewController::chooseReference(int index)
{
    if (index < 0 || index >= offeredKeys_.size())
        return;
    setShared("references", QStringList{offeredKeys_.at(index).table} + offeredKeys_.at(index).columns);
    changed();
}

// Uses the current row of available_ as an index into availableColumns_, which holds only because
// updateInterface() fills the list from that member in order.
void DDLConstraintDetailsViewController::add()
{
    const int row = available_->currentRow();
    if (row < 0 || row >= availableColumns_.size())
        return;
    // For a condition, the name goes into the text with a space on each side, so it does not run
    // into the words next to it.
    if (shared("type").toString() == QLatin1String("CONDITIONAL")) {
        // The column is typed into the condition; it stays available.
        condition_->insertPlainText(QStringLiteral(" %1 ").arg(availableColumns_.at(row)));
        setShared("condition", typedText(*condition_->document()).trimmed());
    } else {
        // The column leaves the available list and is added to the end of the used list, so the
        // used order is the order of adding.
        usedColumns_ << availableColumns_.takeAt(row);
        setShared("columns", usedColumns_);
    }
    changed();
}

// The column goes back to the end of the available list, not its former place: available [a,b] and
// used [c] become available [a,b,c].
void DDLConstraintDetailsViewController::remove()
{
    const int row = used_->currentRow();
    if (row < 0 || row >= usedColumns_.size())
        return;
    availableColumns_ << usedColumns_.takeAt(row);
    used_->clearSelection();
    setShared("columns", usedColumns_);
    changed();
}

// Every user change goes through here, so the widgets are rebuilt before the assistant is told
// about the new state.
void DDLConstraintDetailsViewController::changed()
{
    updateInterface();
    tellUpdated();
}

// UNIQUE and PRIMARYKEY need a column, FOREIGNKEY also needs a referenced key, CONDITIONAL needs a
// non-empty trimmed condition; any other type blocks the step.
bool DDLConstraintDetailsViewController::canContinue()
{
    const QString type = shared("type").toString();
    if (type == QLatin1String("UNIQUE") || type == QLatin1String("PRIMARYKEY"))
        return !usedColumns_.isEmpty();
    if (type == QLatin1String("FOREIGNKEY"))
        return !usedColumns_.isEmpty() && sharedData()->contains("references");
    if (type == QLatin1String("CONDITIONAL"))
        return !shared("condition").toString().isEmpty();
    return false;
}
