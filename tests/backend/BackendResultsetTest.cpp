// Result sets through the bridge: paging, streaming, value shapes and column names.
#include "../bridge/JavaVm.h"
#include "../resultset/DatabaseClientReader.h"
#include "BackendTestSupport.h"
#include "TestServers.h"
#include "WaitFor.h"
#include "client/VornBrowserClient.h"
#include "client/VornResultset.h"
#include "client/VornResultsetMetaData.h"

#include <QCryptographicHash>
#include <QTest>
#include <gtest/gtest.h>

#include <optional>

namespace
{
class BackendResultsetTest : public DatabaseTest
{
protected:
    // The numbers 1 to count, in order, in the column "n".
    QString numbers(int count) const
    {
        if (GetParam() == "PostgreSQL")
            return QString("SELECT g AS n FROM generate_series(1, %1) g").arg(count);
        if (GetParam() == "MySQL")
            return QString("SELECT seq AS n FROM seq_1_to_%1").arg(count);
        return QString("WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < %1) "
                       "SELECT n FROM c")
            .arg(count);
    }
};

VORN_FOR_EVERY_DATABASE(BackendResultsetTest);

QVariantMap row(const VornResultsetPtr &rows, int number)
{
    return rows ? rows->rowValues(number) : QVariantMap();
}

// The cell of a named column in a fetched row.
VornCell cell(const VornResultset &rows, const VornRow &row, const QString &column)
{
    return row.cell(rows.columnIndex(column));
}

// Whether PostgreSQL sees the client of that name inside a transaction, asked on another connection:
// waiting in one, or running a statement of one (a read ahead's fetch runs between its waits, so asking
// only for the waiting would see the transaction gone while it lasts).
bool seenInTransaction(TestRootClient &observer, const QString &clientName)
{
    EXPECT_TRUE(
        observer.execute(QString("SELECT count(*) AS n FROM pg_stat_activity WHERE application_name = "
                                 "'%1' AND xact_start IS NOT NULL")
                             .arg(clientName)));
    return row(observer.resultset(), 1).value("n").toInt() > 0;
}
} // namespace

TEST_P(BackendResultsetTest, RowsArriveInGrowingPortionsUpToTheRowLimit)
{
    struct Case {
        int flags;
        int rowLimit;
        int available;
        int rows;
        bool stoppedAtLimit;
    };
    const Case cases[] = {
        {1, 0, 1000, 1000, false}, {1, 250, 1000, 250, true}, {0, 0, 1000, 1000, false},
        {0, 250, 1000, 250, true}, {1, 250, 250, 250, false}, {0, 250, 251, 250, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString("flags %1, limit %2, %3 rows")
                         .arg(c.flags)
                         .arg(c.rowLimit)
                         .arg(c.available)
                         .toStdString());
        auto root = connectedClient(c.flags, c.rowLimit);
        ASSERT_TRUE(root->execute(numbers(c.available))) << root->lastErrorMessage().toStdString();
        const VornResultsetPtr rows = root->resultset();
        int count = rows->rowCount();
        EXPECT_EQ(count, 100) << "the statement reads only its first portion";
        EXPECT_FALSE(rows->fullyLoaded());
        while (!rows->fullyLoaded()) {
            rows->preload();
            ASSERT_TRUE(root->lastActionSuccessful()) << root->lastErrorMessage().toStdString();
            const int grown = rows->rowCount();
            ASSERT_GT(grown, count);
            count = grown;
        }
        EXPECT_EQ(count, c.rows);
        EXPECT_EQ(rows->stoppedAtRowLimit(), c.stoppedAtLimit);
        EXPECT_EQ(row(rows, count).value("n").toString(), QString::number(c.rows));
        EXPECT_FALSE(rows->getRow(count + 1));
        rows->preload();
        EXPECT_TRUE(root->lastActionSuccessful());
        EXPECT_EQ(rows->rowCount(), c.rows);
        EXPECT_TRUE(root->run("SELECT 1")) << "the connection is free after the limit";
    }
}

// Rows cross to the native side a portion at a time and leave the backend as they go: what crossed reads
// as the database gave it, and the backend answers for it no more.
TEST_P(BackendResultsetTest, RowsCrossToTheNativeSideOnce)
{
    // Manual commit: its commit reads the rest of the result in the backend.
    auto root = connectedClient(0, 0);
    const QString text = GetParam() == "MySQL" ? "CONCAT('r', n)" : "'r' || n";
    ASSERT_TRUE(root->execute(
        QString(
            "SELECT n, CASE WHEN n % 3 = 0 THEN NULL ELSE %1 END AS t, '' AS e FROM (%2) numbers ORDER BY n")
            .arg(text, numbers(1000))))
        << root->lastErrorMessage().toStdString();
    VornResultset &rows = *root->resultset();
    EXPECT_EQ(rows.rowCount(), 100);
    // A second client of the same backend result set finds nothing left to take over.
    const VornResultset second(rows.object());
    EXPECT_EQ(second.rowCount(), 0) << "a row that crossed is the backend's no more";
    EXPECT_FALSE(second.getRow(99));
    EXPECT_EQ(root->resultsetState()->rowCount, 100) << "the backend still counts the rows it handed over";

    rows.preload();
    ASSERT_TRUE(root->lastActionSuccessful()) << root->lastErrorMessage().toStdString();
    EXPECT_EQ(rows.rowCount(), 200);
    // Rows the backend fetched on its own (a commit reads the rest) cross when a row beyond is asked for.
    ASSERT_TRUE(root->commit());
    ASSERT_TRUE(rows.getRow(1000));
    EXPECT_EQ(rows.rowCount(), 1000);
    for (const qint32 number : {1, 99, 100, 101, 200, 201, 400, 401, 1000}) {
        SCOPED_TRACE(number);
        const std::optional<VornRow> fetched = rows.getRow(number);
        ASSERT_TRUE(fetched);
        EXPECT_EQ(fetched->cell(rows.columnIndex("n")).string(), QString::number(number));
        const VornCell text = fetched->cell(rows.columnIndex("t"));
        EXPECT_EQ(text.kind, number % 3 == 0 ? VornCell::Kind::Null : VornCell::Kind::Text);
        EXPECT_EQ(text.string(), number % 3 == 0 ? QString() : "r" + QString::number(number));
        const VornCell empty = fetched->cell(rows.columnIndex("e"));
        EXPECT_EQ(empty.kind, VornCell::Kind::Text);
        EXPECT_FALSE(empty.string().isNull());
        EXPECT_TRUE(empty.string().isEmpty());
    }
    EXPECT_FALSE(rows.getRow(1001));
}

// Rows cross in slices of bounded size; a row larger than a slice crosses whole.
TEST_P(BackendResultsetTest, LongRowsCrossInSlices)
{
    auto root = connectedClient(1, 0);
    const QString type = GetParam();
    auto repeated = [&](int length) {
        if (type == "SQLite")
            return QString("replace(hex(zeroblob(%1)), '00', 'xx')").arg(length / 2);
        return QString("repeat('x', %1)").arg(length);
    };
    const QString sql =
        QString("SELECT n, CASE WHEN n = 150 THEN %1 ELSE %2 END AS t FROM (%3) numbers ORDER BY n")
            .arg(repeated(40000), repeated(1000), numbers(250));
    ASSERT_TRUE(root->execute(sql)) << root->lastErrorMessage().toStdString();
    VornResultset &rows = *root->resultset();
    while (!rows.fullyLoaded())
        rows.preload();
    ASSERT_EQ(rows.rowCount(), 250);
    for (qint32 number = 1; number <= 250; ++number) {
        const std::optional<VornRow> fetched = rows.getRow(number);
        ASSERT_TRUE(fetched);
        ASSERT_EQ(fetched->cell(0).string(), QString::number(number));
        ASSERT_EQ(fetched->cell(1).string(), QString(number == 150 ? 40000 : 1000, u'x')) << number;
    }
}

// A read ahead that fails, after a preload or in the close of a result left idle, fails the next preload
// with the database's own message; the rows before it stay, and the connection is free.
TEST_P(BackendResultsetTest, AFailureWhileReadingAheadFailsTheNextPreload)
{
    if (GetParam() != "PostgreSQL")
        GTEST_SKIP() << "only PostgreSQL fails a query in the middle of its rows (division by zero)";
    // Rows 1 to 100 come with the statement, 101 to 200 with the first preload; row 300 lies in the
    // portion read ahead after it, and in the rest the idle close reads in one go.
    const struct {
        const char *road;
        bool leftIdle;
        int rowsKept;
    } roads[] = {
        {"read ahead after a preload", false, 200},
        {"read ahead by the close of a result left idle", true, 100},
    };
    for (const auto &road : roads) {
        SCOPED_TRACE(road.road);
        auto root = connectedClient(1, 0);
        auto observer = connectedClient(1);
        const QString activity =
            "FROM pg_stat_activity WHERE pid = " + valueOf(*root, "SELECT pg_backend_pid()");
        ASSERT_TRUE(
            root->execute(QString("SELECT n, 1 / (n - 300) AS q FROM (%1) numbers").arg(numbers(1000))));
        VornResultset &rows = *root->resultset();
        if (road.leftIdle) {
            const QString opened = valueOf(*observer, "SELECT state_change " + activity);
            ASSERT_WAIT_FOR(valueOf(*observer, "SELECT state_change " + activity) != opened &&
                            valueOf(*observer, "SELECT state " + activity) == "idle");
        } else {
            rows.preload();
            ASSERT_TRUE(root->lastActionSuccessful()) << root->lastErrorMessage().toStdString();
        }
        EXPECT_EQ(rows.rowCount(), road.rowsKept);
        EXPECT_FALSE(rows.fullyLoaded()) << "the failed read ahead still has to be reported";
        rows.preload();
        EXPECT_FALSE(root->lastActionSuccessful());
        EXPECT_TRUE(root->lastErrorMessage().contains("division by zero"))
            << root->lastErrorMessage().toStdString();
        EXPECT_TRUE(rows.fullyLoaded());
        EXPECT_EQ(rows.rowCount(), road.rowsKept);
        EXPECT_TRUE(root->run("SELECT 1")) << "the connection is free after the failure";
    }
}

// Rows read ahead wait in the backend until a preload hands them over; a commit takes them with the rest.
TEST_P(BackendResultsetTest, RowsReadAheadArriveOnlyWithAPreload)
{
    auto root = connectedClient(0, 0);
    ASSERT_TRUE(root->execute(numbers(1000)));
    const VornResultsetPtr rows = root->resultset();
    rows->preload();
    ASSERT_TRUE(root->lastActionSuccessful()) << root->lastErrorMessage().toStdString();
    EXPECT_EQ(rows->rowCount(), 200);
    EXPECT_EQ(row(rows, 200).value("n").toString(), "200");
    EXPECT_FALSE(rows->getRow(201));
    rows->preload();
    EXPECT_EQ(rows->rowCount(), 400);
    EXPECT_EQ(row(rows, 400).value("n").toString(), "400");
    root->commit();
    ASSERT_TRUE(root->lastActionSuccessful()) << root->lastErrorMessage().toStdString();
    EXPECT_TRUE(rows->fullyLoaded());
    EXPECT_EQ(rows->rowCount(), 1000);
    for (const int number : {201, 400, 401, 800, 1000})
        EXPECT_EQ(row(rows, number).value("n").toString(), QString::number(number)) << number;
}

TEST_P(BackendResultsetTest, CommittingReadsTheRestOfAnOpenResultFirst)
{
    auto root = connectedClient(0, 0);
    ASSERT_TRUE(root->execute(numbers(1000)));
    const VornResultsetPtr rows = root->resultset();
    EXPECT_FALSE(rows->fullyLoaded());
    root->commit();
    ASSERT_TRUE(root->lastActionSuccessful()) << root->lastErrorMessage().toStdString();
    EXPECT_TRUE(root->needsRefreshAfterCommit());
    EXPECT_TRUE(rows->fullyLoaded());
    EXPECT_EQ(rows->rowCount(), 1000);
}

TEST_P(BackendResultsetTest, ServersStreamWhileTheCursorIsOpen)
{
    if (GetParam() == "SQLite")
        GTEST_SKIP() << "a local file has no server to stream from";
    const QString clientName = "Vorn streaming check";
    auto root = connectedClient(1, 0, true, clientName);
    auto observer = connectedClient(1);
    QString sessionQuery;
    if (GetParam() == "PostgreSQL") {
        // pgjdbc streams only inside a transaction: one is held while the cursor is open.
        sessionQuery =
            QString("SELECT state AS s FROM pg_stat_activity WHERE application_name = '%1'").arg(clientName);
    } else {
        // The server waits to send the rest while the result streams.
        ASSERT_TRUE(root->execute("SELECT CONNECTION_ID() AS id"));
        const QString id = row(root->resultset(), 1).value("id").toString();
        sessionQuery = "SELECT COMMAND AS s FROM information_schema.PROCESSLIST WHERE ID = " + id;
    }
    auto sessionState = [&] {
        EXPECT_TRUE(observer->execute(sessionQuery)) << observer->lastErrorMessage().toStdString();
        return row(observer->resultset(), 1).value("s").toString();
    };
    // The session may still be busy with what the connect ran: wait for it to rest.
    const QString idle = GetParam() == "PostgreSQL" ? "idle" : "Sleep";
    ASSERT_WAIT_FOR_MS(sessionState() == idle, 10000);

    ASSERT_TRUE(root->execute(numbers(5000000)));
    EXPECT_EQ(root->resultset()->rowCount(), 100);
    EXPECT_NE(sessionState(), idle);
    root->clearResultset();
    EXPECT_FALSE(root->resultset());
    EXPECT_TRUE(QTest::qWaitFor([&] { return sessionState() == idle; }, 10000));
    EXPECT_TRUE(root->run("SELECT 1")) << "the connection is free again";
}

TEST_P(BackendResultsetTest, ValuesArriveInTheirDisplayShape)
{
    auto root = connectedClient(1);
    root->execute("DROP TABLE IF EXISTS vbr_values");
    const QString type = GetParam();
    const QString amountType = type == "SQLite" ? "TEXT" : "DECIMAL(30,10)";
    const QString bigType = type == "MySQL" ? "LONGTEXT" : "TEXT";
    const QString binaryType = type == "PostgreSQL" ? "BYTEA" : "BLOB";
    const QString momentType = type == "MySQL" ? "DATETIME(3)" : "TIMESTAMP";
    const QString binaryLiteral = type == "PostgreSQL" ? "'\\x00ff'::bytea" : "X'00FF'";
    ASSERT_TRUE(
        root->run(QString("CREATE TABLE vbr_values (id INTEGER, whole BIGINT, amount %1, ratio DOUBLE "
                          "PRECISION, day DATE, moment %2, midnight %2, note VARCHAR(100), big %3, "
                          "data %4)")
                      .arg(amountType, momentType, bigType, binaryType)));
    ASSERT_TRUE(root->run(QString("INSERT INTO vbr_values VALUES (1, 9223372036854775807, "
                                  "'12345678901234567890.0123456789', 0.00000015, '2024-02-29', "
                                  "'2024-02-29 13:45:30.25', '2024-03-01 00:00:00', ?, ?, %1)")
                              .arg(binaryLiteral),
                          {QString("Zoë ☃ 漢字 𝄞"), "first line\nsecond line"}));
    ASSERT_TRUE(root->run("INSERT INTO vbr_values (id) VALUES (2)"));

    ASSERT_TRUE(root->execute("SELECT * FROM vbr_values ORDER BY id"));
    const VornResultsetPtr rows = root->resultset();
    const QVariantMap values = row(rows, 1);
    const std::optional<VornRow> first = rows->getRow(1);
    ASSERT_TRUE(first);
    EXPECT_EQ(values.value("whole").toString(), "9223372036854775807");
    EXPECT_EQ(values.value("amount").toString(), "12345678901234567890.0123456789");
    EXPECT_EQ(values.value("ratio").toString(), "0.00000015");
    EXPECT_EQ(values.value("note").toString(), QString("Zoë ☃ 漢字 𝄞"));
    if (type != "SQLite") {
        // SQLite keeps dates as the text it was given.
        EXPECT_EQ(values.value("day").toString(), "29-02-2024");
        EXPECT_EQ(values.value("moment").toString(), "29-02-2024 13:45:30.25");
        EXPECT_EQ(values.value("midnight").toString(), "01-03-2024");
    }
    const VornCell big = cell(*rows, *first, "big");
    EXPECT_EQ(big.kind, type == "MySQL" ? VornCell::Kind::CharacterLob : VornCell::Kind::Text);
    EXPECT_EQ(big.string(), "first line\nsecond line");
    EXPECT_EQ(cell(*rows, *first, "data").kind, VornCell::Kind::Binary);
    EXPECT_FALSE(values.contains("data")) << "a binary value has no text";
    const std::optional<VornCell::Bytes> bytes = cell(*rows, *first, "data").binary();
    ASSERT_TRUE(bytes) << "but its size and bytes";
    EXPECT_EQ(bytes->size, 2);
    EXPECT_EQ(bytes->first, QByteArray("\0\xff", 2));
    EXPECT_EQ(rows->primaryColumnTypeForColumn("data"), "B");
    EXPECT_FALSE(rows->searchableColumnNames().contains("data"));

    // SQL NULL is an absent key; a binary column still tells its value is null.
    const QVariantMap nulls = row(rows, 2);
    for (const QString column : {"whole", "amount", "ratio", "day", "moment", "note"})
        EXPECT_FALSE(nulls.contains(column)) << column.toStdString();
    const std::optional<VornRow> second = rows->getRow(2);
    ASSERT_TRUE(second);
    EXPECT_EQ(cell(*rows, *second, "data").kind, VornCell::Kind::BinaryNull);

    if (type != "SQLite") {
        auto exact = connectedClient(1, 2000, false);
        ASSERT_TRUE(exact->execute("SELECT day, midnight FROM vbr_values WHERE id = 1"));
        EXPECT_EQ(row(exact->resultset(), 1).value("day").toString(), "29-02-2024 00:00:00.0");
        EXPECT_EQ(row(exact->resultset(), 1).value("midnight").toString(), "01-03-2024 00:00:00.0");
    }
    root->execute("DROP TABLE vbr_values");
}

// A double shows as the shortest text that reads back as the same value, without an exponent from 1.0E-7 up
// to below 1.0E16 and as Java writes it beyond, where hundreds of digits would be no text to type back.
TEST_P(BackendResultsetTest, DoublesShowTheirShortestExactText)
{
    const struct {
        const char *literal;
        QString shown;
    } cases[] = {
        {"0.1", "0.1"},
        {"1.0", "1.0"},
        {"2000.0", "2000.0"},
        {"-2.5", "-2.5"},
        {"0.00000015", "0.00000015"},
        {"8.41e21", "8.41E21"},
        {"1e23", "1.0E23"},
        {"1e-300", "1.0E-300"},
        {"0.30000000000000004", "0.30000000000000004"},
        {"123.456", "123.456"},
        {"0.001", "0.001"},
        {"1234567.125", "1234567.125"},
        {"9999999.0", "9999999.0"},
        {"10000000.0", "10000000"},
        {"123456789012.345", "123456789012.345"},
        {"1234567890123.4567", "1234567890123.4568"},
    };
    auto root = connectedClient(1);
    root->execute("DROP TABLE IF EXISTS vbr_doubles");
    ASSERT_TRUE(root->run("CREATE TABLE vbr_doubles (id INTEGER, v DOUBLE PRECISION)"));
    int id = 0;
    for (const auto &c : cases)
        ASSERT_TRUE(root->run(QString("INSERT INTO vbr_doubles VALUES (%1, %2)").arg(++id).arg(c.literal)));
    ASSERT_TRUE(root->execute("SELECT v FROM vbr_doubles ORDER BY id"));
    const VornResultsetPtr rows = root->resultset();
    id = 0;
    for (const auto &c : cases)
        EXPECT_EQ(row(rows, ++id).value("v").toString(), c.shown) << c.literal;
}

TEST_P(BackendResultsetTest, RepeatedColumnLabelsGetUniqueNames)
{
    auto root = connectedClient(1);
    root->execute("DROP TABLE IF EXISTS vbr_dup");
    ASSERT_TRUE(root->run("CREATE TABLE vbr_dup (id INTEGER)"));
    ASSERT_TRUE(root->run("INSERT INTO vbr_dup VALUES (1), (2)"));
    const QString sql =
        "SELECT a.id, b.id, a.id + 10 AS id_2 FROM vbr_dup a, vbr_dup b WHERE a.id = 1 AND b.id = 2";
    ASSERT_TRUE(root->execute(sql));
    const VornResultsetPtr rows = root->resultset();
    const QStringList names = rows->columnNames();
    EXPECT_EQ(names, QStringList({"id", "id_3", "id_2"}));
    EXPECT_EQ(rows->columnLabels(), QStringList({"id", "id", "id_2"}));
    const QVariantMap values = row(rows, 1);
    EXPECT_EQ(values.value("id").toString(), "1");
    EXPECT_EQ(values.value("id_3").toString(), "2");
    EXPECT_EQ(values.value("id_2").toString(), "11");
    EXPECT_EQ(rows->primaryColumnTypeForColumn("id_3"), "N");

    const QList<QVariantMap> columns = rows->resultsetMetaData().columns();
    ASSERT_EQ(columns.size(), 3);
    for (int i = 0; i < columns.size(); ++i) {
        EXPECT_EQ(columns[i].value("name").toString(), names[i]);
        EXPECT_EQ(columns[i].value("label").toString(), i == 2 ? "id_2" : "id");
        EXPECT_FALSE(columns[i].value("typeName").toString().isEmpty());
    }

    // A statement's result: no table, read-only, its own text, and it can be run again.
    EXPECT_TRUE(rows->tableName().isNull());
    EXPECT_TRUE(rows->readOnly());
    EXPECT_EQ(rows->readOnlyReason(), "NOSTATE");
    EXPECT_EQ(rows->selectStatement(), sql);
    EXPECT_TRUE(rows->root()->isEqualTo(root->object()));
    const std::shared_ptr<VornBrowserClient> browser = root->browser();
    ASSERT_TRUE(browser->canRefresh());
    browser->refresh();
    ASSERT_TRUE(root->lastActionSuccessful()) << root->lastErrorMessage().toStdString();
    EXPECT_FALSE(root->resultset()->object()->isEqualTo(rows->object()));
    EXPECT_EQ(row(root->resultset(), 1).value("id_3").toString(), "2");
    root->execute("DROP TABLE vbr_dup");
}

// Labels reach the grid as the database writes them, whatever characters they hold: digits and colons,
// characters beyond Latin-1 (and beyond the 16-bit range where the database takes them in names:
// MariaDB's names hold none), a label made of a number.
TEST_P(BackendResultsetTest, ColumnLabelsArriveAsTheDatabaseWritesThem)
{
    auto root = connectedClient(1);
    const QString quote = GetParam() == "MySQL" ? "`" : "\"";
    const QString wide = GetParam() == "MySQL" ? "\u540d" : "\U0001F600";
    const QStringList labels{"12:3", "na:me " + wide + " 3:", "5", "7:"};
    QStringList selected;
    for (int i = 0; i < labels.size(); ++i)
        selected.append(QString("'v%1' AS %2%3%2").arg(i).arg(quote, labels[i]));
    ASSERT_TRUE(root->execute("SELECT " + selected.join(", "))) << root->lastErrorMessage().toStdString();
    const VornResultsetPtr rows = root->resultset();
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->columnLabels(), labels);
    EXPECT_EQ(rows->columnNames(), labels);
    ASSERT_EQ(rows->rowCount(), 1);
    const QVariantMap values = row(rows, 1);
    for (int i = 0; i < labels.size(); ++i)
        EXPECT_EQ(values.value(labels[i]).toString(), QString("v%1").arg(i)) << labels[i].toStdString();
}

// A result's columns are described from what arrives with its rows: a column the database numbers itself
// has the name of the type it holds, as any other column of that type.
TEST_P(BackendResultsetTest, AColumnTheDatabaseNumbersIsDescribedByTheTypeItHolds)
{
    const QString numbered = GetParam() == "PostgreSQL" ? "SERIAL PRIMARY KEY"
                             : GetParam() == "MySQL"    ? "INTEGER AUTO_INCREMENT PRIMARY KEY"
                                                        : "INTEGER PRIMARY KEY";
    auto root = connectedClient(1);
    root->execute("DROP TABLE IF EXISTS vbr_numbered");
    ASSERT_TRUE(root->run("CREATE TABLE vbr_numbered (id " + numbered + ", n INTEGER)"));
    ASSERT_TRUE(root->run("INSERT INTO vbr_numbered (n) VALUES (7)"));
    ASSERT_TRUE(root->execute("SELECT id, n FROM vbr_numbered"));
    const QList<QVariantMap> columns = root->resultset()->resultsetMetaData().columns();
    ASSERT_EQ(columns.size(), 2);
    EXPECT_FALSE(columns[1].value("typeName").toString().isEmpty());
    EXPECT_EQ(columns[0].value("typeName").toString().toUpper(),
              columns[1].value("typeName").toString().toUpper());
    EXPECT_EQ(row(root->resultset(), 1).value("id").toString(), "1");
    root->execute("DROP TABLE vbr_numbered");
}

TEST_P(BackendResultsetTest, DatesAndTimesShowAsTheDatabaseHoldsThem)
{
    if (GetParam() == "SQLite")
        GTEST_SKIP() << "SQLite keeps dates as the text it was given";
    // Europe/Amsterdam skips 02:00 to 03:00 on 31 March 2024.
    const JavaVm::DefaultTimeZone amsterdam(startedBackend(), "Europe/Amsterdam");
    auto root = connectedClient(1, 2000, false);
    const bool mysql = GetParam() == "MySQL";
    if (mysql) {
        // A zero date needs a session that allows it.
        ASSERT_TRUE(root->run("SET SESSION sql_mode = ''"));
        root->execute("DROP TABLE IF EXISTS vbr_zero");
        ASSERT_TRUE(root->run("CREATE TABLE vbr_zero (day DATE)"));
        ASSERT_TRUE(root->run("INSERT INTO vbr_zero VALUES ('0000-00-00')"));
    }
    struct Case {
        QString sql;
        QString shown;
    };
    std::vector<Case> cases{
        {"SELECT TIMESTAMP '2024-03-31 02:30:00' AS v", "31-03-2024 02:30:00.0"},
        {"SELECT TIMESTAMP '2024-10-27 02:30:00.25' AS v", "27-10-2024 02:30:00.25"},
        {"SELECT DATE '2024-03-31' AS v", "31-03-2024 00:00:00.0"},
        {"SELECT TIME '13:45:30' AS v", "13:45:30.0"},
    };
    if (mysql) {
        cases.push_back({"SELECT CAST('838:59:59' AS TIME) AS v", "838:59:59"});
        cases.push_back({"SELECT CAST('-01:00:00' AS TIME) AS v", "-01:00:00"});
        cases.push_back({"SELECT day AS v FROM vbr_zero", "0000-00-00"});
    } else {
        cases.push_back({"SELECT TIME '24:00:00' AS v", "24:00:00"});
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sql.toStdString());
        ASSERT_TRUE(root->execute(c.sql)) << root->lastErrorMessage().toStdString();
        EXPECT_EQ(row(root->resultset(), 1).value("v").toString(), c.shown);
    }
    if (mysql)
        root->execute("DROP TABLE vbr_zero");
}

// The user's pattern is in SimpleDateFormat's letters and writes what SimpleDateFormat writes, but for the
// fraction of a second, which has every digit the value needs. Values without a zone have none to show;
// PostgreSQL's instants show in the VM's time zone.
TEST_P(BackendResultsetTest, DatePatternsWriteTheirFields)
{
    if (GetParam() == "SQLite")
        GTEST_SKIP() << "SQLite keeps dates as the text it was given";
    const JavaVm::DefaultLocale english(startedBackend(), "en-US");
    const JavaVm::DefaultTimeZone amsterdam(startedBackend(), "Europe/Amsterdam");
    const QString moment = "SELECT TIMESTAMP '2024-02-29 13:45:30.25' AS v";
    struct Case {
        QString pattern;
        QString sql;
        QString shown;
    };
    std::vector<Case> cases{
        {"dd-MM-yyyy HH:mm:ss.S", moment, "29-02-2024 13:45:30.25"},
        {"yyyy-MM-dd'T'HH:mm:ss.SSS", moment, "2024-02-29T13:45:30.250"},
        {"d/M/yy h:mm a", moment, "29/2/24 1:45 PM"},
        {"EEE, d MMM yyyy HH:mm", moment, "Thu, 29 Feb 2024 13:45"},
        {"EEEE d MMMM y G", moment, "Thursday 29 February 2024 AD"},
        {"''yy'' 'o''clock' HH", moment, "'24' o'clock 13"},
        {"D u F k K", moment, "60 4 5 13 1"},
        // Weeks as the locale counts them (in en-US from Sunday, week 1 holding January 1st): the last
        // Sunday of 2023 opens week 1 of 2024 and the sixth week of its month.
        {"YYYY ww W", "SELECT TIMESTAMP '2023-12-31 10:00:00' AS v", "2024 01 6"},
        {"yyyyMMddHHmmssSSSSSS", moment, "20240229134530250000"},
        {"HH:mm:ss.SSSSSSSSSSSS", moment, "13:45:30.250000000"},
        {"HH:mm Z XXX", moment, "13:45 +0000 Z"},
    };
    if (GetParam() == "PostgreSQL")
        cases.push_back({"dd-MM-yyyy HH:mm:ss.S XXX", "SELECT TIMESTAMPTZ '2024-07-01 12:00:00.5+00' AS v",
                         "01-07-2024 14:00:00.5 +02:00"});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pattern.toStdString());
        TestRootClient root(2000, c.pattern, false);
        ASSERT_TRUE(root.connect(target_, 10, 1)) << root.lastErrorMessage().toStdString();
        ASSERT_TRUE(root.execute(c.sql)) << root.lastErrorMessage().toStdString();
        EXPECT_EQ(row(root.resultset(), 1).value("v").toString(), c.shown);
    }

    const struct {
        QString pattern;
        QString reason;
    } refused[] = {
        {"yyyy-MM-dd x", "Illegal pattern character 'x'"},
        {"dd-MM-yyyy 'at HH", "Unterminated quote"},
        {"HH:mm XXXX", "invalid ISO 8601 format: length=4"},
    };
    for (const auto &r : refused) {
        TestRootClient root(2000, r.pattern, false);
        EXPECT_FALSE(root.lastActionSuccessful()) << r.pattern.toStdString();
        EXPECT_EQ(root.lastErrorMessage(),
                  QString("The timestamp format '%1' is not valid: %2").arg(r.pattern, r.reason));
    }
}

// Closing a result whose rows are all read must not send KILL QUERY: it is needless, and one that lands
// late can hit the session's next statement. The driver learns the end of a result only by reading past its
// last row, so a result whose rows end exactly where a portion ends is the case that matters. A result
// closed half-read is still stopped, which shows the server's count sees the driver's KILL QUERY.
TEST_P(BackendResultsetTest, AResultReadToItsEndClosesWithoutStoppingTheServer)
{
    if (GetParam() != "MySQL")
        GTEST_SKIP() << "only MariaDB stops a statement to close its cursor early";
    auto root = connectedClient(1, 0);
    auto observer = connectedClient(1);
    auto kills = [&] {
        EXPECT_TRUE(observer->execute("SHOW GLOBAL STATUS LIKE 'Com_kill'"));
        return row(observer->resultset(), 1).value("Value").toInt();
    };
    struct Case {
        int rows;
        int read;
        bool stopped;
    };
    const Case cases[] = {
        {10, 10, false},
        {100, 100, false}, // exactly the first portion
        {200, 200, false}, // exactly the first two portions
        {1000, 100, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString("%1 rows, %2 read").arg(c.rows).arg(c.read).toStdString());
        // The count is the server's; another test's cancel may land in between, so one round that
        // shows the expected answer out of a few is proof enough, while a wrong close fails every round.
        bool asExpected = false;
        for (int round = 0; round < 3 && !asExpected; round++) {
            const int before = kills();
            ASSERT_TRUE(root->execute(numbers(c.rows))) << root->lastErrorMessage().toStdString();
            const VornResultsetPtr rows = root->resultset();
            while (rows->rowCount() < c.read)
                rows->preload();
            ASSERT_EQ(rows->rowCount(), c.read);
            root->clearResultset();
            ASSERT_TRUE(root->run("SELECT 1"));
            asExpected = (kills() > before) == c.stopped;
        }
        EXPECT_TRUE(asExpected) << (c.stopped ? "a half-read result was not stopped"
                                              : "closing a fully read result sent KILL QUERY");
    }
}

TEST_P(BackendResultsetTest, TheTransactionHeldForStreamingIsNoUncommittedWork)
{
    if (GetParam() != "PostgreSQL")
        GTEST_SKIP() << "only PostgreSQL streams inside a transaction of its own";
    const QString clientName = "Vorn cursor transaction check";
    auto root = connectedClient(1, 0, true, clientName);
    auto observer = connectedClient(1);
    auto inTransaction = [&] { return seenInTransaction(*observer, clientName); };
    const std::vector<std::pair<QString, std::function<void()>>> endings{
        {"read to its end", [&] { root->resultset()->preload(); }},
        {"cleared", [&] { root->clearResultset(); }},
        {"the next statement", [&] { ASSERT_TRUE(root->execute("SELECT 1")); }},
    };
    for (const auto &[ending, end] : endings) {
        SCOPED_TRACE(ending.toStdString());
        ASSERT_TRUE(root->execute(numbers(150)));
        EXPECT_FALSE(root->resultset()->fullyLoaded());
        EXPECT_TRUE(inTransaction());
        EXPECT_FALSE(root->dirty());
        EXPECT_EQ(root->dirtySeconds(), 0);
        end();
        ASSERT_WAIT_FOR(!inTransaction());
        EXPECT_FALSE(root->dirty());
    }
}

// Results read one after another reuse what the ones before them let go of: every value of each still
// arrives as the database sent it, in text after text of other lengths and characters, in NULLs after
// values, and on PostgreSQL also once repeated statements pass the driver's threshold for binary transfer.
TEST_P(BackendResultsetTest, ValuesStayExactInResultsThatFollowOneAnother)
{
    struct Case {
        QString sql;
        std::optional<QString> a;
        QString b;
    };
    const QString longText = QString("Zoë ☃ 漢字 𝄞 ").repeated(40);
    const Case cases[] = {
        {"SELECT '" + longText + "' AS a, 'x' AS b", longText, "x"},
        {"SELECT NULL AS a, '' AS b", std::nullopt, ""},
        {"SELECT 9223372036854775807 AS a, 'plain' AS b", "9223372036854775807", "plain"},
    };
    auto root = connectedClient(1);
    for (int round = 0; round < 7; ++round) {
        for (const Case &c : cases) {
            SCOPED_TRACE(QString("round %1: %2").arg(round).arg(c.sql.left(40)).toStdString());
            ASSERT_TRUE(root->execute(c.sql)) << root->lastErrorMessage().toStdString();
            const QVariantMap values = row(root->resultset(), 1);
            EXPECT_EQ(values.contains("a"), c.a.has_value());
            EXPECT_EQ(values.value("a").toString(), c.a.value_or(QString()));
            EXPECT_EQ(values.value("b").toString(), c.b);
            root->clearResultset();
        }
    }
}

// PostgreSQL's cells of every kind a statement shows cross as the server writes them, whether their text
// is ASCII, turns to other characters partway or is no text at all: in the first portion and a later one,
// in auto-commit and manual commit, and past the driver's prepare threshold. Each value is checked
// against psql's text of the same expression as its type writes it (by its MD5, so that line ends and
// tabs compare too); dates and times as the pattern shows them, midnight and a TIME among them.
TEST_P(BackendResultsetTest, PostgreSQLCellsCrossAsTheServerWritesThem)
{
    if (GetParam() != "PostgreSQL")
        GTEST_SKIP() << "the cells' bytes are PostgreSQL's own text";
    const QStringList asWritten = {
        "'plain ascii'",
        "''",
        "'ascii, then Zoë'",
        "'😀'",
        "'line' || chr(13) || chr(10) || 'end' || chr(9) || 'tab'",
        "'00123'",
        "repeat('x', 5000)",
        "'ab'::char(6)",
        "9007199254740993::bigint",
        "0.1::float8",
        "12345678901.5::float8",
        "-0.010::numeric(12, 3)",
        "'a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11'::uuid",
        "interval '1 day 02:03:04.5'",
        "ARRAY[1, NULL, 3]",
        "'{\"a\": [1, \"é\"]}'::jsonb",
        "B'101'",
    };
    struct Moment {
        QString expression;
        QString shown;
    };
    const Moment moments[] = {
        {"TIMESTAMP '1999-12-31 23:59:59.125'", "31-12-1999 23:59:59.125"},
        {"TIMESTAMP '2024-02-29 00:00:00'", "29-02-2024"},
        {"DATE '2024-02-29'", "29-02-2024"},
        {"TIME '13:05:00.5'", "13:05:00.5"},
    };
    QStringList columns = asWritten;
    for (const Moment &moment : moments)
        columns << moment.expression;
    columns << "NULL::text";
    QStringList selected;
    for (qsizetype i = 0; i < columns.size(); ++i)
        selected << QString("%1 AS c%2").arg(columns[i]).arg(i);
    const QString sql = "SELECT " + selected.join(", ") + " FROM generate_series(1, 150) g";

    const auto md5 = [](const QString &text) {
        return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
    };
    QStringList expected;
    for (const QString &expression : asWritten) {
        expected << readWithDatabaseClient(target_, "SELECT md5(format('%s', " + expression + "))");
        ASSERT_EQ(expected.constLast().size(), 32) << "psql read " << expression.toStdString();
    }

    for (const int flags : {1, 0}) {
        auto root = connectedClient(flags);
        for (int round = 0; round < 7; ++round) {
            SCOPED_TRACE(QString("%1, round %2")
                             .arg(flags ? "auto-commit" : "manual commit")
                             .arg(round)
                             .toStdString());
            ASSERT_TRUE(root->execute(sql)) << root->lastErrorMessage().toStdString();
            VornResultset &rows = *root->resultset();
            ASSERT_EQ(rows.rowCount(), 100);
            rows.preload();
            ASSERT_TRUE(root->lastActionSuccessful()) << root->lastErrorMessage().toStdString();
            ASSERT_EQ(rows.rowCount(), 150);
            for (const int number : {1, 150}) {
                const QVariantMap values = row(root->resultset(), number);
                for (qsizetype i = 0; i < asWritten.size(); ++i)
                    EXPECT_EQ(md5(values.value(QString("c%1").arg(i)).toString()), expected[i])
                        << "row " << number << ": " << asWritten[i].toStdString() << " came back as "
                        << values.value(QString("c%1").arg(i)).toString().left(80).toStdString();
                for (qsizetype i = 0; i < qsizetype(std::size(moments)); ++i)
                    EXPECT_EQ(values.value(QString("c%1").arg(asWritten.size() + i)).toString(),
                              moments[i].shown)
                        << "row " << number << ": " << moments[i].expression.toStdString();
                EXPECT_FALSE(values.contains(QString("c%1").arg(columns.size() - 1))) << "row " << number;
            }
            root->clearResultset();
            if (!flags) {
                ASSERT_TRUE(root->commit());
            }
        }
    }
}

// A result the user only looks at ends the transaction its cursor streams in once left idle, its rows read
// ahead first: also when a result just before it was closed, or when a preload read from it since.
TEST_P(BackendResultsetTest, AResultLeftIdleEndsItsStreamingTransaction)
{
    if (GetParam() != "PostgreSQL")
        GTEST_SKIP() << "only PostgreSQL streams inside a transaction of its own";
    const QString clientName = "Vorn idle cursor check";
    auto root = connectedClient(1, 0, true, clientName);
    auto observer = connectedClient(1);
    auto inTransaction = [&] { return seenInTransaction(*observer, clientName); };
    const std::vector<std::pair<QString, std::function<void()>>> beforeLeaving{
        {"opened alone", [] {}},
        {"opened right after another result was cleared",
         [&] {
             root->clearResultset();
             ASSERT_TRUE(root->execute(numbers(3000)));
         }},
        {"preloaded from since", [&] { root->resultset()->preload(); }},
    };
    for (const auto &[how, before] : beforeLeaving) {
        SCOPED_TRACE(how.toStdString());
        ASSERT_TRUE(root->execute(numbers(3000)));
        before();
        const VornResultsetPtr rows = root->resultset();
        EXPECT_FALSE(rows->fullyLoaded());
        ASSERT_WAIT_FOR(!inTransaction());
        while (!rows->fullyLoaded())
            rows->preload();
        EXPECT_EQ(rows->rowCount(), 3000);
        root->clearResultset();
    }
}

// The rows the idle close reads ahead show exactly as the rows a user reads on: NULL beside the empty
// text, midnight, fractions, a time of day, CR LF, emoji, a BIGINT past a double's exact range beside a
// DOUBLE. In auto-commit and in manual commit, before and past the driver's prepare threshold (five runs
// of one statement), from a table in a schema other than the session's.
TEST_P(BackendResultsetTest, RowsTheIdleCloseReadsAheadShowAsRowsReadOn)
{
    if (GetParam() != "PostgreSQL")
        GTEST_SKIP() << "only PostgreSQL streams inside a transaction the idle close reads ahead in";
    const QString clientName = "Vorn idle values check";
    auto observer = connectedClient(1);
    ASSERT_TRUE(observer->run("DROP SCHEMA IF EXISTS vbr_other CASCADE"));
    ASSERT_TRUE(observer->run("CREATE SCHEMA vbr_other"));
    ASSERT_TRUE(observer->run(
        "CREATE TABLE vbr_other.mixed AS SELECT g AS id, "
        "CASE g % 5 WHEN 0 THEN NULL WHEN 1 THEN '' WHEN 2 THEN 'first line' || E'\\r\\n' || 'second' "
        "WHEN 3 THEN 'Zoë 😀 漢字' ELSE '007' END AS words, "
        "9007199254740993 + g AS big, "
        "CASE g % 3 WHEN 0 THEN 0.1::float8 + 0.2::float8 WHEN 1 THEN 1e300::float8 END AS ratio, "
        "CASE g % 3 WHEN 0 THEN timestamp '2024-01-01 00:00:00' "
        "WHEN 1 THEN timestamp '2024-02-29 12:34:56.789012' END AS moment, "
        "CASE g % 2 WHEN 0 THEN time '00:00:00' ELSE time '23:59:59.999999' END AS daytime, "
        "12345678901234567890.0001 + g AS amount FROM generate_series(1, 400) g"));
    const QString sql = "SELECT * FROM vbr_other.mixed ORDER BY id";
    const auto allRows = [](const VornResultsetPtr &rows) {
        while (!rows->fullyLoaded())
            rows->preload();
        QList<QVariantMap> values;
        for (int number = 1; number <= rows->rowCount(); ++number)
            values << row(rows, number);
        return values;
    };
    const auto sessionState = [&](const QString &pid) {
        return valueOf(*observer, "SELECT state FROM pg_stat_activity WHERE pid = " + pid);
    };
    const auto lastStateChange = [&](const QString &pid) {
        return valueOf(*observer, "SELECT state_change FROM pg_stat_activity WHERE pid = " + pid);
    };
    for (const int flags : {1, 0}) {
        SCOPED_TRACE(flags ? "auto-commit" : "manual commit");
        auto root = connectedClient(flags, 0, true, clientName);
        const QString pid = valueOf(*root, "SELECT pg_backend_pid()");
        if (!flags) {
            ASSERT_TRUE(root->rollback().successful);
        }
        ASSERT_TRUE(root->execute(sql)) << root->lastErrorMessage().toStdString();
        const QList<QVariantMap> readOn = allRows(root->resultset());
        ASSERT_EQ(readOn.size(), 400);
        ASSERT_FALSE(readOn[4].contains("words")) << "NULL";
        ASSERT_EQ(readOn[0].value("words").toString(), "") << "the empty text";
        root->clearResultset();
        for (int run = 2; run <= 7; ++run) {
            SCOPED_TRACE(QString("run %1 of the statement").arg(run).toStdString());
            ASSERT_TRUE(root->execute(sql)) << root->lastErrorMessage().toStdString();
            const VornResultsetPtr rows = root->resultset();
            if (run == 2 || run == 7) {
                ASSERT_FALSE(rows->fullyLoaded()) << "the cursor streams";
                // Auto-commit: the close ends the transaction it read in. Manual commit: it keeps the
                // transaction, and the session is seen going idle in it after the close's fetch.
                const QString opened = lastStateChange(pid);
                if (flags) {
                    ASSERT_WAIT_FOR(!seenInTransaction(*observer, clientName));
                } else {
                    ASSERT_WAIT_FOR(lastStateChange(pid) != opened &&
                                    sessionState(pid) == "idle in transaction");
                }
                EXPECT_EQ(allRows(rows), readOn);
            }
            root->clearResultset();
        }
        if (!flags) {
            ASSERT_TRUE(root->rollback().successful);
        }
        root->endConnection();
    }
    observer->run("DROP SCHEMA vbr_other CASCADE");
}

// SQLite takes any number as a declared size ("NUMERIC(1.5)", "NUMERIC(0x10)"); the driver reads sizes as
// whole numbers and throws on the rest, which must not cost the user the table's rows.
TEST_P(BackendResultsetTest, DeclaredSizesThatAreNoWholeNumbersLeaveTheRowsReadable)
{
    if (GetParam() != "SQLite")
        GTEST_SKIP() << "only SQLite takes any number as a declared size";
    auto root = connectedClient(1);
    root->execute("DROP TABLE IF EXISTS vbr_sizes");
    ASSERT_TRUE(
        root->run("CREATE TABLE vbr_sizes (a NUMERIC(1.5), b NUMERIC(0x10), c DECIMAL(10, 2), d TEXT)"));
    ASSERT_TRUE(root->run("INSERT INTO vbr_sizes VALUES (1.25, 16, 12345678.91, '007')"));
    ASSERT_TRUE(root->execute("SELECT * FROM vbr_sizes")) << root->lastErrorMessage().toStdString();
    const VornResultsetPtr rows = root->resultset();
    const QVariantMap values = row(rows, 1);
    EXPECT_EQ(values.value("a").toString(), "1.25");
    EXPECT_EQ(values.value("b").toString(), "16");
    EXPECT_EQ(values.value("d").toString(), "007");

    const QList<QVariantMap> columns = rows->resultsetMetaData().columns();
    ASSERT_EQ(columns.size(), 4);
    const struct {
        int precision;
        int scale;
    } sizes[] = {{0, 0}, {0, 0}, {10, 2}, {0, 0}};
    for (int i = 0; i < columns.size(); ++i) {
        EXPECT_EQ(columns[i].value("precision").toInt(), sizes[i].precision) << i;
        EXPECT_EQ(columns[i].value("scale").toInt(), sizes[i].scale) << i;
    }
    root->execute("DROP TABLE vbr_sizes");
}

// A SQLite column holds values of any class, whatever its declared type: each cell shows by the class of
// its own value, the same in a statement's result, in the table opened from the browser (read with the
// identities its rows are edited by) and in an export's rows.
TEST_P(BackendResultsetTest, SQLiteCellsShowTheClassOfTheirOwnValue)
{
    if (GetParam() != "SQLite")
        GTEST_SKIP() << "only SQLite keeps a class per value";
    const QString longText = QString(70000, u'x') + QString::fromUtf8("𝄞");
    // The value goes into every column; what each shows after the column's affinity converted it. "<blob
    // 00ff>" is a binary value of those bytes; a binary value's bytes do not cross with an export. A date
    // column shows the text the database writes of any value ("*": not looked at here).
    const struct {
        QString literal;
        QStringList shown; // n INTEGER, r REAL, t TEXT, b BLOB, u (no type), d TIMESTAMP
    } cases[] = {
        {"'007'", {"7", "7.0", "007", "007", "007", "7"}},
        {"1e3", {"1000", "1000.0", "1000.0", "1000.0", "1000.0", "1000"}},
        {"9007199254740993",
         {"9007199254740993", "9007199254740992", "9007199254740993", "9007199254740993", "9007199254740993",
          "9007199254740993"}},
        {"0.1 + 0.2",
         {"0.30000000000000004", "0.30000000000000004", "0.3", "0.30000000000000004", "0.30000000000000004",
          "0.3"}},
        {"-1.5e-7", {"-0.00000015", "-0.00000015", "-1.5e-07", "-0.00000015", "-0.00000015", "-1.5e-07"}},
        {"''", {"", "", "", "", "", ""}},
        {"'Zoë ☃ 漢字 𝄞'", QStringList(6, QString::fromUtf8("Zoë ☃ 漢字 𝄞"))},
        {"CAST(X'C3' AS TEXT)", QStringList(6, QString(QChar(0xFFFD)))},
        {"'first line' || char(13, 10) || 'second'", QStringList(6, "first line\r\nsecond")},
        {"?", QStringList(6, longText)},
        {"X'00FF'", {"<blob 00ff>", "<blob 00ff>", "<blob 00ff>", "<blob 00ff>", "<blob 00ff>", "*"}},
        {"X''", {"<blob >", "<blob >", "<blob >", "<blob >", "<blob >", "*"}},
        {"NULL", {"<null>", "<null>", "<null>", "<blob null>", "<null>", "<null>"}},
    };
    const QStringList columns{"n", "r", "t", "b", "u", "d"};
    auto root = connectedClient(1);
    root->execute("DROP TABLE IF EXISTS vbr_classes");
    ASSERT_TRUE(root->run("CREATE TABLE vbr_classes (id INTEGER PRIMARY KEY, n INTEGER, r REAL, t TEXT, "
                          "b BLOB, u, d TIMESTAMP)"));
    int id = 0;
    for (const auto &c : cases) {
        const QString value = c.literal;
        const QVariantList parameters = value == "?" ? QVariantList(6, longText) : QVariantList();
        ASSERT_TRUE(root->run(
            QString("INSERT INTO vbr_classes VALUES (%1, %2, %2, %2, %2, %2, %2)").arg(++id).arg(value),
            parameters));
    }

    const auto shown = [](const VornCell &cell) -> QString {
        switch (cell.kind) {
        case VornCell::Kind::Binary:
            return "<blob " + cell.binary().value_or(VornCell::Bytes{}).first.toHex() + ">";
        case VornCell::Kind::BinaryNull:
            return "<blob null>";
        case VornCell::Kind::Null:
            return "<null>";
        default:
            return cell.string();
        }
    };
    const auto expectRows = [&](const VornResultsetPtr &rows, const char *road) {
        SCOPED_TRACE(road);
        ASSERT_TRUE(rows);
        ASSERT_EQ(rows->rowCount(), int(std::size(cases)));
        int number = 0;
        for (const auto &c : cases) {
            const std::optional<VornRow> fetched = rows->getRow(++number);
            ASSERT_TRUE(fetched) << number;
            for (int i = 0; i < columns.size(); ++i) {
                if (c.shown[i] == "*")
                    continue;
                EXPECT_EQ(shown(cell(*rows, *fetched, columns[i])), c.shown[i])
                    << c.literal.toStdString() << " in " << columns[i].toStdString();
            }
        }
    };
    const QString select = "SELECT n, r, t, b, u, d FROM vbr_classes ORDER BY id";
    ASSERT_TRUE(root->execute(select));
    expectRows(root->resultset(), "a statement's result");

    const std::shared_ptr<VornBrowserClient> browser = root->browser();
    ASSERT_TRUE(browser->selectElement(browser->selectedSchema(), "TABLE", "vbr_classes").successful)
        << root->lastErrorMessage().toStdString();
    ASSERT_FALSE(root->resultset()->readOnly()) << "read with its rows' identities";
    expectRows(root->resultset(), "the table opened from the browser");

    const QStringList exported = rowsOf(*root, select);
    ASSERT_EQ(exported.size(), int(std::size(cases)));
    int number = 0;
    for (const auto &c : cases) {
        const QStringList cells = exported[number++].split('|');
        ASSERT_EQ(cells.size(), columns.size());
        for (int i = 0; i < columns.size(); ++i) {
            if (c.shown[i] == "*")
                continue;
            EXPECT_EQ(cells[i], c.shown[i].startsWith("<blob") ? "<null>" : c.shown[i])
                << c.literal.toStdString() << " in " << columns[i].toStdString();
        }
    }
    root->execute("DROP TABLE vbr_classes");
}
