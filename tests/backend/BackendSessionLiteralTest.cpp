// Every road by which the program writes a user's text as a literal into SQL that runs in the user's
// session: the session may or may not read a backslash as an escape (MySQL's NO_BACKSLASH_ESCAPES,
// PostgreSQL's standard_conforming_strings), and in either mode the literal must give back the user's
// value, as the database itself reads it.
#include "BackendTestSupport.h"
#include "LongStatements.h"
#include "WaitFor.h"
#include "client/SqlConnectionClient.h"
#include "client/VornAssistantClient.h"
#include "client/VornBrowserClient.h"
#include "client/VornImporterClient.h"
#include "client/VornResultset.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace
{

// Paths, quotes and escapes, LIKE's wildcards, control characters, a name and a number kept as text, and
// characters beyond the first plane (surrogate pairs), also right after a backslash.
const QStringList values{
    "C:\\temp\\",
    "ends in \\",
    "\\n is no line feed",
    "'",
    "\\'",
    "O'Brien",
    "%",
    "_",
    "a\tb",
    "line\r\nnext",
    "007",
    "\U0001F600 smile",
    "\\\U0001F600",
    "\U0001D11E\\n%",
};

class BackendSessionLiteralTest : public ConnectedDatabaseTest
{
protected:
    void prepare() override
    {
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
        assistant_ = VornAssistantClient::ofRoot(*root_);
        noteTable_ = assistant_->qualifiedNameOfElement("TABLE", schema_, "vsl_note");
        showRows();
    }

    void TearDown() override
    {
        if (reader_) {
            reader_->run("DROP TABLE IF EXISTS vsl_value");
            reader_->run("DROP TABLE IF EXISTS vsl_note");
            if (GetParam() == "MySQL")
                reader_->run("DROP PROCEDURE IF EXISTS vsl_inside");
        }
        ConnectedDatabaseTest::TearDown();
    }

    void showRows()
    {
        browser_->selectElement(schema_, "TABLE", "vsl_value");
        ASSERT_TRUE(root_->lastActionSuccessful()) << root_->lastErrorMessage().toStdString();
        shown_ = root_->resultset();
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
    std::unique_ptr<TestRootClient> reader_;
    std::shared_ptr<VornBrowserClient> browser_;
    QString schema_;
    VornAssistantClientPtr assistant_;
    // vsl_note as the assistant names it in its statements.
    QString noteTable_;
    // The rows shown, whose conditions are written while a later statement runs.
    std::shared_ptr<VornResultset> shown_;
};

VORN_FOR_EVERY_DATABASE(BackendSessionLiteralTest);

// A statement of the user's that keeps the session's connection from another thread until it is stopped.
class StatementHoldingTheConnection
{
public:
    StatementHoldingTheConnection(TestRootClient &root, const QString &databaseType)
        : root_(root),
          running_([&root, statement = longStatementFor(databaseType)] { root.execute(statement); })
    {
    }
    ~StatementHoldingTheConnection()
    {
        root_.sqlConnection()->cancelQuery();
        running_.join();
    }

private:
    TestRootClient &root_;
    JavaThread running_;
};

TEST_P(BackendSessionLiteralTest, EveryRoadReadsBackTheValueInEveryModeTheUsersStatementsSet)
{
    // The session as it connected, then in turn each way a statement of the user's sets the mode, or leaves
    // it; the reading session runs the same statements.
    struct Step {
        const char *name;
        QStringList statements;
    };
    const QString noEscapes = "CONCAT(@@SESSION.sql_mode, ',NO_BACKSLASH_ESCAPES')";
    const std::vector<Step> steps =
        GetParam() == "PostgreSQL"
            ? std::vector<Step>{{"as connected", {}},
                                {"SET", {"SET standard_conforming_strings = off"}},
                                {"RESET", {"RESET standard_conforming_strings"}},
                                {"a function that sets it",
                                 {"SELECT set_config('standard_conforming_strings', 'off', false)"}},
                                {"SET SESSION ... TO DEFAULT",
                                 {"SET SESSION standard_conforming_strings TO DEFAULT"}}}
        : GetParam() == "MySQL"
            ? std::vector<Step>{{"as connected", {}},
                                {"SET SESSION", {"SET SESSION sql_mode = " + noEscapes}},
                                {"SET ... DEFAULT", {"SET sql_mode = DEFAULT"}},
                                {"a prepared SET",
                                 {"PREPARE vsl_mode FROM 'SET @@sql_mode = " +
                                      QString(noEscapes).replace("'", "''") + "'",
                                  "EXECUTE vsl_mode"}},
                                {"SET @@SESSION", {"SET @@SESSION.sql_mode = @@GLOBAL.sql_mode"}},
                                // A routine runs in a mode of its own and gives the caller's back as it ends,
                                // but leaves the server's flag of the mode, which the driver escapes bound
                                // values by, at its own.
                                {"a procedure that sets it for itself",
                                 {"CREATE OR REPLACE PROCEDURE vsl_inside() SET SESSION sql_mode = " +
                                      noEscapes,
                                  "CALL vsl_inside()"}},
                                {"a procedure that sets it for itself and hands back rows",
                                 {"SET sql_mode = DEFAULT",
                                  "CREATE OR REPLACE PROCEDURE vsl_inside() BEGIN SET SESSION sql_mode = " +
                                      noEscapes + "; SELECT 1; END",
                                  "CALL vsl_inside()"}},
                                {"a procedure that clears it for itself, called in the other mode",
                                 {"SET SESSION sql_mode = " + noEscapes,
                                  "CREATE OR REPLACE PROCEDURE vsl_inside() SET SESSION sql_mode = ''",
                                  "CALL vsl_inside()"}}}
            : std::vector<Step>{{"as connected", {}}};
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
        // Asked by the interface, which must have its text while a statement holds the connection.
        bool askedWhileBusy;
        // What the database made of the value through the road, and what it must make of it.
        std::function<QString(const QString &)> readBack;
        std::function<QString(const QString &)> expected;
    };
    const Road roads[] = {
        {"an import's INSERT text", false,
         [this](const QString &value) {
             return valueOf(*reader_, "SELECT " + root_->importer()->safeColumnValue(value, "S"));
         },
         itself},
        {"the table assistant's comment", true,
         [this](const QString &value) {
             const QString statement = assistant_->commentSql(noteTable_, value);
             if (statement.isEmpty()) // SQLite's tables have no comments
                 return value;
             // MariaDB keeps a table's comment in utf8mb3, which has no character beyond the first plane.
             if (GetParam() == "MySQL" &&
                 std::any_of(value.begin(), value.end(), [](QChar c) { return c.isSurrogate(); }))
                 return value;
             const ::testing::AssertionResult ran = reader_->run(statement);
             return ran ? comment() : QString::fromStdString(ran.message());
         },
         itself},
        {"a dragged cell's condition", true,
         [this](const QString &value) {
             return idsWhere(shown_->queryPartForColumnAndValue("name", value, false));
         },
         equal},
        {"dragged cells' condition", true,
         [this](const QString &value) {
             return idsWhere(shown_->inQueryForColumnAndValues("name", {value, "none"}, false));
         },
         equal},
        {"the filter sheet's LIKE condition", true,
         [this](const QString &value) {
             return idsWhere(shown_->queryPartForColumnValueAndOperator("name", value, "LIKE"));
         },
         containing},
        {"a quick filter's condition", false, [&](const QString &value) { return quickFilter("=", value); },
         equal},
        {"a quick filter's starts-with condition", false,
         [&](const QString &value) { return quickFilter("STARTSWITH", value); }, startingWith},
        // Last of the roads: the statement takes the place of the rows shown.
        {"a value bound to a statement of the user's", false,
         [this](const QString &value) { return valueOf(*root_, "SELECT ?", {value}); }, itself},
    };
    const auto readEveryRoad = [&](bool busy) {
        for (const Road &road : roads) {
            if (road.askedWhileBusy != busy)
                continue;
            SCOPED_TRACE(road.name);
            for (const QString &value : values) {
                SCOPED_TRACE(value.toStdString());
                EXPECT_EQ(road.readBack(value), road.expected(value));
            }
        }
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        for (const QString &statement : step.statements) {
            ASSERT_TRUE(root_->run(statement)) << statement.toStdString();
            ASSERT_TRUE(reader_->run(statement)) << statement.toStdString();
        }
        showRows();
        readEveryRoad(false);
        {
            SCOPED_TRACE("while a statement holds the connection");
            StatementHoldingTheConnection holding(*root_, GetParam());
            ASSERT_WAIT_FOR_MS(browser_->canStopStoppableStatement(), 10000);
            readEveryRoad(true);
            EXPECT_TRUE(browser_->canStopStoppableStatement()) << "the texts waited for the statement";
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
