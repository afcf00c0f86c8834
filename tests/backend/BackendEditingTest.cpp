// Editing a table's rows through the bridge: updates, inserts and deletes by primary key, read-only
// results with their reason, refused values, large objects and sequences; rows found by the exact key
// whatever the display pattern, edits that never overwrite a change they did not see, and writes in
// manual-commit mode that never lose the transaction's earlier work.
#include "BackendTestSupport.h"
#include "TestServers.h"
#include "WaitFor.h"
#include "client/VornBrowserClient.h"
#include "client/VornResultset.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace
{
const QString defaultPattern = "dd-MM-yyyy HH:mm:ss.S";

class BackendEditingTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        if (IsSkipped())
            return;
        setup_ = connectedClient(1);
        const QString type = GetParam();
        const QString blob = type == "PostgreSQL" ? "BYTEA" : type == "MySQL" ? "LONGBLOB" : "BLOB";
        const QString moment = type == "MySQL" ? "DATETIME(3)" : "TIMESTAMP";
        QStringList sql{"DROP VIEW IF EXISTS vbe_view",
                        "DROP TABLE IF EXISTS vbe_item",
                        "DROP TABLE IF EXISTS vbe_nokey",
                        "CREATE TABLE vbe_item (id INTEGER NOT NULL PRIMARY KEY, name VARCHAR(40), born " +
                            moment + ", note TEXT, data " + blob + ")",
                        "INSERT INTO vbe_item (id, name) VALUES (1, 'one')",
                        "INSERT INTO vbe_item (id, name) VALUES (2, 'two')",
                        "INSERT INTO vbe_item (id, name) VALUES (3, 'three')",
                        "CREATE TABLE vbe_nokey (id INTEGER, name VARCHAR(40))",
                        "INSERT INTO vbe_nokey VALUES (1, 'one')",
                        "CREATE VIEW vbe_view AS SELECT id, name FROM vbe_item"};
        if (type != "SQLite")
            sql.prepend("DROP SEQUENCE IF EXISTS vbe_seq");
        if (type != "SQLite")
            sql << "CREATE SEQUENCE vbe_seq START WITH 41";
        for (const QString &statement : sql)
            ASSERT_TRUE(setup_->run(statement)) << statement.toStdString();
        edited_ = connectedClient(1);
        browser_ = edited_->browser();
        schema_ = browser_->selectedSchema();
    }

    // The edits go through a root of their own from now on, showing dates in the pattern and committing
    // by hand unless the flags say auto-commit (1).
    void editWith(const QString &pattern, int flags)
    {
        rows_.reset();
        edited_ = std::make_unique<TestRootClient>(2000, pattern);
        ASSERT_TRUE(edited_->connect(target_, 10, flags)) << edited_->lastErrorMessage().toStdString();
        browser_ = edited_->browser();
        schema_ = browser_->selectedSchema();
    }

    void runAll(const QStringList &statements) const
    {
        for (const QString &statement : statements)
            ASSERT_TRUE(setup_->run(statement));
    }

    // The row (1-based) whose name is shown as given; 0 when none is.
    int rowNamed(const QString &name) const { return rowShowing(*rows_, "name", name); }

    // Starts editing the row, sets the column and writes the row; the root's outcome.
    ::testing::AssertionResult write(int row, const QString &column, const QString &value) const
    {
        return writeCell(*rows_, *edited_, row, column, value);
    }

    // The rows of a query on the other connection, each as its cells joined by ":" (NULL as "-").
    QStringList stored(const QString &sql) const
    {
        EXPECT_TRUE(setup_->run(sql));
        const VornResultsetPtr rows = setup_->resultset();
        QStringList lines;
        for (int row = 1; rows && row <= rows->rowCount(); ++row) {
            QStringList cells;
            const QVariantMap values = rows->rowValues(row);
            for (const QString &column : rows->columnNames())
                cells << values.value(column, "-").toString();
            lines << cells.join(":");
        }
        return lines;
    }

    QString momentType(bool zoned) const
    {
        if (GetParam() == "PostgreSQL")
            return zoned ? "TIMESTAMPTZ" : "TIMESTAMP";
        return GetParam() == "MySQL" ? (zoned ? "TIMESTAMP(3)" : "DATETIME(3)") : "TIMESTAMP";
    }

    // Loads the element and takes its rows over natively, as the grid does.
    ::testing::AssertionResult load(const QString &name, const QString &type = "TABLE")
    {
        browser_->selectElement(schema_, type, name);
        if (!edited_->lastActionSuccessful())
            return ::testing::AssertionFailure() << edited_->lastErrorMessage().toStdString();
        rows_ = edited_->resultset();
        rows_->rowCount();
        return ::testing::AssertionSuccess();
    }

    // The table as "id:name" in key order, read on the other connection.
    QStringList table() const
    {
        EXPECT_TRUE(setup_->run("SELECT id, name FROM vbe_item ORDER BY id"));
        const VornResultsetPtr rows = setup_->resultset();
        QStringList lines;
        for (int row = 1; rows && row <= rows->rowCount(); ++row) {
            const QVariantMap values = rows->rowValues(row);
            lines << values.value("id").toString() + ":" + values.value("name").toString();
        }
        return lines;
    }

    QString cell(const QString &column, int id) const
    {
        EXPECT_TRUE(setup_->run(QString("SELECT %1 FROM vbe_item WHERE id = %2").arg(column).arg(id)));
        return setup_->resultset()->rowValues(1).value(column).toString();
    }

    std::unique_ptr<TestRootClient> setup_;
    std::unique_ptr<TestRootClient> edited_;
    std::shared_ptr<VornBrowserClient> browser_;
    QString schema_;
    VornResultsetPtr rows_;
};

VORN_FOR_EVERY_DATABASE(BackendEditingTest);
} // namespace

TEST_P(BackendEditingTest, UpdatesInsertsAndDeletesByPrimaryKey)
{
    ASSERT_TRUE(load("vbe_item"));
    EXPECT_FALSE(rows_->readOnly());
    EXPECT_TRUE(rows_->readOnlyReason().isNull());
    EXPECT_EQ(rows_->tableName(), "vbe_item");

    // Update: only the row being edited takes values; an edit elsewhere waits for it.
    ASSERT_TRUE(rows_->canStartEditing("name", 2));
    EXPECT_FALSE(rows_->canStartEditing("name", 3));
    EXPECT_FALSE(rows_->hasADirtyEdit());
    rows_->setValueForColumnOnRow("name", 2, "two's, changed");
    rows_->setValueForColumnOnRow("name", 3, "ignored");
    EXPECT_TRUE(rows_->hasADirtyEdit());
    EXPECT_EQ(rows_->editingOnRow(), 2);
    rows_->canEndEditing(2);
    ASSERT_TRUE(edited_->lastActionSuccessful()) << edited_->lastErrorMessage().toStdString();
    EXPECT_FALSE(rows_->editing());
    EXPECT_EQ(rows_->rowValues(2).value("name").toString(), "two's, changed") << "the written row shows";
    EXPECT_EQ(table(), (QStringList{"1:one", "2:two's, changed", "3:three"}));

    // Insert at the top: the rows below move down, here and in the backend's count.
    rows_->addRow(1);
    ASSERT_TRUE(edited_->lastActionSuccessful()) << edited_->lastErrorMessage().toStdString();
    EXPECT_TRUE(rows_->adding());
    EXPECT_EQ(rows_->rowCount(), 4);
    EXPECT_EQ(edited_->resultsetState()->rowCount, 4);
    rows_->setValueForColumnOnRow("id", 1, "10");
    rows_->setValueForColumnOnRow("name", 1, "ten");
    rows_->canEndEditing(1);
    ASSERT_TRUE(edited_->lastActionSuccessful()) << edited_->lastErrorMessage().toStdString();
    EXPECT_EQ(table(), (QStringList{"1:one", "2:two's, changed", "3:three", "10:ten"}));

    // The new row is found by its key from now on; the row of id 1 is now row 2.
    ASSERT_TRUE(rows_->canStartEditing("name", 1));
    rows_->setValueForColumnOnRow("name", 1, "TEN");
    rows_->canEndEditing(1);
    ASSERT_TRUE(edited_->lastActionSuccessful()) << edited_->lastErrorMessage().toStdString();
    rows_->removeRow(2);
    ASSERT_TRUE(edited_->lastActionSuccessful()) << edited_->lastErrorMessage().toStdString();
    EXPECT_EQ(rows_->rowCount(), 3);
    EXPECT_EQ(edited_->resultsetState()->rowCount, 3);
    EXPECT_EQ(table(), (QStringList{"2:two's, changed", "3:three", "10:TEN"}));

    // A cancelled new row leaves nothing behind.
    rows_->addRow(2);
    rows_->setValueForColumnOnRow("id", 2, "20");
    EXPECT_TRUE(rows_->cancel());
    EXPECT_EQ(rows_->rowCount(), 3);
    EXPECT_EQ(edited_->resultsetState()->rowCount, 3);
    EXPECT_FALSE(rows_->cancel());
    EXPECT_EQ(table(), (QStringList{"2:two's, changed", "3:three", "10:TEN"}));
}

TEST_P(BackendEditingTest, ResultsWithoutAKeyAreReadOnlyWithTheirReason)
{
    struct Case {
        QString name;
        QString type;
        QString reason;
    };
    const Case cases[] = {{"vbe_nokey", "TABLE", "NOPRIMARY"}, {"vbe_view", "VIEW", "VIEW"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        ASSERT_TRUE(load(c.name, c.type));
        EXPECT_TRUE(rows_->readOnly());
        EXPECT_EQ(rows_->readOnlyReason(), c.reason);
        EXPECT_FALSE(rows_->canStartEditing("name", 1));
        EXPECT_FALSE(rows_->canStartEditingRow(1));
        rows_->removeRow(1);
        EXPECT_FALSE(edited_->lastActionSuccessful());
    }
    ASSERT_TRUE(edited_->run("SELECT id, name FROM vbe_item"));
    EXPECT_TRUE(edited_->resultset()->readOnly());
    EXPECT_EQ(edited_->resultset()->readOnlyReason(), "NOSTATE");
    EXPECT_EQ(table(), (QStringList{"1:one", "2:two", "3:three"}));
}

TEST_P(BackendEditingTest, AFloatingPointKeyIsEditedOnlyWhereItsRowIsFoundExactly)
{
    // MySQL shows a FLOAT shortened and compares it as a double: no value it gives finds the row.
    const bool exact = GetParam() != "MySQL";
    runAll({"DROP TABLE IF EXISTS vbe_float",
            "CREATE TABLE vbe_float (f " + QString(exact ? "REAL" : "FLOAT") +
                " NOT NULL PRIMARY KEY, name VARCHAR(40))",
            "INSERT INTO vbe_float VALUES (0.1, 'tenth')",
            "INSERT INTO vbe_float VALUES (1.2345678, 'other')"});
    ASSERT_TRUE(load("vbe_float"));
    EXPECT_EQ(rows_->readOnly(), !exact);
    if (!exact) {
        EXPECT_EQ(rows_->readOnlyReason(), "UNSUPPORTEDCOLUMNTYPE");
        return;
    }
    for (const QString &name : {QString("tenth"), QString("other")})
        ASSERT_TRUE(write(rowNamed(name), "name", name + ", edited"));
    EXPECT_EQ(stored("SELECT name FROM vbe_float ORDER BY f"),
              QStringList({"tenth, edited", "other, edited"}));
}

TEST_P(BackendEditingTest, RefusedValuesKeepTheEditOpen)
{
    ASSERT_TRUE(load("vbe_item"));
    struct Case {
        QString column;
        QString value;
        // Words of the database's own refusal; empty where the value is refused before it is sent.
        QString databaseWords;
    };
    const QString notANumber = GetParam() == "PostgreSQL" ? "invalid input syntax for type integer"
                               : GetParam() == "MySQL"    ? "Incorrect integer value"
                                                          : "datatype mismatch";
    const Case refused[] = {
        {"id", "abc", notANumber}, {"born", "31-02-2026 10:00:00.0", ""}, {"born", "tomorrow", ""}};
    // A column of text takes any text, and so does SQLite's date column, which keeps its dates as text.
    const bool typedDates = rows_->primaryColumnTypeForColumn("born") == "D" && GetParam() != "SQLite";
    for (const Case &c : refused) {
        if (c.column == "born" && !typedDates)
            continue;
        SCOPED_TRACE((c.column + " " + c.value).toStdString());
        ASSERT_TRUE(rows_->canStartEditing(c.column, 1));
        rows_->setValueForColumnOnRow(c.column, 1, c.value);
        rows_->canEndEditing(1);
        EXPECT_FALSE(edited_->lastActionSuccessful());
        EXPECT_EQ(rows_->refusedColumnName(), c.column);
        if (c.databaseWords.isEmpty()) {
            EXPECT_EQ(edited_->lastErrorMessage(), "INVALID_INPUT");
            // Why, naming the column and the value typed.
            const QString reason = rows_->refusalReason();
            EXPECT_TRUE(reason.startsWith(c.column + ":") && reason.contains(c.value))
                << reason.toStdString();
        } else {
            EXPECT_TRUE(edited_->lastErrorMessage().contains(c.databaseWords))
                << edited_->lastErrorMessage().toStdString();
        }
        EXPECT_TRUE(rows_->editing());
        EXPECT_EQ(rows_->editingOnRow(), 1);
        EXPECT_TRUE(rows_->cancel());
    }
    // Dates in the shown pattern, with or without their time; a fraction is part of the second.
    const Case accepted[] = {{"born", "05-03-2026 10:11:12.5", ""}, {"born", "06-03-2026", ""}};
    const QString expected[] = {"05-03-2026 10:11:12.5", "06-03-2026"};
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(rows_->canStartEditing(accepted[i].column, 1));
        rows_->setValueForColumnOnRow(accepted[i].column, 1, accepted[i].value);
        rows_->canEndEditing(1);
        ASSERT_TRUE(edited_->lastActionSuccessful()) << edited_->lastErrorMessage().toStdString();
        EXPECT_EQ(cell("born", 1), expected[i]);
    }
    EXPECT_EQ(table(), (QStringList{"1:one", "2:two", "3:three"}));
}

TEST_P(BackendEditingTest, BinaryValuesRoundTripAndCharacterObjectsAreKnown)
{
    ASSERT_TRUE(load("vbe_item"));
    EXPECT_EQ(rows_->primaryColumnTypeForColumn("data"), "B");
    EXPECT_FALSE(rows_->canStartEditing("data", 1));
    const QString noteType = rows_->primaryColumnTypeForColumn("note");
    EXPECT_TRUE(noteType == "C" || noteType == "S") << noteType.toStdString();

    QTemporaryDir files;
    QByteArray bytes;
    for (int i = 0; i < 70000; ++i)
        bytes.append(char(i % 256));
    const QString in = files.filePath("in.bin");
    const QString out = files.filePath("out.bin");
    QFile source(in);
    ASSERT_TRUE(source.open(QIODevice::WriteOnly));
    source.write(bytes);
    source.close();

    rows_->uploadBlobForColumnOnRowFrom("data", 2, in);
    ASSERT_TRUE(edited_->lastActionSuccessful()) << edited_->lastErrorMessage().toStdString();
    const std::optional<VornRow> uploaded = rows_->getRow(2);
    ASSERT_TRUE(uploaded);
    EXPECT_EQ(uploaded->cell(rows_->columnIndex("data")).kind, VornCell::Kind::Binary)
        << "the written row shows";
    rows_->downloadBlobForColumnOnRowTo("data", 2, out);
    ASSERT_TRUE(edited_->lastActionSuccessful()) << edited_->lastErrorMessage().toStdString();
    QFile written(out);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), bytes);
    written.close();

    rows_->clearBlobForColumnOnRow("data", 2);
    ASSERT_TRUE(edited_->lastActionSuccessful()) << edited_->lastErrorMessage().toStdString();
    rows_->downloadBlobForColumnOnRowTo("data", 2, out);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.readAll().isEmpty());

    rows_->uploadBlobForColumnOnRowFrom("data", 2, files.filePath("missing.bin"));
    EXPECT_FALSE(edited_->lastActionSuccessful());
    rows_->clearBlobForColumnOnRow("name", 2);
    EXPECT_FALSE(edited_->lastActionSuccessful());
}

TEST_P(BackendEditingTest, SequencesGiveTheirNextValue)
{
    ASSERT_TRUE(load("vbe_item"));
    const QStringList sequences = browser_->sequencesForColumn("id");
    if (GetParam() == "SQLite") {
        EXPECT_TRUE(sequences.isEmpty());
        browser_->nextValueForSequence("vbe_seq");
        EXPECT_FALSE(edited_->lastActionSuccessful());
        return;
    }
    EXPECT_TRUE(sequences.contains("vbe_seq")) << sequences.join(", ").toStdString();
    EXPECT_TRUE(browser_->lastSequenceForColumn("id").isNull());
    EXPECT_EQ(browser_->nextValueForSequence("vbe_seq"), "41");
    EXPECT_EQ(browser_->nextValueForSequence("vbe_seq"), "42");
    browser_->storeLastSequenceForColumn("id", "vbe_seq");
    EXPECT_EQ(browser_->lastSequenceForColumn("id"), "vbe_seq");
    EXPECT_TRUE(browser_->lastSequenceForColumn("name").isNull());
}

TEST_P(BackendEditingTest, RowsAreFoundByTheirExactKeyWhateverThePattern)
{
    // Two rows whose keys show alike in the pattern (SQLite shows dates as stored, so there they differ).
    struct Case {
        QString pattern;
        QString first;
        QString second;
        bool composite; // the key is (seq, at), with the same seq in both rows
        bool zoned;
        QString moved; // a new key typed for the second row, in the pattern
    };
    const Case cases[] = {
        {"dd-MM-yyyy HH:mm", "2024-03-05 10:00:00", "2024-03-05 10:00:30", false, false, "06-03-2024 11:00"},
        {"dd-MM-yyyy HH:mm", "2024-03-05 10:00:00", "2024-03-05 10:00:30", true, false, "06-03-2024 11:00"},
        {"dd-MM-yyyy", "2024-03-05 00:00:00", "2024-03-05 16:45:00", false, false, "06-03-2024"},
        {"dd-MM-yyyy HH:mm:ss", "2024-03-05 10:00:30", "2024-03-05 10:00:30.5", true, false,
         "06-03-2024 11:00:00"},
        {"dd-MM-yyyy HH:mm", "2024-03-05 10:00:00", "2024-03-05 10:00:30", false, true, "06-03-2024 11:00"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(
            (c.pattern + (c.composite ? " composite" : "") + (c.zoned ? " zoned" : "")).toStdString());
        runAll({"DROP TABLE IF EXISTS vbe_moment",
                "CREATE TABLE vbe_moment (at " + momentType(c.zoned) +
                    " NOT NULL, seq INTEGER NOT NULL, name VARCHAR(40), PRIMARY KEY " +
                    (c.composite ? "(seq, at)" : "(at)") + ")",
                "INSERT INTO vbe_moment VALUES ('" + c.first + "', 1, 'first')",
                "INSERT INTO vbe_moment VALUES ('" + c.second + "', 1, 'second')"});
        editWith(c.pattern, 1);
        ASSERT_TRUE(load("vbe_moment"));
        if (GetParam() != "SQLite") {
            ASSERT_EQ(rows_->rowValues(1).value("at"), rows_->rowValues(2).value("at"));
        }

        ASSERT_TRUE(write(rowNamed("second"), "name", "second, edited"));
        EXPECT_EQ(stored("SELECT name FROM vbe_moment ORDER BY name"),
                  QStringList({"first", "second, edited"}));
        ASSERT_TRUE(write(rowNamed("second, edited"), "at", c.moved));
        ASSERT_TRUE(write(rowNamed("second, edited"), "name", "second, moved"));
        EXPECT_EQ(stored("SELECT name FROM vbe_moment ORDER BY name"),
                  QStringList({"first", "second, moved"}));

        rows_->removeRow(rowNamed("second, moved"));
        ASSERT_TRUE(edited_->lastActionSuccessful()) << edited_->lastErrorMessage().toStdString();
        EXPECT_EQ(stored("SELECT name FROM vbe_moment"), QStringList{"first"});
        ASSERT_TRUE(write(rowNamed("first"), "name", "first, edited"));
        EXPECT_EQ(stored("SELECT name FROM vbe_moment"), QStringList{"first, edited"});
    }
}

// Rows the document cleared let go of what finds them again, whose memory the next result reuses: an edit
// of them afterwards is refused with its reason and writes nothing. A statement that merely takes the
// root's result away leaves the rows the grid still shows editable.
TEST_P(BackendEditingTest, ClearedRowsAreReadOnlyAndWriteNothing)
{
    ASSERT_TRUE(load("vbe_item"));
    ASSERT_TRUE(edited_->run("UPDATE vbe_item SET name = 'uno' WHERE id = 1"));
    EXPECT_FALSE(rows_->readOnly());
    ASSERT_TRUE(write(rowNamed("two"), "name", "dos"));

    ASSERT_TRUE(load("vbe_item"));
    const VornResultsetPtr cleared = rows_;
    edited_->clearResultset();
    EXPECT_TRUE(cleared->readOnly());
    EXPECT_EQ(cleared->readOnlyReason(), "NORESULTSET");
    EXPECT_FALSE(cleared->canStartEditing("name", 3));
    cleared->removeRow(3);
    EXPECT_FALSE(edited_->lastActionSuccessful());
    EXPECT_EQ(table(), (QStringList{"1:uno", "2:dos", "3:three"}));

    // The next table's rows, in memory the cleared rows gave back, find their own rows.
    ASSERT_TRUE(load("vbe_item"));
    ASSERT_TRUE(write(rowNamed("three"), "name", "tres"));
    EXPECT_EQ(table(), (QStringList{"1:uno", "2:dos", "3:tres"}));
}

// A table's rows come a portion at a time, wait, and are taken in slices, each row with the identity it
// was read with: an edit or a delete on either side of every boundary finds exactly its own record, by a
// composite key of a text and a timestamp with a fraction. So also where the rest was read ahead by the
// close of a result left idle, in auto-commit and in manual commit.
TEST_P(BackendEditingTest, RowsOnEitherSideOfEveryPortionAreFoundByTheirOwnKey)
{
    const QString type = GetParam();
    const QString fill =
        type == "PostgreSQL" ? "INSERT INTO vbe_portions SELECT 'k' || LPAD(n::text, 4, '0'), TIMESTAMP "
                               "'2024-01-01 00:00:00.25' "
                               "+ n * INTERVAL '1 second', 'name ' || n FROM generate_series(1, 1000) n"
        : type == "MySQL"
            ? "INSERT INTO vbe_portions SELECT CONCAT('k', LPAD(seq, 4, '0')), TIMESTAMP '2024-01-01 "
              "00:00:00.250' + INTERVAL seq SECOND, CONCAT('name ', seq) FROM seq_1_to_1000"
            : "WITH RECURSIVE g(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM g WHERE n < 1000) INSERT INTO "
              "vbe_portions SELECT printf('k%04d', n), datetime('2024-01-01', '+' || n || ' seconds') || "
              "'.25', 'name ' || n FROM g";
    // Only PostgreSQL shows another session when the close has read on. The transaction holds nothing of
    // the user's but the program's read, so in manual commit too the close ends it: the session is seen
    // idle outside a transaction. Shown to the minute, sixty rows share each shown moment.
    const struct {
        const char *road;
        int flags;
        bool leftIdle;
        QString pattern;
    } roads[] = {
        {"read on by preloads", 1, false, defaultPattern},
        {"left idle, auto-commit, shown to the minute", 1, true, "dd-MM-yyyy HH:mm"},
        {"left idle, manual commit", 0, true, defaultPattern},
    };
    for (const auto &road : roads) {
        if (road.leftIdle && type != "PostgreSQL")
            continue;
        SCOPED_TRACE(road.road);
        runAll({"DROP TABLE IF EXISTS vbe_portions",
                "CREATE TABLE vbe_portions (code VARCHAR(10) NOT NULL, at " + momentType(false) +
                    " NOT NULL, name VARCHAR(40), PRIMARY KEY (code, at))",
                fill});
        editWith(road.pattern, road.flags);
        if (road.leftIdle) {
            const QString activity =
                "FROM pg_stat_activity WHERE pid = " + valueOf(*edited_, "SELECT pg_backend_pid()");
            if (!road.flags) {
                ASSERT_TRUE(edited_->rollback().successful);
            }
            ASSERT_TRUE(load("vbe_portions"));
            ASSERT_FALSE(rows_->fullyLoaded()) << "the cursor streams";
            const QString opened = valueOf(*setup_, "SELECT state_change " + activity);
            ASSERT_WAIT_FOR(valueOf(*setup_, "SELECT state_change " + activity) != opened &&
                            valueOf(*setup_, "SELECT state " + activity) == "idle");
        } else {
            ASSERT_TRUE(load("vbe_portions"));
        }
        while (!rows_->fullyLoaded()) {
            rows_->preload();
            ASSERT_TRUE(edited_->lastActionSuccessful()) << edited_->lastErrorMessage().toStdString();
        }
        ASSERT_EQ(rows_->rowCount(), 1000);

        QStringList edited;
        for (int row :
             {1, 99, 100, 101, 102, 199, 200, 201, 202, 399, 400, 401, 402, 799, 800, 801, 802, 999, 1000}) {
            const QString code = rows_->rowValues(row).value("code").toString();
            ASSERT_TRUE(write(row, "name", "edited " + code)) << "row " << row;
            edited << code + ":edited " + code;
        }
        // A row after a boundary deleted: the rows after it move up and keep their own identities.
        const QString removed = rows_->rowValues(201).value("code").toString();
        const QString movedUp = rows_->rowValues(202).value("code").toString();
        rows_->removeRow(201);
        ASSERT_TRUE(edited_->lastActionSuccessful()) << edited_->lastErrorMessage().toStdString();
        ASSERT_TRUE(write(201, "name", "moved up"));
        if (!road.flags) {
            ASSERT_TRUE(edited_->commit().successful);
        }
        edited.removeOne(removed + ":edited " + removed);
        edited.replace(edited.indexOf(movedUp + ":edited " + movedUp), movedUp + ":moved up");
        edited.sort();
        EXPECT_EQ(stored("SELECT code, name FROM vbe_portions WHERE name NOT LIKE 'name %' ORDER BY code"),
                  edited);
        EXPECT_EQ(stored("SELECT COUNT(*) AS n FROM vbe_portions"), QStringList{"999"});
        rows_.reset();
    }
}

// Numbered keys are kept in fewer bytes when they fit an int: rows keyed on either side of that range's
// ends, and at 64-bit extremes, in the first portion and in later ones, each find exactly their own record.
TEST_P(BackendEditingTest, NumberedKeysAroundAnIntsRangeFindTheirOwnRowsInEveryPortion)
{
    const QString type = GetParam();
    const QString fill =
        type == "PostgreSQL"
            ? "INSERT INTO vbe_numbered SELECT n::BIGINT * 10000000 - 5000000000, 'name ' || n FROM "
              "generate_series(1, 1000) n"
        : type == "MySQL"
            ? "INSERT INTO vbe_numbered SELECT CAST(seq AS SIGNED) * 10000000 - 5000000000, CONCAT('name ', "
              "seq) "
              "FROM seq_1_to_1000"
            : "WITH RECURSIVE g(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM g WHERE n < 1000) INSERT "
              "INTO vbe_numbered SELECT n * 10000000 - 5000000000, 'name ' || n FROM g";
    runAll({"DROP TABLE IF EXISTS vbe_numbered",
            "CREATE TABLE vbe_numbered (id BIGINT PRIMARY KEY, name VARCHAR(40))", fill,
            "INSERT INTO vbe_numbered VALUES (2147483647, 'b'), (2147483648, 'b'), (-2147483648, 'b'), "
            "(-2147483649, 'b'), (-1, 'b'), (9223372036854775807, 'b'), (-9223372036854775807, 'b')"});
    ASSERT_TRUE(load("vbe_numbered"));
    while (!rows_->fullyLoaded()) {
        rows_->preload();
        ASSERT_TRUE(edited_->lastActionSuccessful()) << edited_->lastErrorMessage().toStdString();
    }
    ASSERT_EQ(rows_->rowCount(), 1007);

    QList<int> editedRows{1, 2, 99, 100, 101, 199, 200, 201, 399, 400, 401, 799, 800, 801, 1000, 1007};
    const QStringList bounds{"2147483647",  "2147483648", "-2147483648",         "-2147483649",
                             "-1",          "0",          "9223372036854775807", "-9223372036854775807",
                             "-4990000000", "5000000000"};
    QStringList boundsFound;
    for (int row = 1; row <= rows_->rowCount(); ++row) {
        const QString id = rows_->rowValues(row).value("id").toString();
        if (!bounds.contains(id))
            continue;
        boundsFound << id;
        if (!editedRows.contains(row))
            editedRows << row;
    }
    EXPECT_EQ(boundsFound.size(), bounds.size()) << boundsFound.join(", ").toStdString();
    QList<qint64> editedIds;
    for (int row : editedRows) {
        const QString id = rows_->rowValues(row).value("id").toString();
        ASSERT_TRUE(write(row, "name", "edited " + id)) << "row " << row << ", id " << id.toStdString();
        editedIds << id.toLongLong();
    }
    std::sort(editedIds.begin(), editedIds.end());
    QStringList expected;
    for (qint64 id : editedIds)
        expected << QString("%1:edited %1").arg(id);
    EXPECT_EQ(stored("SELECT id, name FROM vbe_numbered WHERE name LIKE 'edited%' ORDER BY id"), expected);
}

// Columns of few values (a flag, a code of 300 values) and of many, read portion by portion: a change by
// another session to the cell edited is seen in rows before a column's 257th value, after it, and in every
// later portion, and a change to another cell of the row is not taken for one.
TEST_P(BackendEditingTest, AChangeToACellOfFewValuesIsSeenInEveryPortion)
{
    const QString type = GetParam();
    const QString fill =
        type == "PostgreSQL"
            ? "INSERT INTO vbe_few SELECT n, n % 2, n % 300, 'name ' || n FROM generate_series(1, 1000) n"
        : type == "MySQL"
            ? "INSERT INTO vbe_few SELECT seq, seq % 2, seq % 300, CONCAT('name ', seq) FROM seq_1_to_1000"
            : "WITH RECURSIVE g(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM g WHERE n < 1000) INSERT INTO "
              "vbe_few SELECT n, n % 2, n % 300, 'name ' || n FROM g";
    runAll({"DROP TABLE IF EXISTS vbe_few",
            "CREATE TABLE vbe_few (id INTEGER PRIMARY KEY, flag INTEGER, code INTEGER, name VARCHAR(40))",
            fill});
    ASSERT_TRUE(load("vbe_few"));
    while (!rows_->fullyLoaded()) {
        rows_->preload();
        ASSERT_TRUE(edited_->lastActionSuccessful()) << edited_->lastErrorMessage().toStdString();
    }
    ASSERT_EQ(rows_->rowCount(), 1000);
    const auto rowOf = [&](int id) {
        for (int row = 1; row <= rows_->rowCount(); ++row) {
            if (rows_->rowValues(row).value("id").toInt() == id)
                return row;
        }
        return 0;
    };
    struct Case {
        int id;
        QString theirs; // the other session's change to the row
        QString column;
        QString mine;
        bool refused;
    };
    const Case cases[] = {
        {2, "flag = 1", "flag", "2", true},
        {256, "flag = 1", "flag", "2", true},
        {300, "code = 7", "code", "8", true},
        {301, "code = 7", "code", "8", true},
        {777, "flag = 0", "flag", "2", true},
        {999, "code = 299", "code", "8", true},
        {1000, "name = 'theirs'", "flag", "2", false},
        {500, "flag = 1", "name", "mine", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString("id %1: %2, then %3").arg(c.id).arg(c.theirs, c.column).toStdString());
        const int row = rowOf(c.id);
        ASSERT_GT(row, 0);
        ASSERT_TRUE(setup_->run(QString("UPDATE vbe_few SET %1 WHERE id = %2").arg(c.theirs).arg(c.id)));
        const ::testing::AssertionResult written = write(row, c.column, c.mine);
        EXPECT_EQ(bool(written), !c.refused) << written.message();
        if (c.refused) {
            EXPECT_EQ(edited_->lastErrorMessage(), "The row was changed by someone else since it was read. "
                                                   "Refresh to see the current values.");
            EXPECT_TRUE(rows_->cancel());
        } else {
            EXPECT_EQ(stored(QString("SELECT %1 FROM vbe_few WHERE id = %2").arg(c.column).arg(c.id)),
                      QStringList{c.mine});
        }
    }
    // The key's own cell, whose hash the identities make again from the key kept (from its number's text
    // where the driver gives a number): the row still holds what was read, so the edit is written.
    ASSERT_TRUE(write(rowOf(400), "id", "4000"));
    EXPECT_EQ(stored("SELECT name FROM vbe_few WHERE id = 4000"), QStringList{"name 400"});
}

// A text key whose values read like numbers, some an int's own digits ("12", "-7", "2147483647") and some
// not ("012", "+12", "12.0", "-0", "2147483648"), in the first portion and in later ones: each row finds
// exactly its own record and gives its key back as it was read, a change another session made to a cell
// since it was read is refused, and the key's own cell is written where the row still holds what was read.
TEST_P(BackendEditingTest, TextKeysThatReadLikeNumbersFindTheirOwnRowsAndGuardTheirCells)
{
    const auto keyOf = [](int n) {
        switch (n % 6) {
        case 0:
            return QString::number(n);
        case 1:
            return "0" + QString::number(n);
        case 2:
            return "-" + QString::number(n);
        case 3:
            return "+" + QString::number(n);
        case 4:
            return QString::number(n) + ".0";
        default:
            return QString::number(2147483000LL + n);
        }
    };
    QStringList keys;
    for (int n = 1; n <= 1000; ++n)
        keys << keyOf(n);
    keys << "-0"
         << "-2147483648"
         << "-2147483649";
    QStringList values;
    for (const QString &key : keys)
        values << QString("('%1', 'name %1')").arg(key);
    runAll({"DROP TABLE IF EXISTS vbe_digits",
            "CREATE TABLE vbe_digits (code VARCHAR(20) PRIMARY KEY, name VARCHAR(40))",
            "INSERT INTO vbe_digits VALUES " + values.join(", ")});
    ASSERT_TRUE(load("vbe_digits"));
    while (!rows_->fullyLoaded()) {
        rows_->preload();
        ASSERT_TRUE(edited_->lastActionSuccessful()) << edited_->lastErrorMessage().toStdString();
    }
    ASSERT_EQ(rows_->rowCount(), keys.size());
    QStringList read;
    for (int row = 1; row <= rows_->rowCount(); ++row)
        read << rows_->rowValues(row).value("code").toString();
    const auto sorted = [](QStringList lines) {
        lines.sort();
        return lines;
    };
    EXPECT_EQ(sorted(read), sorted(keys)) << "each key shows as it is stored";
    const auto rowOf = [&](const QString &key) { return int(read.indexOf(key)) + 1; };

    QStringList edited;
    for (int n :
         {1, 2, 3, 4, 5, 6, 12, 60, 99, 100, 101, 199, 200, 201, 647, 648, 649, 650, 653, 998, 1000}) {
        const QString key = keyOf(n);
        ASSERT_TRUE(write(rowOf(key), "name", "edited " + key)) << key.toStdString();
        edited << key + ":edited " + key;
    }
    for (const QString key : {"-0", "-2147483648", "-2147483649"}) {
        ASSERT_TRUE(write(rowOf(key), "name", "edited " + key)) << key.toStdString();
        edited << key + ":edited " + key;
    }
    EXPECT_EQ(sorted(stored("SELECT code, name FROM vbe_digits WHERE name LIKE 'edited%'")), sorted(edited));

    for (int n : {6, 12, 600, 996}) {
        const QString key = keyOf(n);
        SCOPED_TRACE(key.toStdString());
        ASSERT_TRUE(setup_->run(QString("UPDATE vbe_digits SET name = 'theirs' WHERE code = '%1'").arg(key)));
        const ::testing::AssertionResult written = write(rowOf(key), "name", "mine");
        EXPECT_FALSE(written);
        EXPECT_EQ(edited_->lastErrorMessage(), "The row was changed by someone else since it was read. "
                                               "Refresh to see the current values.");
        EXPECT_TRUE(rows_->cancel());
    }
    ASSERT_TRUE(write(rowOf("594"), "code", "5940"));
    EXPECT_EQ(stored("SELECT name FROM vbe_digits WHERE code = '5940'"), QStringList{"name 594"});
    EXPECT_EQ(stored("SELECT COUNT(*) AS n FROM vbe_digits WHERE name = 'mine'"), QStringList{"0"});
}

TEST_P(BackendEditingTest, ANewRowTakesAGeneratedKeyOnlyFromAColumnThatNumbersItself)
{
    const QString type = GetParam();
    const QString numbered = type == "PostgreSQL" ? "SERIAL PRIMARY KEY"
                             : type == "MySQL"    ? "INTEGER AUTO_INCREMENT PRIMARY KEY"
                                                  : "INTEGER PRIMARY KEY";
    // The text key '4' is what SQLite's row id of the next new row will be.
    runAll({"DROP TABLE IF EXISTS vbe_code", "DROP TABLE IF EXISTS vbe_auto",
            "CREATE TABLE vbe_code (code VARCHAR(20) PRIMARY KEY, name VARCHAR(40))",
            "INSERT INTO vbe_code VALUES ('a', 'A')", "INSERT INTO vbe_code VALUES ('b', 'B')",
            "INSERT INTO vbe_code VALUES ('4', 'four')",
            "CREATE TABLE vbe_auto (id " + numbered + ", name VARCHAR(40))",
            "INSERT INTO vbe_auto (name) VALUES ('one')"});

    ASSERT_TRUE(load("vbe_auto"));
    rows_->addRow(2);
    rows_->setValueForColumnOnRow("name", 2, "two");
    rows_->canEndEditing(2);
    ASSERT_TRUE(edited_->lastActionSuccessful()) << edited_->lastErrorMessage().toStdString();
    EXPECT_EQ(rows_->rowValues(2).value("id").toString(), "2");
    ASSERT_TRUE(write(2, "name", "two, edited"));
    EXPECT_EQ(stored("SELECT id, name FROM vbe_auto ORDER BY id"), QStringList({"1:one", "2:two, edited"}));

    // Nothing fills an empty text key: the new row is refused, or (SQLite keeps a NULL key) shown as typed
    // and left alone, never read back by its row id.
    ASSERT_TRUE(load("vbe_code"));
    rows_->addRow(1);
    rows_->setValueForColumnOnRow("name", 1, "new");
    rows_->canEndEditing(1);
    if (edited_->lastActionSuccessful()) {
        EXPECT_EQ(rows_->rowValues(1), (QVariantMap{{"name", "new"}}));
        EXPECT_FALSE(rows_->canStartEditing("name", 1));
    } else {
        EXPECT_TRUE(rows_->cancel());
    }
    EXPECT_EQ(stored("SELECT code, name FROM vbe_code WHERE code IS NOT NULL ORDER BY code"),
              QStringList({"4:four", "a:A", "b:B"}));
}

TEST_P(BackendEditingTest, AnEditNeverOverwritesAChangeItDidNotSee)
{
    // Values shown to the minute: a change of seconds is a change the user did not see.
    struct Case {
        QString theirs;
        QString column;
        QString mine;
        bool refused;
        QString shownAfterCancel;
        QString check; // a query on row 2 that finds its name once all is written
        QString checked;
    };
    const QString seconds = "UPDATE vbe_item SET born = '2026-01-02 10:00:30' WHERE id = 2";
    const Case cases[] = {
        {"UPDATE vbe_item SET name = 'two, theirs' WHERE id = 2", "name", "two, mine", true, "two, theirs",
         "SELECT name FROM vbe_item WHERE id = 2", "two, mine"},
        {seconds, "born", "03-01-2026 11:00", true, "two",
         "SELECT name FROM vbe_item WHERE id = 2 AND born <> '2026-01-02 10:00:30'", "two"},
        {seconds, "name", "two, mine", false, "",
         "SELECT name FROM vbe_item WHERE id = 2 AND born = '2026-01-02 10:00:30'", "two, mine"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((c.theirs + " / " + c.column).toStdString());
        ASSERT_TRUE(
            setup_->run("UPDATE vbe_item SET name = 'two', born = '2026-01-02 10:00:00' WHERE id = 2"));
        editWith("dd-MM-yyyy HH:mm", 1);
        ASSERT_TRUE(load("vbe_item"));
        const int row = rowNamed("two");
        ASSERT_TRUE(setup_->run(c.theirs));

        const ::testing::AssertionResult written = write(row, c.column, c.mine);
        EXPECT_EQ(bool(written), !c.refused) << written.message();
        if (c.refused) {
            EXPECT_EQ(edited_->lastErrorMessage(), "The row was changed by someone else since it was read. "
                                                   "Refresh to see the current values.");
            EXPECT_TRUE(rows_->hasADirtyEdit()) << "the typed value is kept";
            EXPECT_EQ(rows_->refusedColumnName(), c.column);
            // Abandoned, the row shows what the database holds now, and takes the edit again.
            EXPECT_TRUE(rows_->cancel());
            EXPECT_EQ(rows_->rowValues(row).value("name").toString(), c.shownAfterCancel);
            EXPECT_TRUE(write(row, c.column, c.mine));
        }
        EXPECT_EQ(stored(c.check), QStringList{c.checked});
    }

    // A row read back after each write is not taken for one changed by others, however often it is
    // written (PostgreSQL's driver reads a repeated statement's values in binary after a few runs).
    ASSERT_TRUE(setup_->run("UPDATE vbe_item SET born = '2026-01-02 10:00:00.25' WHERE id = 3"));
    ASSERT_TRUE(load("vbe_item"));
    for (int round = 1; round <= 8; ++round) {
        ASSERT_TRUE(write(rowNamed("three"), "note", QString("round %1").arg(round))) << round;
        ASSERT_TRUE(write(rowNamed("three"), "born", "02-01-2026 10:0" + QString::number(round))) << round;
    }
}

// Zoned moments at offsets of hours and minutes, with fractions and infinities, as the key and beside it:
// each row is found by the moment it was read with, however often it is written (the driver reads a
// repeated statement's values in binary after a few runs), and a moment changed by a microsecond on the
// server refuses an edit of it.
TEST_P(BackendEditingTest, ZonedMomentsAtAnyOffsetFindTheirRowAndGuardTheirCells)
{
    if (GetParam() != "PostgreSQL")
        GTEST_SKIP() << "only PostgreSQL keeps a moment's zone";
    runAll(
        {"DROP TABLE IF EXISTS vbe_zoned",
         "CREATE TABLE vbe_zoned (at TIMESTAMPTZ PRIMARY KEY, seen TIMESTAMPTZ, name VARCHAR(40))",
         "INSERT INTO vbe_zoned VALUES ('2024-03-05 10:00:00.123456+05:45', "
         "'2024-03-05 10:00:00.5-03:30', 'kathmandu')",
         "INSERT INTO vbe_zoned VALUES ('2024-03-05 04:15:00.5+00', '1999-12-31 23:59:59.999999+14', 'utc')",
         "INSERT INTO vbe_zoned VALUES ('infinity', '-infinity', 'endless')"});
    editWith("dd-MM-yyyy HH:mm", 1);
    ASSERT_TRUE(load("vbe_zoned"));
    // Shown to the minute, the first two keys look alike.
    ASSERT_EQ(rows_->rowValues(rowNamed("kathmandu")).value("at"),
              rows_->rowValues(rowNamed("utc")).value("at"));

    for (const QString name : {"kathmandu", "utc", "endless"}) {
        SCOPED_TRACE(name.toStdString());
        QString shown = name;
        for (int round = 1; round <= 7; ++round) {
            const QString next = name + " " + QString::number(round);
            ASSERT_TRUE(write(rowNamed(shown), "name", next)) << round;
            shown = next;
        }
    }
    EXPECT_EQ(stored("SELECT name FROM vbe_zoned ORDER BY at"),
              (QStringList{"kathmandu 7", "utc 7", "endless 7"}));

    ASSERT_TRUE(setup_->run(
        "UPDATE vbe_zoned SET seen = seen + INTERVAL '1 microsecond' WHERE name = 'kathmandu 7'"));
    EXPECT_FALSE(write(rowNamed("kathmandu 7"), "seen", "01-01-2030 10:00"));
    EXPECT_EQ(rows_->refusedColumnName(), "seen");
    EXPECT_TRUE(rows_->cancel());
    for (const QString name : {"utc 7", "endless 7"})
        EXPECT_TRUE(write(rowNamed(name), "seen", "01-01-2030 10:00")) << name.toStdString();
    EXPECT_EQ(stored("SELECT name FROM vbe_zoned WHERE seen = '2030-01-01 10:00' ORDER BY at"),
              (QStringList{"utc 7", "endless 7"}));
}

TEST_P(BackendEditingTest, AFailedWriteInManualCommitKeepsTheTransactionsEarlierWork)
{
    const QString type = GetParam();
    const QString blob = type == "PostgreSQL" ? "BYTEA" : type == "MySQL" ? "LONGBLOB" : "BLOB";
    const QString length = type == "PostgreSQL" ? "octet_length" : "length";
    QTemporaryDir files;
    const QString large = files.filePath("large.bin");
    QFile file(large);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(70000, 'x'));
    file.close();

    struct Case {
        QString what;
        std::function<void()> failingWrite;
        QString constraint; // the database names it in its message
    };
    const Case cases[] = {
        {"update", [&] { write(rowNamed("two"), "qty", "-1"); }, "vbe_positive"},
        {"insert",
         [&] {
             if (!rows_->adding()) {
                 rows_->addRow(1);
                 rows_->setValueForColumnOnRow("id", 1, "3");
                 rows_->setValueForColumnOnRow("qty", 1, "-1");
             }
             rows_->canEndEditing(1);
         },
         "vbe_positive"},
        {"delete", [&] { rows_->removeRow(rowNamed("two")); }, "vbe_ordered"},
        {"large object", [&] { rows_->uploadBlobForColumnOnRowFrom("data", rowNamed("two"), large); },
         "vbe_small"},
    };
    for (const Case &c : cases) {
        // SQLite leaves foreign keys to the connection, which does not ask for them.
        if (c.what == "delete" && type == "SQLite")
            continue;
        SCOPED_TRACE(c.what.toStdString());
        runAll(
            {"DROP TABLE IF EXISTS vbe_order", "DROP TABLE IF EXISTS vbe_stock",
             "CREATE TABLE vbe_stock (id INTEGER NOT NULL PRIMARY KEY, name VARCHAR(40), qty INTEGER, data " +
                 blob + ", CONSTRAINT vbe_positive CHECK (qty > 0), CONSTRAINT vbe_small CHECK (" + length +
                 "(data) < 10))",
             "INSERT INTO vbe_stock (id, name, qty) VALUES (1, 'one', 5)",
             "INSERT INTO vbe_stock (id, name, qty) VALUES (2, 'two', 7)",
             "CREATE TABLE vbe_order (id INTEGER NOT NULL PRIMARY KEY, stock INTEGER NOT NULL, "
             "CONSTRAINT vbe_ordered FOREIGN KEY (stock) REFERENCES vbe_stock (id))",
             "INSERT INTO vbe_order VALUES (1, 2)"});
        editWith(defaultPattern, 0);
        ASSERT_TRUE(load("vbe_stock"));
        ASSERT_TRUE(write(rowNamed("one"), "qty", "6"));

        // Every attempt fails with the database's own reason, the first and the next.
        for (int attempt = 1; attempt <= 2; ++attempt) {
            c.failingWrite();
            EXPECT_FALSE(edited_->lastActionSuccessful()) << attempt;
            EXPECT_TRUE(edited_->lastErrorMessage().contains(c.constraint))
                << attempt << ": " << edited_->lastErrorMessage().toStdString();
        }
        rows_->cancel();
        ASSERT_TRUE(write(rowNamed("one"), "qty", "8"));
        edited_->commit();
        ASSERT_TRUE(edited_->lastActionSuccessful()) << edited_->lastErrorMessage().toStdString();
        EXPECT_EQ(stored("SELECT id, qty FROM vbe_stock ORDER BY id"), QStringList({"1:8", "2:7"}));
    }
}

TEST_P(BackendEditingTest, CommittingATransactionTheDatabaseEndedFails)
{
    editWith(defaultPattern, 0);
    ASSERT_TRUE(load("vbe_item"));
    ASSERT_TRUE(write(rowNamed("one"), "name", "one, edited"));
    // A failure of the transaction's own control is not behind a savepoint: PostgreSQL then refuses the
    // rest of the transaction, and rolls it back at its end.
    EXPECT_FALSE(edited_->run("ROLLBACK TO SAVEPOINT vbe_missing"));

    const bool ended = GetParam() == "PostgreSQL";
    edited_->commit();
    EXPECT_EQ(edited_->lastActionSuccessful(), !ended);
    if (ended) {
        EXPECT_TRUE(edited_->lastErrorMessage().contains("vbe_missing"))
            << edited_->lastErrorMessage().toStdString();
    }
    EXPECT_EQ(stored("SELECT name FROM vbe_item WHERE id = 1"), QStringList{ended ? "one" : "one, edited"});
    EXPECT_FALSE(edited_->dirty());

    // The connection goes on.
    ASSERT_TRUE(load("vbe_item"));
    ASSERT_TRUE(write(rowNamed(ended ? "one" : "one, edited"), "name", "one, again"));
    edited_->commit();
    ASSERT_TRUE(edited_->lastActionSuccessful()) << edited_->lastErrorMessage().toStdString();
    EXPECT_EQ(stored("SELECT name FROM vbe_item WHERE id = 1"), QStringList{"one, again"});
}

TEST_P(BackendEditingTest, AValueTheDatabaseRefusesCarriesItsOwnMessage)
{
    // PostgreSQL's JSON parser refuses the text itself; elsewhere a named check does.
    const bool postgres = GetParam() == "PostgreSQL";
    runAll({"DROP TABLE IF EXISTS vbe_doc",
            postgres ? "CREATE TABLE vbe_doc (id INTEGER NOT NULL PRIMARY KEY, doc JSON)"
                     : "CREATE TABLE vbe_doc (id INTEGER NOT NULL PRIMARY KEY, doc TEXT, "
                       "CONSTRAINT vbe_json CHECK (json_valid(doc)))",
            "INSERT INTO vbe_doc VALUES (1, '{}')"});
    const QString expected = postgres ? "invalid input syntax for type json" : "vbe_json";
    ASSERT_TRUE(load("vbe_doc"));
    for (int attempt = 1; attempt <= 2; ++attempt) {
        const ::testing::AssertionResult written = write(1, "doc", "{bad");
        EXPECT_FALSE(written) << attempt;
        EXPECT_TRUE(edited_->lastErrorMessage().contains(expected))
            << edited_->lastErrorMessage().toStdString();
        EXPECT_EQ(rows_->refusedColumnName(), "doc");
        EXPECT_TRUE(rows_->editing());
    }
    EXPECT_TRUE(rows_->cancel());
    EXPECT_TRUE(rows_->refusedColumnName().isNull());
    EXPECT_EQ(stored("SELECT doc FROM vbe_doc"), QStringList{"{}"});
}

TEST_P(BackendEditingTest, RowsOfTextBeyondAsciiAreFoundAndCheckedAsTheirText)
{
    // ASCII cells and others side by side in one portion, keys among them: each row is found by its own
    // key, and a change by the other session is seen in a cell of either.
    runAll({"DROP TABLE IF EXISTS vbe_text",
            "CREATE TABLE vbe_text (code VARCHAR(20) NOT NULL PRIMARY KEY, name VARCHAR(40), n INTEGER)",
            "INSERT INTO vbe_text VALUES ('a', 'plain', 1)",
            "INSERT INTO vbe_text VALUES ('\u00e9', 'caf\u00e9', 2)",
            "INSERT INTO vbe_text VALUES ('b', 'na\u00efve', 3)",
            "INSERT INTO vbe_text VALUES ('\u00fc', 'plain', 4)",
            "INSERT INTO vbe_text VALUES ('\u03a9', '\u03a9mega', 5)"});
    ASSERT_TRUE(load("vbe_text"));
    const auto rowOf = [&](const QString &code) {
        for (int row = 1; row <= rows_->rowCount(); ++row) {
            if (rows_->rowValues(row).value("code").toString() == code)
                return row;
        }
        return 0;
    };
    struct Case {
        QString code;
        QString theirs; // the other session's change to the row
        QString column;
        QString mine;
        bool refused;
    };
    const Case cases[] = {
        {"\u00e9", "name = 'caf\u00e8'", "name", "th\u00e9", true},
        {"a", "name = 'pla\u00een'", "name", "mine", true},
        {"b", "n = 30", "name", "mine", false},
        {"\u00fc", "n = 40", "name", "\u03a9", false},
        {"\u03a9", "name = 'omega'", "name", "mine", true},
        {"\u03a9", "n = 50", "n", "6", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString("%1: %2, then %3").arg(c.code, c.theirs, c.column).toStdString());
        const int row = rowOf(c.code);
        ASSERT_GT(row, 0);
        ASSERT_TRUE(setup_->run(QString("UPDATE vbe_text SET %1 WHERE code = '%2'").arg(c.theirs, c.code)));
        const ::testing::AssertionResult written = write(row, c.column, c.mine);
        EXPECT_EQ(bool(written), !c.refused) << written.message();
        if (c.refused) {
            EXPECT_TRUE(rows_->cancel());
        } else {
            EXPECT_EQ(stored(QString("SELECT %1 FROM vbe_text WHERE code = '%2'").arg(c.column, c.code)),
                      QStringList{c.mine});
        }
    }
}

// A row is removed only while it holds what was read: a change by another session since, even of a value
// the pattern hides (seconds shown to the minute), refuses the removal and keeps the row, committing each
// statement or not; once read again it goes. Rows of every kind of value, removed one after the other (the
// driver reads a repeated statement's values in binary after a few runs), are never taken for changed.
TEST_P(BackendEditingTest, ARowChangedSinceItWasReadIsNotRemoved)
{
    struct Case {
        QString theirs;
        int flags;
    };
    const Case cases[] = {
        {"UPDATE vbe_item SET name = 'two, theirs' WHERE id = 2", 1},
        {"UPDATE vbe_item SET born = '2026-01-02 10:00:30' WHERE id = 2", 1},
        {"UPDATE vbe_item SET note = 'theirs' WHERE id = 2", 0},
        {"UPDATE vbe_item SET born = '2026-01-02 10:00:30' WHERE id = 2", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((c.theirs + (c.flags ? " / auto-commit" : " / manual")).toStdString());
        runAll({"DELETE FROM vbe_item WHERE id = 2",
                "INSERT INTO vbe_item (id, name, born) VALUES (2, 'two', '2026-01-02 10:00:00')"});
        editWith("dd-MM-yyyy HH:mm", c.flags);
        ASSERT_TRUE(load("vbe_item"));
        ASSERT_TRUE(setup_->run(c.theirs));

        rows_->removeRow(rowNamed("two"));
        EXPECT_FALSE(edited_->lastActionSuccessful()) << "the changed row was removed";
        EXPECT_EQ(edited_->lastErrorMessage(), "The row was changed by someone else since it was read. "
                                               "Refresh to see the current values.");
        EXPECT_EQ(stored("SELECT id FROM vbe_item WHERE id = 2"), QStringList{"2"});
        EXPECT_EQ(rows_->rowCount(), 3);

        ASSERT_TRUE(load("vbe_item"));
        int row = 1;
        while (row < rows_->rowCount() && rows_->rowValues(row).value("id").toString() != "2")
            ++row;
        rows_->removeRow(row);
        EXPECT_TRUE(edited_->lastActionSuccessful()) << edited_->lastErrorMessage().toStdString();
        if (!c.flags) {
            ASSERT_TRUE(edited_->commit().successful);
        }
        EXPECT_EQ(stored("SELECT id FROM vbe_item WHERE id = 2"), QStringList{});
    }

    const QString type = GetParam();
    QString kinds;
    QString values;
    if (type == "PostgreSQL") {
        kinds =
            "n NUMERIC(30, 10), d DOUBLE PRECISION, r REAL, b BYTEA, u UUID, j JSON, jb JSONB, i INTERVAL, "
            "tz TIMESTAMPTZ, t TIME(6), f BOOLEAN, a TEXT[]";
        values = "%1.0000000001, 1e308 / %1, 0.1, '\\x00ff', 'a0eebc99-9c0b-4ef8-bb6d-6bb9bd38%1a11', "
                 "'{\"k\": %1}', '{\"k\": %1}', '%1 days 00:00:00.5', '2026-01-02 10:00:00.123456+05:45', "
                 "'23:59:59.999999', true, '{a,b}'";
    } else if (type == "MySQL") {
        kinds = "n DECIMAL(30, 10), d DOUBLE, r FLOAT, b LONGBLOB, j JSON, t TIME(6), ts DATETIME(6), "
                "e ENUM('a', 'b'), s SET('a', 'b'), bt BIT(3), y YEAR";
        values = "%1.0000000001, 1e308 / %1, 0.1, X'00ff', '{\"k\": %1}', '-838:59:59.000000', "
                 "'2026-01-02 10:00:00.123456', 'b', 'a,b', b'101', 2026";
    } else {
        kinds = "n NUMERIC, d REAL, b BLOB, u, t TEXT";
        values = "%1.0000000001, 1e308 / %1, X'00ff', '007', 'x'";
    }
    QStringList made{"DROP TABLE IF EXISTS vbe_kinds",
                     "CREATE TABLE vbe_kinds (id INTEGER PRIMARY KEY, " + kinds + ")"};
    for (int id = 1; id <= 8; ++id)
        made << QString("INSERT INTO vbe_kinds VALUES (%1, " + values + ")").arg(id);
    runAll(made);
    editWith(defaultPattern, 1);
    ASSERT_TRUE(load("vbe_kinds"));
    for (int id = 1; id <= 8; ++id) {
        rows_->removeRow(1);
        ASSERT_TRUE(edited_->lastActionSuccessful())
            << id << ": " << edited_->lastErrorMessage().toStdString();
    }
    EXPECT_EQ(stored("SELECT COUNT(*) FROM vbe_kinds"), QStringList{"0"});
}
