// A document's tab on each database as it comes back: to the front of its window, where its info column
// describes the table the browser loaded while another tab was in front; and from the restoration of
// the previous run, with the table's quick filter.
#include "DocumentTestSupport.h"
#include "DocumentWindowFixture.h"
#include "WaitFor.h"
#include "browser/BrowserController.h"
#include "browser/InfoColumnViewController.h"
#include "browser/InfoController.h"
#include "browser/InfoItemSection.h"
#include "document/ImportRouting.h"
#include "document/InfoColumnRouting.h"
#include "document/VornDocument.h"
#include "resultset/ExtendedFilter.h"
#include "resultset/ResultsetController.h"
#include "resultset/ResultsetTableModel.h"
#include "resultset/ResultsetViewController.h"
#include "transfer/ImportController.h"
#include "window/MainSplitView.h"
#include "window/VornTabbedWindowController.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace
{

class VornDocumentTabsTest : public DocumentDatabaseTest
{
protected:
    void prepare() override
    {
        createTable(target_, "tab_visits",
                    {"CREATE TABLE tab_visits (id INTEGER PRIMARY KEY, place VARCHAR(40))",
                     "INSERT INTO tab_visits VALUES (1, 'Museum Square')",
                     "INSERT INTO tab_visits VALUES (2, 'Old Town')",
                     "INSERT INTO tab_visits VALUES (3, 'Town Hall')",
                     "INSERT INTO tab_visits VALUES (4, 'Harbour')"});
    }
    void afterOpening() override
    {
        // The info column shows.
        if (!window->mainSplitView()->viewBEnabled())
            window->mainSplitView()->setViewBEnabled(true, false);
        ASSERT_WAIT_FOR(!window->mainSplitView()->isAnimating());
        ASSERT_NO_FATAL_FAILURE(connectTo(target_));
        ASSERT_NO_FATAL_FAILURE(showConnectionSchema());
    }
    void TearDown() override
    {
        if (front && !front->isClosed() && window)
            window->doCloseDoc(front.get(), true);
        front.reset();
        DocumentDatabaseTest::TearDown();
    }

    // A second tab, not connected, in front of the document's.
    void openTabInFront()
    {
        front = std::make_unique<VornDocument>();
        front->setPreventConnectionOnShowWindows(true);
        front->makeWindowControllers(window, false);
        front->showWindows();
        ASSERT_EQ(window->activeDocument(), front.get());
    }

    InfoController &info() const { return *document->roles().infoColumn().infoController(); }
    InfoColumnViewController *column() const
    {
        return document->roles().infoColumn().infoColumnViewController();
    }

    // The value of the General page's line, or "none".
    QString generalValue(const QString &name) const
    {
        for (const InfoItemGroup &group : info().findSection(InfoItemSection::General)->groups) {
            for (const InfoItem &item : group.items) {
                if (item.name == name + ":" || item.name == name)
                    return item.value;
            }
        }
        return "none";
    }

    std::unique_ptr<VornDocument> front;
};

} // namespace

// The details of a table loaded in a tab behind another are read once the tab is in front: the notice
// that they are loading goes, and the table's key shows.
TEST_P(VornDocumentTabsTest, ATableLoadedBehindAnotherTabIsDescribedOnceInFront)
{
    ASSERT_NO_FATAL_FAILURE(openTabInFront());
    ASSERT_NO_FATAL_FAILURE(selectInBrowser(shownElement("tab_visits")));
    ASSERT_EQ(info().name(), "tab_visits");
    ASSERT_FALSE(info().fullyLoaded());

    window->activateDocument(document.get());
    ASSERT_EQ(column()->infoController().get(), &info());
    ASSERT_WAIT_FOR_MS(info().fullyLoaded() && !info().loading(), 30000);
    EXPECT_TRUE(info().vornInfo()->genericInfo().contains("primaryKeyColumns"));
    ASSERT_WAIT_FOR(!column()->notLoadedView()->isVisibleTo(column()->view()));
    QString key = "none";
    for (const InfoItemGroup &group : info().findSection(InfoItemSection::General)->groups) {
        if (group.title == "Primary key" && !group.items.isEmpty())
            key = group.items.first().value.isEmpty() ? group.items.first().name : group.items.first().value;
    }
    EXPECT_EQ(key, "id");
}

// A tab restored in the next run shows its table with the quick filter it had, as a tab dragged to
// another window does. The restoration keeps the filter as text; what an older run kept there (the
// filter's archive read as text, or text that is no archive) restores without failing.
TEST_P(VornDocumentTabsTest, ARestoredTabComesBackWithItsQuickFilter)
{
    auto quick = std::make_shared<ExtendedFilter>();
    quick->setQuickFilterColumns({"place"});
    quick->setQuickFilterOperators({"LIKE"});
    quick->setQuickFilterValues({"Town"});
    const QByteArray archive = quick->archive();
    ASSERT_TRUE(std::all_of(archive.cbegin(), archive.cend(), [](char byte) { return byte >= 0; }))
        << "an archive of plain ASCII, which an older run kept whole";
    const struct {
        const char *state;
        QJsonValue keptFilter; // undefined: as this run keeps it
        bool filtered;
    } states[] = {
        {"this run's", QJsonValue(QJsonValue::Undefined), true},
        {"an older run's, the archive read as text", QJsonValue::fromVariant(archive), true},
        {"an older run's, text that is no archive", QJsonValue("not an archive"), false},
    };
    document->roles().browserController()->requestExternalLoadOfElement(shownElement("tab_visits"), quick);
    waitForIdle();
    ASSERT_EQ(grid->tableModel()->rowCount(), 2);
    // The tab framework keeps the document's state as JSON between runs.
    const QJsonObject kept = QJsonObject::fromVariantMap(document->restorableDocumentInfo());
    ASSERT_TRUE(kept.value("lastElementFilter").isString());

    for (const auto &state : states) {
        SCOPED_TRACE(state.state);
        QJsonObject stored = kept;
        if (!state.keptFilter.isUndefined())
            stored.insert("lastElementFilter", state.keptFilter);
        closeDocumentWindow();
        ASSERT_NO_FATAL_FAILURE(openDocumentWindow());
        document->restoreDocumentWithInfo(
            QJsonDocument::fromJson(QJsonDocument(stored).toJson()).object().toVariantMap());
        ASSERT_NO_FATAL_FAILURE(connectTo(target_));
        ASSERT_NO_FATAL_FAILURE(showConnectionSchema());
        const ResultsetController &rows = *document->roles().resultsetController();
        ASSERT_WAIT_FOR_MS(rows.tableName().compare("tab_visits", Qt::CaseInsensitive) == 0, 30000);
        waitForIdle();
        EXPECT_EQ(grid->tableModel()->rowCount(), state.filtered ? 2 : 4);
        const QVariantList values =
            rows.extendedFilter() ? rows.extendedFilter()->quickFilterValues() : QVariantList();
        EXPECT_EQ(values, state.filtered ? QVariantList{"Town"} : QVariantList());
        if (state.filtered) {
            ASSERT_TRUE(rows.extendedFilter());
            EXPECT_EQ(rows.extendedFilter()->quickFilterColumns(), QVariantList{"place"});
            EXPECT_EQ(rows.extendedFilter()->quickFilterOperators(), QVariantList{"LIKE"});
        }
    }
}

// Rows written into the table shown are read again with the grid, on each road that reads them again (an
// import's, and a plain Refresh of the grid), and so is the table's info with the estimate of its rows,
// which the server keeps up for MariaDB's tables as they are written.
TEST_P(VornDocumentTabsTest, TheInfoIsReadAgainWithTheGridsRows)
{
    const struct {
        const char *road;
        std::function<void()> readAgain;
    } roads[] = {
        {"an import",
         [this] {
             ImportController &import = *document->roles().importRouting().importController();
             import.setSelectedTable(info().browserElement()->schema(), "tab_visits");
             document->roles().importRouting().importControllerChangedTargetRows(&import);
         }},
        {"Refresh", [this] { document->roles().resultsetController()->refresh(); }},
    };
    ASSERT_NO_FATAL_FAILURE(selectInBrowser(shownElement("tab_visits")));
    int expected = 4;
    std::unique_ptr<TestRootClient> writer = connectedClient(1);
    for (const auto &road : roads) {
        SCOPED_TRACE(road.road);
        ASSERT_WAIT_FOR_MS(info().fullyLoaded() && !info().loading(), 30000);
        const VornInfoClientPtr before = info().vornInfo();
        if (target_.type == "MySQL") {
            EXPECT_EQ(generalValue("Estimated number of records"), QString::number(expected));
        }
        QStringList rows;
        for (int id = expected + 1; id <= expected + 44; ++id)
            rows << QString("(%1, 'place %1')").arg(id);
        expected += 44;
        ASSERT_TRUE(writer->run("INSERT INTO tab_visits VALUES " + rows.join(", ")));
        waitForIdle();
        road.readAgain();
        ASSERT_WAIT_FOR_MS(grid->tableModel()->rowCount() == expected, 30000);
        // The table is described afresh.
        ASSERT_WAIT_FOR_MS(info().vornInfo() != before && info().fullyLoaded() && !info().loading(), 30000);
        if (target_.type == "MySQL") {
            EXPECT_EQ(generalValue("Estimated number of records"), QString::number(expected));
        }
    }
}

VORN_FOR_EVERY_DATABASE(VornDocumentTabsTest);
