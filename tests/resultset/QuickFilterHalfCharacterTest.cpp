// A quick filter whose value holds half a character is refused with its place, over a real SQLite
// table: the rows stay and the user reads why, instead of rows found for a "?" the driver sent.
#include "ResultsetTestSupport.h"
#include "WaitFor.h"
#include "status/LoggerController.h"
#include "status/StatusManager.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(QuickFilterHalfCharacterTest, IsRefusedAndTheRowsStay)
{
    QTemporaryDir folder;
    ResultsetFixture fixture(sqliteTarget(folder), 2000);
    ASSERT_TRUE(fixture.root.run("CREATE TABLE item (id INTEGER PRIMARY KEY, name VARCHAR(40))"));
    // A row whose name the driver's "?" would find.
    ASSERT_TRUE(fixture.root.run("INSERT INTO item VALUES (1, 'a?'), (2, 'b')"));
    ASSERT_TRUE(fixture.showTable("item"));
    ResultsetController *model = fixture.controller.get();

    model->filterAndSort().updateQuickFilterWithColumns({"name"}, {"="}, {QString("a") + QChar(0xD83D)});
    ASSERT_TRUE(fixture.waitForIdle());
    EXPECT_EQ(model->numberOfRowsInResultset(), 2) << "the rows stay";
    const QString status = fixture.status->connectionStatusText();
    EXPECT_TRUE(status.startsWith("QuickFilter is invalid: ")) << status.toStdString();
    EXPECT_TRUE(status.contains("half a character")) << "the status line says why: " << status.toStdString();
    const QString log =
        fixture.status->loggerController()->entriesSince(0).value_or(QStringList()).join('\n');
    EXPECT_TRUE(log.contains("half a character (an unpaired UTF-16 surrogate) at position 2"))
        << log.toStdString();
}
