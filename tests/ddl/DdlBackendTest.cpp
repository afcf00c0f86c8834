/*
 * Builds DDL scripts with the table, index, constraint, procedure and sequence builders and runs
 * them through the controller the way a create assistant does. It then checks the result in each
 * database's own catalogue. Each test of the parameterised fixture reads GetParam() to pick the
 * backend's catalogue SQL or to skip what that backend lacks. SetUp needs the base fixture's root
 * and controller, then drops whatever an earlier run left behind, and TearDown drops it again. Any
 * new object a test makes has to be added to cleanUp so that the next run's CREATE does not meet
 * it.
 */
#include "DdlBackendSupport.h"
#include "client/VornAssistantClient.h"
#include "client/VornBrowserClient.h"
#include "client/VornRootClient.h"
#include "ddl/ConstraintScript.h"
#include "ddl/DdlNaming.h"
#include "ddl/IndexScript.h"
#include "ddl/ProcedureScript.h"
#include "ddl/SequenceScript.h"
#include "ddl/TableScript.h"

// The built DDL run on each test database through the controller, and checked in its catalogue.
namespace
{

// Each instance runs against one database named by GetParam(); the builders and the catalogue
// reads share the assistant, the naming and the schema kept here.
class DdlBackendTest : public DdlDatabaseTest
{
protected:
    void SetUp() override
    {
        // The base fixture may skip or fail, and everything below needs its root and controller,
        // so SetUp stops early in either case.
        DdlDatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // ofRoot can give an empty pointer, and the assertion ends the test there rather than
        // crashing later.
        assistant = VornAssistantClient::ofRoot(*root);
        ASSERT_TRUE(assistant);
        naming = controller->naming();
        ASSERT_TRUE(naming);
        schema = root->browser()->selectedSchema();
        // Dropping before the test removes objects left by a run that never reached its TearDown,
        // which would make the CREATE statements fail.
        cleanUp();
    }
    void TearDown() override
    {
        // testRoot is empty when SetUp stopped early, and then there is nothing to drop.
        if (testRoot)
            cleanUp();
        DdlDatabaseTest::TearDown();
    }
    void cleanUp()
    {
        // Only these backends get stored code and sequences in the stored-code test, so only they
        // need them dropped.
        if (GetParam() == "PostgreSQL") {
            testRoot->execute("DROP FUNCTION IF EXISTS vddl_f()");
            testRoot->execute("DROP SEQUENCE IF EXISTS vddl_seq");
        }
        if (GetParam() == "MySQL")
            testRoot->execute("DROP PROCEDURE IF EXISTS vddl_p");
        dropTables({"lines", "orders", "a", "b"});
        // vddl_Keys is spelled in mixed case, so it is dropped quoted; unquoted, PostgreSQL folds
        // the name to lower case and would miss the table.
        testRoot->execute(GetParam() == "MySQL" ? "DROP TABLE IF EXISTS `vddl_Keys`"
                                                : "DROP TABLE IF EXISTS \"vddl_Keys\"");
    }

    // Runs the statements as a create assistant does: on a worker, inside the root's reservation.
    bool create(const QStringList &statements, QString *error)
    {
        // The root stays reserved while the worker runs and is released after the join whether or
        // not the script succeeded, so a failing script never leaves the root reserved for later
        // steps.
        EXPECT_TRUE(root->reserveRoot("Creating"));
        bool created = false;
        // The controller fills error with the failed statement's message, which the failure-path
        // test reads.
        JavaThread worker([&] { created = controller->executeCreateSql(statements, "Table", error); });
        worker.join();
        root->releaseReservedRoot();
        // created is read only after the join, so the worker's write is seen.
        return created;
    }
    void createOrders()
    {
        // The columns cover an autonumbered key, a sized VARCHAR with a quoted default, and a
        // reserved word; the apostrophe in the comment has to survive quoting in the statement
        // that sets it.
        const QVariantMap shared{
            {"schema", schema},
            {"name", name("orders")},
            {"comment", "Bob's orders"},
            {"columns",
             QVariantList{
                 QVariantMap{{"name", "id"}, {"type", "INTEGER"}, {"empty", 0}, {"autonumber", 1}},
                 QVariantMap{
                     {"name", "label"}, {"type", "VARCHAR"}, {"size", 20}, {"empty", 0}, {"default", "'x'"}},
                 // A reserved word as a column name.
                 QVariantMap{{"name", "order"}, {"type", "INTEGER"}, {"empty", 1}},
             }},
            {"keyColumns", QStringList{"id"}},
            {"constraints",
             QVariantList{QVariantMap{{"name", "vddl_uq"}, {"type", "unique"}, {"column", "label"}}}},
        };
        // The build gives both the statement list that is run and the text that is printed when
        // the run fails.
        const DdlScript script = TableScript::build(shared, *naming);
        QString error;
        ASSERT_TRUE(create(script.statements, &error)) << error.toStdString() << "\n"
                                                       << script.text.toStdString();
    }

    // The primary key columns of the schema that belong to the orders table.
    QList<PrimaryKeyColumn> ordersKeys() const
    {
        QList<PrimaryKeyColumn> keys;
        // An empty table name asks for the keys of every table in the schema, which is why the
        // list is filtered to orders.
        for (const PrimaryKeyColumn &key : assistant->primaryKeysForSchemaTable(schema, QString())) {
            if (key.table == name("orders"))
                keys << key;
        }
        return keys;
    }

    std::shared_ptr<VornAssistantClient> assistant;
    std::unique_ptr<DdlNaming> naming;
    QString schema;
};

TEST_P(DdlBackendTest, TableIsCreatedWithItsColumnsKeyAndComment)
{
    ASSERT_NO_FATAL_FAILURE(createOrders());
    EXPECT_EQ(assistant->searchableColumnNamesForSchemaAndTable(schema, name("orders")),
              (QStringList{"id", "label", "order"}));
    // Other test binaries share the server's schema: only this test's table counts.
    const QList<PrimaryKeyColumn> keys = ordersKeys();
    ASSERT_EQ(keys.size(), 1);
    EXPECT_EQ(keys.at(0).column, "id");
    // Asked by the table's own name, the assistant must give the same single key as the filtered
    // list.
    EXPECT_EQ(assistant->primaryKeysForSchemaTable(schema, name("orders")).size(), 1);
    // SQLite's table comment is not checked.
    if (GetParam() == "PostgreSQL") {
        EXPECT_EQ(firstValue("SELECT obj_description('vddl_orders'::regclass, 'pg_class')"), "Bob's orders");
    } else if (GetParam() == "MySQL") {
        EXPECT_EQ(firstValue("SELECT TABLE_COMMENT FROM information_schema.TABLES "
                             "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'vddl_orders'"),
                  "Bob's orders");
    }
    // The key numbers itself where the database has such a column.
    if (assistant->supportsAutoNumber()) {
        // id is left out of the INSERT: it succeeds only if the key numbers itself, and the first
        // row gets 1.
        ASSERT_TRUE(testRoot->run("INSERT INTO vddl_orders (label) VALUES ('first')"));
        EXPECT_EQ(firstValue("SELECT id FROM vddl_orders"), "1");
    }
}

TEST_P(DdlBackendTest, IndexIsCreatedOnTheTable)
{
    ASSERT_NO_FATAL_FAILURE(createOrders());
    // The index is unique, and its two columns run in opposite directions, one of them a reserved
    // word.
    QVariantMap shared{{"type", "UNIQUE"},
                       {"name", name("ix")},
                       {"table", name("orders")},
                       {"schema", schema},
                       {"columns", QVariantList{QVariantMap{{"name", "order"}, {"direction", "DESC"}},
                                                QVariantMap{{"name", "label"}, {"direction", "ASC"}}}}};
    // A chosen advanced option of the database, where it has one.
    const QStringList options = assistant->advancedIndexOptions();
    // The last choice is the one that writes an option clause, while the first writes nothing, as
    // the options test checks.
    if (!options.isEmpty())
        shared["options"] =
            QVariantMap{{options.first(), assistant->choicesForAdvancedOption(options.first()).last()}};
    const DdlScript script = IndexScript::build(shared, *naming);
    QString error;
    ASSERT_TRUE(create(script.statements, &error)) << error.toStdString() << "\n"
                                                   << script.text.toStdString();
    // MySQL's STATISTICS has a row per indexed column, two here, so DISTINCT leaves one name.
    const QString sql =
        GetParam() == "SQLite" ? "SELECT name FROM sqlite_master WHERE type = 'index' AND name = 'vddl_ix'"
        : GetParam() == "PostgreSQL" ? "SELECT indexname FROM pg_indexes WHERE indexname = 'vddl_ix'"
                                     : "SELECT DISTINCT INDEX_NAME FROM information_schema.STATISTICS "
                                       "WHERE TABLE_SCHEMA = DATABASE() AND INDEX_NAME = 'vddl_ix'";
    EXPECT_EQ(firstValue(sql), "vddl_ix");
}

TEST_P(DdlBackendTest, ForeignKeyConstraintReferencesAPrimaryKey)
{
    if (GetParam() == "SQLite")
        GTEST_SKIP() << "SQLite adds no constraints to an existing table";
    ASSERT_NO_FATAL_FAILURE(createOrders());
    // lines is made with plain SQL so that only the constraint comes from the builder.
    ASSERT_TRUE(testRoot->run("CREATE TABLE vddl_lines (id INTEGER, order_id INTEGER)"));
    const QList<PrimaryKeyColumn> keys = ordersKeys();
    // The referenced table and column are taken from the catalogue as the assistant lists them.
    ASSERT_FALSE(keys.isEmpty());
    const QVariantMap shared{{"name", name("fk")},
                             {"table", name("lines")},
                             {"schema", schema},
                             {"type", "FOREIGNKEY"},
                             {"columns", QStringList{"order_id"}},
                             {"references", QStringList{keys.at(0).table, keys.at(0).column}}};
    const DdlScript script = ConstraintScript::build(shared, *naming);
    QString error;
    ASSERT_TRUE(create(script.statements, &error)) << error.toStdString() << "\n"
                                                   << script.text.toStdString();
    const QString sql = GetParam() == "PostgreSQL"
                            ? "SELECT conname FROM pg_constraint WHERE conname = 'vddl_fk'"
                            : "SELECT CONSTRAINT_NAME FROM information_schema.TABLE_CONSTRAINTS "
                              "WHERE CONSTRAINT_SCHEMA = DATABASE() AND CONSTRAINT_NAME = 'vddl_fk'";
    EXPECT_EQ(firstValue(sql), "vddl_fk");
    // vddl_orders is empty, so no order 42 exists and the INSERT must fail.
    EXPECT_FALSE(testRoot->execute("INSERT INTO vddl_lines VALUES (1, 42)"))
        << "the key refuses a missing order";
}

TEST_P(DdlBackendTest, CatalogueNamesThatNeedQuotesAreQuoted)
{
    if (GetParam() == "SQLite")
        GTEST_SKIP() << "SQLite adds no constraints to an existing table";
    // A referenced table and key column in mixed case, the column a reserved word.
    const QString quote = GetParam() == "MySQL" ? "`" : "\"";
    // Quoted at creation, the names keep their case: vddl_Keys and Select.
    ASSERT_TRUE(
        testRoot->run(QString("CREATE TABLE %1vddl_Keys%1 (%1Select%1 INTEGER PRIMARY KEY)").arg(quote)));
    ASSERT_TRUE(testRoot->run("CREATE TABLE vddl_lines (id INTEGER, order_id INTEGER)"));
    QStringList references;
    for (const PrimaryKeyColumn &key : assistant->primaryKeysForSchemaTable(schema, QString())) {
        if (key.table == "vddl_Keys")
            references = {key.table, key.column};
    }
    // The catalogue gives the names in their exact case; the foreign key built from them only
    // succeeds if the script quotes both.
    ASSERT_EQ(references, (QStringList{"vddl_Keys", "Select"}));
    const QVariantMap shared{{"name", name("fk")},
                             {"table", name("lines")},
                             {"schema", schema},
                             {"type", "FOREIGNKEY"},
                             {"columns", QStringList{"order_id"}},
                             {"references", references}};
    QString error;
    const DdlScript script = ConstraintScript::build(shared, *naming);
    // EXPECT instead of ASSERT, so the INSERT check below still runs when the build fails.
    EXPECT_TRUE(create(script.statements, &error)) << error.toStdString() << "\n"
                                                   << script.text.toStdString();
    EXPECT_FALSE(testRoot->execute("INSERT INTO vddl_lines VALUES (1, 42)"))
        << "the key refuses a missing row";
}

TEST_P(DdlBackendTest, StoredCodeAndSequencesWhereTheDatabaseHasThem)
{
    // The builders for stored code and sequences also take the dialect.
    const DdlDialect dialect = controller->dialect();
    QString error;
    if (GetParam() == "PostgreSQL") {
        const DdlScript function = ProcedureScript::build(
            {{"TYPE", "FUNCTION"}, {"schema", schema}, {"name", "vddl_f"}, {"returnType", "integer"}},
            dialect, *naming);
        ASSERT_TRUE(create(function.statements, &error)) << error.toStdString();
        EXPECT_EQ(firstValue("SELECT proname FROM pg_proc WHERE proname = 'vddl_f'"), "vddl_f");
        // With start_default false, start_value 5 must reach the script: the first nextval below
        // gives 5 only then.
        const DdlScript sequence = SequenceScript::build({{"schema", schema},
                                                          {"name", "vddl_seq"},
                                                          {"start_default", false},
                                                          {"start_value", 5},
                                                          {"cycle_default", false},
                                                          {"cycle_value", "NOCYCLE"}},
                                                         dialect, *naming);
        ASSERT_TRUE(create(sequence.statements, &error)) << error.toStdString();
        EXPECT_EQ(firstValue("SELECT nextval('vddl_seq')"), "5");
    } else if (GetParam() == "MySQL") {
        const DdlScript procedure = ProcedureScript::build(
            {{"TYPE", "PROCEDURE"},
             {"schema", schema},
             {"name", "vddl_p"},
             {"parameters", QVariantList{QVariantMap{
                                {"name", "a"}, {"usage", "IN"}, {"type", "VARCHAR"}, {"size", "20"}}}}},
            dialect, *naming);
        ASSERT_TRUE(create(procedure.statements, &error))
            << error.toStdString() << procedure.text.toStdString();
        EXPECT_EQ(firstValue("SELECT ROUTINE_NAME FROM information_schema.ROUTINES "
                             "WHERE ROUTINE_SCHEMA = DATABASE() AND ROUTINE_NAME = 'vddl_p'"),
                  "vddl_p");
    } else {
        // The remaining backend must not offer creation of any of these kinds.
        for (const char *kind : {"PROCEDURE", "FUNCTION", "SEQUENCE", "CONSTRAINT", "PACKAGE"})
            EXPECT_FALSE(controller->supportCreateNew(kind)) << kind;
    }
}

TEST_P(DdlBackendTest, ScriptStopsAtTheFirstFailedStatementWithItsMessage)
{
    QString error;
    // The second statement repeats the first and fails; the third must never run.
    EXPECT_FALSE(create({"CREATE TABLE vddl_a (x INTEGER)", "CREATE TABLE vddl_a (x INTEGER)",
                         "CREATE TABLE vddl_b (x INTEGER)"},
                        &error));
    EXPECT_FALSE(error.isEmpty());
    // A null value means the count query failed because vddl_b was never made.
    EXPECT_TRUE(firstValue("SELECT count(*) FROM vddl_b").isNull()) << "the statement after the failure ran";
    if (GetParam() == "MySQL") {
        // DDL commits by itself there: the first table stands, and the message says so.
        EXPECT_EQ(firstValue("SELECT count(*) FROM vddl_a"), "0");
        EXPECT_TRUE(error.startsWith("The new table was created")) << error.toStdString();
    } else {
        // Transactional DDL: the failed script leaves nothing behind.
        EXPECT_TRUE(firstValue("SELECT count(*) FROM vddl_a").isNull());
        EXPECT_FALSE(error.startsWith("The new table was created")) << error.toStdString();
    }
    // The connection still works after the failed script.
    EXPECT_TRUE(create({"CREATE TABLE vddl_b (x INTEGER)"}, &error)) << error.toStdString();
}

// A create while a query's rows still stream on the connection (in a transaction of the cursor's own where
// the driver streams only inside one): the rows go first, and the script still succeeds or fails whole.
TEST_P(DdlBackendTest, ScriptAfterAStreamingQueryStillRunsWhole)
{
    // Gives the numbers 1 to 1000 as rows.
    const QString moreRowsThanAPortion =
        "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 1000) SELECT x FROM n";
    ASSERT_TRUE(testRoot->execute(moreRowsThanAPortion));
    // execute leaves the rows open on the root, and this checks that the query itself worked.
    ASSERT_TRUE(testRoot->lastActionSuccessful()) << testRoot->lastErrorMessage().toStdString();
    QString error;
    EXPECT_FALSE(create({"CREATE TABLE vddl_a (x INTEGER)", "CREATE TABLE vddl_a (x INTEGER)"}, &error));
    // After the create, the root holds no result set from the query.
    EXPECT_FALSE(testRoot->resultset()) << "the root still shows the query's rows";
    if (GetParam() == "MySQL")
        EXPECT_EQ(firstValue("SELECT count(*) FROM vddl_a"), "0");
    else
        EXPECT_TRUE(firstValue("SELECT count(*) FROM vddl_a").isNull()) << "half the script stands";

    // The second round streams rows again before a script that succeeds; both statements must run,
    // leaving vddl_b empty.
    ASSERT_TRUE(testRoot->execute(moreRowsThanAPortion));
    EXPECT_TRUE(create({"CREATE TABLE vddl_b (x INTEGER)", "CREATE INDEX vddl_b_x ON vddl_b (x)"}, &error))
        << error.toStdString();
    EXPECT_EQ(firstValue("SELECT count(*) FROM vddl_b"), "0");
}

TEST_P(DdlBackendTest, UnknownOrUnchosenOptionsWriteNothing)
{
    const QStringList options = assistant->advancedOptions();
    // An unknown option name writes nothing, even when its value is SQL.
    EXPECT_EQ(assistant->scriptForOptions({{"no such option", "DROP TABLE x"}}), "");
    for (const QString &option : options) {
        const QStringList choices = assistant->choicesForAdvancedOption(option);
        ASSERT_FALSE(choices.isEmpty()) << option.toStdString();
        EXPECT_EQ(assistant->scriptForOptions({{option, choices.first()}}), "") << option.toStdString();
        // A value that is not among the option's choices writes nothing, so free text never
        // reaches the script.
        EXPECT_EQ(assistant->scriptForOptions({{option, "; DROP TABLE x"}}), "") << option.toStdString();
        EXPECT_FALSE(assistant->scriptForOptions({{option, choices.last()}}).isEmpty())
            << option.toStdString();
    }
}

// Runs every test of this fixture once per database.
VORN_FOR_EVERY_DATABASE(DdlBackendTest);

} // namespace
