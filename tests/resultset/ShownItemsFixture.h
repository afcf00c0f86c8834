#pragma once

// A shown SQLite table "item" of five rows (id 1 to 5, name "n1" to "n5") and a bare connection on its
// root (no result-set model, no window), for the parts of the model that work on the shown rows alone.

#include "ResultsetTestSupport.h"
#include "connection/ConnectedController.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

#include <gtest/gtest.h>

class ShownItemsFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fixture_ = std::make_unique<ResultsetFixture>(sqliteTarget(folder_), 2000);
        ASSERT_TRUE(fixture_->root.run("CREATE TABLE item (id INTEGER PRIMARY KEY, name VARCHAR(40))"));
        for (int id = 1; id <= 5; ++id)
            ASSERT_TRUE(fixture_->root.run(QString("INSERT INTO item VALUES (%1, 'n%1')").arg(id)));
        ASSERT_TRUE(fixture_->showTable("item"));
        connection_ = std::make_unique<ConnectedController>(fixture_->client);
        connection_->setDelegate(&fixture_->document);
        connection_->setThreadController(fixture_->threads);
        connection_->setStatusManager(fixture_->status);
    }

    void TearDown() override { fixture_->waitForIdle(); }

    QTemporaryDir folder_;
    std::unique_ptr<ResultsetFixture> fixture_;
    std::unique_ptr<ConnectedController> connection_;
};
