/*
 * Shows the import's summary page: three wrapping, selectable labels. They give the source file
 * and target table, the format line the controller supplies, and how the run will go.
 * updateInterface() refreshes all three from the controller and its options.
 */
#include "transfer/ImportOverviewController.h"

#include "transfer/ImportController.h"
#include "transfer/ImportEmbeddedPreview.h"
#include "transfer/ImportPageRoom.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QVBoxLayout>

namespace
{
QString text(const char *key)
{
    return QCoreApplication::translate("importer", key);
}
} // namespace

ImportOverviewController::ImportOverviewController()
{
    auto *view = new QWidget;
    auto *layout = new QVBoxLayout(view);
    for (QLabel **label : {&sourceDestination_, &format_, &options_}) {
        *label = new QLabel;
        (*label)->setWordWrap(true);
        // The labels ask for no width of their own, so long file or table names wrap instead of
        // widening the page.
        ImportPageRoom::givenWidth(*label);
        (*label)->setTextInteractionFlags(Qt::TextSelectableByMouse);
        layout->addWidget(*label);
    }
    setView(view);
}

void ImportOverviewController::setImportPreviewViewController(ImportPreviewViewController *preview)
{
    ImportEmbeddedPreview::showImportedColumns(preview, view());
}

void ImportOverviewController::updateInterface()
{
    const ImportController &controller = *importController_;
    // The const_cast only reaches the importOptions() accessor; the options are only read here.
    const ImportOptions &options = const_cast<ImportController &>(controller).importOptions();
    sourceDestination_->setText(
        text("The file '%1' will be imported into '%2'.")
            .arg(QFileInfo(controller.selectedFilePath()).fileName(), controller.targetTable()));
    format_->setText(controller.overviewFormatLine());
    // In SQL mode the error policy is left out, since the options page disables those choices in
    // that mode.
    if (options.importToSql) {
        options_->setText(text("SQL statements will be generated to be used in the SQL Editor."));
        return;
    }
    options_->setText(
        text("The data will be automatically imported.") + QLatin1Char(' ') +
        (options.stopOnError
             ? text("The importer will stop after the first error.")
             : text("The importer will continue after each error. All errors will be collected.")));
}
