#pragma once

#include "connection/ConnectedController.h"
#include "elements/BrowserElement.h"
#include "transfer/AbstractImporter.h"
#include "transfer/FileImport.h"
#include "transfer/ImportOptions.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class ImportControllerDelegate;
class XLSXUnpackCache;
class VornImporterClient;

// One import session of a connection document: the source file, the target table, the options, the
// preview, and starting, following and committing its run (a FileImport) on the "Import thread".
class ImportController : public ConnectedController
{
public:
    // Run states: single bits, compared for equality.
    enum State : qint64 {
        Idle = 0,
        Starting = 1,
        Running = 2,
        Completed = 4,
        CompletedWithRefusals = 8,
        Failed = 16,
        Stopped = 32,
    };

    explicit ImportController(VornRootClientPtr vornRoot);
    ~ImportController() override;

    ImportControllerDelegate *importDelegate() const { return importDelegate_; }
    void setImportDelegate(ImportControllerDelegate *delegate) { importDelegate_ = delegate; }

    void reset();
    static QStringList supportedFormats();
    // "xlsx" or "public.plain-text" (any other extension, "csv" in any case among them).
    static QString formatForFile(const QString &path);
    QString selectedFormat() const { return selectedFormat_; }
    QString selectedFilePath() const { return selectedFilePath_; }
    void setSelectedFilePath(const QString &path);
    QString targetSchema() const { return targetSchema_; }
    QString targetTable() const { return targetTable_; }
    void setSelectedTable(const QString &schema, const QString &table);
    // The target table as the browser names it; choosing one sets the target schema and table.
    BrowserElementPtr selectedBrowserElement() const { return selectedBrowserElement_; }
    void setSelectedBrowserElement(const BrowserElementPtr &element);
    // The tables the delegate offers as targets.
    QList<BrowserElementPtr> supportedImportBrowserElements() const;

    ImportOptions &importOptions() { return *options_; }
    void reloadWithUpdatedImportOptions(bool redetect);

    bool hasPreview() const { return previewRows_ != nullptr; }
    qsizetype previewRowCount() const { return previewRows_ ? previewRows_->size() : 0; }
    ImportRow dataRowPreview(qsizetype index) const { return previewRows_->value(index); }
    bool hadInitialPreview() const { return hadInitialPreview_; }
    // What the last preview's reader noted: text it could not read as it stands, lines it cut short.
    QStringList previewWarnings() const { return previewWarnings_; }
    // Why the last preview's reader could not read the file; empty when it could.
    QString previewError() const { return previewError_; }
    void updatePreview();
    // Detects the type and format of one column of import_columns again, restricted to a type code
    // ("S", "N" or "D") or, with an empty code, to any; the preview is rebuilt.
    void autoDetectColumn(qsizetype index, const QString &type);
    QString overviewFormatLine() const;
    // Hands generated or refused statements to the delegate for the SQL editor.
    void insertSql(const QString &text);

    // Whether the database can fill a column from a sequence: asked of the backend once, off the main
    // thread, when a target is first chosen, so that pages may ask on every redraw. No until known.
    bool supportSequences() const { return sequenceSupport_.value_or(false); }
    QStringList sequenceList() const;
    void addSequence(const QString &sequenceName, const QString &mapTo)
    {
        options_->addSequence(sequenceName, mapTo);
    }
    void removeSequenceColumn(qsizetype index) { options_->removeSequenceColumn(index); }

    void beginImport();
    // The user's Stop: the run writes and commits nothing more, and is Stopped once it has ended (it may
    // wait for a write under way, as on a network gone silent, to end first).
    void cancelImport();
    bool stopRequested() const { return counters_->stopRequested.load(); }
    qint64 state() const { return counters_->state.load(); }
    qint64 rowsImported() const { return counters_->rowsImported.load(); }
    qint64 rowsNotImported() const { return counters_->rowsNotImported.load(); }
    QString errorMessage() const { return errorMessage_; }
    QString importResultLog() const { return importResultLog_; }
    QString importResultErrorLog() const { return importResultErrorLog_; }
    // What the reader of the last run noted about the file (lines cut short, text not readable as is).
    QStringList importWarnings() const { return importWarnings_; }

    // The rows of the last run wait in the connection's open transaction (manual commit) for a commit.
    bool awaitsCommit() const { return awaitsCommit_ && !committing_; }
    bool committing() const { return committing_; }
    // The last run's rows were committed with commitImportedRows.
    bool committed() const { return committed_; }
    // Why the last commit failed; empty when it did not.
    QString commitError() const { return commitError_; }
    // Commits the connection's transaction, with the rows of the last run; the status tells the outcome.
    // While another action holds the connection (the grid reading the imported rows), the commit waits
    // for it, as committing.
    void commitImportedRows();
    // The user's Stop of the commit: a wait for the connection ends, the rows still waiting for a commit.
    // A commit under way cannot be called back; where it still waits a while after the first Stop (a
    // silent network), a further Stop offers to drop the connection (the status manager's alert), which
    // ends the commit at once, failed, with the rows lost unless the database committed them.
    void stopCommit();

    // Drops the reader of the last preview.
    void endImportController();

private:
    void baseSourceTargetUpdate(bool resetOptions);
    std::unique_ptr<AbstractImporter> createAppropriateImporter() const;
    void lookUpSequenceSupport();
    void sendStatusUpdate();
    void sendTargetRowsChanged();
    void startCommit();
    // Reads the preview rows as a runner task without a lease (it reads only the file), where detect runs
    // before the read and inspect after it (either may be empty); the rows become the preview unless a
    // newer read has replaced them.
    void readPreviewInBackground(std::shared_ptr<AbstractImporter> importer,
                                 std::function<void(AbstractImporter &)> detect,
                                 std::function<void(AbstractImporter &, const QList<ImportRow> &)> inspect);
    void previewDone(const std::shared_ptr<AbstractImporter> &importer,
                     const std::shared_ptr<QList<ImportRow>> &rows, quint64 generation);

    ImportControllerDelegate *importDelegate_ = nullptr;
    std::shared_ptr<ImportOptions> options_;
    // Workbooks unpacked for this import; emptied when the import ends.
    std::shared_ptr<XLSXUnpackCache> unpackCache_;
    QString selectedFormat_;
    QString selectedFilePath_;
    QString targetSchema_;
    QString targetTable_;
    BrowserElementPtr selectedBrowserElement_;
    std::optional<bool> sequenceSupport_;
    bool sequenceSupportLookup_ = false;
    std::shared_ptr<const QList<ImportRow>> previewRows_;
    QStringList previewWarnings_;
    QString previewError_;
    bool needAutodetect_ = false;
    bool needAutodetectFormatOptions_ = false;
    bool hadInitialPreview_ = false;
    std::shared_ptr<std::atomic<quint64>> previewGeneration_ = std::make_shared<std::atomic<quint64>>(0);
    std::shared_ptr<const char> alive_ = std::make_shared<const char>('\0');
    // Shared with the import thread, which may outlive the controller.
    std::shared_ptr<FileImport::Counters> counters_ = std::make_shared<FileImport::Counters>();
    QString errorMessage_;
    QString importResultLog_;
    QString importResultErrorLog_;
    QStringList importWarnings_;
    bool awaitsCommit_ = false;
    bool committing_ = false;
    bool committed_ = false;
    QString commitError_;
};
