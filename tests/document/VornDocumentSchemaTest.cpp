// The schema chosen in the browser is the one the editor's unqualified names resolve to and new objects
// go to: in auto-commit and manual-commit mode, after a rollback of work that was open when it was
// chosen, after a reconnect and in a document restored in a later run.
#include "BackendTestSupport.h"
#include "DocumentTestSupport.h"
#include "DocumentWindowFixture.h"
#include "SecondSchema.h"
#include "WaitFor.h"
#include "browser/BrowserController.h"
#include "browser/BrowserElementStore.h"
#include "browser/BrowserViewController.h"
#include "client/VornResultset.h"
#include "document/BrowserRouting.h"
#include "document/ConnectionLife.h"
#include "document/VornDocument.h"
#include "window/SimpleTextController.h"

#include <QComboBox>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace
{

const QString items = QStringLiteral("vdoc_schema_items");
const QString made = QStringLiteral("vdoc_schema_made");

class VornDocumentSchemaTest : public DocumentDatabaseTest
{
protected:
    void prepare() override
    {
        if (GetParam() == "SQLite")
            GTEST_SKIP() << "a SQLite session resolves its names in its main database";
        second = GetParam() == "MySQL" ? QStringLiteral("vorn_test_vdoc") : QStringLiteral("vdoc_second");
        admin = std::make_unique<TestRootClient>();
        ASSERT_TRUE(admin->connect(target_, 10, 1)) << admin->lastErrorMessage().toStdString();
        if (GetParam() == "MySQL") {
            ASSERT_TRUE(grantedMariaDbDatabase(second));
        }
        cleanUp();
        if (GetParam() == "PostgreSQL") {
            ASSERT_TRUE(admin->run("CREATE SCHEMA " + second));
        }
        // One table of the same name in each schema, told apart by its row.
        for (const QString &schema : {own(), second}) {
            ASSERT_TRUE(admin->run("CREATE TABLE " + in(schema, items) + " (label VARCHAR(20))"));
            ASSERT_TRUE(admin->run("INSERT INTO " + in(schema, items) + " VALUES ('" + schema + "')"));
        }
    }
    void TearDown() override
    {
        DocumentDatabaseTest::TearDown();
        if (admin) {
            cleanUp();
            admin->endConnection();
        }
    }
    void cleanUp()
    {
        if (GetParam() == "PostgreSQL")
            admin->execute("DROP SCHEMA IF EXISTS " + second + " CASCADE");
        for (const QString &schema : {own(), second})
            for (const QString &table : {items, made})
                admin->execute("DROP TABLE IF EXISTS " + in(schema, table));
    }
    QString own() const { return target_.type == "PostgreSQL" ? QStringLiteral("public") : target_.database; }
    static QString in(const QString &schema, const QString &table) { return schema + "." + table; }

    // The schema chosen in the browser's pop-up, as the user picks it.
    void choose(const QString &schema)
    {
        QComboBox *schemas = document->roles().browserRouting().browserViewController()->schemaSelection();
        const int index = schemas->findText(schema);
        ASSERT_GE(index, 0) << schema.toStdString();
        schemas->setCurrentIndex(index);
        emit schemas->activated(index);
        waitForIdle();
        ASSERT_EQ(document->roles().browserController()->dataBrowserElementStore()->selectedSchema(), schema);
    }
    // The schema whose table the editor's unqualified name reads.
    QString readFrom()
    {
        runToEnd("SELECT label FROM " + items);
        if (document->roles().paneSelection().active() != ContentPane::Resultset)
            return document->roles().simpleTextController()->text();
        // The grid's first column numbers the rows.
        return cell(0, 1);
    }
    // The first value of a query on the test's own connection.
    QString adminValue(const QString &sql) const
    {
        if (!admin->execute(sql))
            return {};
        const std::shared_ptr<VornResultset> rows = admin->resultset();
        const std::optional<VornRow> row = rows ? rows->getRow(1) : std::nullopt;
        return row ? row->cell(0).string() : QString();
    }
    void commitOrRollback(bool commit)
    {
        BrowserController *browser = document->roles().browserController();
        ASSERT_TRUE(browser->canCommitOrRollback());
        commit ? browser->commit() : browser->rollback();
        waitForIdle();
    }

    QString second;
    std::unique_ptr<TestRootClient> admin;
};

TEST_P(VornDocumentSchemaTest, UnqualifiedNamesFollowTheSchemaChosenInTheBrowser)
{
    for (const quint64 autoCommit : {1, 0}) {
        SCOPED_TRACE(autoCommit ? "auto-commit" : "manual commit");
        if (!document) {
            ASSERT_NO_FATAL_FAILURE(openDocumentWindow());
        }
        ASSERT_NO_FATAL_FAILURE(connectTo(target_, autoCommit));
        EXPECT_EQ(readFrom(), own());

        ASSERT_NO_FATAL_FAILURE(choose(second));
        EXPECT_EQ(readFrom(), second);
        runToEnd("CREATE TABLE " + made + " (id INTEGER)");
        if (!autoCommit && document->roles().browserController()->canCommitOrRollback()) {
            ASSERT_NO_FATAL_FAILURE(commitOrRollback(true));
        }
        EXPECT_TRUE(admin->run("SELECT count(*) FROM " + in(second, made)))
            << "created where the browser shows";
        EXPECT_FALSE(admin->execute("SELECT count(*) FROM " + in(own(), made)));
        ASSERT_TRUE(admin->run("DROP TABLE " + in(second, made)));

        ASSERT_NO_FATAL_FAILURE(choose(own()));
        EXPECT_EQ(readFrom(), own());
        closeDocumentWindow();
    }
}

TEST_P(VornDocumentSchemaTest, ARolledBackTransactionKeepsTheChosenSchema)
{
    ASSERT_NO_FATAL_FAILURE(connectTo(target_, 0));
    // Work is open when the schema is chosen.
    runToEnd("INSERT INTO " + items + " VALUES ('pending')");
    ASSERT_NO_FATAL_FAILURE(choose(second));
    EXPECT_EQ(readFrom(), second);
    ASSERT_NO_FATAL_FAILURE(commitOrRollback(false));
    EXPECT_EQ(readFrom(), second);
    EXPECT_EQ(adminValue("SELECT count(*) FROM " + in(own(), items)), "1") << "the insert was rolled back";

    // A failed statement, and the ROLLBACK typed to go on after it.
    runToEnd("SELECT no_such_column FROM " + items);
    ASSERT_TRUE(answerMessageBox("OK")) << "the error is told";
    runToEnd("ROLLBACK");
    EXPECT_EQ(readFrom(), second);
}

TEST_P(VornDocumentSchemaTest, AReconnectAndARestoredDocumentComeBackToTheChosenSchema)
{
    ASSERT_NO_FATAL_FAILURE(connectTo(target_));
    ASSERT_NO_FATAL_FAILURE(choose(second));

    document->roles().connectionLife().documentShouldDisconnect(true);
    ASSERT_FALSE(document->closing().hasConnection());
    document->reconnect(nullptr);
    QString asked;
    ASSERT_TRUE(answerMessageBox("Reconnect", &asked)) << asked.toStdString();
    ASSERT_WAIT_FOR_MS(document->session().connected.load(), 30000);
    waitForIdle();
    EXPECT_EQ(document->roles().browserRouting().browserViewController()->schemaSelection()->currentText(),
              second);
    EXPECT_EQ(readFrom(), second);

    // The tab framework keeps the document's state as JSON between runs.
    const QVariantMap stored =
        QJsonDocument::fromJson(
            QJsonDocument(QJsonObject::fromVariantMap(document->restorableDocumentInfo())).toJson())
            .object()
            .toVariantMap();
    closeDocumentWindow();
    ASSERT_NO_FATAL_FAILURE(openDocumentWindow());
    document->restoreDocumentWithInfo(stored);
    ASSERT_NO_FATAL_FAILURE(connectTo(target_));
    EXPECT_EQ(document->roles().browserController()->dataBrowserElementStore()->selectedSchema(), second);
    EXPECT_EQ(readFrom(), second);

    // What the restored document brought along does not override a later choice on the next reconnect.
    ASSERT_NO_FATAL_FAILURE(choose(own()));
    document->roles().connectionLife().documentShouldDisconnect(true);
    document->reconnect(nullptr);
    ASSERT_TRUE(answerMessageBox("Reconnect", &asked)) << asked.toStdString();
    ASSERT_WAIT_FOR_MS(document->session().connected.load(), 30000);
    waitForIdle();
    EXPECT_EQ(document->roles().browserController()->dataBrowserElementStore()->selectedSchema(), own());
    EXPECT_EQ(readFrom(), own());
}

VORN_FOR_EVERY_DATABASE(VornDocumentSchemaTest);

} // namespace
