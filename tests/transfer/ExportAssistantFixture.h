#pragma once
// The export assistant over a root on a SQLite file of its own: the tables the test makes, offered by
// the document, the export controller, and the assistant over a shown window (not started yet).
#include "ExportTestSupport.h"
#include "WaitFor.h"

#include "bridge/ThreadController.h"
#include "kit/AssistantWindowController.h"
#include "transfer/ExportController.h"
#include "transfer/ExportViewController.h"

#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>

namespace ExportTestSupport
{

class ExportAssistantFixture : public ::testing::Test
{
protected:
    // The statements that make the test's tables, and the tables the document offers, in order.
    ExportAssistantFixture(QStringList statements, QStringList tables)
        : statements_(std::move(statements)), tables_(std::move(tables))
    {
    }

    void SetUp() override
    {
        root_ = connectedRoot(sqliteTarget(folder_));
        ASSERT_TRUE(root_);
        for (const QString &statement : statements_)
            ASSERT_TRUE(run(*root_, statement));
        document_.root = root_;
        for (const QString &table : tables_)
            document_.elements << element(table);
        controller_ = std::make_unique<ExportController>(root_);
        controller_->setDelegate(&document_);
        controller_->setExportDelegate(&document_);
        controller_->setThreadController(threads_);
        controller_->reset();
        assistant_.setExportController(controller_.get());
        document_.assistant = &assistant_;
        window_.resize(800, 600);
        window_.show();
    }
    void TearDown() override { ASSERT_WAIT_FOR_MS(threads_->numberOfRegisteredThreads(true) == 0, 10000); }

    static BrowserElementPtr element(const QString &name)
    {
        return std::make_shared<BrowserElement>(name, QString(), "TABLE", BrowserElement::Table);
    }
    AssistantWindowController &wizard() { return *assistant_.assistantWindowController(); }

    QTemporaryDir folder_;
    VornRootClientPtr root_ = nullptr;
    ExportDocument document_;
    std::shared_ptr<ThreadController> threads_ = std::make_shared<ThreadController>(startedBackend());
    std::unique_ptr<ExportController> controller_;
    ExportViewController assistant_;
    QWidget window_;

private:
    QStringList statements_;
    QStringList tables_;
};

} // namespace ExportTestSupport
