// The values the cell editors insert: the date part of a moment, and sequence values over a real
// PostgreSQL server and a bare connection (no result-set model, no window).
#include "resultset/EditorValues.h"
#include "ResultsetTestSupport.h"
#include "TestServers.h"
#include "connection/ConnectedController.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(EditorValuesTest, TheDateIsTheFormattedMomentUpToItsBlank)
{
    struct Case {
        QString formatted;
        bool roundMidnight;
        QString date;
    };
    const Case cases[] = {
        {"09-12-2026 13:14:15.5", true, "09-12-2026"},
        {"09-12-2026 13:14:15.5", false, "09-12-2026 00:00:00.0"},
        {"2026-12-09", false, "2026-12-09"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(EditorValues::dateValue(c.formatted, c.roundMidnight), c.date);
}

TEST(EditorValuesTest, ASequenceGivesItsNextValueAndIsRememberedForTheColumn)
{
    auto server = serverTarget("PostgreSQL");
    // Runs only where a PostgreSQL server is available.
    VORN_REQUIRE_SERVER(server, "PostgreSQL");
    ResultsetFixture fixture(*server, 2000);
    // Leftovers of an earlier run are dropped first so the creates succeed. The sequence starts at
    // 41, so the first value it gives is known.
    for (const QString &sql :
         {QString("DROP TABLE IF EXISTS vev_item"), QString("DROP SEQUENCE IF EXISTS vev_seq"),
          QString("CREATE TABLE vev_item (id INTEGER NOT NULL PRIMARY KEY, name VARCHAR(40))"),
          QString("INSERT INTO vev_item VALUES (1, 'one')"),
          QString("CREATE SEQUENCE vev_seq START WITH 41")})
        ASSERT_TRUE(fixture.root.run(sql)) << sql.toStdString();
    ASSERT_TRUE(fixture.showTable("vev_item"));
    ConnectedController connection(fixture.client);
    bool shown = true;
    // The lambda reads shown by reference. Setting it false later makes EditorValues see no result
    // set at all.
    EditorValues values(connection, [&] { return shown ? fixture.client->resultset() : nullptr; });

    QString last = "untouched";
    // Listing a column's sequences writes no last choice until a value has been taken.
    ASSERT_TRUE(values.sequencesForColumn("id", &last).contains("vev_seq"));
    EXPECT_EQ(last, "untouched") << "none chosen yet";
    // Each call takes the next value, 41 then 42. Taking one records vev_seq as the column's last
    // choice, which the next listing reports.
    EXPECT_EQ(values.sequenceValueForEditor("vev_seq", "id"), "41");
    EXPECT_EQ(values.sequenceValueForEditor("vev_seq", "id"), "42");
    EXPECT_TRUE(values.sequencesForColumn("id", &last).contains("vev_seq"));
    EXPECT_EQ(last, "vev_seq");

    ASSERT_TRUE(fixture.client->reserveRoot("Busy"));
    // While the root is reserved under another name, asking for a value gives a null string.
    EXPECT_TRUE(values.sequenceValueForEditor("vev_seq", "id").isNull()) << "the root is someone else's";
    fixture.client->releaseReservedRoot();
    shown = false;
    // With no result set there is no column to match, so the list is empty.
    EXPECT_TRUE(values.sequencesForColumn("id", &last).isEmpty()) << "no rows, no column";
    ASSERT_TRUE(fixture.root.run("DROP TABLE vev_item"));
    ASSERT_TRUE(fixture.root.run("DROP SEQUENCE vev_seq"));
}
