/*
 * Checks FileImport::perform on inputs that yield no rows, and readerFor's choice of reader by
 * format name. Each run gets a fresh unpack cache and counters, and a progress callback that
 * counts its calls.
 */
#include "transfer/FileImport.h"

#include "transfer/ImportController.h"
#include "transfer/XLSXUnpackCache.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

// A run whose file gives no rows fails before it asks anything of the database (it has no root
// here): the reader's own words, or the run's when there is no reader for the format.
TEST(FileImportStart, AFileThatCannotBeReadFailsTheRunBeforeTheDatabase)
{
    // The folder stays empty, so every path in the cases names a file that does not exist.
    QTemporaryDir folder;
    const struct {
        const char *format;
        QString file;
        QString message;
    } cases[] = {
        {"public.plain-text", folder.filePath("missing.csv"),
         "Could not open " + folder.filePath("missing.csv")},
        {"xlsx", folder.filePath("missing.xlsx"), "Cannot read the import file"},
        {"ods", folder.filePath("sheet.ods"), "Couldn't prepare the import table"},
    };
    for (const auto &example : cases) {
        SCOPED_TRACE(example.format);
        FileImport run;
        run.format = example.format;
        run.filePath = example.file;
        run.unpackCache = std::make_shared<XLSXUnpackCache>();
        run.counters = std::make_shared<FileImport::Counters>();
        int progress = 0;
        run.progress = [&progress] { ++progress; };
        // perform is called once per case on a fresh FileImport; the checks after it expect the
        // Failed state, zero imported rows, exactly one progress call and no commit awaited.
        run.perform();
        EXPECT_EQ(run.counters->state.load(), ImportController::Failed);
        EXPECT_EQ(run.counters->rowsImported.load(), 0);
        EXPECT_TRUE(run.errorMessage.contains(example.message)) << run.errorMessage.toStdString();
        EXPECT_EQ(progress, 1) << "the status page hears of the start";
        EXPECT_FALSE(run.awaitsCommit);
    }
}

TEST(FileImportStart, ReadersAreThoseOfTheFormats)
{
    const ImportOptions options;
    const auto cache = std::make_shared<XLSXUnpackCache>();
    EXPECT_NE(FileImport::readerFor("public.plain-text", options, "a.csv", cache), nullptr);
    EXPECT_NE(FileImport::readerFor("xlsx", options, "a.xlsx", cache), nullptr);
    // A format named csv gets no reader at all: readerFor answers nullptr for it.
    EXPECT_EQ(FileImport::readerFor("csv", options, "a.csv", cache), nullptr)
        << "csv files are read as plain text, under that format's name";
}

} // namespace
