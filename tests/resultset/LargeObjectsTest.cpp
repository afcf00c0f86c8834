// The large objects of shown rows over a real SQLite file and a bare connection (no result-set model, no
// window): which columns hold them, binary values to and from files, and failures shown in an alert.
#include "resultset/LargeObjects.h"
#include "ResultsetTestSupport.h"
#include "WaitFor.h"
#include "connection/ConnectedController.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{
class LargeObjectsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fixture_ = std::make_unique<ResultsetFixture>(sqliteTarget(folder_), 2000);
        ASSERT_TRUE(fixture_->root.run(
            "CREATE TABLE item (id INTEGER PRIMARY KEY, data BLOB, doc CLOB, note VARCHAR(40))"));
        ASSERT_TRUE(
            fixture_->root.run("INSERT INTO item VALUES (1, x'00ff', 'text', 'n1'), (2, NULL, NULL, NULL)"));
        ASSERT_TRUE(fixture_->showTable("item"));
        connection_ = std::make_unique<ConnectedController>(fixture_->client);
        connection_->setDelegate(&fixture_->document);
        connection_->setStatusManager(fixture_->status);
        objects_ = std::make_unique<LargeObjects>(
            *connection_, [this] { return shown_ ? fixture_->client->resultset() : nullptr; },
            [this] { ++rowChanges_; });
    }

    QString file(const QString &name) const { return folder_.filePath(name); }
    static bool write(const QString &path, const QByteArray &bytes)
    {
        QFile out(path);
        return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size();
    }
    static QByteArray read(const QString &path)
    {
        QFile in(path);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray("<unreadable>");
    }

    QTemporaryDir folder_;
    std::unique_ptr<ResultsetFixture> fixture_;
    std::unique_ptr<ConnectedController> connection_;
    std::unique_ptr<LargeObjects> objects_;
    bool shown_ = true;
    int rowChanges_ = 0;
};
} // namespace

TEST_F(LargeObjectsTest, ColumnsAreToldByTheirTypes)
{
    EXPECT_TRUE(objects_->columnIsBlob("data"));
    EXPECT_FALSE(objects_->columnIsBlob("doc"));
    EXPECT_FALSE(objects_->columnIsBlob("note"));
    EXPECT_TRUE(objects_->columnIsClobOrLargeString("doc"));
    EXPECT_FALSE(objects_->columnIsClobOrLargeString("note")) << "a short text outside an edit";
    EXPECT_FALSE(objects_->blobValueIsEmpty("data", 1));
    EXPECT_TRUE(objects_->blobValueIsEmpty("data", 2));
    EXPECT_FALSE(objects_->blobValueIsEmpty("data", 3)) << "a row not read is not known to be empty";

    shown_ = false;
    EXPECT_FALSE(objects_->columnIsBlob("data"));
    EXPECT_FALSE(objects_->columnIsClobOrLargeString("doc"));
    EXPECT_FALSE(objects_->blobValueIsEmpty("data", 2));
}

TEST_F(LargeObjectsTest, BinaryValuesGoToAndFromFiles)
{
    const QByteArray bytes("\x00\x01\xfe\xff and text\r\n", 15);
    ASSERT_TRUE(write(file("in.bin"), bytes));
    ASSERT_TRUE(objects_->loadBlob("data", file("in.bin"), 2));
    EXPECT_FALSE(objects_->blobValueIsEmpty("data", 2));
    ASSERT_TRUE(objects_->saveBlob("data", file("out.bin"), 2));
    EXPECT_EQ(read(file("out.bin")), bytes);
    ASSERT_TRUE(objects_->clearBlob("data", 1));
    EXPECT_TRUE(objects_->blobValueIsEmpty("data", 1));
    EXPECT_EQ(rowChanges_, 3);
    EXPECT_EQ(fixture_->document.reservations,
              (QStringList{"Updating table", "Reading table", "Updating table"}));
    EXPECT_EQ(fixture_->document.releases, 3);
    EXPECT_TRUE(fixture_->alerts().isEmpty()) << fixture_->alerts().join("\n").toStdString();
}

TEST_F(LargeObjectsTest, FailuresAreShownAndABusyRootIsLeftAlone)
{
    EXPECT_FALSE(objects_->loadBlob("data", file("missing.bin"), 2));
    ASSERT_WAIT_FOR(fixture_->alerts().size() == 1);
    EXPECT_TRUE(fixture_->alerts().first().startsWith(
        "Error importing BLOB: There was an error importing the file into the database"))
        << fixture_->alerts().first().toStdString();
    EXPECT_TRUE(objects_->blobValueIsEmpty("data", 2));
    EXPECT_EQ(rowChanges_, 1);

    fixture_->document.refuseReservations = true;
    EXPECT_FALSE(objects_->saveBlob("data", file("out.bin"), 1));
    EXPECT_FALSE(objects_->clearBlob("data", 1));
    fixture_->document.refuseReservations = false;
    EXPECT_FALSE(objects_->clearBlob("data", 0)) << "rows count from 1";
    EXPECT_FALSE(QFile::exists(file("out.bin")));
    EXPECT_FALSE(objects_->blobValueIsEmpty("data", 1));
    EXPECT_EQ(rowChanges_, 1);
    EXPECT_EQ(fixture_->document.releases, 1);
}

TEST(LargeObjectsTextTest, LongTextsAreEditedInSeveralLines)
{
    struct Case {
        QString text;
        bool large;
    };
    const Case cases[] = {
        {QString(1001, 'x'), true},
        {QString(1000, 'x'), false},
        {QString(996, 'x') + "\n\n" + "xx", false},
        {"a\nb\nc\nd", true},
        {"", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LargeObjects::isLargeString(c.text), c.large) << c.text.left(20).toStdString();
}
