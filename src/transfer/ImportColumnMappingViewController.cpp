/*
 * Builds the column-mapping page: a table of the non-hidden import columns, a form for the
 * selected column's source name, target table column, read type and format, sequence buttons and
 * two notes. Every edit writes into the controller's ImportOptions, directly or through the
 * controller, and then calls updateInterface. updateInterface rebuilds the form from those
 * options, reloads the model, restores the selection and recomputes the notes. The redrawing_ flag
 * keeps the signals raised during that rebuild from starting it again. Table rows are positions
 * among nonHiddenImportColumns, while import_columns is indexed through selectedImportColumn; the
 * handlers dereference importController_, so setImportController must come first.
 */
#include "transfer/ImportColumnMappingViewController.h"

#include "transfer/ImportColumnMappingTableModel.h"
#include "transfer/ImportController.h"
#include "transfer/ImportEmbeddedPreview.h"
#include "transfer/ImportPageRoom.h"
#include "transfer/ImportPreviewViewController.h"
#include "transfer/ImportUtils.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QVBoxLayout>

namespace
{
// Every visible string of this page is looked up in the same "importer" context as the choice
// groups.
QString text(const char *key)
{
    return QCoreApplication::translate("importer", key);
}

// Type codes by position in the type combo box (0 text, 1 number, 2 date); changeType and
// updateInterface rely on this order matching the items the constructor adds.
const QString TypeCodes[] = {QStringLiteral("S"), QStringLiteral("N"), QStringLiteral("D")};

// Any code other than N or D, an empty one included, is named as text.
QString typeName(const QString &code)
{
    return code == QLatin1String("N")   ? text("numbers")
           : code == QLatin1String("D") ? text("dates and times")
                                        : text("text");
}
// The sequence pop-ups never grow wider than this.
constexpr int maximumSequencePopupWidth = 300;
} // namespace

ImportColumnMappingViewController::ImportColumnMappingViewController()
{
    auto *view = new QWidget;
    auto *layout = new QVBoxLayout(view);
    auto *top = new QHBoxLayout;
    model_ = new ImportColumnMappingTableModel(view);
    table_ = new QTableView;
    table_->setModel(model_);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->setMinimumWidth(340);
    table_->setFixedHeight(170);
    auto *columns = new QVBoxLayout;
    columns->addWidget(table_);
    auto *sequences = new QHBoxLayout;
    useSequence_ = new QPushButton(text("Use Sequence…"));
    removeSequence_ = new QPushButton(text("Remove Sequence"));
    sequences->addWidget(useSequence_);
    sequences->addWidget(removeSequence_);
    sequences->addStretch();
    columns->addLayout(sequences);
    top->addLayout(columns);

    auto *form = new QFormLayout;
    sourceColumn_ = new QLabel;
    ImportPageRoom::givenWidth(sourceColumn_);
    form->addRow(text("Source column:"), sourceColumn_);
    targetColumn_ = new QComboBox;
    ImportPageRoom::givenWidth(targetColumn_);
    form->addRow(text("Table column:"), targetColumn_);
    sourceType_ = new QComboBox;
    sourceType_->addItem(ImportUtils::imageForLetter(TypeCodes[0]), text("Text"));
    sourceType_->addItem(ImportUtils::imageForLetter(TypeCodes[1]), text("Number"));
    sourceType_->addItem(ImportUtils::imageForLetter(TypeCodes[2]), text("Date"));
    form->addRow(text("Type:"), sourceType_);
    sourceFormatLabel_ = new QLabel(text("Format:"));
    sourceFormat_ = new QComboBox;
    ImportPageRoom::givenWidth(sourceFormat_);
    form->addRow(sourceFormatLabel_, sourceFormat_);
    sourceCustomFormatLabel_ = new QLabel(text("Custom format:"));
    sourceCustomFormat_ = new QLineEdit;
    form->addRow(sourceCustomFormatLabel_, sourceCustomFormat_);
    autoDetect_ = new QPushButton(text("Detect Type"));
    // An empty label puts the button in the field column, under the other controls.
    form->addRow(QString(), autoDetect_);
    top->addLayout(form, 1);
    layout->addLayout(top);
    // How much of each line stays behind, which is the user's choice, not a fault of the file.
    unmappedNote_ = new QLabel;
    unmappedNote_->setWordWrap(true);
    layout->addWidget(ImportPageRoom::keptRoom(unmappedNote_, 1), ImportPageRoom::noteStretch);
    // Why Next is disabled, below everything, next to it.
    blockReason_ = new QLabel;
    blockReason_->setWordWrap(true);
    blockReason_->setStyleSheet(QStringLiteral("color: #b00000"));
    layout->addWidget(ImportPageRoom::keptRoom(blockReason_, 2), ImportPageRoom::noteStretch);

    QObject::connect(table_, &QTableView::clicked, view, [this] {
        // A click on the check box changes the model; the page follows it.
        updateInterface();
    });
    // A dataChanged raised while updateInterface reloads the model is ignored, so the rebuild does
    // not recurse.
    QObject::connect(model_, &QAbstractItemModel::dataChanged, view, [this] {
        if (!redrawing_)
            updateInterface();
    });
    // activated fires only for a choice the user makes, so the setCurrentIndex calls in
    // updateInterface never write back into the options.
    QObject::connect(targetColumn_, &QComboBox::activated, view, [this](int index) { changeMapping(index); });
    QObject::connect(sourceType_, &QComboBox::activated, view, [this](int item) { changeType(item); });
    QObject::connect(sourceFormat_, &QComboBox::activated, view, [this](int item) { changeFormat(item); });
    // textEdited, unlike textChanged, ignores the setText in updateInterface, so only typing
    // changes the stored format.
    QObject::connect(sourceCustomFormat_, &QLineEdit::textEdited, view,
                     [this](const QString &format) { customFormatChanged(format); });
    QObject::connect(autoDetect_, &QPushButton::clicked, view, [this] { autoDetectColumn(); });
    QObject::connect(useSequence_, &QPushButton::clicked, view, [this] { useSequence(); });
    QObject::connect(removeSequence_, &QPushButton::clicked, view, [this] { removeSequence(); });
    setView(view);
}

ImportColumnMappingViewController::~ImportColumnMappingViewController()
{
    // The dialog is owned by the window, which may destroy it first; the QPointer is then null and
    // this delete does nothing.
    delete sequenceWindow_;
}

void ImportColumnMappingViewController::setImportController(ImportController *controller)
{
    ImportSubViewController::setImportController(controller);
    model_->setImportController(controller);
    // A user selection redraws the form for the new row and moves the preview to the same column.
    // Selections made by selectRow inside updateInterface arrive while redrawing_ is set and are
    // dropped.
    QObject::connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, view(), [this] {
        if (redrawing_)
            return;
        updateInterface();
        if (preview_)
            preview_->selectColumn(selectedRow());
    });
    updateInterface();
}

void ImportColumnMappingViewController::setImportPreviewViewController(ImportPreviewViewController *preview)
{
    preview_ = preview;
    ImportEmbeddedPreview::showMappedColumns(preview, view(), this);
    // The preview comes last but for the notes below it.
    for (QLabel *note : {unmappedNote_, blockReason_}) {
        QWidget *room = ImportPageRoom::keptRoomOf(note);
        view()->layout()->removeWidget(room);
        static_cast<QBoxLayout *>(view()->layout())->addWidget(room, ImportPageRoom::noteStretch);
    }
}

int ImportColumnMappingViewController::selectedRow() const
{
    const QModelIndexList rows = table_->selectionModel()->selectedRows();
    // Single selection, so the first selected row is the only one; -1 means nothing is selected.
    return rows.isEmpty() ? -1 : rows.first().row();
}

qsizetype ImportColumnMappingViewController::selectedImportColumn() const
{
    const int row = selectedRow();
    const ImportOptions &options = importController_->importOptions();
    // indexOf maps the shown column back to its place in the full list, hidden columns included.
    // Example: import_columns [a, h (hidden), b] shows [a, b]; row 1 is b and the result is 2.
    const QList<ImportColumnPtr> shown = options.nonHiddenImportColumns();
    if (row < 0 || row >= shown.size())
        return -1;
    return options.import_columns.indexOf(shown[row]);
}

void ImportColumnMappingViewController::selectRow(int row)
{
    // ClearAndSelect with Rows replaces any selection with the whole row, which emits
    // selectionChanged.
    table_->selectionModel()->select(model_->index(row, 0),
                                     QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    table_->scrollTo(model_->index(row, 0));
}

qint64 ImportColumnMappingViewController::firstEnabledMapForColumn(const QString &target) const
{
    return model_->firstEnabledMapForColumn(target);
}

void ImportColumnMappingViewController::updateInterface()
{
    // Nothing to show without a controller, and a call made during a redraw is dropped.
    if (!importController_ || redrawing_)
        return;
    redrawing_ = true;
    ImportOptions &options = importController_->importOptions();
    // The blockers silence the combo boxes while they are cleared and refilled; their destructors
    // lift the blocks when the method returns.
    const QSignalBlocker blockTargets(targetColumn_);
    const QSignalBlocker blockType(sourceType_);
    const QSignalBlocker blockFormat(sourceFormat_);
    targetColumn_->clear();
    sourceColumn_->clear();
    sourceType_->setEnabled(false);
    sourceFormat_->clear();
    sourceFormat_->setEnabled(false);
    // A target whose type is not recorded is listed without the icon of a type letter.
    for (const QString &name : options.target_column_names) {
        const QString type = options.target_column_types.value(name);
        if (type.isEmpty())
            targetColumn_->addItem(name);
        else
            targetColumn_->addItem(ImportUtils::imageForLetter(type), name);
    }

    // The selection is read before the reload. A missing or out-of-range row falls back to row 0,
    // moves the preview to its first column and hides Remove Sequence until a shown column decides
    // it.
    int row = selectedRow();
    model_->reload();
    if (row < 0 || row >= model_->rowCount()) {
        row = 0;
        if (preview_)
            preview_->selectColumn(0);
        removeSequence_->hide();
    }
    // An empty model leaves nothing to select.
    if (row < model_->rowCount())
        selectRow(row);

    const QList<ImportColumnPtr> shown = options.nonHiddenImportColumns();
    // With no column to show, the target combo shows no choice and the pattern field is emptied
    // and disabled.
    if (row >= shown.size()) {
        targetColumn_->setCurrentIndex(-1);
        sourceCustomFormat_->setEnabled(false);
        sourceCustomFormat_->clear();
    } else {
        const ImportColumn &column = *shown[row];
        // indexOf gives -1 for a column with no target, leaving the combo blank.
        targetColumn_->setCurrentIndex(int(options.target_column_names.indexOf(column.map_to)));
        sourceColumn_->setText(column.column_name);
        // An unknown type code leaves the type combo on its previous item.
        const int item = column.input_column_type == QLatin1String("N")   ? 1
                         : column.input_column_type == QLatin1String("D") ? 2
                         : column.input_column_type == QLatin1String("S") ? 0
                                                                          : -1;
        if (item >= 0)
            sourceType_->setCurrentIndex(item);
        const QStringList formats = ImportOptions::supportedFormatsForColumnType(column.input_column_type);
        const bool date = column.input_column_type == QLatin1String("D");
        const bool text = column.input_column_type == QLatin1String("S");
        // The pattern field appears only for dates; the format combo is hidden for text.
        sourceCustomFormat_->setVisible(date);
        sourceCustomFormatLabel_->setVisible(date);
        sourceFormat_->setVisible(!text);
        sourceFormatLabel_->setVisible(!text);
        if (!formats.isEmpty()) {
            sourceFormat_->addItems(formats);
            // A stored format not in the list gives -1 here. For dates the appended Custom item is
            // chosen instead and the field shows the stored pattern: with formats [x, y] and
            // "dd.MM" stored, item 2 (Custom) is current.
            sourceFormat_->setCurrentIndex(int(formats.indexOf(column.input_column_format)));
            if (date) {
                sourceFormat_->addItem(::text("Custom"));
                if (!formats.contains(column.input_column_format))
                    sourceFormat_->setCurrentIndex(sourceFormat_->count() - 1);
                sourceCustomFormat_->setText(column.input_column_format);
                sourceCustomFormat_->setEnabled(true);
            } else {
                sourceCustomFormat_->setEnabled(false);
                sourceCustomFormat_->clear();
            }
            sourceFormat_->setEnabled(true);
        } else {
            sourceCustomFormat_->setEnabled(false);
            sourceCustomFormat_->clear();
        }
        sourceType_->setEnabled(true);
        removeSequence_->setVisible(column.sequence);
    }
    // Detecting a type needs a shown column.
    autoDetect_->setEnabled(row < shown.size());
    useSequence_->setVisible(importController_->supportSequences());
    // Counts every import column, hidden ones included, that is not a sequence and is switched off
    // or has no target. Example: four fields, one off and one without target, give "2 fields of
    // each line are not mapped."
    qsizetype unmapped = 0;
    for (const ImportColumnPtr &column : options.import_columns)
        unmapped += !column->sequence && (!column->enabled || column->map_to.isEmpty()) ? 1 : 0;
    unmappedNote_->setText(unmapped == 1  ? ::text("1 field of each line is not mapped.")
                           : unmapped > 1 ? ::text("%1 fields of each line are not mapped.").arg(unmapped)
                                          : QString());
    unmappedNote_->setVisible(unmapped > 0);
    blockReason_->setText(blockReason());
    blockReason_->setVisible(!blockReason_->text().isEmpty());
    // The flag is cleared before changed() and the preview update, so signals they raise are
    // handled normally.
    redrawing_ = false;
    changed();
    if (preview_)
        preview_->update();
}

bool ImportColumnMappingViewController::canContinue() const
{
    // blockReason is empty when there is no preview row, so the row count must be checked here as
    // well.
    return importController_ && importController_->previewRowCount() >= 1 && blockReason().isEmpty();
}

QString ImportColumnMappingViewController::blockReason() const
{
    if (!importController_ || importController_->previewRowCount() < 1)
        return QString();
    const ImportOptions &options = importController_->importOptions();
    const QList<ImportColumnPtr> shown = options.nonHiddenImportColumns();
    bool anyEnabled = false;
    // Columns are checked in table order and only the first problem found is reported.
    for (qsizetype row = 0; row < shown.size(); ++row) {
        const ImportColumn &column = *shown[row];
        if (!column.enabled)
            continue;
        anyEnabled = true;
        if (column.map_to.isEmpty())
            return text("Column \"%1\" is imported but has no table column: choose one, or switch it off.")
                .arg(column.column_name);
        // The target belongs to the first enabled row that maps to it. Example: rows 0 and 2 both
        // map to "id"; at row 2 first is 0, so the message names row 0's column, then row 2's.
        const qint64 first = firstEnabledMapForColumn(column.map_to);
        if (first != row)
            return text("Columns \"%1\" and \"%2\" both go into table column \"%3\": choose another "
                        "table column for one of them, or switch one off.")
                .arg(shown[first]->column_name, column.column_name, column.map_to);
        const QString type = options.target_column_types.value(column.map_to);
        // A text table column takes every read type; any other target type must equal the column's
        // type code.
        if (type != QLatin1String("S") && type != column.input_column_type)
            return text("Column \"%1\" is read as %2, but table column \"%3\" takes %4: choose the type "
                        "the table column takes.")
                .arg(column.column_name, typeName(column.input_column_type), column.map_to, typeName(type));
        // An empty format asks for one; a non-empty format that formatReadsValues rejects is
        // reported as a bad pattern.
        if (type != QLatin1String("S") && !ImportOptions::formatReadsValues(column))
            return column.input_column_format.isEmpty()
                       ? text("Column \"%1\" is read as %2 but has no format: choose one, or write a "
                              "pattern as Custom format.")
                             .arg(column.column_name, typeName(column.input_column_type))
                       : text("Column \"%1\" is read as %2, but \"%3\" is no pattern of a date or time "
                              "(it takes the letters y, M, d, H, h, m, s, S, a, Z, z, O and X): correct "
                              "it, or choose a format.")
                             .arg(column.column_name, typeName(column.input_column_type),
                                  column.input_column_format);
    }
    // Reached only when every enabled column passed; with none enabled the page cannot continue.
    return anyEnabled ? QString() : text("No column is imported: switch on at least one.");
}

void ImportColumnMappingViewController::importPreviewViewControllerSelectedColumn(qint64 index)
{
    // An index beyond the table is ignored; a valid one selects the row, and the selection handler
    // redraws the form.
    if (index >= 0 && index < model_->rowCount())
        selectRow(int(index));
}

void ImportColumnMappingViewController::changeMapping(int index)
{
    ImportOptions &options = importController_->importOptions();
    const int row = selectedRow();
    const QList<ImportColumnPtr> shown = options.nonHiddenImportColumns();
    // A choice with no shown column or outside the target list changes nothing; the redraw still
    // shows the stored mapping again.
    if (row >= 0 && row < shown.size() && index >= 0 && index < options.target_column_names.size())
        ImportOptions::setMappingOfColumn(*shown[row], options.target_column_names[index]);
    updateInterface();
}

void ImportColumnMappingViewController::changeType(int item)
{
    const qsizetype column = selectedImportColumn();
    // Items 1 and 2 give N and D; any other item, -1 included, gives S. The new type goes through
    // the controller's autoDetectColumn, not straight into the options.
    if (column >= 0)
        importController_->autoDetectColumn(column, TypeCodes[item == 1 || item == 2 ? item : 0]);
    updateInterface();
}

void ImportColumnMappingViewController::changeFormat(int item)
{
    const qsizetype index = selectedImportColumn();
    if (index < 0)
        return;
    // "Custom" itself changes nothing: the pattern field is used instead.
    if (sourceType_->currentIndex() == 2 && item == sourceFormat_->count() - 1)
        return;
    // The options are reloaded with the new format before the form is redrawn.
    importController_->importOptions().import_columns[index]->input_column_format =
        sourceFormat_->itemText(item);
    importController_->reloadWithUpdatedImportOptions(false);
    updateInterface();
}

void ImportColumnMappingViewController::customFormatChanged(const QString &format)
{
    const qsizetype index = selectedImportColumn();
    if (index >= 0) {
        // Each keystroke stores the pattern and reloads; if the pattern equals a listed format,
        // the redraw selects that item instead of Custom.
        importController_->importOptions().import_columns[index]->input_column_format = format;
        importController_->reloadWithUpdatedImportOptions(false);
    }
    updateInterface();
}

void ImportColumnMappingViewController::autoDetectColumn()
{
    const qsizetype column = selectedImportColumn();
    if (column >= 0)
        importController_->autoDetectColumn(column, QString());
    updateInterface();
}

void ImportColumnMappingViewController::useSequence()
{
    // The dialog is built once and reused; its lists are refilled at each opening from the current
    // sequences and table columns.
    if (!sequenceWindow_) {
        // Window-modal and opened with open(), so this method returns at once and the choice
        // arrives through finished.
        sequenceWindow_ = new QDialog(view()->window());
        sequenceWindow_->setWindowModality(Qt::WindowModal);
        sequenceWindow_->setWindowTitle(text("Use Sequence"));
        auto *layout = new QFormLayout(sequenceWindow_);
        sequenceSequences_ = new QComboBox;
        sequenceColumns_ = new QComboBox;
        layout->addRow(text("Sequence:"), sequenceSequences_);
        layout->addRow(text("Table column:"), sequenceColumns_);
        auto *buttons = new QDialogButtonBox;
        buttons->addButton(text("Use"), QDialogButtonBox::AcceptRole);
        buttons->addButton(QDialogButtonBox::Cancel);
        layout->addRow(buttons);
        QObject::connect(buttons, &QDialogButtonBox::accepted, sequenceWindow_, &QDialog::accept);
        QObject::connect(buttons, &QDialogButtonBox::rejected, sequenceWindow_, &QDialog::reject);
        QObject::connect(sequenceWindow_, &QDialog::finished, view(), [this](int code) {
            if (code == QDialog::Accepted)
                addSequenceColumn(sequenceSequences_->currentText(), sequenceColumns_->currentText());
        });
    }
    sequenceSequences_->clear();
    sequenceSequences_->addItems(importController_->sequenceList());
    sequenceColumns_->clear();
    sequenceColumns_->addItems(importController_->importOptions().target_column_names);
    // Both pop-ups get the wider of their two size hints, capped at 300: hints 180 and 420 give
    // both a width of 300.
    const int width = qMin(maximumSequencePopupWidth, qMax(sequenceSequences_->sizeHint().width(),
                                                           sequenceColumns_->sizeHint().width()));
    for (QComboBox *popup : {sequenceSequences_, sequenceColumns_})
        popup->setFixedWidth(width);
    sequenceWindow_->open();
}

void ImportColumnMappingViewController::addSequenceColumn(const QString &sequence, const QString &target)
{
    // An empty sequence or table column, as when either list is empty, adds nothing.
    if (sequence.isEmpty() || target.isEmpty())
        return;
    importController_->addSequence(sequence, target);
    model_->reload();
    // After the reload the last row is selected, then the form is redrawn for it.
    selectRow(model_->rowCount() - 1);
    updateInterface();
}

void ImportColumnMappingViewController::removeSequence()
{
    const qsizetype column = selectedImportColumn();
    // The position passed is the column's place in import_columns, not its table row.
    if (column >= 0)
        importController_->removeSequenceColumn(column);
    updateInterface();
}
