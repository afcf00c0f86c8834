// A row write the database refuses, in the result-set model over each database in manual-commit mode:
// the refusal is shown with its reason at every attempt, the typed value stays until the edit is
// cancelled, cancelling shows the database's values again, and the transaction's other work survives;
// after a rollback the rows are read again.
#include "ResultsetTestSupport.h"
#include "WaitFor.h"
#include "status/StatusManager.h"

#include <gtest/gtest.h>

namespace
{
class ResultsetRefusedEditTest : public ResultsetDatabaseTest
{
protected:
    void SetUp() override
    {
        ResultsetDatabaseTest::SetUp();
        if (IsSkipped())
            return;
        setup_ = std::make_unique<TestRootClient>();
        ASSERT_TRUE(setup_->connect(target_, 10, 1)) << setup_->lastErrorMessage().toStdString();
        // SQLite's STRICT table refuses a text in its INTEGER column, as the servers do.
        const QString strict = GetParam() == "SQLite" ? " STRICT" : "";
        for (const QString &statement :
             {QString("DROP TABLE IF EXISTS rre_stock"),
              "CREATE TABLE rre_stock (id INTEGER NOT NULL PRIMARY KEY, qty INTEGER, "
              "CONSTRAINT rre_positive CHECK (qty > 0))" +
                  strict,
              QString("INSERT INTO rre_stock VALUES (1, 5)"), QString("INSERT INTO rre_stock VALUES (2, 7)")})
            ASSERT_TRUE(setup_->run(statement));
        fixture_ = std::make_unique<ResultsetFixture>(target_, 2000, 0);
        model_ = fixture_->controller.get();
        ASSERT_TRUE(fixture_->showTable("rre_stock"));
    }

    // The row showing the id.
    qint64 rowOf(const QString &id) const
    {
        for (qint64 row = 1; row <= model_->numberOfRowsInResultset(); ++row) {
            if (model_->objectValueForColumn("id", row).toString() == id)
                return row;
        }
        return 0;
    }

    bool write(const QString &id, const QString &qty)
    {
        const qint64 row = rowOf(id);
        if (!model_->rowEdits().shouldEditColumn("qty", row))
            return false;
        model_->rowEdits().setValueOfColumn("qty", row, qty);
        return model_->shouldEndEdit();
    }

    // The table as "id:qty", read on the other connection.
    QStringList stored() const
    {
        EXPECT_TRUE(setup_->run("SELECT id, qty FROM rre_stock ORDER BY id"));
        const std::shared_ptr<VornResultset> rows = setup_->resultset();
        QStringList lines;
        for (int row = 1; rows && row <= rows->rowCount(); ++row)
            lines << rows->rowValues(row).value("id").toString() + ":" +
                         rows->rowValues(row).value("qty").toString();
        return lines;
    }

    std::unique_ptr<TestRootClient> setup_;
    std::unique_ptr<ResultsetFixture> fixture_;
    ResultsetController *model_ = nullptr;
};

INSTANTIATE_TEST_SUITE_P(Databases, ResultsetRefusedEditTest,
                         ::testing::Values("SQLite", "PostgreSQL", "MySQL"),
                         [](const auto &info) { return info.param.toStdString(); });
} // namespace

TEST_P(ResultsetRefusedEditTest, ARefusedWriteIsShownEveryTimeUntilCancelled)
{
    struct Case {
        QString theirs; // a change made meanwhile by a statement of the user's, or none
        QString typed;
        QString reason; // what the message says
        QString shownAfterCancel;
    };
    // A text that names no number is judged by the database, in its own words.
    const QString notANumber = GetParam() == "PostgreSQL" ? "invalid input syntax for type integer: \"abc\""
                               : GetParam() == "MySQL"    ? "Incorrect integer value: 'abc' for column"
                                                          : "cannot store TEXT value in INTEGER column";
    const Case cases[] = {
        {"", "-1", "rre_positive", "7"},
        {"", "abc", notANumber, "7"},
        {"UPDATE rre_stock SET qty = 9 WHERE id = 2", "8", "changed by someone else", "9"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // On the model's own connection: SQLite lets one connection write while the other reads.
        ASSERT_TRUE(fixture_->root.run("UPDATE rre_stock SET qty = CASE id WHEN 1 THEN 5 ELSE 7 END"));
        fixture_->root.commit();
        ASSERT_TRUE(fixture_->showTable("rre_stock"));
        fixture_->document.refusals.clear();
        fixture_->document.refusalsEnded.clear();
        if (!c.theirs.isEmpty()) {
            ASSERT_TRUE(fixture_->root.run(c.theirs));
        }
        ASSERT_TRUE(write("1", "6")) << "earlier work of the transaction";

        const qint64 row = rowOf("2");
        EXPECT_FALSE(write("2", c.typed));
        for (int attempt = 1; attempt <= 2; ++attempt) {
            SCOPED_TRACE(attempt);
            if (attempt > 1) {
                EXPECT_FALSE(model_->shouldEndEdit());
            }
            ASSERT_TRUE(model_->rowEdits().refusedEdit());
            EXPECT_EQ(model_->rowEdits().refusedEdit()->row, row);
            EXPECT_EQ(model_->rowEdits().refusedEdit()->columnName, "qty");
            EXPECT_TRUE(model_->rowEdits().refusedEdit()->message.contains(c.reason))
                << model_->rowEdits().refusedEdit()->message.toStdString();
            ASSERT_EQ(fixture_->document.refusals.size(), attempt);
            EXPECT_EQ(fixture_->document.refusals.last().message, model_->rowEdits().refusedEdit()->message);
            EXPECT_EQ(model_->objectValueForColumn("qty", row).toString(), c.typed);
            EXPECT_FALSE(model_->rowEdits().shouldEditColumn("qty", rowOf("1")))
                << "the refused row keeps the edit";
        }
        ASSERT_WAIT_FOR(!fixture_->alerts().isEmpty() && fixture_->alerts().last().contains(c.reason));

        EXPECT_TRUE(model_->rowEdits().cancel());
        EXPECT_FALSE(model_->rowEdits().refusedEdit());
        EXPECT_EQ(fixture_->document.refusalsEnded, QList<qint64>{row});
        EXPECT_EQ(model_->objectValueForColumn("qty", row).toString(), c.shownAfterCancel);
        const BackendOutcome committed = fixture_->root.commit();
        ASSERT_TRUE(committed.successful) << committed.errorMessage.toStdString();
        EXPECT_EQ(stored(), QStringList({"1:6", "2:" + c.shownAfterCancel}));
    }
}

TEST_P(ResultsetRefusedEditTest, AfterARollbackTheRowsShowTheDatabasesValues)
{
    ASSERT_TRUE(write("1", "6"));
    EXPECT_FALSE(write("2", "-1"));
    const BackendOutcome rolledBack = fixture_->root.rollback();
    ASSERT_TRUE(rolledBack.successful) << rolledBack.errorMessage.toStdString();

    model_->transactionRolledBack();
    EXPECT_FALSE(model_->rowEdits().refusedEdit());
    EXPECT_EQ(model_->editingRowNumber(), -1);
    ASSERT_TRUE(fixture_->waitForIdle());
    ASSERT_WAIT_FOR(model_->objectValueForColumn("qty", rowOf("1")).toString() == "5");
    EXPECT_EQ(model_->objectValueForColumn("qty", rowOf("2")).toString(), "7");
    EXPECT_EQ(fixture_->status->connectionStatusText(), "Successfully rolled back changes from the database");
    EXPECT_EQ(stored(), QStringList({"1:5", "2:7"}));
}

// Another connection changes a row after the open transaction read it: the write is refused, and once
// the edit is dropped the row shows the value now stored, over which the same value can then be written.
TEST_P(ResultsetRefusedEditTest, AChangeOfAnotherConnectionIsShownOnceRefused)
{
    if (GetParam() == "SQLite")
        GTEST_SKIP() << "SQLite lets no other connection write while this one's transaction reads";
    const qint64 row = rowOf("2");
    ASSERT_EQ(model_->objectValueForColumn("qty", row).toString(), "7");
    ASSERT_TRUE(setup_->run("UPDATE rre_stock SET qty = 9 WHERE id = 2"));

    EXPECT_FALSE(write("2", "8"));
    ASSERT_TRUE(model_->rowEdits().refusedEdit());
    EXPECT_EQ(model_->rowEdits().refusedEdit()->columnName, "qty");
    EXPECT_TRUE(model_->rowEdits().refusedEdit()->message.contains("changed by someone else"))
        << model_->rowEdits().refusedEdit()->message.toStdString();

    EXPECT_TRUE(model_->rowEdits().cancel());
    EXPECT_EQ(model_->objectValueForColumn("qty", row).toString(), "9");
    EXPECT_TRUE(write("2", "8")) << "typed again over the value shown";
    const BackendOutcome committed = fixture_->root.commit();
    ASSERT_TRUE(committed.successful) << committed.errorMessage.toStdString();
    EXPECT_EQ(stored(), QStringList({"1:5", "2:8"}));
}
