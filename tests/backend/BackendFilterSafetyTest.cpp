// What a filter sends to the database is the user's text or nothing: half characters and characters a
// database cannot hold are refused with their place, other rare characters pass as they are, and stored
// filters survive a file that no longer reads.
#include "BackendTestSupport.h"
#include "client/VornBrowserClient.h"
#include "client/VornResultset.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace
{

const QString paragraph = QString(QChar(0x2029));
const QString nonCharacter = QString(QChar(0xFDD0));

class BackendFilterSafetyTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        if (IsSkipped())
            return;
        auto setup = connectedClient(1);
        const QString text = GetParam() == "MySQL" ? "VARCHAR(40) CHARACTER SET utf8mb4" : "VARCHAR(40)";
        ASSERT_TRUE(setup->run("DROP TABLE IF EXISTS vbs_item"));
        ASSERT_TRUE(setup->run("CREATE TABLE vbs_item (id INTEGER NOT NULL PRIMARY KEY, name " + text + ")"));
        const QStringList names{"apple", "banana", "x" + paragraph + "y", "z" + nonCharacter};
        for (int id = 1; id <= names.size(); ++id)
            ASSERT_TRUE(setup->run("INSERT INTO vbs_item VALUES (?, ?)", {id, names.at(id - 1)}));
        root_ = connectedClient(1);
        browser_ = root_->browser();
        schema_ = browser_->selectedSchema();
        browser_->selectElement(schema_, "TABLE", "vbs_item");
        ASSERT_TRUE(root_->lastActionSuccessful()) << root_->lastErrorMessage().toStdString();
        // Stored filters outlive the test's roots: start without any, and without a damaged file.
        QFile::remove(storedFiltersFile());
    }

    QStringList ids() const
    {
        const VornResultsetPtr rows = root_->resultset();
        QStringList found;
        for (int row = 1; row <= rows->rowCount(); ++row)
            found.append(rows->rowValues(row).value("id").toString());
        return found;
    }

    void filter(const QString &column, const QString &op, const QString &value)
    {
        browser_->updateQuickFilter({column}, {op}, {value});
    }

    // The file the backend keeps the table's stored filters in.
    QString storedFiltersFile() const
    {
        const QString connection = root_->connectionType() + "\n" + root_->server() + "\n" +
                                   root_->database() + "\n" + root_->userName();
        const QByteArray key = (connection + "\n" + schema_ + "\nvbs_item").toUtf8();
        return QDir::tempPath() + "/StoredFilters/" +
               QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex() + ".filters";
    }

    std::unique_ptr<TestRootClient> root_;
    std::shared_ptr<VornBrowserClient> browser_;
    QString schema_;
};

VORN_FOR_EVERY_DATABASE(BackendFilterSafetyTest);

TEST_P(BackendFilterSafetyTest, HalfCharactersAreRefusedWithTheirPlaceAndTheRowsStay)
{
    filter("id", "=", "2");
    ASSERT_TRUE(root_->lastActionSuccessful()) << root_->lastErrorMessage().toStdString();
    const QString high = QString(QChar(0xD800)), low = QString(QChar(0xDC00));
    struct Case {
        QString column, op, value;
        int position;
    };
    const Case cases[] = {
        {"name", "=", "ab" + high, 3},
        {"name", "LIKE", low + "x", 1},
        {"name", "STARTSWITH", "a" + low + high, 2},
        {"__CUSTOM_FILTER__", "__CUSTOM_FILTER__", "name = '" + high + "'", 9},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.op.toStdString());
        filter(c.column, c.op, c.value);
        EXPECT_FALSE(root_->lastActionSuccessful());
        EXPECT_TRUE(root_->lastErrorMessage().contains(
            QString("half a character (an unpaired UTF-16 surrogate) at position %1").arg(c.position)))
            << root_->lastErrorMessage().toStdString();
        EXPECT_EQ(root_->resultset()->rowCount(), 1) << "the rows shown stay";
    }
    // A dragged value is refused as well, not shown unfiltered.
    browser_->selectElementWithFilter(schema_, "TABLE", "vbs_item", "name", "b" + high, false);
    EXPECT_FALSE(root_->lastActionSuccessful());
    EXPECT_TRUE(root_->lastErrorMessage().contains("half a character"))
        << root_->lastErrorMessage().toStdString();
}

// A paragraph separator and a noncharacter are whole characters: compared, quoted in a custom condition
// and stored with a filter, they find their rows.
TEST_P(BackendFilterSafetyTest, RareWholeCharactersPassAsTheyAre)
{
    struct Case {
        QString column, op, value;
        QStringList ids;
    };
    const Case cases[] = {
        {"name", "=", "x" + paragraph + "y", {"3"}},
        {"name", "LIKE", nonCharacter, {"4"}},
        {"__CUSTOM_FILTER__", "__CUSTOM_FILTER__", "name = 'x" + paragraph + "y'", {"3"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.op.toStdString());
        filter(c.column, c.op, c.value);
        ASSERT_TRUE(root_->lastActionSuccessful()) << root_->lastErrorMessage().toStdString();
        EXPECT_EQ(ids(), c.ids);
    }
    filter("name", "ENDSWITH", nonCharacter);
    browser_->storeFilter("rare " + paragraph);
    ASSERT_TRUE(root_->lastActionSuccessful()) << root_->lastErrorMessage().toStdString();
    filter("id", "=", "1");
    browser_->loadStoredFilter("rare " + paragraph);
    ASSERT_TRUE(root_->lastActionSuccessful()) << root_->lastErrorMessage().toStdString();
    EXPECT_EQ(ids(), QStringList{"4"});
    EXPECT_EQ(browser_->currentStoredFilter(), "rare " + paragraph);
}

// A stored filter whose value the database cannot take fails with the reason, and the stored filter
// in force stays the one whose rows are shown. Only PostgreSQL refuses a NUL in text.
TEST_P(BackendFilterSafetyTest, AStoredFilterTheDatabaseRefusesFailsAndTheAppliedOneStays)
{
    filter("name", "STARTSWITH", "a");
    browser_->storeFilter("a-rows");
    filter("name", "STARTSWITH", "b~");
    browser_->storeFilter("b-rows");
    ASSERT_TRUE(root_->lastActionSuccessful()) << root_->lastErrorMessage().toStdString();
    // The marker becomes a NUL in the file, as a hand or another program could have left it.
    QFile file(storedFiltersFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    QByteArray bytes = file.readAll();
    file.close();
    ASSERT_EQ(bytes.count('~'), 1);
    bytes.replace('~', '\0');
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.close();

    browser_->loadStoredFilter("a-rows");
    ASSERT_TRUE(root_->lastActionSuccessful()) << root_->lastErrorMessage().toStdString();
    browser_->loadStoredFilter("b-rows");
    if (GetParam() == "PostgreSQL") {
        EXPECT_FALSE(root_->lastActionSuccessful());
        EXPECT_EQ(root_->lastErrorMessage(),
                  "The filter value holds a NUL character (U+0000) at position 2, which "
                  "PostgreSQL text cannot hold. The filter was not applied.");
        EXPECT_EQ(ids(), QStringList{"1"}) << "the applied filter's rows stay";
        EXPECT_EQ(browser_->currentStoredFilter(), "a-rows");
    } else {
        EXPECT_TRUE(root_->lastActionSuccessful()) << root_->lastErrorMessage().toStdString();
        EXPECT_EQ(browser_->currentStoredFilter(), "b-rows");
    }
}

// Stored filters that no longer read list as none; the first change moves the file aside, says where,
// and writes nothing, so nothing of the old filters is lost; the next change starts a new list.
TEST_P(BackendFilterSafetyTest, UnreadableStoredFiltersAreKeptAsideBeforeAChangeIsWritten)
{
    for (const QString name : {"one", "two", "three"}) {
        filter("name", "STARTSWITH", name.left(1));
        browser_->storeFilter(name);
        ASSERT_TRUE(root_->lastActionSuccessful()) << root_->lastErrorMessage().toStdString();
    }
    const QString path = storedFiltersFile();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    const QByteArray torn = file.readAll().chopped(7);
    file.close();
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(torn);
    file.close();

    EXPECT_TRUE(browser_->getCompatibleStoredFiltersNames().isEmpty());
    EXPECT_TRUE(QFile::exists(path)) << "looking changes nothing";
    browser_->storeFilter("four");
    EXPECT_FALSE(root_->lastActionSuccessful());
    const QString message = root_->lastErrorMessage();
    EXPECT_TRUE(message.startsWith("The stored filters of this table could not be read."))
        << message.toStdString();
    const QStringList aside =
        QDir(QFileInfo(path).path()).entryList({QFileInfo(path).fileName() + ".unreadable-*"});
    ASSERT_EQ(aside.size(), 1);
    EXPECT_TRUE(message.contains(aside.first())) << message.toStdString();
    QFile kept(QFileInfo(path).path() + "/" + aside.first());
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), torn) << "kept as it was";
    EXPECT_FALSE(QFile::exists(path));

    browser_->storeFilter("four");
    ASSERT_TRUE(root_->lastActionSuccessful()) << root_->lastErrorMessage().toStdString();
    EXPECT_EQ(browser_->getCompatibleStoredFiltersNames(), QStringList{"four"});
    kept.remove();
}

} // namespace
