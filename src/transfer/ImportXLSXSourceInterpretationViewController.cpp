/*
 * A settings page for how a workbook is read, bound to the options held by the import controller.
 * updateInterface copies those options into the sheet list, the skip count and the two boxes. Each
 * edit by the user (a sheet picked, the spin box left, a box clicked) calls optionUpdate, which
 * writes every control back at once, has the controller reload and reports the change. canContinue
 * then holds only while the reloaded preview has rows.
 */
#include "transfer/ImportXLSXSourceInterpretationViewController.h"

#include "transfer/ImportController.h"
#include "transfer/ImportEmbeddedPreview.h"
#include "transfer/ImportPageRoom.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

namespace
{
QString text(const char *key)
{
    return QCoreApplication::translate("importer", key);
}
} // namespace

ImportXLSXSourceInterpretationViewController::ImportXLSXSourceInterpretationViewController()
{
    auto *view = new QWidget;
    auto *layout = new QVBoxLayout(view);
    auto *form = new QFormLayout;
    sheetNames_ = new QComboBox;
    ImportPageRoom::givenWidth(sheetNames_);
    form->addRow(text("Sheet:"), sheetNames_);
    skipFirstLines_ = new QSpinBox;
    skipFirstLines_->setRange(0, 1000000);
    form->addRow(text("Rows to skip at the start:"), skipFirstLines_);
    layout->addLayout(form);
    containsHeaders_ = new QCheckBox(text("First row contains column names"));
    layout->addWidget(containsHeaders_);
    skipEmpty_ = new QCheckBox(text("Skip empty rows"));
    layout->addWidget(skipEmpty_);
    readerNotes_ = ImportEmbeddedPreview::newReaderNotes();
    layout->addWidget(ImportPageRoom::keptRoom(readerNotes_, 2), ImportPageRoom::noteStretch);

    // activated, editingFinished and clicked are emitted for the user's own actions, so the
    // setCurrentIndex, setValue and setChecked calls in updateInterface start no option update;
    // with the view as context object the connections end when it does.
    QObject::connect(sheetNames_, &QComboBox::activated, view, [this] { optionUpdate(sheetNames_); });
    QObject::connect(skipFirstLines_, &QSpinBox::editingFinished, view,
                     [this] { optionUpdate(skipFirstLines_); });
    for (QCheckBox *box : {containsHeaders_, skipEmpty_})
        QObject::connect(box, &QCheckBox::clicked, view, [this, box] { optionUpdate(box); });
    setView(view);
}

void ImportXLSXSourceInterpretationViewController::setImportPreviewViewController(
    ImportPreviewViewController *preview)
{
    ImportEmbeddedPreview::showSourceColumns(preview, view(), this);
}

void ImportXLSXSourceInterpretationViewController::updateInterface()
{
    if (!importController_)
        return;
    const ImportOptions &options = importController_->importOptions();
    const QSignalBlocker blockSheets(sheetNames_);
    const int previous = sheetNames_->currentIndex();
    sheetNames_->clear();
    int chosen = -1;
    for (const QString &id : options.sheet_ids) {
        // The shown name is looked up by Id and falls back to the Id itself; optionUpdate maps the
        // chosen position back through sheet_ids, so items must stay in that order.
        sheetNames_->addItem(options.sheet_names.value(id, id), id);
        if (id == options.sheet)
            chosen = sheetNames_->count() - 1;
    }
    // A sheet Id not among them keeps the position chosen before.
    sheetNames_->setCurrentIndex(chosen >= 0 ? chosen : qMin(previous, sheetNames_->count() - 1));
    const QSignalBlocker blockSkip(skipFirstLines_);
    skipFirstLines_->setValue(int(options.skip_start_rows));
    containsHeaders_->setChecked(options.content_headers);
    skipEmpty_->setChecked(options.skip_empty_rows);
    ImportEmbeddedPreview::showReaderNotes(readerNotes_, *importController_);
}

void ImportXLSXSourceInterpretationViewController::optionUpdate(QObject *sender)
{
    ImportOptions &options = importController_->importOptions();
    const int position = sheetNames_->currentIndex();
    // An empty list gives -1, which leaves the sheet as it was.
    if (position >= 0 && position < options.sheet_ids.size())
        options.sheet = options.sheet_ids[position];
    // Every control is written back, whichever one sent the signal, so the options always match
    // the whole page.
    options.content_headers = containsHeaders_->isChecked();
    options.skip_empty_rows = skipEmpty_->isChecked();
    options.skip_start_rows = skipFirstLines_->value();
    importController_->reloadWithUpdatedImportOptions(sender == sheetNames_);
    changed();
}

bool ImportXLSXSourceInterpretationViewController::canContinue() const
{
    // Without a controller nothing has been read, so the page cannot be passed.
    return importController_ && importController_->previewRowCount() > 0;
}
