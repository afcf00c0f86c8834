#pragma once
// An import controller on the connected root of an ExportDatabaseTest, into a table of the test's own
// that is made anew before each test and dropped after it.
#include "ExportTestSupport.h"
#include "ImportOwner.h"
#include "WaitFor.h"

#include "bridge/ThreadController.h"
#include "transfer/ImportController.h"

#include <QFile>

#include <memory>

namespace ExportTestSupport
{

class ImportTableFixture : public ExportDatabaseTest
{
protected:
    // The table's name, and its columns as CREATE TABLE takes them (they may differ per database).
    virtual QString table() const = 0;
    virtual QString columns() const = 0;

    void SetUp() override
    {
        ExportDatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        run(*root_, "DROP TABLE IF EXISTS " + table());
        ASSERT_TRUE(run(*root_, "CREATE TABLE " + table() + " (" + columns() + ")"));
        owner_ = std::make_unique<ImportOwner>(root_, QStringLiteral("IMPORT_TEST"));
        controller_ = std::make_unique<ImportController>(root_);
        controller_->setDelegate(owner_.get());
        controller_->setImportDelegate(owner_.get());
        controller_->setThreadController(std::make_shared<ThreadController>(startedBackend()));
    }
    void TearDown() override
    {
        if (root_)
            run(*root_, "DROP TABLE IF EXISTS " + table());
    }

    // The content as a file of the output folder.
    QString writeFile(const QByteArray &content, const QString &name = QStringLiteral("source.csv"))
    {
        const QString path = output_.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }

    // Imports the file into the table and waits until the import has ended and let the root go.
    void importFile(const QString &path)
    {
        controller_->setSelectedFilePath(path);
        controller_->setSelectedTable(QString(), table());
        ASSERT_WAIT_FOR(controller_->hadInitialPreview());
        controller_->beginImport();
        ASSERT_WAIT_FOR_MS(controller_->state() >= ImportController::Completed && !root_->reserved(), 60000);
    }

    std::unique_ptr<ImportOwner> owner_;
    std::unique_ptr<ImportController> controller_;
};

} // namespace ExportTestSupport
