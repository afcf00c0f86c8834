// How a session page's rows become groups of lines: transposed pairs, concatenated text, automatic
// groups with numbered repeats, durations and percentages, actions, and the notices of empty pages.
#include "browser/SessionPages.h"

#include <gtest/gtest.h>

namespace
{
// "title|name=value;name=value" per group.
QStringList shown(const QList<InfoItemGroup> &groups)
{
    // Each group becomes "title|item;item"; a group without a title starts with "|".
    QStringList all;
    for (const InfoItemGroup &group : groups) {
        QStringList items;
        for (const InfoItem &item : group.items)
            items << (item.name.isNull() ? item.value : item.name + "=" + item.value);
        all << group.title + "|" + items.join(";");
    }
    return all;
}

QVariantMap row(std::initializer_list<std::pair<QString, QVariant>> values)
{
    // A key given twice keeps its later value, since insert replaces.
    QVariantMap map;
    for (const auto &[key, value] : values)
        map.insert(key, value);
    return map;
}
} // namespace

TEST(SessionPagesTest, PageFormsTurnRowsIntoGroups)
{
    struct Case {
        const char *what;
        QVariantMap info;
        QVariantList rows;
        QStringList expected;
    };
    // Name/value rows, the shape the transpose form turns into one line per row.
    const QVariantList pairs{row({{"name", "User"}, {"value", "scott"}}),
                             row({{"name", "Running"}, {"value", 90}}),
                             row({{"name", "Load"}, {"value", 12}})};
    // Worked values: Running 90 in secondColumns shows as "1m 30s" (60 + 30), Load 12 in
    // percentageColumns as "12 %"; with listed groups and no such columns Load stays "12" and
    // Running, in no group, is dropped; Seconds, missing from its row, shows empty rather than a
    // duration; Owner, though an automatic key, only appears as the title "HR".
    const Case cases[] = {
        {"transposed, with a duration and a percentage",
         {{"type", "transpose"},
          {"secondColumns", QStringList{"Running"}},
          {"percentageColumns", QStringList{"Load"}}},
         pairs,
         {"|User=scott;Running=1m 30s;Load=12 %"}},
        {"transposed into listed groups, each keeping only its columns",
         {{"type", "transpose"},
          {"groups", QVariantList{row({{"name", "Who"}, {"columns", QStringList{"User"}}}),
                                  row({{"name", "Work"}, {"columns", QStringList{"Load"}}})}}},
         pairs,
         {"Who|User=scott", "Work|Load=12"}},
        {"concatenated into one wrapped text",
         {{"type", "concatenate"}},
         {row({{"Query", "SELECT * "}}), row({{"Query", "FROM t"}})},
         {"|SELECT * FROM t"}},
        {"plain rows with listed columns; a missing value shows empty",
         {{"groups", QVariantList{row({{"name", "Wait"}, {"columns", QStringList{"Event", "Seconds"}}})}},
          {"secondColumns", QStringList{"Seconds"}}},
         {row({{"Event", "lock"}})},
         {"Wait|Event=lock;Seconds="}},
        {"automatic groups titled and subtitled by their columns",
         {{"type", "transpose_autogroup"},
          {"autoGroupKeys", QStringList{"Mode", "Owner"}},
          {"groupTitle", "Owner"},
          {"groupSubtitle", "Object"}},
         {row({{"GROUP_NAME", "t1"}, {"Mode", "Share"}, {"Owner", "HR"}, {"Object", "EMP"}})},
         {"HR|EMP;;Mode=Share"}},
    };
    for (const Case &c : cases) {
        // No actions, session identifier "7", and section type 1, the one whose empty notice
        // speaks of sessions.
        const QList<InfoItemGroup> groups = SessionPages::groups(c.info, c.rows, {}, {"7"}, 1);
        EXPECT_EQ(shown(groups), c.expected) << c.what;
        // Only the concatenate form is checked for wrapped values.
        if (c.info.value("type") == "concatenate") {
            EXPECT_EQ(groups.first().infoItemGroupArrangement, InfoItemGroup::WrapValue) << c.what;
        }
    }
}

TEST(SessionPagesTest, RepeatedGroupNamesKeepCountingPastFour)
{
    QVariantList rows;
    // Six rows all titled "X" become "X", then "X 2" through "X 6"; the numbering does not stop at
    // four.
    for (int i = 0; i < 6; ++i)
        rows << row({{"GROUP_NAME", "X"}, {"Mode", QString::number(i)}});
    // A row really titled "X 2" clashes with the generated "X 2" and so becomes "X 2 2".
    rows << row({{"GROUP_NAME", "X 2"}, {"Mode", "own"}});
    const QVariantMap info{{"type", "transpose_autogroup"},
                           {"autoGroupKeys", QStringList{"Mode"}},
                           {"groupTitle", "GROUP_NAME"}};
    // 256 is the lock page, per the empty-notice cases.
    EXPECT_EQ(shown(SessionPages::groups(info, rows, {}, {"1"}, 256)),
              (QStringList{"X|Mode=0", "X 2|Mode=1", "X 3|Mode=2", "X 4|Mode=3", "X 5|Mode=4", "X 6|Mode=5",
                           "X 2 2|Mode=own"}));
}

TEST(SessionPagesTest, ActionsFollowTheDataAndCarryTheSessionIdentifier)
{
    const QVariantList actions{row({{"name", "Cancel query"}, {"query", "SELECT pg_cancel_backend(?)"}})};
    const QList<InfoItemGroup> groups =
        SessionPages::groups({{"type", "transpose"}},
                             QVariantList{row({{"name", "User"}, {"value", "scott"}})}, actions, {"42"}, 1);
    // One data group followed by the appended Actions group.
    ASSERT_EQ(groups.size(), 2);
    EXPECT_EQ(groups.last().title, "Actions");
    const QVariantMap action = groups.last().items.first().actionRefer.toMap();
    EXPECT_EQ(action.value("query"), "SELECT pg_cancel_backend(?)");
    // The identifier list travels inside the action so the query's placeholder can be filled with
    // it.
    EXPECT_EQ(action.value("sessionIdentifier").toStringList(), QStringList{"42"});
}

TEST(SessionPagesTest, EmptyPagesShowTheirNoticeWithoutActions)
{
    const QVariantList actions{row({{"name", "Kill"}, {"query", "KILL ?"}})};
    // Each section type with the notice shown when its page has no rows.
    const std::pair<qint64, QString> cases[] = {
        {256, "No lock information could be found."},
        {128, "No SQL information could be found."},
        {512, "No long operation information could be found."},
        {1, "No session information could be found, this could mean that the session no longer exists."},
    };
    for (const auto &[type, notice] : cases) {
        // Missing rows (nullopt) and an empty list both end in the bare notice, and the given
        // action adds no Actions group.
        for (const std::optional<QVariantList> &rows :
             {std::optional<QVariantList>(), std::optional(QVariantList())})
            EXPECT_EQ(shown(SessionPages::groups({}, rows, actions, {"1"}, type)), QStringList{"|" + notice});
    }
}

TEST(SessionPagesTest, IdentifiersCrossAsTextAndSessionsAreNamedByDatabase)
{
    // A qlonglong keeps all 13 digits, and the double 4242.0 loses its ".0".
    EXPECT_EQ(SessionPages::identifierText(QVariant(qlonglong(1234567890123))), "1234567890123");
    EXPECT_EQ(SessionPages::identifierText(QVariant(4242.0)), "4242");
    EXPECT_EQ(SessionPages::identifierText(QVariant("SID,7")), "SID,7");
    // An invalid variant gives a null string, not just an empty one.
    EXPECT_TRUE(SessionPages::identifierText(QVariant()).isNull());
    EXPECT_EQ(SessionPages::sessionName("MySQL", "12"), "Process: 12");
    EXPECT_EQ(SessionPages::sessionName("PostgreSQL", "12"), "Process: 12");
    EXPECT_EQ(SessionPages::sessionName("Oracle", "12"), "Session: 12");
    // An unknown section name maps to 0.
    EXPECT_EQ(SessionPages::sectionType("InfoSessionTypeSomethingElse"), 0);
}
