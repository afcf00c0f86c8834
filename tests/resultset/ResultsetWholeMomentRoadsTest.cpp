// A date or time whose pattern shows only part of it (a date pattern hides the time, a minute pattern the
// seconds and their fraction) opens whole on every editor road (the cell's line, the popup editor, the record
// editor), while the grid keeps showing it in the pattern: a day changed in what the editor opened with keeps
// the time, and a date typed in the pattern alone still means midnight. So does a row copied with Duplicate,
// and an editor open while the connection is busy; no editor opens on the shown part meanwhile, nor where
// the read fails, nor once the user went another way while it was read. Committing
// each statement or not; read back by the database's own client.
#include "TableLock.h"
#include "TypedRoads.h"
#include "client/VornBrowserClient.h"
#include "status/LoggerController.h"
#include "status/StatusManager.h"

#include <QRegularExpression>

#include <algorithm>
#include <functional>

namespace
{
const QString table = QStringLiteral("whole_moments");
const QString datePattern = QStringLiteral("dd-MM-yyyy");
const QString minutePattern = QStringLiteral("dd-MM-yyyy HH:mm");

struct Case {
    QString tag;
    QString pattern;
    QString column;
    // The value as the table is filled, as SQL.
    QString value;
    // What the grid shows and what the editor opens with (not checked where empty).
    QString shows;
    QString opens;
    TypedRoadsTest::Retyped typed;
    // What the database holds afterwards, as its client writes it.
    QString stored;
};

// The text opened with, its first two characters (the day, or the hour of a time) replaced.
TypedRoadsTest::Retyped startingWith(const QString &first)
{
    return [first](const QString &opened) { return first + opened.mid(2); };
}

class ResultsetWholeMomentRoadsTest : public TypedRoadsTest
{
public:
    std::vector<Case> cases() const
    {
        const QString type = GetParam();
        const bool postgres = type == "PostgreSQL";
        const bool mysql = type == "MySQL";
        // SQLite keeps the text given, in the form of the value it replaces (a TIME column is a text); the
        // servers keep six fraction digits.
        const bool sqlite = type == "SQLite";
        const QString micro = sqlite ? "125" : "123456";
        const QString written = mysql ? "000" : "";
        std::vector<Case> all{
            {"hidden", datePattern, "ts", "'2026-01-02 10:30:15.125'", "02-01-2026",
             "02-01-2026 10:30:15.125", startingWith("03"), "2026-01-03 10:30:15.125" + written},
            {"short", datePattern, "ts", "'2026-01-02 10:30:15.125'", "02-01-2026", "02-01-2026 10:30:15.125",
             [](const QString &) { return QStringLiteral("03-01-2026"); },
             QString("2026-01-03 00:00:00") + (mysql    ? ".000000"
                                               : sqlite ? ".000"
                                                        : "")},
            {"seconds", minutePattern, "ts", "'2026-01-02 10:30:15." + micro + "'", "02-01-2026 10:30",
             "02-01-2026 10:30:15." + micro, startingWith("03"), "2026-01-03 10:30:15." + micro},
            {"time", minutePattern, "t", "'10:30:15." + micro + "'", sqlite ? "10:30:15.125" : "10:30",
             "10:30:15." + micro, startingWith("11"), "11:30:15." + micro},
        };
        if (postgres) {
            all.push_back({"zoned", datePattern, "tz", "'2026-01-02 10:30:15.125+00'", "", "",
                           startingWith("03"), "2026-01-03 10:30:15.125"});
            all.push_back({"julian", datePattern, "ts", "'1500-03-10 10:30:15.25'", "10-03-1500",
                           "10-03-1500 10:30:15.25", startingWith("11"), "1500-03-11 10:30:15.25"});
            all.push_back({"bc", datePattern, "ts", "'0044-03-15 12:00:00.5 BC'", "15-03-0044 BC",
                           "15-03-0044 12:00:00.5 BC", startingWith("16"), "0044-03-16 12:00:00.5 BC"});
        }
        return all;
    }

    // The cases' table, shown; the statements given run after it is filled, before it is shown.
    void showCases(const QString &pattern, bool autoCommit, const QStringList &then = {})
    {
        const QString type = GetParam();
        const QString definition =
            type == "PostgreSQL" ? "id SERIAL PRIMARY KEY, tag VARCHAR(10), ts TIMESTAMP(6), t TIME(6), "
                                   "tz TIMESTAMPTZ(6)"
            : type == "MySQL"
                ? "id INT AUTO_INCREMENT PRIMARY KEY, tag VARCHAR(10), ts DATETIME(6), t TIME(6)"
                : "id INTEGER PRIMARY KEY, tag VARCHAR(10), ts DATETIME, t TIME";
        QStringList statements{QString("CREATE TABLE %1 (%2)").arg(table, definition)};
        for (const Case &c : cases()) {
            statements
                << QString("INSERT INTO %1 (tag, %2) VALUES ('%3', %4)").arg(table, c.column, c.tag, c.value);
        }
        ASSERT_NO_FATAL_FAILURE(showTable(table, statements + then, autoCommit ? 1 : 0, pattern));
    }

    // The value of the row tagged (of the last made, where a copy shares the tag), as the database's
    // client writes it.
    QString stored(const Case &c, bool lastMade = false) const
    {
        const QString type = GetParam();
        const QString text = type == "PostgreSQL"
                                 ? (c.column == "tz" ? "(tz AT TIME ZONE 'UTC')::text" : c.column + "::text")
                             : type == "MySQL" ? "CAST(" + c.column + " AS CHAR)"
                                               : c.column;
        return readWithDatabaseClient(target_,
                                      QString("SELECT %1 FROM %2 WHERE tag = '%3' ORDER BY id %4 LIMIT 1")
                                          .arg(text, table, c.tag, lastMade ? "DESC" : "ASC"));
    }

    // Duplicate (Ctrl+D, an action of the window's menu) copies the row; the copy (its grid row) stays in
    // edit.
    int copyOf(int row, const QString &column)
    {
        goToCell(row, column);
        grid_.duplicate(nullptr);
        VORN_WAIT_UNTIL(fixture_->controller->rowEdits().editingRowNumber() > 0, 5000);
        return int(fixture_->controller->rowEdits().editingRowNumber()) - 1;
    }

    // Every case of the pattern shown, committing each statement or not, through the road given.
    void forEveryCase(const std::function<void(const Case &, int row, bool autoCommit)> &road)
    {
        for (const bool autoCommit : {true, false}) {
            SCOPED_TRACE(autoCommit ? "auto-commit" : "manual commit");
            for (const QString &pattern : {datePattern, minutePattern}) {
                SCOPED_TRACE(pattern.toStdString());
                ASSERT_NO_FATAL_FAILURE(showCases(pattern, autoCommit));
                for (const Case &c : cases()) {
                    if (c.pattern != pattern)
                        continue;
                    SCOPED_TRACE(c.tag.toStdString());
                    const int row = rowTagged(c.tag);
                    ASSERT_GE(row, 0);
                    ASSERT_NO_FATAL_FAILURE(road(c, row, autoCommit));
                }
            }
        }
    }

    void commitUnlessAuto(bool autoCommit)
    {
        if (!autoCommit) {
            ASSERT_TRUE(fixture_->root.commit()) << fixture_->root.lastErrorMessage().toStdString();
        }
    }

    int rowTagged(const QString &tag) const
    {
        const QList<int> rows = rowsShowing("tag", tag);
        return rows.size() == 1 ? rows.first() : -1;
    }

    // The editors that type into a cell: the cell's line, the popup, the record editor.
    struct TypingRoad {
        const char *name;
        std::function<void(int row, const Case &)> type;
    };
    std::vector<TypingRoad> typingRoads()
    {
        return {
            {"F2 (the cell's line)", [this](int row, const Case &c) { typeInLine(row, c.column, c.typed); }},
            {"Ctrl+E (popup)", [this](int row, const Case &c) { typeInPopup(row, c.column, c.typed); }},
            {"Ctrl+I (record editor)",
             [this](int row, const Case &c) {
                 typeInRecordEditor(row, QMap<QString, Retyped>{{c.column, c.typed}});
             }},
        };
    }

    // The keys that open an editor on the current cell, and whether it is open.
    struct OpeningRoad {
        const char *name;
        std::function<void()> open;
        std::function<bool()> opened;
    };
    std::vector<OpeningRoad> openingRoads()
    {
        return {
            {"F2", [this] { QTest::keyClick(grid_.tableView(), Qt::Key_F2); },
             [] { return focusedLineEditor() != nullptr; }},
            {"Ctrl+E", [this] { QTest::keyClick(grid_.tableView(), Qt::Key_E, Qt::ControlModifier); },
             [this] { return grid_.cellEditor() && grid_.cellEditor()->isVisible(); }},
            {"Ctrl+I", [this] { QTest::keyClick(grid_.tableView(), Qt::Key_I, Qt::ControlModifier); },
             [this] {
                 return grid_.recordEditController() &&
                        grid_.recordEditController()->inputPanelController()->window() &&
                        grid_.recordEditController()->inputPanelController()->window()->isVisible();
             }},
        };
    }

    static QLineEdit *focusedLineEditor() { return qobject_cast<QLineEdit *>(QApplication::focusWidget()); }

    // After a failed read of whole values: the status says so, and the message logged with it (the
    // database's own) is returned; empty, with a failure, where neither is there.
    QString failureLogged(qint64 loggedBefore) const
    {
        const QString failed = QStringLiteral("Couldn't read the whole dates and times of the record");
        EXPECT_EQ(fixture_->status->connectionStatusText(), failed);
        const QStringList log =
            fixture_->status->loggerController()->entriesSince(loggedBefore).value_or(QStringList());
        const auto end = std::find_if(log.cbegin(), log.cend(),
                                      [&](const QString &entry) { return entry.endsWith("- " + failed); });
        if (end == log.cbegin() || end == log.cend()) {
            ADD_FAILURE() << "no failure logged: " << log.join('\n').toStdString();
            return {};
        }
        return std::prev(end)->section("~ ", 1);
    }
};

VORN_FOR_EVERY_DATABASE(ResultsetWholeMomentRoadsTest);
} // namespace

TEST_P(ResultsetWholeMomentRoadsTest, AValueThePatternShowsInPartOpensWholeOnEveryRoad)
{
    for (const TypingRoad &road : typingRoads()) {
        SCOPED_TRACE(road.name);
        forEveryCase([&](const Case &c, int row, bool autoCommit) {
            if (!c.shows.isEmpty()) {
                EXPECT_EQ(shown(row, c.column), c.shows);
            }
            ASSERT_NO_FATAL_FAILURE(road.type(row, c));
            if (!c.opens.isEmpty()) {
                EXPECT_EQ(opened_, c.opens);
            }
            ASSERT_NO_FATAL_FAILURE(commitUnlessAuto(autoCommit));
            EXPECT_EQ(stored(c), c.stored);
        });
    }
    // The schema is shared with tests that list its tables.
    fixture_->root.execute("DROP TABLE " + table);
}

TEST_P(ResultsetWholeMomentRoadsTest, ACopiedRowOpensItsCopiedValueWholeOnEveryRoad)
{
    for (const TypingRoad &road : typingRoads()) {
        SCOPED_TRACE(road.name);
        forEveryCase([&](const Case &c, int row, bool autoCommit) {
            const QString source = stored(c);
            const int copy = copyOf(row, c.column);
            ASSERT_GE(copy, 0) << fixture_->alerts().join('\n').toStdString();
            if (!c.shows.isEmpty()) {
                EXPECT_EQ(shown(copy, c.column), c.shows);
            }
            ASSERT_NO_FATAL_FAILURE(road.type(copy, c));
            if (!c.opens.isEmpty()) {
                EXPECT_EQ(opened_, c.opens);
            }
            ASSERT_NO_FATAL_FAILURE(commitUnlessAuto(autoCommit));
            // SQLite keeps a new row's text as typed, where an edit takes the form of the value it replaces.
            const bool typedAsIs = GetParam() == "SQLite" && c.tag == "short";
            EXPECT_EQ(stored(c, true), typedAsIs ? "2026-01-03 00:00:00" : c.stored);
            EXPECT_EQ(stored(c), source) << "the source changed";
        });
    }
    fixture_->root.execute("DROP TABLE " + table);
}

// While the connection is busy (the rest of a large table being read) no editor opens, as none could
// read a whole value; one already open keeps the whole value when the grid shows its rows again.
TEST_P(ResultsetWholeMomentRoadsTest, ABusyConnectionNeverOpensOrRefillsAnEditorWithTheShownPart)
{
    const auto busy = [this] { ASSERT_TRUE(fixture_->client->reserveRoot("Loading more results")); };
    const auto free = [this] { fixture_->client->releaseReservedRoot(); };
    SCOPED_TRACE("F2 (the cell's line), open before");
    forEveryCase([&](const Case &c, int row, bool autoCommit) {
        ASSERT_NO_FATAL_FAILURE(goToCell(row, c.column));
        QTest::keyClick(grid_.tableView(), Qt::Key_F2);
        ASSERT_WAIT_FOR(focusedLineEditor() != nullptr);
        ASSERT_NO_FATAL_FAILURE(busy());
        // What a portion read meanwhile makes the grid do: the rows show again, an open editor's with them.
        grid_.tableModel()->rowChanged(row);
        const QString opened = focusedLineEditor()->text();
        if (!c.opens.isEmpty()) {
            EXPECT_EQ(opened, c.opens);
        }
        free();
        retype(focusedLineEditor(), c.typed(opened));
        QTest::keyClick(focusedLineEditor(), Qt::Key_Return);
        ASSERT_WAIT_FOR(focusedLineEditor() == nullptr);
        VORN_WAIT_EVENTS_HANDLED();
        ASSERT_NO_FATAL_FAILURE(leaveRow(row));
        ASSERT_NO_FATAL_FAILURE(commitUnlessAuto(autoCommit));
        EXPECT_EQ(stored(c), c.stored);
    });
    for (const OpeningRoad &road : openingRoads()) {
        SCOPED_TRACE(road.name);
        forEveryCase([&](const Case &c, int row, bool) {
            ASSERT_NO_FATAL_FAILURE(goToCell(row, c.column));
            ASSERT_NO_FATAL_FAILURE(busy());
            road.open();
            VORN_WAIT_EVENTS_HANDLED();
            free();
            EXPECT_FALSE(road.opened()) << "an editor opened while the connection was busy";
        });
    }
    fixture_->root.execute("DROP TABLE " + table);
}

// The whole value is read on a worker: while the database holds the read up (another session locks the
// table), the window goes on handling events and no editor opens; once the lock goes, the editor opens on
// the whole value.
TEST_P(ResultsetWholeMomentRoadsTest, AReadTheDatabaseHoldsUpLeavesTheWindowFree)
{
    if (GetParam() == "SQLite")
        GTEST_SKIP() << "a locked SQLite file refuses a read at once";
    ASSERT_NO_FATAL_FAILURE(showCases(datePattern, true));
    const Case hidden = cases().front();
    const int row = rowTagged(hidden.tag);
    ASSERT_GE(row, 0);
    TableLock lock(target_, table);
    ASSERT_WAIT_FOR_MS(lock.locked(), 20000);

    ASSERT_NO_FATAL_FAILURE(goToCell(row, hidden.column));
    QTest::keyClick(grid_.tableView(), Qt::Key_F2);
    VORN_WAIT_EVENTS_HANDLED();
    EXPECT_EQ(focusedLineEditor(), nullptr) << "an editor opened before its value was read";

    lock.release();
    ASSERT_WAIT_FOR_MS(focusedLineEditor() != nullptr, 20000);
    const QString opened = focusedLineEditor()->text();
    EXPECT_EQ(opened, hidden.opens);
    retype(focusedLineEditor(), hidden.typed(opened));
    QTest::keyClick(focusedLineEditor(), Qt::Key_Return);
    ASSERT_WAIT_FOR(focusedLineEditor() == nullptr);
    VORN_WAIT_EVENTS_HANDLED();
    ASSERT_NO_FATAL_FAILURE(leaveRow(row));
    EXPECT_EQ(stored(hidden), hidden.stored);
    ASSERT_WAIT_FOR_MS(lock.ended(), 20000);
    EXPECT_EQ(lock.failure(), QString());
    fixture_->root.execute("DROP TABLE " + table);
}

// While the database holds the read up, the user may go another way: Escape, or a move to another row,
// leaves the editor asked for unopened when the read lands, and the row as it was.
TEST_P(ResultsetWholeMomentRoadsTest, AnEditorAskedForIsLeftByEscapeOrAMoveWhileItsReadIsHeldUp)
{
    if (GetParam() == "SQLite")
        GTEST_SKIP() << "a locked SQLite file refuses a read at once";
    const struct {
        const char *name;
        Qt::Key key;
    } ways[] = {{"Escape", Qt::Key_Escape}, {"Down", Qt::Key_Down}};
    for (const auto &way : ways) {
        SCOPED_TRACE(way.name);
        for (const OpeningRoad &road : openingRoads()) {
            SCOPED_TRACE(road.name);
            // A table of its own: a read that landed serves the row's next editor at once.
            ASSERT_NO_FATAL_FAILURE(showCases(datePattern, true));
            const Case hidden = cases().front();
            const int row = rowTagged(hidden.tag);
            ASSERT_GE(row, 0);
            const QString before = stored(hidden);
            TableLock lock(target_, table);
            ASSERT_WAIT_FOR_MS(lock.locked(), 20000);
            ASSERT_NO_FATAL_FAILURE(goToCell(row, hidden.column));
            road.open();
            VORN_WAIT_EVENTS_HANDLED();
            ASSERT_FALSE(road.opened()) << "an editor opened before its value was read";
            QTest::keyClick(grid_.tableView(), way.key);
            VORN_WAIT_EVENTS_HANDLED();
            lock.release();
            ASSERT_WAIT_FOR_MS(lock.ended(), 20000);
            ASSERT_TRUE(fixture_->waitForIdle());
            VORN_WAIT_EVENTS_HANDLED();
            EXPECT_FALSE(road.opened()) << "the editor opened after the user went another way";
            EXPECT_EQ(lock.failure(), QString());
            EXPECT_EQ(stored(hidden), before);
            fixture_->root.execute("DROP TABLE " + table);
        }
    }
}

// In auto-commit mode under the script's own BEGIN, the whole value is read in the user's open transaction:
// the user's own change not yet committed opens whole on every road, the day typed keeps its time, and
// nothing is committed until the user's COMMIT.
TEST_P(ResultsetWholeMomentRoadsTest, AScriptsOwnTransactionOpensItsUncommittedValueWhole)
{
    const bool mysql = GetParam() == "MySQL";
    for (const TypingRoad &road : typingRoads()) {
        SCOPED_TRACE(road.name);
        Case hidden = cases().front();
        ASSERT_NO_FATAL_FAILURE(
            showCases(datePattern, true,
                      {"BEGIN", QString("UPDATE %1 SET ts = '2026-03-04 05:06:07.125' WHERE tag = '%2'")
                                    .arg(table, hidden.tag)}));
        const QString committed = stored(hidden);
        hidden.opens = "04-03-2026 05:06:07.125";
        hidden.typed = startingWith("05");
        const int row = rowTagged(hidden.tag);
        ASSERT_GE(row, 0);
        ASSERT_NO_FATAL_FAILURE(road.type(row, hidden));
        EXPECT_EQ(opened_, hidden.opens);
        EXPECT_EQ(stored(hidden), committed) << "the user's transaction ended before the user's COMMIT";
        ASSERT_TRUE(fixture_->root.run("COMMIT")) << fixture_->root.lastErrorMessage().toStdString();
        EXPECT_EQ(stored(hidden), QString("2026-03-05 05:06:07.125") + (mysql ? "000" : ""));
        fixture_->root.execute("DROP TABLE " + table);
    }
}

// A whole value whose read fails opens no editor on the shown part; the status says so and the log keeps the
// database's own message: another session renamed the column, or removed the row, since the rows were read.
TEST_P(ResultsetWholeMomentRoadsTest, AReadThatFailsOpensNoEditorOnTheShownPart)
{
    const struct {
        const char *name;
        QString change;
        QRegularExpression said;
    } causes[] = {
        {"a renamed column", "ALTER TABLE %1 RENAME COLUMN ts TO ts_moved", QRegularExpression("\\bts\\b")},
        {"a removed row", "DELETE FROM %1 WHERE tag = 'hidden'",
         QRegularExpression("no longer exists in the table")},
    };
    for (const auto &cause : causes) {
        SCOPED_TRACE(cause.name);
        for (const OpeningRoad &road : openingRoads()) {
            SCOPED_TRACE(road.name);
            ASSERT_NO_FATAL_FAILURE(showCases(datePattern, true));
            const qint64 logged = fixture_->status->loggerController()->latestEntries().logged;
            const Case hidden = cases().front();
            const int row = rowTagged(hidden.tag);
            ASSERT_GE(row, 0);
            ASSERT_FALSE(
                readWithDatabaseClient(target_, cause.change.arg(table) + "; SELECT 'changed'").isNull());
            ASSERT_NO_FATAL_FAILURE(goToCell(row, hidden.column));
            road.open();
            // The read has failed once the root is free again.
            ASSERT_TRUE(fixture_->waitForIdle());
            VORN_WAIT_EVENTS_HANDLED();
            EXPECT_FALSE(road.opened()) << "an editor opened on the shown part";
            const QString message = failureLogged(logged);
            EXPECT_TRUE(message.contains(cause.said)) << "the database's message: " << message.toStdString();
            fixture_->root.execute("DROP TABLE " + table);
        }
    }
}

// Stop ends a read the database holds up (another session locks the table), in auto-commit and in manual
// mode, while the lock is still held: the connection is free again, no editor opens, the status says why,
// and a manual transaction goes on (the row is edited and committed once the lock goes).
TEST_P(ResultsetWholeMomentRoadsTest, StopEndsAReadTheDatabaseHoldsUp)
{
    if (GetParam() == "SQLite")
        GTEST_SKIP() << "a locked SQLite file refuses a read at once";
    for (const bool autoCommit : {true, false}) {
        SCOPED_TRACE(autoCommit ? "auto-commit" : "manual commit");
        for (const OpeningRoad &road : openingRoads()) {
            SCOPED_TRACE(road.name);
            ASSERT_NO_FATAL_FAILURE(showCases(datePattern, autoCommit));
            const qint64 logged = fixture_->status->loggerController()->latestEntries().logged;
            const Case hidden = cases().front();
            const int row = rowTagged(hidden.tag);
            ASSERT_GE(row, 0);
            TableLock lock(target_, table);
            ASSERT_WAIT_FOR_MS(lock.locked(), 20000);
            ASSERT_NO_FATAL_FAILURE(goToCell(row, hidden.column));
            road.open();
            // What the status bar's Stop calls once the read is under way.
            ASSERT_WAIT_FOR_MS(fixture_->root.browser()->canStopStoppableStatement(), 20000);
            fixture_->root.browser()->stopStoppableStatement();
            ASSERT_TRUE(fixture_->waitForIdle()) << "the connection stayed held after Stop";
            VORN_WAIT_EVENTS_HANDLED();
            EXPECT_FALSE(road.opened()) << "an editor opened after Stop";
            EXPECT_FALSE(failureLogged(logged).isEmpty());
            lock.release();
            ASSERT_WAIT_FOR_MS(lock.ended(), 20000);
            EXPECT_EQ(lock.failure(), QString());
            ASSERT_NO_FATAL_FAILURE(typeInLine(row, hidden.column, hidden.typed));
            EXPECT_EQ(opened_, hidden.opens);
            ASSERT_NO_FATAL_FAILURE(commitUnlessAuto(autoCommit));
            EXPECT_EQ(stored(hidden), hidden.stored);
            fixture_->root.execute("DROP TABLE " + table);
        }
    }
}

// The grid asks for no whole value where the pattern writes every field of a date and time; where it
// writes fewer, the backend has a whole text for a value with every field set; a pattern of words the
// grid does not write itself is read for. On a SQLite file.
TEST(WholeMomentPatternsTest, NoReadIsLeftOutWhereThePatternHidesAField)
{
    const struct {
        const char *pattern;
        bool shownWhole;
        bool backendHasMore;
    } patterns[] = {
        {"dd-MM-yyyy HH:mm:ss.S", true, false},
        {"yyyy-MM-dd'T'HH:mm:ss.SSS", true, false},
        {"HH:mm:ss.S dd/MM/yyyy", true, false},
        {"dd-MM-yyyy", false, true},
        {"dd-MM-yyyy HH:mm", false, true},
        {"dd-MM-yyyy HH:mm:ss", false, true},
        // Read for, though "26" reads back as this value's 2026.
        {"dd-MM-yy HH:mm:ss.S", false, false},
        {"dd MMM yyyy HH:mm:ss.S", false, false},
        {"dd MMM yyyy", false, true},
    };
    for (const auto &p : patterns) {
        SCOPED_TRACE(p.pattern);
        QTemporaryDir folder;
        ResultsetFixture fixture(sqliteTarget(folder), 2000, 1, p.pattern);
        ASSERT_TRUE(fixture.root.run("CREATE TABLE moments (id INTEGER PRIMARY KEY, ts DATETIME)"));
        ASSERT_TRUE(fixture.root.run("INSERT INTO moments VALUES (1, '2026-01-02 10:30:15.125')"));
        ASSERT_TRUE(fixture.showTable("moments"));
        const VornResultsetPtr resultset = fixture.client->resultset();
        ASSERT_NE(resultset, nullptr);
        ASSERT_TRUE(fixture.waitForIdle());
        ASSERT_EQ(resultset->rowCount(), 1);
        EXPECT_EQ(resultset->showsMomentsWhole(), p.shownWhole);
        EXPECT_EQ(!resultset->wholeTextForColumnOnRow("ts", 1).isNull(), p.backendHasMore);
    }
}

// Rows found by a key of two columns, one shared by several rows, each open on their own whole value: a day
// typed keeps each row's own time, and a NULL opens empty.
TEST_P(ResultsetWholeMomentRoadsTest, RowsOfACompositeKeyOpenTheirOwnWholeValues)
{
    const QString type = GetParam();
    const bool sqlite = type == "SQLite";
    const QString fraction = sqlite ? "" : "456";
    const QString stamp = type == "PostgreSQL" ? "TIMESTAMP(6)"
                          : type == "MySQL"    ? "DATETIME(6)"
                                               : "DATETIME";
    const QString text = type == "PostgreSQL" ? "ts::text" : type == "MySQL" ? "CAST(ts AS CHAR)" : "ts";
    const struct {
        int k1;
        const char *k2;
        QString value;
        QString stored;
    } rows[] = {
        {1, "a", "2026-01-02 10:30:15.111" + fraction, "2026-01-04 10:30:15.111" + fraction},
        {1, "b", "2026-01-02 11:31:16.222" + fraction, "2026-01-04 11:31:16.222" + fraction},
        {2, "a", "2026-01-02 12:32:17.333" + fraction, "2026-01-04 12:32:17.333" + fraction},
        {2, "b", QString(), QString("2026-01-04 00:00:00") + (type == "MySQL" ? ".000000" : "")},
    };
    QStringList statements{
        QString("CREATE TABLE %1 (k1 INT, k2 VARCHAR(4), tag VARCHAR(10), ts %2, PRIMARY KEY (k1, k2))")
            .arg(table, stamp)};
    for (const auto &r : rows) {
        statements << QString("INSERT INTO %1 VALUES (%2, '%3', '%2%3', %4)")
                          .arg(table)
                          .arg(r.k1)
                          .arg(r.k2, r.value.isNull() ? "NULL" : "'" + r.value + "'");
    }
    ASSERT_NO_FATAL_FAILURE(showTable(table, statements, 1, datePattern));
    const Retyped fourth = [](const QString &opened) {
        return opened.isEmpty() ? QStringLiteral("04-01-2026") : "04" + opened.mid(2);
    };
    for (const auto &r : rows) {
        const QString tag = QString::number(r.k1) + r.k2;
        SCOPED_TRACE(tag.toStdString());
        const QList<int> tagged = rowsShowing("tag", tag);
        ASSERT_EQ(tagged.size(), 1);
        ASSERT_NO_FATAL_FAILURE(typeInLine(tagged.front(), "ts", fourth));
        EXPECT_EQ(opened_, r.value.isNull() ? QString() : "02-01-2026 " + r.value.mid(11));
        EXPECT_EQ(readWithDatabaseClient(target_,
                                         QString("SELECT %1 FROM %2 WHERE tag = '%3'").arg(text, table, tag)),
                  r.stored);
    }
    fixture_->root.execute("DROP TABLE " + table);
}

// A table outside the connection's own schema (a PostgreSQL schema of its own, a second MariaDB database),
// found by a timestamp key the date pattern shows in part too: each road opens the value whole and the
// row it was read from takes the change.
TEST_P(ResultsetWholeMomentRoadsTest, ADateInAnotherSchemaOpensWholeOnEveryRoad)
{
    const QString type = GetParam();
    if (type == "SQLite")
        GTEST_SKIP() << "a SQLite file has one schema here";
    const QString schema = type == "PostgreSQL" ? "vorn_side" : "test";
    const QString side = schema + ".side_moments";
    const QString stamp = type == "PostgreSQL" ? "TIMESTAMP(6)" : "DATETIME(6)";
    const QString text = type == "PostgreSQL" ? "ts::text" : "CAST(ts AS CHAR)";
    const Retyped nextDay = startingWith("03");
    const std::vector<std::pair<const char *, std::function<void(int)>>> roads{
        {"F2", [&](int row) { typeInLine(row, "ts", nextDay); }},
        {"Ctrl+E", [&](int row) { typeInPopup(row, "ts", nextDay); }},
        {"Ctrl+I",
         [&](int row) {
             typeInRecordEditor(row, QMap<QString, Retyped>{{"ts", nextDay}});
         }},
    };
    for (const auto &[name, road] : roads) {
        SCOPED_TRACE(name);
        grid_.setResultsetController(nullptr);
        fixture_ = std::make_unique<ResultsetFixture>(target_, 2000, 1, datePattern);
        TestRootClient &root = fixture_->root;
        if (type == "PostgreSQL") {
            ASSERT_TRUE(root.run("CREATE SCHEMA IF NOT EXISTS " + schema));
        }
        root.execute("DROP TABLE " + side);
        ASSERT_TRUE(root.run(QString("CREATE TABLE %1 (k %2 PRIMARY KEY, ts %2)").arg(side, stamp)));
        ASSERT_TRUE(root.run("INSERT INTO " + side +
                             " VALUES ('2026-05-01 08:00:00.000001', '2026-01-02 10:30:15.123456'), "
                             "('2026-05-01 08:00:00.000002', '2026-01-02 10:30:15.654321')"));
        const BackendOutcome selected = root.browser()->selectElement(schema, "TABLE", "side_moments");
        ASSERT_TRUE(selected.successful) << selected.errorMessage.toStdString();
        fixture_->controller->resetResultsetFromRoot();
        ASSERT_NO_FATAL_FAILURE(showGrid(900));
        grid_.setResultsetController(fixture_->controller.get());
        ASSERT_TRUE(fixture_->controller->canEditResultSet());
        ASSERT_TRUE(fixture_->waitForIdle());
        const QList<int> rows = rowsShowing("k", "01-05-2026");
        ASSERT_EQ(rows.size(), 2);
        ASSERT_NO_FATAL_FAILURE(road(rows[1]));
        EXPECT_EQ(opened_.left(10), "02-01-2026");
        EXPECT_TRUE(opened_ == "02-01-2026 10:30:15.654321" || opened_ == "02-01-2026 10:30:15.123456")
            << opened_.toStdString();
        const QString changed = readWithDatabaseClient(
            target_, QString("SELECT count(*) FROM %1 WHERE %2 LIKE '2026-01-03 10:30:15.%3'")
                         .arg(side, text, opened_.right(6)));
        EXPECT_EQ(changed, "1");
        EXPECT_EQ(readWithDatabaseClient(target_, "SELECT count(*) FROM " + side + " WHERE " + text +
                                                      " LIKE '2026-01-02 10:30:15.%'"),
                  "1")
            << "the other row changed";
        root.execute("DROP TABLE " + side);
    }
}

// A removal asked for while the database holds a read of the row's whole values up (Delete Row, or the
// context menu's Remove record, each confirmed) is refused, and the status says the connection is busy:
// the row stays, and the editor asked for first still opens once the read lands. Asked again once the
// connection is free, the row goes, and no other.
TEST_P(ResultsetWholeMomentRoadsTest, ARemovalWhileAReadIsHeldUpIsRefusedVisiblyAndRunsOnceAskedAgain)
{
    if (GetParam() == "SQLite")
        GTEST_SKIP() << "a locked SQLite file refuses a read at once";
    const std::vector<std::pair<const char *, std::function<void(int row)>>> removals{
        {"Delete Row", [this](int) { grid_.deleteRow(nullptr); }},
        {"Remove record (context menu)", [this](int row) { grid_.deleteRowFromContext(row); }},
    };
    const QString count = QString("SELECT count(*) FROM %1").arg(table);
    for (const auto &[name, remove] : removals) {
        SCOPED_TRACE(name);
        ASSERT_NO_FATAL_FAILURE(showCases(datePattern, true));
        const Case hidden = cases().front();
        const int row = rowTagged(hidden.tag);
        ASSERT_GE(row, 0);
        const QString rows = readWithDatabaseClient(target_, count);
        TableLock lock(target_, table);
        ASSERT_WAIT_FOR_MS(lock.locked(), 20000);
        ASSERT_NO_FATAL_FAILURE(goToCell(row, hidden.column));
        QTest::keyClick(grid_.tableView(), Qt::Key_F2);
        VORN_WAIT_EVENTS_HANDLED();
        ASSERT_EQ(focusedLineEditor(), nullptr) << "an editor opened before its value was read";

        remove(row);
        ASSERT_TRUE(confirmRemoval());
        VORN_WAIT_EVENTS_HANDLED();
        EXPECT_TRUE(fixture_->status->connectionStatusText().contains("busy"))
            << fixture_->status->connectionStatusText().toStdString();
        // The offscreen platform leaves no window active once the question closed, as a desktop does.
        grid_.tableView()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(grid_.tableView()));

        lock.release();
        ASSERT_WAIT_FOR_MS(focusedLineEditor() != nullptr, 20000);
        EXPECT_EQ(focusedLineEditor()->text(), hidden.opens);
        QTest::keyClick(focusedLineEditor(), Qt::Key_Escape);
        ASSERT_WAIT_FOR(focusedLineEditor() == nullptr);
        ASSERT_NO_FATAL_FAILURE(leaveRow(row));
        ASSERT_WAIT_FOR_MS(lock.ended(), 20000);
        EXPECT_EQ(readWithDatabaseClient(target_, count), rows) << "the refused removal ran";
        ASSERT_EQ(rowTagged(hidden.tag), row);

        ASSERT_NO_FATAL_FAILURE(goToCell(row, hidden.column));
        remove(row);
        ASSERT_TRUE(confirmRemoval());
        ASSERT_TRUE(fixture_->waitForIdle());
        VORN_WAIT_EVENTS_HANDLED();
        EXPECT_EQ(readWithDatabaseClient(target_, count + QString(" WHERE tag = '%1'").arg(hidden.tag)), "0");
        EXPECT_EQ(readWithDatabaseClient(target_, count), QString::number(rows.toInt() - 1));
        EXPECT_EQ(rowTagged(hidden.tag), -1);
        fixture_->root.execute("DROP TABLE " + table);
    }
}

// F2, Ctrl+E or Ctrl+I pressed again while the read for F2 is held up opens nothing more: once the read
// lands the cell's line opens alone, on the whole value, and what is typed there is written once.
TEST_P(ResultsetWholeMomentRoadsTest, ASecondEditorAskedForWhileAReadIsHeldUpOpensNothingMore)
{
    if (GetParam() == "SQLite")
        GTEST_SKIP() << "a locked SQLite file refuses a read at once";
    for (const OpeningRoad &again : openingRoads()) {
        SCOPED_TRACE(again.name);
        ASSERT_NO_FATAL_FAILURE(showCases(datePattern, true));
        const Case hidden = cases().front();
        const int row = rowTagged(hidden.tag);
        ASSERT_GE(row, 0);
        TableLock lock(target_, table);
        ASSERT_WAIT_FOR_MS(lock.locked(), 20000);
        ASSERT_NO_FATAL_FAILURE(goToCell(row, hidden.column));
        QTest::keyClick(grid_.tableView(), Qt::Key_F2);
        VORN_WAIT_EVENTS_HANDLED();
        again.open();
        VORN_WAIT_EVENTS_HANDLED();
        ASSERT_FALSE(again.opened()) << "an editor opened before its value was read";

        lock.release();
        ASSERT_WAIT_FOR_MS(focusedLineEditor() != nullptr, 20000);
        ASSERT_WAIT_FOR_MS(lock.ended(), 20000);
        ASSERT_TRUE(fixture_->waitForIdle());
        VORN_WAIT_EVENTS_HANDLED();
        EXPECT_FALSE(grid_.cellEditor() && grid_.cellEditor()->isVisible()) << "the popup opened too";
        EXPECT_FALSE(grid_.recordEditController() &&
                     grid_.recordEditController()->inputPanelController()->window() &&
                     grid_.recordEditController()->inputPanelController()->window()->isVisible())
            << "the record editor opened too";
        ASSERT_NE(focusedLineEditor(), nullptr);
        const QString opened = focusedLineEditor()->text();
        EXPECT_EQ(opened, hidden.opens);
        retype(focusedLineEditor(), hidden.typed(opened));
        QTest::keyClick(focusedLineEditor(), Qt::Key_Return);
        ASSERT_WAIT_FOR(focusedLineEditor() == nullptr);
        VORN_WAIT_EVENTS_HANDLED();
        ASSERT_NO_FATAL_FAILURE(leaveRow(row));
        EXPECT_EQ(stored(hidden), hidden.stored);
        EXPECT_EQ(readWithDatabaseClient(target_, QString("SELECT count(*) FROM %1").arg(table)),
                  QString::number(cases().size()));
        fixture_->root.execute("DROP TABLE " + table);
    }
}
