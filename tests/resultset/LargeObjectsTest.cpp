// The large objects of shown rows over a real SQLite file and a bare connection (no result-set model, no
// window): which columns hold them, binary values to and from files, and failures shown in an alert.
#include "resultset/LargeObjects.h"
#include "ResultsetTestSupport.h"
#include "WaitFor.h"
#include "connection/ConnectedController.h"

#include <QDir>
#include <QFile>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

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
    // Loads the file into the row's value, or saves the value into it, waiting for the end while the
    // window stays served; whether it succeeded, none when it never ended.
    std::optional<bool> load(const QString &path, qint64 row)
    {
        return waitFor(
            [&](LargeObjects::Done done) { objects_->loadBlob("data", path, row, &window_, done); });
    }
    std::optional<bool> save(const QString &path, qint64 row)
    {
        return waitFor(
            [&](LargeObjects::Done done) { objects_->saveBlob("data", path, row, &window_, done); });
    }
    static std::optional<bool> waitFor(const std::function<void(LargeObjects::Done)> &start)
    {
        auto outcome = std::make_shared<std::optional<bool>>();
        start([outcome](bool succeeded) { *outcome = succeeded; });
        // A 48 MB file on a loaded machine takes longer than the usual wait.
        VORN_WAIT_UNTIL(outcome->has_value(), 120000);
        EXPECT_TRUE(outcome->has_value()) << "the transfer never ended";
        return *outcome;
    }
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
    QWidget window_;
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
    ASSERT_EQ(load(file("in.bin"), 2), true);
    EXPECT_FALSE(objects_->blobValueIsEmpty("data", 2));
    ASSERT_EQ(save(file("out.bin"), 2), true);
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
    EXPECT_EQ(load(file("missing.bin"), 2), false);
    ASSERT_WAIT_FOR(fixture_->alerts().size() == 1);
    EXPECT_TRUE(fixture_->alerts().first().startsWith(
        "Error importing BLOB: There was an error importing the file into the database"))
        << fixture_->alerts().first().toStdString();
    EXPECT_TRUE(objects_->blobValueIsEmpty("data", 2));
    EXPECT_EQ(rowChanges_, 1);

    fixture_->document.refuseReservations = true;
    EXPECT_EQ(save(file("out.bin"), 1), false);
    EXPECT_FALSE(objects_->clearBlob("data", 1));
    fixture_->document.refuseReservations = false;
    EXPECT_FALSE(objects_->clearBlob("data", 0)) << "rows count from 1";
    EXPECT_FALSE(QFile::exists(file("out.bin")));
    EXPECT_FALSE(objects_->blobValueIsEmpty("data", 1));
    EXPECT_EQ(rowChanges_, 1);
    EXPECT_EQ(fixture_->document.releases, 1);
}

// A value of tens of megabytes moves on a worker: the window is served meanwhile, with a progress window
// over it whose Cancel stops the move. A cancelled load leaves the row's value as it was, a cancelled or
// failed save leaves the file there as it was; run to its end, the value goes to and fro whole.
TEST_F(LargeObjectsTest, ALargeValueMovesOnAWorkerAndACancelChangesNothing)
{
    QByteArray large(48 * 1024 * 1024, '\0');
    for (qsizetype i = 0; i < large.size(); ++i)
        large[i] = char(i * 7 + i / 4099);
    ASSERT_TRUE(write(file("large.bin"), large));
    ASSERT_TRUE(write(file("kept.bin"), "the user's file"));
    window_.show();

    // Cancelled as soon as the progress window is there, by its button: before the transfer's end.
    const auto cancelled = [&](const std::function<void(LargeObjects::Done)> &start) {
        auto outcome = std::make_shared<std::optional<bool>>();
        start([outcome](bool succeeded) { *outcome = succeeded; });
        QProgressDialog *progress = window_.findChild<QProgressDialog *>();
        EXPECT_NE(progress, nullptr) << "no progress window";
        EXPECT_FALSE(outcome->has_value()) << "the transfer ran on the main thread";
        QPushButton *cancel = progress ? progress->findChild<QPushButton *>() : nullptr;
        EXPECT_NE(cancel, nullptr) << "no Cancel";
        if (cancel)
            cancel->click();
        // A 48 MB file on a loaded machine takes longer than the usual wait.
        VORN_WAIT_UNTIL(outcome->has_value(), 120000);
        EXPECT_TRUE(outcome->has_value()) << "the transfer never ended";
        EXPECT_EQ(window_.findChild<QProgressDialog *>(), nullptr) << "the progress window stays";
        return *outcome;
    };
    EXPECT_EQ(cancelled([&](auto done) { objects_->loadBlob("data", file("large.bin"), 1, &window_, done); }),
              false);
    EXPECT_EQ(objects_->binaryValue("data", 1)->size, 2) << "the row's value changed";
    EXPECT_TRUE(fixture_->alerts().isEmpty()) << "a cancel is no failure";

    ASSERT_EQ(load(file("large.bin"), 2), true);
    EXPECT_EQ(objects_->binaryValue("data", 2)->size, large.size());
    EXPECT_EQ(cancelled([&](auto done) { objects_->saveBlob("data", file("kept.bin"), 2, &window_, done); }),
              false);
    EXPECT_EQ(read(file("kept.bin")), QByteArray("the user's file"));
    ASSERT_EQ(save(file("out.bin"), 2), true);
    EXPECT_TRUE(read(file("out.bin")) == large) << "the value did not come back whole";
    EXPECT_EQ(QDir(folder_.path()).entryList({"*.part"}, QDir::Files | QDir::Hidden), QStringList())
        << "a part file was left";
    EXPECT_TRUE(fixture_->alerts().isEmpty()) << fixture_->alerts().join("\n").toStdString();
    EXPECT_EQ(fixture_->document.releases, 4);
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
