#pragma once

#include "client/VornRootClient.h"
#include "transfer/AbstractImporter.h"
#include "transfer/ImportOptions.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

class StatusManager;
class XLSXUnpackCache;

// One run of an import, on the thread that performs it: reads the file through the reader of its
// format, converts the values by their columns' formats, and writes the rows through the backend's
// importer a few portions behind the reading, or generates INSERT text. A row its format or the
// database refuses is logged as the statement that would have written it, with the reason. The
// counters and the state are shared with the import session, so that its status page follows the
// run and a cancel reaches it.
class FileImport
{
public:
    // Shared with the session, which may go before the run ends.
    struct Counters {
        // An ImportController::State.
        std::atomic<qint64> state{0};
        // The user stopped the run; it is stopped (the state) once it has ended.
        std::atomic<bool> stopRequested{false};
        std::atomic<qint64> rowsImported{0};
        std::atomic<qint64> rowsNotImported{0};
    };

    // The reader of the format ("xlsx" or "public.plain-text"); none for a format without one.
    static std::unique_ptr<AbstractImporter> readerFor(const QString &format, const ImportOptions &options,
                                                       const QString &filePath,
                                                       const std::shared_ptr<XLSXUnpackCache> &cache);

    // Runs to the end of the file, a refusal that stops it, a failure or a stop; on a thread attached
    // to the Java VM, with the root reserved for it.
    void perform();

    // What the run works on.
    ImportOptions importOptions;
    QString format;
    std::shared_ptr<XLSXUnpackCache> unpackCache;
    QString filePath;
    QString schema;
    QString table;
    VornRootClientPtr root;
    std::shared_ptr<StatusManager> status;
    std::shared_ptr<Counters> counters;
    // Called every so many rows; it may be called from any thread.
    std::function<void()> progress;

    // What it hands back.
    QString errorMessage;
    QString resultLog;
    QString errorLog;
    QStringList warnings;
    // The rows wait in the connection's open transaction for a commit.
    bool awaitsCommit = false;
};
