/*
 * Builds the first page: a file label and button, a combo of target tables and two choices for how
 * much of the file the preview reads. Each user action writes into importController_ and then
 * calls changed(); updateInterface reads the controller back into the widgets. setImportController
 * must come before any action, since every handler dereferences importController_. The file dialog
 * is asked through chooseFile_, which defaults to askForFile and can be replaced through
 * setFileChooser.
 */
#include "transfer/ImportInitialViewController.h"

#include "transfer/ImportChoiceGroup.h"
#include "transfer/ImportController.h"
#include "transfer/ImportPageRoom.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace
{
QString text(const char *key)
{
    return QCoreApplication::translate("importer", key);
}

// A modal dialog for one existing file, opened read-only; an empty string when it is cancelled or
// returns no file.
QString askForFile(QWidget *parent, const QStringList &formats)
{
    QFileDialog dialog(parent, text("Select file to import"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilters(ImportInitialViewController::nameFilters(formats));
    dialog.setOption(QFileDialog::ReadOnly);
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
               ? dialog.selectedFiles().first()
               : QString();
}
} // namespace

// Each format becomes "*.format", except plain text. For example, {"csv", "public.plain-text"}
// gives "Importable files (*.csv *.txt *.tsv)" and "All files (*)".
QStringList ImportInitialViewController::nameFilters(const QStringList &formats)
{
    QStringList patterns;
    for (const QString &format : formats) {
        // Plain text comes as text files and as tab-separated values.
        if (format == QLatin1String("public.plain-text"))
            patterns << QStringLiteral("*.txt") << QStringLiteral("*.tsv");
        else
            patterns << QStringLiteral("*.%1").arg(format);
    }
    return {text("Importable files (%1)").arg(patterns.join(QLatin1Char(' '))), text("All files (*)")};
}

ImportInitialViewController::ImportInitialViewController() : chooseFile_(askForFile)
{
    auto *view = new QWidget;
    auto *layout = new QVBoxLayout(view);
    auto *form = new QFormLayout;
    auto *file = new QHBoxLayout;
    fileName_ = new QLabel(text("No file selected"));
    fileName_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    ImportPageRoom::givenWidth(fileName_);
    fileButton_ = new QPushButton(text("Select File…"));
    file->addWidget(fileName_, 1);
    file->addWidget(fileButton_);
    form->addRow(text("Source file:"), file);
    tables_ = new QComboBox;
    ImportPageRoom::givenWidth(tables_);
    form->addRow(text("Target table:"), tables_);
    layout->addLayout(form);

    // The code below takes button id 0 as the first choice (first rows only) and id 1 as the
    // second (whole file).
    previewRestrict_ =
        ImportChoiceGroup::add(view, layout,
                               {QT_TRANSLATE_NOOP("importer", "Preview only the first rows of the file"),
                                QT_TRANSLATE_NOOP("importer", "Preview the whole file")});
    layout->addStretch();

    // The view is the context object, so these connections end when the view is destroyed.
    QObject::connect(fileButton_, &QPushButton::clicked, view, [this] { selectFile(); });
    // QComboBox::activated fires only for a choice the user makes, not for setCurrentIndex in
    // updateInterface.
    QObject::connect(tables_, &QComboBox::activated, view, [this](int index) { selectTable(index); });
    QObject::connect(previewRestrict_, &QButtonGroup::idClicked, view,
                     [this] { updatePreviewRestriction(); });
    setView(view);
}

void ImportInitialViewController::setImportController(ImportController *controller)
{
    ImportSubViewController::setImportController(controller);
    updateInterface();
}

void ImportInitialViewController::selectFile()
{
    // An empty path means the user declined, and the selection stays as it was.
    const QString path = chooseFile_(view(), ImportController::supportedFormats());
    if (path.isEmpty())
        return;
    // Handed on after the dialog has gone.
    QMetaObject::invokeMethod(
        view(), [this, path] { updatedSelectedFileUrl(path); }, Qt::QueuedConnection);
}

void ImportInitialViewController::updatedSelectedFileUrl(const QString &path)
{
    importController_->setSelectedFilePath(path);
    // The label shows the file name of the path the controller now holds, not the full path.
    fileName_->setText(QFileInfo(importController_->selectedFilePath()).fileName());
    changed();
}

// Row 0 of the combo is the "Select table" placeholder, so row i is element i - 1: row 3 selects
// elements[2], while row 0 or a row past the list clears the selection.
void ImportInitialViewController::selectTable(int index)
{
    const QList<BrowserElementPtr> elements = importController_->supportedImportBrowserElements();
    if (index >= 1 && index - 1 < elements.size())
        importController_->setSelectedBrowserElement(elements[index - 1]);
    else
        importController_->setSelectedBrowserElement(nullptr);
    changed();
}

void ImportInitialViewController::updatePreviewRestriction()
{
    // Id 0 restricts the preview to the first rows; the reload then reads the file again under the
    // new option.
    importController_->importOptions().previewRowRestricted = previewRestrict_->checkedId() == 0;
    importController_->reloadWithUpdatedImportOptions(true);
}

void ImportInitialViewController::updateInterface()
{
    // Blocks the combo's signals while it is cleared and refilled, so these steps reach no
    // handler.
    const QSignalBlocker blocker(tables_);
    tables_->clear();
    tables_->addItem(text("Select table"));
    const QList<BrowserElementPtr> elements = importController_->supportedImportBrowserElements();
    const BrowserElementPtr chosen = importController_->selectedBrowserElement();
    int selected = 0;
    for (qsizetype i = 0; i < elements.size(); ++i) {
        tables_->addItem(elements[i]->name());
        // Matched as the same database element, not as the same pointer; with no match the
        // placeholder row 0 stays current.
        if (chosen && elements[i]->isSameDatabaseElement(*chosen))
            selected = int(i) + 1;
    }
    tables_->setCurrentIndex(selected);
    const QString path = importController_->selectedFilePath();
    fileName_->setText(path.isEmpty() ? text("No file selected") : QFileInfo(path).fileName());
    // The radio button follows the stored option: id 0 when restricted, id 1 when not.
    previewRestrict_->button(importController_->importOptions().previewRowRestricted ? 0 : 1)
        ->setChecked(true);
}

bool ImportInitialViewController::canContinue() const
{
    // Checks the controller's target table, not the combo, so a table set on the controller some
    // other way also counts.
    return !importController_->selectedFilePath().isEmpty() && !importController_->targetTable().isEmpty();
}
