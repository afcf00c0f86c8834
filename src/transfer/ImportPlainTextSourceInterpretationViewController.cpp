/*
 * Builds the page where the user says how a text source splits into columns, and keeps its
 * controls and the import controller's options in step in both directions. Any control the user
 * touches runs optionUpdate. It writes every control into the options, reloads the import and
 * calls changed(). The format choice goes through formatOptionUpdate instead. updateInterface
 * copies the options back into the controls under signal blockers, so that the copy never runs the
 * handlers. Column widths change through the ImportFixedWidths helpers and storeWidths, which
 * stores them and then runs optionUpdate. The handlers use importController_ without a check, so
 * setImportController must have run before the user can act.
 */
#include "transfer/ImportPlainTextSourceInterpretationViewController.h"

#include "transfer/ImportChoiceGroup.h"
#include "transfer/ImportController.h"
#include "transfer/ImportEmbeddedPreview.h"
#include "transfer/ImportEncoding.h"
#include "transfer/ImportFixedWidths.h"
#include "transfer/ImportPageRoom.h"
#include "transfer/ImportPreviewViewController.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

namespace
{
// Looks the key up in the "importer" context, the same context the QT_TRANSLATE_NOOP markers below
// register their texts in.
QString text(const char *key)
{
    return QCoreApplication::translate("importer", key);
}

// Each value is both a separator button's id and its grid cell (row id / 2, column id % 2). Comma
// sits at (0,0), Tab at (0,1), Semicolon at (1,0) and Other at (1,1), with the custom field beside
// it at (1,2).
enum Separator { Comma = 0, Tab = 1, Semicolon = 2, Custom = 3 };
} // namespace

ImportPlainTextSourceInterpretationViewController::ImportPlainTextSourceInterpretationViewController()
{
    auto *view = new QWidget;
    auto *layout = new QVBoxLayout(view);

    auto *top = new QHBoxLayout;
    auto *format = new QVBoxLayout;
    format->addWidget(new QLabel(text("Columns are:")));
    // updateInterface and optionUpdate read id 0 as "Fixed width" and 1 as "Delimited", so the
    // order of this list sets what the ids mean.
    columnEncoding_ = ImportChoiceGroup::add(
        view, format,
        {QT_TRANSLATE_NOOP("importer", "Fixed width"), QT_TRANSLATE_NOOP("importer", "Delimited")});
    top->addLayout(format);
    auto *general = new QGridLayout;
    general->addWidget(new QLabel(text("Encoding:")), 0, 0);
    encoding_ = new QComboBox;
    // Encoding names can be long; the pop-up takes the width the page gives it rather than
    // widening the page.
    ImportPageRoom::givenWidth(encoding_);
    general->addWidget(encoding_, 0, 1);
    headers_ = new QCheckBox(text("First row contains column names"));
    general->addWidget(headers_, 1, 0, 1, 2);
    skipEmpty_ = new QCheckBox(text("Skip empty rows"));
    general->addWidget(skipEmpty_, 2, 0, 1, 2);
    general->addWidget(new QLabel(text("Rows to skip at the start:")), 3, 0);
    skipEmptyStart_ = new QSpinBox;
    // A value typed above 1000000 is clamped to it by the spin box.
    skipEmptyStart_->setRange(0, 1000000);
    general->addWidget(skipEmptyStart_, 3, 1);
    top->addLayout(general);
    top->addStretch();
    layout->addLayout(top);

    delimitedOptions_ = new QGroupBox(text("Delimited"));
    auto *delimited = new QHBoxLayout(delimitedOptions_);
    auto *separatorGrid = new QGridLayout;
    // Parented to the page's widget, so the group goes when the page does.
    separators_ = new QButtonGroup(view);
    const std::pair<const char *, int> cells[] = {{QT_TRANSLATE_NOOP("importer", "Comma"), Comma},
                                                  {QT_TRANSLATE_NOOP("importer", "Tab"), Tab},
                                                  {QT_TRANSLATE_NOOP("importer", "Semicolon"), Semicolon},
                                                  {QT_TRANSLATE_NOOP("importer", "Other:"), Custom}};
    for (const auto &[name, id] : cells) {
        auto *choice = new QRadioButton(text(name));
        separators_->addButton(choice, id);
        separatorGrid->addWidget(choice, id / 2, id % 2);
    }
    customSeparator_ = new QLineEdit;
    customSeparator_->setMaximumWidth(40);
    separatorGrid->addWidget(customSeparator_, 1, 2);
    delimited->addLayout(separatorGrid);
    auto *quotes = new QVBoxLayout;
    quotes->addWidget(new QLabel(text("Quote:")));
    // Id 0 is the apostrophe and id 1 the double quote. updateInterface checks id 1 for any quote
    // that is not an apostrophe.
    quote_ = ImportChoiceGroup::add(view, quotes,
                                    {QT_TRANSLATE_NOOP("importer", "Apostrophe (')"),
                                     QT_TRANSLATE_NOOP("importer", "Double quote (\")")});
    delimited->addLayout(quotes);
    auto *escapes = new QVBoxLayout;
    escapes->addWidget(new QLabel(text("A quote inside a quoted value is:")));
    // Id 0 ("Written twice") stands for quote_escape_double being true.
    quoteEscape_ = ImportChoiceGroup::add(
        view, escapes,
        {QT_TRANSLATE_NOOP("importer", "Written twice"), QT_TRANSLATE_NOOP("importer", "Written once")});
    delimited->addLayout(escapes);
    delimited->addStretch();
    layout->addWidget(delimitedOptions_);

    fixedWidthOptions_ = new QGroupBox(text("Fixed width"));
    auto *fixed = new QHBoxLayout(fixedWidthOptions_);
    fixed->addWidget(new QLabel(text("Column:")));
    fixedColumns_ = new QComboBox;
    ImportPageRoom::givenWidth(fixedColumns_);
    fixed->addWidget(fixedColumns_);
    fixed->addWidget(new QLabel(text("Width:")));
    fixedWidth_ = new QSpinBox;
    fixedWidth_->setRange(0, 10000);
    fixed->addWidget(fixedWidth_);
    fixedAdd_ = new QPushButton(text("Split"));
    fixedAdd_->setToolTip(text("Splits the column in two"));
    fixed->addWidget(fixedAdd_);
    fixedRemove_ = new QPushButton(text("Remove"));
    fixedRemove_->setToolTip(text("Merges the column into its neighbour"));
    fixed->addWidget(fixedRemove_);
    fixed->addWidget(new QLabel(text("Filler:")));
    fixedFiller_ = new QLineEdit;
    fixedFiller_->setMaximumWidth(40);
    fixed->addWidget(fixedFiller_);
    fixed->addStretch();
    // Delimited shows at first. updateInterface shows the box the options call for once a
    // controller is set.
    fixedWidthOptions_->hide();
    layout->addWidget(fixedWidthOptions_);

    // What the preview's reader could not take as it stands, above the preview that shows it.
    previewWarnings_ = ImportEmbeddedPreview::newReaderNotes();
    // Two lines are always reserved for the reader's notes, so the page keeps its size whether
    // notes show or not. The stretch lets the notes take spare room before the preview does.
    layout->addWidget(ImportPageRoom::keptRoom(previewWarnings_, 2), ImportPageRoom::noteStretch);

    // A change of format goes through formatOptionUpdate, which writes only the format and reloads
    // with true, not through optionUpdate.
    QObject::connect(columnEncoding_, &QButtonGroup::idClicked, view, [this] { formatOptionUpdate(); });
    for (QButtonGroup *group : {separators_, quote_, quoteEscape_})
        QObject::connect(group, &QButtonGroup::idClicked, view, [this] { optionUpdate(); });
    // activated comes only from the user's choice, so the list rebuilt in updateInterface never
    // writes the encoding back.
    QObject::connect(encoding_, &QComboBox::activated, view, [this] { optionUpdate(); });
    // clicked comes only from the user, not from setChecked in updateInterface.
    for (QCheckBox *box : {headers_, skipEmpty_})
        QObject::connect(box, &QCheckBox::clicked, view, [this] { optionUpdate(); });
    // The text is written once, on Enter or loss of focus, not at each keystroke.
    for (QLineEdit *field : {customSeparator_, fixedFiller_})
        QObject::connect(field, &QLineEdit::editingFinished, view, [this] { optionUpdate(); });
    QObject::connect(skipEmptyStart_, &QSpinBox::editingFinished, view, [this] { optionUpdate(); });
    // A value typed into the focused box waits for editingFinished, so each digit does not reload
    // the import. A change made while the box has no focus is written at once.
    QObject::connect(skipEmptyStart_, &QSpinBox::valueChanged, view, [this] {
        if (!skipEmptyStart_->hasFocus())
            optionUpdate();
    });
    // The user picks a column by its place in the list, which follows import_columns.
    QObject::connect(fixedColumns_, &QComboBox::activated, view,
                     [this](int index) { changeSelectedColumn(index); });
    // Each step of the width box stores new widths. showWidth blocks this signal when it only
    // shows a width.
    QObject::connect(fixedWidth_, &QSpinBox::valueChanged, view,
                     [this](int width) { changeFixedColumnWidth(width); });
    QObject::connect(fixedAdd_, &QPushButton::clicked, view, [this] { addFixedColumn(); });
    QObject::connect(fixedRemove_, &QPushButton::clicked, view, [this] { removeFixedColumn(); });
    setView(view);
}

// Fills the controls from the new controller's options straight away.
void ImportPlainTextSourceInterpretationViewController::setImportController(ImportController *controller)
{
    ImportSubViewController::setImportController(controller);
    updateInterface();
}

// Kept so that updateInterface can refresh the preview and a chosen column can be selected in it.
void ImportPlainTextSourceInterpretationViewController::setImportPreviewViewController(
    ImportPreviewViewController *preview)
{
    preview_ = preview;
    ImportEmbeddedPreview::showSourceColumns(preview, view(), this);
}

// Rebuilds every control from the options. It runs when the controller is set and whenever the
// options may have changed.
void ImportPlainTextSourceInterpretationViewController::updateInterface()
{
    if (!importController_)
        return;
    ImportOptions &options = importController_->importOptions();
    // An index of -1 means the list is empty (delimited, or no widths yet), so the last choice is
    // kept for when the list comes back.
    if (fixedColumns_->currentIndex() >= 0)
        selectedColumn_ = fixedColumns_->currentIndex();
    const QSignalBlocker blockEncoding(encoding_);
    encoding_->clear();
    // If the stored encoding is not in the supported list, the first encoding added stays current,
    // as a combo box makes its first item current.
    for (quint64 encoding : ImportEncoding::supportedEncodings()) {
        encoding_->addItem(ImportEncoding::nameForEncoding(encoding), QVariant::fromValue(encoding));
        if (encoding == options.stringEncoding)
            encoding_->setCurrentIndex(encoding_->count() - 1);
    }

    // Any other character, including a null one, counts as Custom. For example, ':' checks Other,
    // while ',' checks Comma.
    int separator = Custom;
    if (options.separator == QLatin1Char(','))
        separator = Comma;
    else if (options.separator == QLatin1Char(';'))
        separator = Semicolon;
    else if (options.separator == QLatin1Char('\t'))
        separator = Tab;
    separators_->button(separator)->setChecked(true);
    // With a custom separator ':' the field shows ":". With Comma it shows "|", disabled, which is
    // also what optionUpdate falls back to when the field is empty.
    customSeparator_->setText(separator == Custom && !options.separator.isNull() ? QString(options.separator)
                                                                                 : QStringLiteral("|"));
    customSeparator_->setEnabled(separator == Custom);

    headers_->setChecked(options.content_headers);
    skipEmpty_->setChecked(options.skip_empty_rows);
    {
        // Without the blocker, setValue on an unfocused box would run optionUpdate and reload the
        // import from inside this refresh.
        const QSignalBlocker blockSkip(skipEmptyStart_);
        skipEmptyStart_->setValue(int(options.skip_start_rows));
    }
    quote_->button(options.quote == QLatin1Char('\'') ? 0 : 1)->setChecked(true);
    quoteEscape_->button(options.quote_escape_double ? 0 : 1)->setChecked(true);
    // Shows 0 (Fixed width) when fixed_width is set and 1 (Delimited) otherwise.
    columnEncoding_->button(options.fixed_width ? 0 : 1)->setChecked(true);
    // The box that goes is hidden before the other shows: a box that shows lays the window out at once,
    // and the two together would grow it.
    (options.fixed_width ? delimitedOptions_ : fixedWidthOptions_)->hide();
    (options.fixed_width ? fixedWidthOptions_ : delimitedOptions_)->show();

    // Blocked so that clearing and refilling the list sends no signals.
    const QSignalBlocker blockColumns(fixedColumns_);
    fixedColumns_->clear();
    const QList<int> &widths = options.fixed_width_column_widths;
    // The list and the width box are only filled in fixed width with widths known. Otherwise the
    // list stays empty.
    if (options.fixed_width && !widths.isEmpty()) {
        for (const ImportColumnPtr &column : options.import_columns)
            fixedColumns_->addItem(column->column_name);
        // A single column has no neighbour to merge into.
        fixedRemove_->setEnabled(options.import_columns.size() != 1);
        fixedFiller_->setText(options.fixed_width_filler.isNull() ? QStringLiteral(" ")
                                                                  : QString(options.fixed_width_filler));
        if (!options.import_columns.isEmpty()) {
            // Clamps the kept choice to the last width. With 5 widths and column 7 chosen before,
            // column 4 is chosen.
            if (selectedColumn_ >= widths.size())
                selectedColumn_ = widths.size() - 1;
            fixedColumns_->setCurrentIndex(int(selectedColumn_));
            showWidth();
        }
    }
    // The notes and the preview are refreshed after every rebuild, since the options may have
    // changed the rows read.
    ImportEmbeddedPreview::showReaderNotes(previewWarnings_, *importController_);
    if (preview_)
        preview_->update();
}

// Shows the chosen column's width without running changeFixedColumnWidth. A choice outside the
// widths shows 0.
void ImportPlainTextSourceInterpretationViewController::showWidth()
{
    const QList<int> &widths = importController_->importOptions().fixed_width_column_widths;
    const QSignalBlocker blocker(fixedWidth_);
    fixedWidth_->setValue(selectedColumn_ >= 0 && selectedColumn_ < widths.size() ? widths[selectedColumn_]
                                                                                  : 0);
}

// Reloads with false and then tells the page's owner through changed().
void ImportPlainTextSourceInterpretationViewController::optionUpdate()
{
    ImportOptions &options = importController_->importOptions();
    // An empty list has no current data, so the encoding is left as it is.
    if (encoding_->currentIndex() >= 0)
        options.setStringEncoding(encoding_->currentData().value<quint64>());
    options.fixed_width = columnEncoding_->checkedId() == 0;
    switch (separators_->checkedId()) {
    case Comma:
        options.separator = QLatin1Char(',');
        break;
    case Tab:
        options.separator = QLatin1Char('\t');
        break;
    case Semicolon:
        options.separator = QLatin1Char(';');
        break;
    default: {
        const QString custom = customSeparator_->text();
        // Only the first character counts: "::" gives ':', and an empty field gives '|'.
        options.separator = custom.isEmpty() ? QLatin1Char('|') : custom.at(0);
    }
    }
    options.content_headers = headers_->isChecked();
    options.skip_empty_rows = skipEmpty_->isChecked();
    options.skip_start_rows = skipEmptyStart_->value();
    options.quote = quote_->checkedId() == 0 ? QLatin1Char('\'') : QLatin1Char('"');
    options.quote_escape_double = quoteEscape_->checkedId() == 0;
    const QString filler = fixedFiller_->text();
    // An empty filler field gives a space, matching what updateInterface shows for a null filler.
    options.fixed_width_filler = filler.isEmpty() ? QLatin1Char(' ') : filler.at(0);
    importController_->reloadWithUpdatedImportOptions(false);
    changed();
}

// Only the format is written here. The reload with true runs before any other control is read
// again.
void ImportPlainTextSourceInterpretationViewController::formatOptionUpdate()
{
    importController_->importOptions().fixed_width = columnEncoding_->checkedId() == 0;
    importController_->reloadWithUpdatedImportOptions(true);
    changed();
}

// Runs when the user picks a column from the list. selectColumn on the preview does not call back
// into this page, so the two do not loop.
void ImportPlainTextSourceInterpretationViewController::changeSelectedColumn(int index)
{
    selectedColumn_ = index;
    showWidth();
    if (preview_)
        preview_->selectColumn(index);
}

// Runs when the user clicks a column in the preview. It is ignored in delimited mode or when the
// index is past the list.
void ImportPlainTextSourceInterpretationViewController::importPreviewViewControllerSelectedColumn(
    qint64 index)
{
    if (!importController_->importOptions().fixed_width || index < 0 || index >= fixedColumns_->count())
        return;
    const QSignalBlocker blocker(fixedColumns_);
    fixedColumns_->setCurrentIndex(int(index));
    selectedColumn_ = index;
    showWidth();
}

// optionUpdate writes all the other controls as well and reloads, so the new widths show in the
// preview.
void ImportPlainTextSourceInterpretationViewController::storeWidths(const QList<int> &widths)
{
    importController_->importOptions().setFixed_width_column_widths(widths);
    optionUpdate();
}

void ImportPlainTextSourceInterpretationViewController::changeFixedColumnWidth(int width)
{
    const QList<int> &widths = importController_->importOptions().fixed_width_column_widths;
    // There is nothing to change without a chosen column that has a width.
    if (selectedColumn_ < 0 || selectedColumn_ >= widths.size())
        return;
    storeWidths(ImportFixedWidths::changeWidth(widths, selectedColumn_, width));
}

void ImportPlainTextSourceInterpretationViewController::addFixedColumn()
{
    storeWidths(ImportFixedWidths::split(importController_->importOptions().fixed_width_column_widths,
                                         selectedColumn_));
}

void ImportPlainTextSourceInterpretationViewController::removeFixedColumn()
{
    storeWidths(ImportFixedWidths::remove(importController_->importOptions().fixed_width_column_widths,
                                          selectedColumn_));
}

// Without a controller, or with no rows read, the assistant cannot go on.
bool ImportPlainTextSourceInterpretationViewController::canContinue() const
{
    return importController_ && importController_->previewRowCount() > 0;
}
