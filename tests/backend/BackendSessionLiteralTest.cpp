// Every road by which the program writes a user's text as a literal into SQL that runs in the user's
// session: the session may or may not read a backslash as an escape (MySQL's NO_BACKSLASH_ESCAPES,
// PostgreSQL's standard_conforming_strings), and in either mode the literal must give back the user's
// value, as the database itself reads it.
#include "BackendTestSupport.h"
#include "client/VornAssistantClient.h"
#include "client/VornBrowserClient.h"
#include "client/VornImporterClient.h"
#include "client/VornResultset.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{

// Paths, quotes and escapes, LIKE's wildcards, control characters, a name and a number kept as text.
const QStringList values{
    "C:\\temp\\", "ends in \\", "\\n is no line feed", "'",   "\\'", "O'Brien", "%",
    "_",          "a\tb",       "line\r\nnext",        "007",
};

class BackendSessionLiteralTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        if (IsSkipped())
            return;
        root_ = connectedClient(1);
        reader_ = connectedClient(1);
        const QStringList setup{"DROP TABLE IF EXISTS vsl_value", "DROP TABLE IF EXISTS vsl_note",
                                "CREATE TABLE vsl_value (id INTEGER NOT NULL PRIMARY KEY, name VARCHAR(40))",
                                "CREATE TABLE vsl_note (id INTEGER)"};
        for (const QString &statement : setup)
            ASSERT_TRUE(reader_->run(statement)) << statement.toStdString();
        for (qsizetype i = 0; i < values.size(); ++i)
            ASSERT_TRUE(reader_->run("INSERT INTO vsl_value VALUES (?, ?)", {int(i + 1), values[i]}));
        browser_ = root_->browser();
        schema_ = browser_->selectedSchema();
        showRows();
    }

    void TearDown() override
    {
        if (reader_) {
            reader_->run("DROP TABLE IF EXISTS vsl_value");
            reader_->run("DROP TABLE IF EXISTS vsl_note");
        }
        DatabaseTest::TearDown();
    }

    void showRows()
    {
        browser_->selectElement(schema_, "TABLE", "vsl_value");
        ASSERT_TRUE(root_->lastActionSuccessful()) << root_->lastErrorMessage().toStdString();
    }

    // The ids of the rows the condition finds, in order, as a session in the same mode reads it; the
    // failure's words when the database refused it.
    QString idsWhere(const QString &condition)
    {
        if (condition.isEmpty())
            return "<no condition>";
        return valueOf(*reader_, "SELECT COUNT(*) FROM vsl_value WHERE " + condition) + " rows: " +
               rowsOf(*reader_, "SELECT id FROM vsl_value WHERE " + condition + " ORDER BY id").join(',');
    }

    // The ids of the given values' rows, as idsWhere tells them.
    static QString idsOf(const std::function<bool(const QString &)> &found)
    {
        QStringList ids;
        for (qsizetype i = 0; i < values.size(); ++i) {
            if (found(values[i]))
                ids.append(QString::number(i + 1));
        }
        return QString::number(ids.size()) + " rows: " + ids.join(',');
    }

    // The table's comment as the catalogue keeps it.
    QString comment()
    {
        return GetParam() == "PostgreSQL"
                   ? valueOf(*reader_, "SELECT obj_description('vsl_note'::regclass, 'pg_class')")
                   : valueOf(*reader_, "SELECT TABLE_COMMENT FROM information_schema.TABLES WHERE "
                                       "TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'vsl_note'");
    }

    // The session whose texts are written (its browser shows vsl_value's rows), and one in the same mode
    // that reads them.
    std::unique_ptr<TestRootClient> root_;
    std::unique_ptr<TestRootClient> reader_;
    std::shared_ptr<VornBrowserClient> browser_;
    QString schema_;
};

VORN_FOR_EVERY_DATABASE(BackendSessionLiteralTest);

TEST_P(BackendSessionLiteralTest, EveryRoadReadsBackTheValueInEitherEscapingMode)
{
    // The statement that turns the session's other way of reading backslashes on; none for SQLite.
    const QString otherMode =
        GetParam() == "PostgreSQL" ? "SET standard_conforming_strings = off"
        : GetParam() == "MySQL" ? "SET SESSION sql_mode = CONCAT(@@SESSION.sql_mode, ',NO_BACKSLASH_ESCAPES')"
                                : QString();
    const auto equal = [](const QString &value) {
        return idsOf([&value](const QString &other) { return other == value; });
    };
    const auto containing = [](const QString &value) {
        return idsOf([&value](const QString &other) { return other.contains(value); });
    };
    const auto startingWith = [](const QString &value) {
        return idsOf([&value](const QString &other) { return other.startsWith(value); });
    };
    const auto itself = [](const QString &value) { return value; };
    const auto quickFilter = [this](const char *op, const QString &value) {
        browser_->updateQuickFilter({"name"}, {op}, {value});
        return root_->lastActionSuccessful() ? idsWhere(browser_->filter()) : root_->lastErrorMessage();
    };
    struct Road {
        const char *name;
        // What the database made of the value through the road, and what it must make of it.
        std::function<QString(const QString &)> readBack;
        std::function<QString(const QString &)> expected;
    };
    const Road roads[] = {
        {"an import's INSERT text",
         [this](const QString &value) {
             return valueOf(*reader_, "SELECT " + root_->importer()->safeColumnValue(value, "S"));
         },
         itself},
        {"the table assistant's comment",
         [this](const QString &value) {
             const VornAssistantClientPtr assistant = VornAssistantClient::ofRoot(*root_);
             const QString statement = assistant->commentSql(
                 assistant->qualifiedNameOfElement("TABLE", schema_, "vsl_note"), value);
             if (statement.isEmpty()) // SQLite's tables have no comments
                 return value;
             const ::testing::AssertionResult ran = reader_->run(statement);
             return ran ? comment() : QString::fromStdString(ran.message());
         },
         itself},
        {"a dragged cell's condition",
         [this](const QString &value) {
             return idsWhere(root_->resultset()->queryPartForColumnAndValue("name", value, false));
         },
         equal},
        {"dragged cells' condition",
         [this](const QString &value) {
             return idsWhere(root_->resultset()->inQueryForColumnAndValues("name", {value, "none"}, false));
         },
         equal},
        {"the filter sheet's LIKE condition",
         [this](const QString &value) {
             return idsWhere(root_->resultset()->queryPartForColumnValueAndOperator("name", value, "LIKE"));
         },
         containing},
        {"a quick filter's condition", [&](const QString &value) { return quickFilter("=", value); }, equal},
        {"a quick filter's starts-with condition",
         [&](const QString &value) { return quickFilter("STARTSWITH", value); }, startingWith},
    };
    for (const bool switched : {false, true}) {
        SCOPED_TRACE(switched ? "other mode" : "default mode");
        if (switched) {
            if (otherMode.isNull())
                continue;
            ASSERT_TRUE(root_->run(otherMode));
            ASSERT_TRUE(reader_->run(otherMode));
            showRows();
        }
        for (const Road &road : roads) {
            SCOPED_TRACE(road.name);
            for (const QString &value : values) {
                SCOPED_TRACE(value.toStdString());
                EXPECT_EQ(road.readBack(value), road.expected(value));
            }
        }
    }
}

// A sequence's name goes into the text that takes its next value as a literal where the database names it
// by text (PostgreSQL's nextval): a name with a backslash finds its sequence in either mode.
TEST_P(BackendSessionLiteralTest, ASequenceNamedWithABackslashIsFoundInEitherMode)
{
    if (GetParam() == "SQLite")
        GTEST_SKIP() << "SQLite has no sequences";
    const bool postgres = GetParam() == "PostgreSQL";
    const QString otherMode =
        postgres ? "SET standard_conforming_strings = off"
                 : "SET SESSION sql_mode = CONCAT(@@SESSION.sql_mode, ',NO_BACKSLASH_ESCAPES')";
    const QString sequence = "vsl\\seq";
    const QString quoted = postgres ? "\"vsl\\seq\"" : "`vsl\\seq`";
    ASSERT_TRUE(reader_->run("DROP SEQUENCE IF EXISTS " + quoted));
    ASSERT_TRUE(reader_->run("CREATE SEQUENCE " + quoted + " START WITH 41"));
    int next = 41;
    for (const bool switched : {false, true}) {
        SCOPED_TRACE(switched ? "other mode" : "default mode");
        if (switched) {
            ASSERT_TRUE(root_->run(otherMode));
            ASSERT_TRUE(reader_->run(otherMode));
            showRows();
        }
        // Only where an import's INSERT takes a sequence's value.
        const QString expression = root_->importer()->nextValueExpression(schema_, sequence);
        if (!expression.isNull()) {
            EXPECT_EQ(valueOf(*reader_, "SELECT " + expression), QString::number(next++))
                << expression.toStdString();
        }
        EXPECT_EQ(browser_->nextValueForSequence(sequence), QString::number(next++))
            << root_->lastErrorMessage().toStdString();
    }
    reader_->run("DROP SEQUENCE " + quoted);
}

} // namespace
