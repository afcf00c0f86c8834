// What a user types reaches the database whole, and a valid edit is never taken for someone else's change,
// on SQLite, PostgreSQL and MariaDB, each checked with the database's own client: many edits of every
// column type in one session (more than the PostgreSQL driver runs a statement before it prepares it on
// the server and reads its values in binary) all land, while a change by another session is still
// refused; typed times keep their fractions and MariaDB's durations beyond a day; an emptied cell of any
// type that holds no text is NULL; a copied row keeps its binary values.
#include "DatabaseClientReader.h"
#include "ResultsetTestSupport.h"
#include "resultset/ResultsetController.h"
#include "status/StatusManager.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
const QString table = QStringLiteral("typed_values");
const QString changedByOthers = QStringLiteral(
    "The row was changed by someone else since it was read. Refresh to see the current values.");

class ResultsetTypedValuesTest : public ResultsetDatabaseTest
{
protected:
    void SetUp() override
    {
        ResultsetDatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        type_ = GetParam();
    }

    void TearDown() override { fixture_.reset(); }

    // Makes the table from its columns (after the integer key "id") and rows, on a connection of its own.
    void makeTable(const QString &columns, const QStringList &rows)
    {
        // A model shown before goes first: its session holds no lock on the table then.
        model_ = nullptr;
        fixture_.reset();
        TestRootClient setup;
        ASSERT_TRUE(setup.connect(target_, 10, 1)) << setup.lastErrorMessage().toStdString();
        setup.execute("DROP TABLE " + table);
        if (type_ == "PostgreSQL") {
            setup.execute("DROP TYPE typed_mood");
            ASSERT_TRUE(setup.run("CREATE TYPE typed_mood AS ENUM ('calm', 'glad')"));
        }
        ASSERT_TRUE(setup.run("CREATE TABLE " + table + " (id INTEGER PRIMARY KEY, " + columns + ")"));
        for (const QString &row : rows)
            ASSERT_TRUE(setup.run("INSERT INTO " + table + " VALUES (" + row + ")"));
    }

    // Shows the table in the grid's model, committing by itself (flags 1) or by hand (0).
    void show(int flags = 1)
    {
        fixture_ = std::make_unique<ResultsetFixture>(target_, 2000, flags);
        ASSERT_TRUE(fixture_->showTable(table));
        model_ = fixture_->controller.get();
    }

    // Types the value into the column of the row and ends the row: empty when written, else why not (the
    // edit is then dropped).
    QString write(int row, const QString &column, const QString &value)
    {
        RowEdits &edits = model_->rowEdits();
        if (!edits.shouldEditColumn(column, row))
            return "the cell cannot be edited";
        edits.setValueOfColumn(column, row, value);
        if (model_->shouldEndEdit())
            return QString();
        const QString message = edits.refusedEdit() ? edits.refusedEdit()->message : "refused";
        edits.cancel();
        return message.isEmpty() ? "refused" : message;
    }

    // The database's own client reads the row of the key.
    QString read(const QString &expressions, int id) const
    {
        return readWithDatabaseClient(
            target_, QString("SELECT %1 FROM %2 WHERE id = %3").arg(expressions, table).arg(id));
    }

    QString asText(const QString &column) const
    {
        if (type_ == "PostgreSQL")
            return column + "::text";
        return type_ == "MySQL" ? "CAST(" + column + " AS CHAR)" : column;
    }

    QString type_;
    std::unique_ptr<ResultsetFixture> fixture_;
    ResultsetController *model_ = nullptr;
};

VORN_FOR_EVERY_DATABASE(ResultsetTypedValuesTest);

// A column, the value typed in a round and the text its client then reads (%1: the round's number in two
// digits, %2: the number, %3: a word that changes every round).
struct Typed {
    QString name;
    QString type;
    QString typed;
    QString stored;
    // What the client reads instead of the column's text, where that depends on its settings.
    QString readAs = {};
};

std::vector<Typed> typedColumns(const QString &database)
{
    if (database == "PostgreSQL")
        return {
            {"t", "TEXT", "v%2 'q'", "v%2 'q'"},
            {"vc", "VARCHAR(40)", "0%2", "0%2"},
            {"ch", "CHAR(3)", "a%1", "a%1"},
            {"i2", "SMALLINT", "%2", "%2"},
            {"i8", "BIGINT", "900719925474099%1", "900719925474099%1"},
            {"n", "NUMERIC(12,4)", "%2.5", "%2.5000"},
            {"nn", "NUMERIC", "0.%1", "0.%1"},
            {"f", "DOUBLE PRECISION", "%2.25", "%2.25"},
            {"d", "DATE", "%1-03-2024", "2024-03-%1"},
            {"tm", "TIME", "11:%1:00", "11:%1:00"},
            {"t6", "TIME(6)", "11:%1:00.123456", "11:%1:00.123456"},
            {"tz", "TIMETZ", "11:%1:00.5+02", "11:%1:00.5+02"},
            {"ts", "TIMESTAMP(6)", "02-01-2026 10:%1:00.5", "2026-01-02 10:%1:00.5"},
            {"tstz", "TIMESTAMPTZ", "02-01-2026 10:%1:00.5", "%1:00.500", "to_char(tstz, 'MI:SS.MS')"},
            {"ia", "INTEGER[]", "{1,%2}", "{1,%2}"},
            {"ta", "TEXT[]", "{a,\"b %2\"}", "{a,\"b %2\"}"},
            {"p", "POINT", "(1.5,%2)", "(1.5,%2)"},
            {"iv", "INTERVAL", "%1:00:00.5", "%1:00:00.5"},
            {"j", "JSON", "{\"a\": %2}", "{\"a\": %2}"},
            {"jb", "JSONB", "{\"a\": %2}", "{\"a\": %2}"},
            {"u", "UUID", "a0eebc99-9c0b-4ef8-bb6d-6bb9bd3800%1", "a0eebc99-9c0b-4ef8-bb6d-6bb9bd3800%1"},
            {"e", "typed_mood", "%3", "%3"},
        };
    if (database == "MySQL")
        return {
            {"t", "TEXT", "v%2 'q'", "v%2 'q'"},
            {"vc", "VARCHAR(40)", "0%2", "0%2"},
            {"i", "INT", "%2", "%2"},
            {"bi", "BIGINT", "900719925474099%1", "900719925474099%1"},
            {"n", "DECIMAL(12,4)", "%2.5", "%2.5000"},
            {"f", "DOUBLE", "%2.25", "%2.25"},
            {"d", "DATE", "%1-03-2024", "2024-03-%1"},
            {"tm", "TIME", "11:%1:00", "11:%1:00"},
            {"t6", "TIME(6)", "11:%1:00.123456", "11:%1:00.123456"},
            {"du", "TIME", "1%1:00:00", "1%1:00:00"},
            {"dt", "DATETIME(6)", "02-01-2026 10:%1:00.5", "2026-01-02 10:%1:00.500000"},
            {"y", "YEAR", "20%1", "20%1"},
            {"j", "JSON", "{\"a\": %2}", "{\"a\": %2}"},
        };
    return {
        {"t", "TEXT", "v%2 'q'", "v%2 'q'"},
        {"vc", "VARCHAR(40)", "0%2", "0%2"},
        {"i", "INTEGER", "%2", "%2"},
        {"r", "REAL", "%2.25", "%2.25"},
        {"d", "DATE", "%1-03-2024", "2024-03-%1"},
        {"ts", "TIMESTAMP", "02-01-2026 10:%1:00.5", "2026-01-02 10:%1:00.5"},
        {"tm", "TIME", "11:%1:00.123456", "11:%1:00.123456"},
    };
}

QString inRound(const QString &text, int round)
{
    return QString(text)
        .replace("%1", QString::number(round).rightJustified(2, '0'))
        .replace("%2", QString::number(round))
        .replace("%3", round % 2 ? "glad" : "calm");
}
} // namespace

// Ten rounds of edits of every column in one session, in either commit mode: each lands, however often
// the row is read again; and a change another session makes meanwhile is refused, the typed value kept
// out.
TEST_P(ResultsetTypedValuesTest, EveryEditOfEveryTypeLandsWhileOthersChangesAreRefused)
{
    const std::vector<Typed> columns = typedColumns(type_);
    QStringList definitions;
    for (const Typed &c : columns)
        definitions << c.name + " " + c.type;
    // Auto-commit last: another session then changes the row without waiting for a lock of this one's.
    for (const int flags : {0, 1}) {
        SCOPED_TRACE(flags == 1 ? "auto-commit" : "manual commit");
        ASSERT_NO_FATAL_FAILURE(
            makeTable(definitions.join(", "), {"1" + QString(", NULL").repeated(qsizetype(columns.size()))}));
        ASSERT_NO_FATAL_FAILURE(show(flags));
        for (int round = 1; round <= 10; ++round) {
            for (const Typed &c : columns) {
                SCOPED_TRACE((c.type + " in round " + QString::number(round)).toStdString());
                ASSERT_EQ(write(1, c.name, inRound(c.typed, round)), QString());
            }
        }
        if (flags == 0) {
            ASSERT_TRUE(fixture_->root.commit()) << fixture_->root.lastErrorMessage().toStdString();
        }
        for (const Typed &c : columns) {
            SCOPED_TRACE(c.type.toStdString());
            EXPECT_EQ(read(c.readAs.isEmpty() ? asText(c.name) : c.readAs, 1), inRound(c.stored, 10));
        }
    }

    // Another session's change of each column, seen by a row read long ago and often since.
    TestRootClient other;
    ASSERT_TRUE(other.connect(target_, 10, 1)) << other.lastErrorMessage().toStdString();
    for (const Typed &c : columns) {
        SCOPED_TRACE(c.type.toStdString());
        // The database's own text of a value is a literal it reads.
        QString theirs = inRound(c.readAs.isEmpty() ? c.stored : c.typed, 11);
        theirs.replace('\'', "''");
        ASSERT_TRUE(other.run(QString("UPDATE %1 SET %2 = '%3' WHERE id = 1").arg(table, c.name, theirs)));
        EXPECT_EQ(write(1, c.name, inRound(c.typed, 12)), changedByOthers);
        EXPECT_EQ(write(1, c.name, inRound(c.typed, 12)), QString()) << "the row read again takes the edit";
    }
}

// A time typed into a TIME cell is stored as typed: its fraction, 24:00 and a zone where the type has them,
// and MariaDB's durations from -838:59:59 to 838:59:59. What the type cannot hold is refused, nothing
// written.
TEST_P(ResultsetTypedValuesTest, TypedTimesAreKeptWhole)
{
    struct Case {
        QString column;
        QString typed;
        QString stored; // empty: refused
    };
    std::vector<Case> cases;
    QString columns;
    if (type_ == "PostgreSQL") {
        columns = "t TIME(6), tz TIMETZ(6)";
        cases = {{"t", "11:00:00.5", "11:00:00.5"},
                 {"t", "11:00:00.123456", "11:00:00.123456"},
                 {"t", "11:00", "11:00:00"},
                 {"t", "24:00:00", "24:00:00"},
                 {"t", "09:30:00.000001", "09:30:00.000001"},
                 {"tz", "11:00:00.25+05:30", "11:00:00.25+05:30"},
                 {"t", "25:00:00", ""},
                 {"t", "noon", ""}};
    } else if (type_ == "MySQL") {
        columns = "t TIME(6), tz TIME";
        cases = {{"t", "11:00:00.5", "11:00:00.500000"},
                 {"t", "11:00:00.123456", "11:00:00.123456"},
                 {"t", "11:00", "11:00:00.000000"},
                 {"tz", "101:00:00", "101:00:00"},
                 {"tz", "-01:00:00", "-01:00:00"},
                 {"tz", "838:59:59", "838:59:59"},
                 {"tz", "-838:59:59", "-838:59:59"},
                 {"t", "100:00:00.25", "100:00:00.250000"},
                 {"tz", "839:00:00", ""},
                 {"tz", "10:60:00", ""},
                 {"t", "noon", ""}};
    } else {
        columns = "t TIME, tz TEXT";
        cases = {{"t", "11:00:00.5", "11:00:00.5"}, {"t", "11:00:00.123456", "11:00:00.123456"}};
    }
    ASSERT_NO_FATAL_FAILURE(makeTable(columns, {"1, NULL, NULL"}));
    ASSERT_NO_FATAL_FAILURE(show());
    for (const Case &c : cases) {
        SCOPED_TRACE((c.column + " " + c.typed).toStdString());
        const QString before = read(asText(c.column), 1);
        const QString refusal = write(1, c.column, c.typed);
        if (c.stored.isEmpty()) {
            EXPECT_FALSE(refusal.isEmpty());
            EXPECT_EQ(read(asText(c.column), 1), before) << "nothing was written";
        } else {
            EXPECT_EQ(refusal, QString());
            EXPECT_EQ(read(asText(c.column), 1), c.stored);
        }
    }
}

// One rule on every database: an emptied cell holds no value (NULL) unless its column's type holds text,
// where it holds the empty text.
TEST_P(ResultsetTypedValuesTest, AnEmptiedCellIsNullUnlessItsTypeHoldsText)
{
    struct Column {
        QString name;
        QString type;
        QString value;
        bool holdsText;
    };
    std::vector<Column> columns;
    if (type_ == "PostgreSQL")
        columns = {{"iv", "INTERVAL", "'1 day'", false},
                   {"u", "UUID", "'a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11'", false},
                   {"j", "JSON", "'{}'", false},
                   {"jb", "JSONB", "'{}'", false},
                   {"ia", "INTEGER[]", "'{1}'", false},
                   {"p", "POINT", "'(1,2)'", false},
                   {"e", "typed_mood", "'calm'", false},
                   {"tz", "TIMETZ", "'11:00+02'", false},
                   {"n", "NUMERIC", "1", false},
                   {"b", "BOOLEAN", "true", false},
                   {"t", "TEXT", "'x'", true},
                   {"vc", "VARCHAR(10)", "'x'", true},
                   {"ch", "CHAR(3)", "'x'", true}};
    else if (type_ == "MySQL")
        columns = {{"tm", "TIME", "'100:00:00'", false},
                   {"d", "DATE", "'2024-01-01'", false},
                   {"y", "YEAR", "2024", false},
                   {"n", "DECIMAL(8,2)", "1.5", false},
                   {"f", "DOUBLE", "1.5", false},
                   {"dt", "DATETIME(6)", "'2024-01-01 10:00'", false},
                   {"vc", "VARCHAR(10)", "'x'", true},
                   {"t", "TEXT", "'x'", true},
                   {"e", "ENUM('', 'calm')", "'calm'", true},
                   {"s", "SET('a', 'b')", "'a'", true},
                   {"j", "JSON", "'{}'", false},
                   {"m", "ENUM('calm', 'glad')", "'calm'", false},
                   {"u", "UUID", "'a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11'", false},
                   {"ip", "INET6", "'::1'", false},
                   {"bo", "BOOLEAN", "1", false},
                   {"ch", "CHAR(3)", "'x'", true},
                   {"lt", "LONGTEXT", "'x'", true}};
    else
        columns = {{"tm", "TIME", "'11:00'", false},
                   {"d", "DATE", "'2024-01-01'", false},
                   {"dt", "DATETIME", "'2024-01-01 10:00'", false},
                   {"i", "INTEGER", "1", false},
                   {"r", "REAL", "1.5", false},
                   {"b", "BOOLEAN", "1", false},
                   {"t", "TEXT", "'x'", true},
                   {"vc", "VARCHAR(10)", "'x'", true},
                   {"any", "", "'x'", true}};
    QStringList definitions;
    QStringList values{"1"};
    for (const Column &c : columns) {
        definitions << (c.name + " " + c.type).trimmed();
        values << c.value;
    }
    const auto state = [&](const Column &c, int id) {
        return read(QString("CASE WHEN %1 IS NULL THEN 'null' WHEN %2 = '' THEN 'empty' ELSE 'value' END")
                        .arg(c.name, asText(c.name)),
                    id);
    };
    // A cell of the row emptied and the row ended.
    ASSERT_NO_FATAL_FAILURE(makeTable(definitions.join(", "), {values.join(", ")}));
    ASSERT_NO_FATAL_FAILURE(show());
    for (const Column &c : columns) {
        SCOPED_TRACE(c.type.toStdString());
        EXPECT_EQ(write(1, c.name, ""), QString());
        EXPECT_EQ(state(c, 1), c.holdsText ? "empty" : "null");
    }
    // A copy of the row (Duplicate) with every cell emptied, written as a new row.
    ASSERT_NO_FATAL_FAILURE(makeTable(definitions.join(", "), {values.join(", ")}));
    ASSERT_NO_FATAL_FAILURE(show());
    ASSERT_EQ(model_->rowEdits().duplicateRowAt(1), 1);
    for (const Column &c : columns)
        model_->rowEdits().setValueOfColumn(c.name, 1, "");
    model_->rowEdits().setValueOfColumn("id", 1, "2");
    ASSERT_TRUE(model_->shouldEndEdit()) << fixture_->alerts().join('\n').toStdString();
    for (const Column &c : columns) {
        SCOPED_TRACE("copy: " + c.type.toStdString());
        EXPECT_EQ(state(c, 2), c.holdsText ? "empty" : "null");
    }
}

// A copied row holds its source's binary values, byte for byte; one too large to hold until the copy is
// written is left out, and the status says which.
TEST_P(ResultsetTypedValuesTest, ACopiedRowKeepsItsBinaryValues)
{
    QString columns;
    QStringList binary;
    QString source;
    if (type_ == "PostgreSQL") {
        columns = "name VARCHAR(10), b BYTEA";
        binary = {"b"};
        source = "1, 'one', '\\x00ff0d0a2700'";
    } else if (type_ == "MySQL") {
        columns = "name VARCHAR(10), vb VARBINARY(16), bl BLOB, bt BIT(8)";
        binary = {"vb", "bl", "bt"};
        source = "1, 'one', x'00ff0d0a2700', x'0001fe', b'10100101'";
    } else {
        columns = "name VARCHAR(10), b BLOB";
        binary = {"b"};
        source = "1, 'one', x'00ff0d0a2700'";
    }
    ASSERT_NO_FATAL_FAILURE(makeTable(columns, {source}));
    ASSERT_NO_FATAL_FAILURE(show());
    ASSERT_EQ(model_->rowEdits().duplicateRowAt(1), 1);
    EXPECT_EQ(fixture_->status->connectionStatusText().contains("Not copied"), false);
    model_->rowEdits().setValueOfColumn("id", 1, "2");
    ASSERT_TRUE(model_->shouldEndEdit()) << fixture_->alerts().join('\n').toStdString();
    const QString hex = type_ == "PostgreSQL" ? "encode(%1, 'hex')" : "lower(hex(%1))";
    for (const QString &column : binary) {
        SCOPED_TRACE(column.toStdString());
        EXPECT_EQ(read(hex.arg(column), 2), read(hex.arg(column), 1));
        EXPECT_FALSE(read(hex.arg(column), 2).isEmpty());
    }
    EXPECT_EQ(read("name", 2), "one");
}

// A binary value beyond what a copy holds is left out, by name, and the rest is copied.
TEST_P(ResultsetTypedValuesTest, ACopyNamesTheBinaryValueItLeavesOut)
{
    if (type_ != "SQLite")
        GTEST_SKIP() << "one database shows it; a 64 MB value crosses a network only slowly";
    ASSERT_NO_FATAL_FAILURE(
        makeTable("small BLOB, huge BLOB", {"1, x'0102', zeroblob(64 * 1024 * 1024 + 1)"}));
    ASSERT_NO_FATAL_FAILURE(show());
    ASSERT_EQ(model_->rowEdits().duplicateRowAt(1), 1);
    EXPECT_TRUE(fixture_->status->connectionStatusText().contains("huge"))
        << fixture_->status->connectionStatusText().toStdString();
    model_->rowEdits().setValueOfColumn("id", 1, "2");
    ASSERT_TRUE(model_->shouldEndEdit()) << fixture_->alerts().join('\n').toStdString();
    EXPECT_EQ(read("hex(small), huge IS NULL", 2), "0102|1");
}
