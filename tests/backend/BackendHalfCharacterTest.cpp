// Text typed into the grid reaches the database whole or not at all: a value holding half a character (a
// UTF-16 surrogate without its partner) is refused naming its column and place before anything is
// written, in updates and inserts, of text keys as of other columns, in auto-commit and manual-commit
// mode; whole characters that are rare (an emoji's surrogate pair, a paragraph separator, a
// noncharacter) are written as they are. Stored filters never keep half a character either.
#include "BackendTestSupport.h"
#include "client/VornBrowserClient.h"
#include "client/VornResultset.h"

#include <gtest/gtest.h>

namespace
{

const QString high = QString(QChar(0xD83D));
const QString low = QString(QChar(0xDE00));
const QString emoji = high + low;
const QString paragraph = QString(QChar(0x2029));
const QString nonCharacter = QString(QChar(0xFDD0));

class BackendHalfCharacterTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        if (IsSkipped())
            return;
        setup_ = connectedClient(1);
        // A composite key with a text part; MariaDB keeps four-byte characters only in utf8mb4.
        const QString charset = GetParam() == "MySQL" ? " CHARACTER SET utf8mb4" : "";
        for (const QString &sql :
             {QString("DROP TABLE IF EXISTS vbh_word"),
              "CREATE TABLE vbh_word (code VARCHAR(20)" + charset +
                  " NOT NULL, n INTEGER NOT NULL, word VARCHAR(40)" + charset + ", PRIMARY KEY (code, n))",
              QString("INSERT INTO vbh_word VALUES ('a', 1, 'one')"),
              QString("INSERT INTO vbh_word VALUES ('a', 2, 'two')")})
            ASSERT_TRUE(setup_->run(sql)) << sql.toStdString();
    }

    // The edits go through a root of their own; flags 1 commit by themselves, 0 wait for a commit.
    void edit(int flags)
    {
        rows_.reset();
        edited_ = connectedClient(flags);
        browser_ = edited_->browser();
        schema_ = browser_->selectedSchema();
        browser_->selectElement(schema_, "TABLE", "vbh_word");
        ASSERT_TRUE(edited_->lastActionSuccessful()) << edited_->lastErrorMessage().toStdString();
        rows_ = edited_->resultset();
        ASSERT_EQ(rows_->rowCount(), 2);
    }

    // The row (1-based) of the key, 0 when none shows it.
    int rowOf(const QString &code, int n) const
    {
        for (int row = 1; row <= rows_->rowCount(); ++row) {
            const QVariantMap values = rows_->rowValues(row);
            if (values.value("code").toString() == code && values.value("n").toInt() == n)
                return row;
        }
        return 0;
    }

    // The table as "code:n:word" in key order, read on the other connection.
    QStringList stored() const
    {
        EXPECT_TRUE(setup_->run("SELECT code, n, word FROM vbh_word ORDER BY n, code"));
        const VornResultsetPtr rows = setup_->resultset();
        QStringList lines;
        for (int row = 1; rows && row <= rows->rowCount(); ++row) {
            const QVariantMap values = rows->rowValues(row);
            lines << values.value("code").toString() + ":" + values.value("n").toString() + ":" +
                         values.value("word").toString();
        }
        return lines;
    }

    // Sets the values on the row being edited and writes it; whether the database took it.
    bool write(int row, const QList<std::pair<QString, QString>> &values) const
    {
        for (const auto &[column, value] : values)
            rows_->setValueForColumnOnRow(column, row, value);
        rows_->canEndEditing(row);
        return edited_->lastActionSuccessful();
    }

    // The refusal of the last write names the column and the place of the half character, and keeps the
    // edit open; cancelled afterwards.
    void expectRefused(int row, const QString &column, int position) const
    {
        EXPECT_EQ(edited_->lastErrorMessage(), "INVALID_INPUT");
        EXPECT_EQ(rows_->refusedColumnName(), column);
        EXPECT_EQ(rows_->refusalReason(),
                  QString("%1: the value holds half a character (an unpaired UTF-16 surrogate) at position "
                          "%2. Nothing was written: the database would have received \"?\" in its place.")
                      .arg(column)
                      .arg(position));
        EXPECT_TRUE(rows_->editing());
        EXPECT_EQ(rows_->editingOnRow(), row);
        EXPECT_TRUE(rows_->cancel());
    }

    std::unique_ptr<TestRootClient> setup_;
    std::unique_ptr<TestRootClient> edited_;
    std::shared_ptr<VornBrowserClient> browser_;
    QString schema_;
    VornResultsetPtr rows_;
};

VORN_FOR_EVERY_DATABASE(BackendHalfCharacterTest);

TEST_P(BackendHalfCharacterTest, HalfCharactersAreRefusedAndWholeOnesWrittenAsTheyAre)
{
    for (const int flags : {1, 0}) {
        SCOPED_TRACE(flags ? "auto-commit" : "manual commit");
        ASSERT_TRUE(setup_->run("UPDATE vbh_word SET word = 'one' WHERE n = 1"));
        ASSERT_NO_FATAL_FAILURE(edit(flags));
        // An earlier change of the open transaction survives the refusals after it.
        ASSERT_TRUE(rows_->canStartEditing("word", rowOf("a", 2)));
        ASSERT_TRUE(write(rowOf("a", 2), {{"word", "two, earlier"}}))
            << edited_->lastErrorMessage().toStdString();

        struct Case {
            const char *what;
            QString value;
            int position; // of the half character; 0 for a value written as it is
        };
        const Case cases[] = {
            {"a high half at the end", "ab" + high, 3},
            {"a low half first", low + "x", 1},
            {"a pair in the wrong order", low + high, 1},
            {"a high half before a whole character", "x" + high + emoji, 2},
            {"an emoji", "x" + emoji + "y", 0},
            {"a paragraph separator", "x" + paragraph + "y", 0},
            {"a noncharacter", nonCharacter + "z", 0},
        };
        for (const Case &c : cases) {
            SCOPED_TRACE(c.what);
            const int row = rowOf("a", 1);
            ASSERT_TRUE(rows_->canStartEditing("word", row));
            const QString before = stored().value(0);
            const QString shownBefore = rows_->rowValues(row).value("word").toString();
            const bool written = write(row, {{"word", c.value}});
            EXPECT_EQ(written, c.position == 0) << edited_->lastErrorMessage().toStdString();
            if (c.position > 0) {
                expectRefused(row, "word", c.position);
                EXPECT_EQ(stored().value(0), before) << "nothing was written";
            } else if (flags) {
                EXPECT_EQ(stored().value(0), "a:1:" + c.value);
            }
            EXPECT_EQ(rows_->rowValues(row).value("word").toString(), written ? c.value : shownBefore);
        }

        // A new row whose text key holds half a character is never inserted; one with an emoji is, and is
        // found by that key afterwards.
        rows_->addRow(1);
        ASSERT_TRUE(edited_->lastActionSuccessful()) << edited_->lastErrorMessage().toStdString();
        EXPECT_FALSE(write(1, {{"code", "k" + low}, {"n", "3"}, {"word", "three"}}));
        expectRefused(1, "code", 2);
        rows_->addRow(1);
        ASSERT_TRUE(write(1, {{"code", emoji}, {"n", "3"}, {"word", "three"}}))
            << edited_->lastErrorMessage().toStdString();
        const int added = rowOf(emoji, 3);
        ASSERT_GT(added, 0);
        ASSERT_TRUE(rows_->canStartEditing("word", added));
        EXPECT_FALSE(write(added, {{"word", high}}));
        expectRefused(added, "word", 1);
        ASSERT_TRUE(rows_->canStartEditing("word", added));
        ASSERT_TRUE(write(added, {{"word", "three" + emoji}})) << edited_->lastErrorMessage().toStdString();

        if (!flags) {
            edited_->commit();
            ASSERT_TRUE(edited_->lastActionSuccessful()) << edited_->lastErrorMessage().toStdString();
        }
        EXPECT_EQ(stored(),
                  (QStringList{"a:1:" + nonCharacter + "z", "a:2:two, earlier", emoji + ":3:three" + emoji}));
        ASSERT_TRUE(setup_->run("DELETE FROM vbh_word WHERE n = 3"));
    }
}

// A quick filter refused for half a character leaves the conditions applied before it in force: storing
// the filter then keeps those, and loading it shows their rows.
TEST_P(BackendHalfCharacterTest, AStoredFilterKeepsOnlyTheConditionsApplied)
{
    ASSERT_NO_FATAL_FAILURE(edit(1));
    const auto filter = [&](const QString &value) { browser_->updateQuickFilter({"word"}, {"="}, {value}); };
    filter("two");
    ASSERT_TRUE(edited_->lastActionSuccessful()) << edited_->lastErrorMessage().toStdString();
    filter("one" + high);
    EXPECT_FALSE(edited_->lastActionSuccessful());
    browser_->storeFilter("kept");
    ASSERT_TRUE(edited_->lastActionSuccessful()) << edited_->lastErrorMessage().toStdString();
    filter("");
    ASSERT_EQ(edited_->resultset()->rowCount(), 2);
    browser_->loadStoredFilter("kept");
    ASSERT_TRUE(edited_->lastActionSuccessful()) << edited_->lastErrorMessage().toStdString();
    const VornResultsetPtr shown = edited_->resultset();
    ASSERT_EQ(shown->rowCount(), 1);
    EXPECT_EQ(shown->rowValues(1).value("word").toString(), "two");
    browser_->removeCompatibleFilter("kept");
}

} // namespace
