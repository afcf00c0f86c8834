// What the import assistant asks of the controller beyond the run: the target as a browser element,
// the tables it may choose, whether sequences can fill columns, detection of a single column, and the
// hand-over of statements.
#include "transfer/ImportController.h"

#include "client/VornImporterClient.h"
#include "transfer/ImportControllerDelegate.h"

void ImportController::setSelectedBrowserElement(const BrowserElementPtr &element)
{
    if (element == selectedBrowserElement_ ||
        (element && selectedBrowserElement_ && element->isSameDatabaseElement(*selectedBrowserElement_)))
        return;
    selectedBrowserElement_ = element;
    setSelectedTable(element ? element->schema() : QString(), element ? element->name() : QString());
    if (element)
        lookUpSequenceSupport();
}

void ImportController::lookUpSequenceSupport()
{
    // The answer is the database's, the same for every table: one lookup serves the whole session.
    if (sequenceSupport_ || sequenceSupportLookup_ || !threadController())
        return;
    sequenceSupportLookup_ = true;
    // The question reads the connection's dialect and sends no statement, so it takes no reservation:
    // it never stands in the way of the table lookups and the run that follow the choice at once.
    BackgroundRunner::run(
        backgroundOwner(), {}, {QStringLiteral("Import sequence support")},
        [root = vornRoot()] {
            const std::shared_ptr<VornImporterClient> importer = root->importer();
            return std::optional<bool>(importer && importer->supportsSequences());
        },
        [this](std::optional<bool> supported) {
            sequenceSupportLookup_ = false;
            // A failed lookup is asked again with the next target.
            if (!supported)
                return;
            sequenceSupport_ = *supported;
            sendStatusUpdate();
        },
        [](const QString &) { return std::optional<bool>(); });
}

QList<BrowserElementPtr> ImportController::supportedImportBrowserElements() const
{
    return importDelegate_ ? importDelegate_->importControllerNeedsImportableBrowserElements(
                                 const_cast<ImportController *>(this))
                           : QList<BrowserElementPtr>();
}

void ImportController::autoDetectColumn(qsizetype index, const QString &type)
{
    if (selectedFilePath_.isEmpty() || index < 0 || index >= options_->import_columns.size())
        return;
    std::shared_ptr<AbstractImporter> importer = createAppropriateImporter();
    if (!importer)
        return;
    previewRows_.reset();
    if (importDelegate_)
        importDelegate_->importControllerHasUpdatedPreview(this);
    readPreviewInBackground(
        importer, {}, [index, type](AbstractImporter &reader, const QList<ImportRow> &rows) {
            // The importer's copy shares the column objects with the controller's options.
            const QList<ImportColumnPtr> &columns = reader.importOptions().import_columns;
            if (index < columns.size()) {
                ImportColumn &column = *columns[index];
                reader.autoDetectColumn(column, rows, column.hidden ? QStringLiteral("S") : type);
            }
        });
}

void ImportController::previewDone(const std::shared_ptr<AbstractImporter> &importer,
                                   const std::shared_ptr<QList<ImportRow>> &rows, quint64 generation)
{
    // A newer preview or detection has replaced this one.
    if (previewGeneration_->load() != generation)
        return;
    *options_ = importer->importOptions();
    previewRows_ = rows;
    previewWarnings_ = importer->warnings();
    previewError_ = importer->error();
    hadInitialPreview_ = true;
    if (importDelegate_)
        importDelegate_->importControllerHasUpdatedPreview(this);
}

void ImportController::insertSql(const QString &text)
{
    if (importDelegate_)
        importDelegate_->importControllerInsertSqlIntoEditor(this, text);
}
