/*
 * Shows a page with two radio groups, one for how the import runs and one for what happens on
 * errors, and keeps them in step with the controller's ImportOptions in both directions. A click
 * writes both choices into the options, reports the change and redraws; updateInterface() reads
 * the choices back from the options. Both methods take id 1 as the second listed choice in each
 * group.
 */
#include "transfer/ImportOptionsViewController.h"

#include "transfer/ImportChoiceGroup.h"
#include "transfer/ImportController.h"
#include "transfer/ImportEmbeddedPreview.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QGroupBox>
#include <QVBoxLayout>

namespace
{
QString text(const char *key)
{
    return QCoreApplication::translate("importer", key);
}
} // namespace

ImportOptionsViewController::ImportOptionsViewController()
{
    auto *view = new QWidget;
    auto *layout = new QVBoxLayout(view);
    auto *executionBox = new QGroupBox(text("Execution"));
    execution_ =
        ImportChoiceGroup::add(view, new QVBoxLayout(executionBox),
                               {QT_TRANSLATE_NOOP("importer", "Import the data directly into the table"),
                                QT_TRANSLATE_NOOP("importer", "Generate SQL statements for the SQL Editor")});
    layout->addWidget(executionBox);
    auto *errorBox = new QGroupBox(text("Errors"));
    error_ = ImportChoiceGroup::add(
        view, new QVBoxLayout(errorBox),
        {QT_TRANSLATE_NOOP("importer", "Continue after each error and collect all errors"),
         QT_TRANSLATE_NOOP("importer", "Stop after the first error")});
    layout->addWidget(errorBox);
    // A click in either group rereads both groups, so the clicked id itself is not needed.
    for (QButtonGroup *group : {execution_, error_})
        QObject::connect(group, &QButtonGroup::idClicked, view, [this] { optionUpdated(); });
    setView(view);
}

void ImportOptionsViewController::setImportPreviewViewController(ImportPreviewViewController *preview)
{
    ImportEmbeddedPreview::showImportedColumns(preview, view());
}

void ImportOptionsViewController::updateInterface()
{
    const ImportOptions &options = importController_->importOptions();
    execution_->button(options.importToSql ? 1 : 0)->setChecked(true);
    error_->button(options.stopOnError ? 1 : 0)->setChecked(true);
    // The error choices only matter for a direct import, so they are greyed out while SQL is
    // generated. optionUpdated() then writes back the stopOnError they still show.
    for (QAbstractButton *button : error_->buttons())
        button->setEnabled(!options.importToSql);
}

void ImportOptionsViewController::optionUpdated()
{
    ImportOptions &options = importController_->importOptions();
    options.importToSql = execution_->checkedId() == 1;
    options.stopOnError = error_->checkedId() == 1;
    // updateInterface() runs after changed() so the enabled state of the error choices follows the
    // new execution choice.
    changed();
    updateInterface();
}
