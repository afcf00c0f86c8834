// The inspector's pages before any detail is read: an object's general page and columns, a statement
// result's complete pages, and a session's placeholders.
#include "browser/InfoSkeleton.h"
#include "FakeVornInfoClient.h"
#include "elements/SqlBrowserElement.h"

#include <gtest/gtest.h>

namespace
{
// Flattens each section to "title:type", adding "?" when the section is not fully loaded, so one
// list comparison checks page order, titles, type values and loaded state; for example, an
// unloaded General page of type 1 becomes "General:1?".
QStringList titles(const InfoItemSections &sections)
{
    QStringList all;
    for (const InfoItemSectionPtr &section : sections)
        all << QString("%1:%2%3").arg(section->title).arg(section->type).arg(section->fullyLoaded ? "" : "?");
    return all;
}

// Renders each item of a group as "name=value"; an empty value still leaves the "=", as in
// "NOTE=".
QStringList lines(const InfoItemGroup &group)
{
    QStringList all;
    for (const InfoItem &item : group.items)
        all << item.name + "=" + item.value;
    return all;
}

TEST(InfoSkeletonTest, AnObjectsGeneralPageAndTheGridsColumnsShowAtOnce)
{
    FakeVornInfoClient info;
    info.indexInfo = true;
    const BrowserElement table("EMP", "HR", "TABLE", BrowserElement::Table);
    // An info with index info set adds the Indexes and Data definition pages, and the grid's two
    // columns fill the Columns page in the order given.
    const InfoItemSections sections = InfoSkeleton::elementSections(
        table, "Database", {{"type", "TABLE"}, {"subtype", "table"}}, &info,
        QList<QVariantMap>{{{"label", "ID"}, {"typeName", "INT"}}, {{"label", "NOTE"}, {"typeName", ""}}});
    // None of the four pages counts as loaded yet, so each title ends in "?".
    EXPECT_EQ(titles(sections),
              (QStringList{"General:1?", "Columns:2?", "Indexes:4?", "Data definition:32?"}));
    EXPECT_EQ(lines(sections.at(0)->groups.first()), (QStringList{"Name=EMP", "Database=HR", "Type=TABLE"}));
    EXPECT_EQ(lines(sections.at(1)->groups.first()), (QStringList{"ID=INT", "NOTE="}));
    // The Indexes page holds a single placeholder item with an empty name until its detail is
    // read.
    EXPECT_EQ(lines(sections.at(2)->groups.first()), QStringList{"=Information not loaded yet"});

    // Without the grid's columns the Columns page is empty; without an info only the general page is left.
    const InfoItemSections unread = InfoSkeleton::elementSections(
        table, "Schema", {{"type", "TABLE"}, {"subtype", "table"}}, &info, std::nullopt);
    // With no grid columns the Columns page still exists, but its first group holds no items.
    EXPECT_TRUE(unread.at(1)->groups.first().items.isEmpty());
    // A null info and an empty generic map leave only the General page.
    EXPECT_EQ(titles(InfoSkeleton::elementSections(table, "Schema", {}, nullptr, std::nullopt)),
              QStringList{"General:1?"});
}

TEST(InfoSkeletonTest, AStatementResultIsCompleteWithItsTimingAndSource)
{
    // The source has a CRLF and a non-ASCII character, and the timing is 0.29.
    const SqlBrowserElement statement("HR", "SELECT 'é', NULL\r\nFROM DUAL", 0.29);
    const InfoItemSections sections =
        InfoSkeleton::statementSections(statement, "Schema", {{{"label", "'é'"}, {"typeName", "VARCHAR"}}});
    // A statement's pages carry no "?", so they are complete at once, and there are no Indexes or
    // Data definition pages.
    EXPECT_EQ(titles(sections), (QStringList{"General:1", "Columns:2", "SQL source:32"}));
    // The timing sits in the General page's second group, formatted with "seconds".
    EXPECT_EQ(sections.at(0)->groups.at(1).items.first().value, "0.29 seconds");
    // The source is kept as written, line break and accent included.
    EXPECT_EQ(sections.at(2)->groups.first().items.first().value, "SELECT 'é', NULL\r\nFROM DUAL");
}

TEST(InfoSkeletonTest, ASessionGetsAPlaceholderPerKnownPage)
{
    // Four pages: two known types, one type it does not know, and a map with no type at all.
    const QVariantList pages{QVariantMap{{"type", "InfoSessionTypeGeneral"}},
                             QVariantMap{{"type", "InfoSessionTypeSomethingNew"}},
                             QVariantMap{{"type", "InfoSessionTypeLocks"}}, QVariantMap{}};
    const InfoItemSections sections = InfoSkeleton::sessionPlaceholders(pages);
    // The unknown type and the typeless map get no placeholder, so only two remain, in input
    // order.
    ASSERT_EQ(sections.size(), 2);
    EXPECT_EQ(sections.at(0)->type, InfoItemSection::General);
    EXPECT_EQ(sections.at(1)->type, InfoItemSection::Locks);
    EXPECT_EQ(titles(sections).at(1), QString("Locks:%1?").arg(InfoItemSection::Locks));
    // An empty page list gives no sections.
    EXPECT_TRUE(InfoSkeleton::sessionPlaceholders({}).isEmpty());
}

TEST(InfoSkeletonTest, TheNoticesAreCompletePages)
{
    // Notices carry no "?", so they are complete pages.
    EXPECT_EQ(titles(InfoSkeleton::noInfo()), QStringList{"No information to display:1"});
    // True gives the process notice and false the sessions notice, as the two checks below show.
    const InfoItemSections processes = InfoSkeleton::managementNotice(true);
    const InfoItemSections sessions = InfoSkeleton::managementNotice(false);
    EXPECT_EQ(titles(processes), QStringList{"Management mode:1"});
    EXPECT_TRUE(lines(processes.first()->groups.first()).join(' ').contains("Process overview"));
    EXPECT_TRUE(lines(sessions.first()->groups.first()).join(' ').contains("Sessions overview"));
}
} // namespace
