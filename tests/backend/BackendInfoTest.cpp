// The info column's descriptions through the bridge: VornInfo per database, read with its typed client;
// and a table's primary key as every road reads it (the browser's table, the info column, the assistants).
#include "BackendTestSupport.h"
#include "client/VornAssistantClient.h"
#include "client/VornBrowserClient.h"
#include "client/VornInfoClient.h"
#include "client/VornResultset.h"
#include "client/VornRootClient.h"

#include <gtest/gtest.h>

#include <tuple>

namespace
{
// A schema beside the connection's own, and a table name that needs quoting.
const QString otherSchema = "vbk Other";
// The name holds a space, a dot and double quotes, so quoted() must double the quotes. It names a
// table in the default schema and, on PostgreSQL, one in otherSchema too.
const QString keyedOddName = "vbk Odd.\"Name\"";

// prepare() drops and recreates the test objects on root_, then takes the browser and its selected
// schema. The tests describe objects through these.
class BackendInfoTest : public ConnectedDatabaseTest
{
protected:
    void prepare() override
    {
        // Drop results are not checked; the creates after them are asserted.
        for (const QString &drop : drops())
            root_->execute(drop);
        for (const QString &sql : creates())
            ASSERT_TRUE(root_->run(sql)) << sql.toStdString();
        browser_ = root_->browser();
        ASSERT_TRUE(browser_);
        schema_ = browser_->selectedSchema();
    }

    // True for every database but SQLite.
    bool server() const { return GetParam() != "SQLite"; }

    // The quote character is doubled inside the name. On PostgreSQL and SQLite, vbk Odd."Name"
    // becomes "vbk Odd.""Name"""; on MySQL it becomes `vbk Odd."Name"`.
    QString quoted(const QString &name) const
    {
        if (GetParam() == "MySQL")
            return "`" + QString(name).replace("`", "``") + "`";
        return "\"" + QString(name).replace("\"", "\"\"") + "\"";
    }

    // The view goes before vbi_item, which it selects from, and vbi_item before vbi_parent, which
    // its foreign key references. On PostgreSQL the overloaded functions are dropped by signature,
    // and CASCADE removes otherSchema's tables with it.
    QStringList drops() const
    {
        QStringList sql{"DROP VIEW IF EXISTS vbi_view", "DROP TABLE IF EXISTS " + quoted("vbi.dot"),
                        "DROP TABLE IF EXISTS vbi_item", "DROP TABLE IF EXISTS vbi_parent",
                        "DROP TABLE IF EXISTS vbi_sales"};
        // vbi_add is created only on PostgreSQL and MySQL, which are exactly the server databases.
        if (server())
            sql << "DROP FUNCTION IF EXISTS vbi_add";
        if (GetParam() == "MySQL")
            sql << "DROP FUNCTION IF EXISTS vbi_pair"
                << "DROP PROCEDURE IF EXISTS vbi_pair";
        sql << "DROP TABLE IF EXISTS vbk_order"
            << "DROP TABLE IF EXISTS vbk_dropped"
            << "DROP TABLE IF EXISTS vbk_unique"
            << "DROP TABLE IF EXISTS " + quoted(keyedOddName);
        if (GetParam() == "PostgreSQL")
            sql << "DROP TABLE IF EXISTS vbk_parted"
                << "DROP FUNCTION IF EXISTS vbi_twice(integer)"
                << "DROP FUNCTION IF EXISTS vbi_twice(bigint)"
                << "DROP SCHEMA IF EXISTS " + quoted(otherSchema) + " CASCADE";
        return sql;
    }

    QStringList creates() const
    {
        // vbi_parent is created before the table whose foreign key references it. The index mixes
        // ascending and descending columns for the direction checks.
        QStringList sql{
            "CREATE TABLE vbi_parent (id INTEGER NOT NULL, CONSTRAINT vbi_parent_pk PRIMARY KEY (id))",
            "CREATE TABLE vbi_item (id INTEGER NOT NULL, code VARCHAR(20) DEFAULT 'x', parent INTEGER, "
            "CONSTRAINT vbi_item_pk PRIMARY KEY (id), CONSTRAINT vbi_item_code UNIQUE (code), "
            "CONSTRAINT vbi_item_parent FOREIGN KEY (parent) REFERENCES vbi_parent (id))",
            "CREATE INDEX vbi_item_idx ON vbi_item (parent ASC, code DESC)",
            "CREATE VIEW vbi_view AS SELECT id, code FROM vbi_item",
            // Dots in a table's and its elements' names must not confuse the browser's "table.name".
            "CREATE TABLE " + quoted("vbi.dot") +
                " (id INTEGER NOT NULL PRIMARY KEY, code VARCHAR(20), CONSTRAINT " + quoted("vbi.dot.uq") +
                " UNIQUE (code))",
            "CREATE INDEX " + quoted("vbi.dot.idx") + " ON " + quoted("vbi.dot") + " (code, id)"};
        if (GetParam() == "PostgreSQL")
            sql << "CREATE FUNCTION vbi_add(a integer, b integer) RETURNS integer LANGUAGE sql AS "
                   "'SELECT a + b'";
        if (GetParam() == "MySQL")
            sql << "CREATE FUNCTION vbi_add(a INT, b INT) RETURNS INT DETERMINISTIC RETURN a + b";
        return sql;
    }

    // A missing description is recorded as a failure but still returned, so callers can ASSERT on
    // it.
    VornInfoClientPtr describe(const QString &type, const QString &name)
    {
        VornInfoClientPtr info = browser_->elementDescription(schema_, type, name);
        EXPECT_TRUE(info) << type.toStdString() << " " << name.toStdString();
        return info;
    }

    // A description read the way the info column reads it: reserved, filled out, released.
    VornInfoClientPtr loaded(const QString &type, const QString &name)
    {
        VornInfoClientPtr info = describe(type, name);
        if (!info)
            return info;
        // EXPECT rather than ASSERT lets the reads below run even when the reservation fails. The
        // tests read these parts again after loaded() returns, with the root already released.
        EXPECT_TRUE(info->reserveForegroundRoot("Loading element information"));
        info->fillOutGenericInfo();
        info->columns();
        info->indexes();
        info->constraints();
        info->triggers();
        info->ddl();
        info->releaseReservedRoot();
        return info;
    }

    std::shared_ptr<VornBrowserClient> browser_;
    QString schema_;
};

VORN_FOR_EVERY_DATABASE(BackendInfoTest);

// Returns the first entry with that name. It returns an empty map when there is none, so a missing
// entry fails the comparisons instead of crashing.
QVariantMap byName(const QVariantList &entries, const QString &name)
{
    for (const QVariant &entry : entries) {
        if (entry.toMap().value("name").toString() == name)
            return entry.toMap();
    }
    return {};
}
} // namespace

// Right after describe(), the generic info already holds type, subtype and name. Each filledKey
// appears only after fillOutGenericInfo(). A view's subtype is "table" and a function's is
// "procedure".
TEST_P(BackendInfoTest, TypeAndSubtypeAtOnceTheRestAfterFillingOut)
{
    struct Case {
        QString type;
        QString name;
        QString subtype;
        QString filledKey; // a key only the database can answer
        QVariant filledValue;
        bool serverOnly;
    };
    const QList<Case> cases{
        {"TABLE", "vbi_item", "table", "primaryKeyColumns", QStringList{"id"}, false},
        {"VIEW", "vbi_view", "table", "", {}, false},
        {"INDEX", "vbi_item_idx", "index", "uniqueness", "NONUNIQUE", false},
        {"INDEX", "vbi_item_idx", "index", "tablename", "vbi_item", false},
        {"CONSTRAINT", "vbi_item_parent", "constraint", "referencetable", "vbi_parent", true},
        {"CONSTRAINT", GetParam() == "MySQL" ? "PRIMARY" : "vbi_item_pk", "constraint", "constraint_type",
         "P", false},
        {"FUNCTION", "vbi_add", "procedure", "", {}, true},
    };
    for (const Case &c : cases) {
        if (c.serverOnly && !server())
            continue;
        SCOPED_TRACE((c.type + " " + c.name).toStdString());
        VornInfoClientPtr info = describe(c.type, c.name);
        ASSERT_TRUE(info);
        const QVariantMap before = info->genericInfo();
        EXPECT_EQ(before.value("type").toString(), c.type);
        EXPECT_EQ(before.value("subtype").toString(), c.subtype);
        EXPECT_EQ(before.value("name").toString(), c.name);
        if (!c.filledKey.isEmpty()) {
            EXPECT_FALSE(before.contains(c.filledKey)) << "known before any database work";
        }
        ASSERT_TRUE(info->reserveForegroundRoot("Loading element information"));
        info->fillOutGenericInfo();
        info->releaseReservedRoot();
        if (!c.filledKey.isEmpty()) {
            const QVariant filled = info->genericInfo().value(c.filledKey);
            // String lists are compared as lists, not as variants.
            if (c.filledValue.typeId() == QMetaType::QStringList)
                EXPECT_EQ(filled.toStringList(), c.filledValue.toStringList());
            else
                EXPECT_EQ(filled, c.filledValue);
        }
    }
}

// What a description could contain follows from the object's type alone, with no database reads.
// Partitions apply only on the servers, and view triggers everywhere but MySQL.
TEST_P(BackendInfoTest, WhatAnObjectCanHaveIsKnownByItsType)
{
    VornInfoClientPtr table = describe("TABLE", "vbi_item");
    VornInfoClientPtr index = describe("INDEX", "vbi_item_idx");
    VornInfoClientPtr view = describe("VIEW", "vbi_view");
    ASSERT_TRUE(table && index && view);
    EXPECT_TRUE(table->couldContainIndexInfo());
    EXPECT_TRUE(table->couldContainConstraintInfo());
    EXPECT_TRUE(table->couldContainTriggerInfo());
    EXPECT_TRUE(table->couldContainDdlInfo());
    EXPECT_FALSE(table->couldContainIndexColumnInfo());
    EXPECT_EQ(table->couldContainPartitionInfo(), server());
    EXPECT_TRUE(index->couldContainIndexColumnInfo());
    EXPECT_FALSE(index->couldContainIndexInfo());
    EXPECT_FALSE(view->couldContainConstraintInfo());
    EXPECT_EQ(view->couldContainTriggerInfo(), GetParam() != "MySQL") << "MySQL has no triggers on views";
}

// A column carries NoNulls only when it is NOT NULL. code's default text contains x, perhaps
// quoted, and id has no default entry.
TEST_P(BackendInfoTest, ColumnsShowSizeDefaultAndNoNullsOnlyWhenNotNullable)
{
    VornInfoClientPtr info = loaded("TABLE", "vbi_item");
    ASSERT_TRUE(info);
    const QVariantList columns = info->columns();
    ASSERT_EQ(columns.size(), 3);
    const QVariantMap id = byName(columns, "id");
    const QVariantMap code = byName(columns, "code");
    const QVariantMap parent = byName(columns, "parent");
    EXPECT_TRUE(id.contains("NoNulls"));
    EXPECT_FALSE(code.contains("NoNulls"));
    EXPECT_FALSE(parent.contains("NoNulls"));
    EXPECT_EQ(code.value("size").toString(), "20");
    EXPECT_TRUE(code.value("default").toString().contains("x"))
        << code.value("default").toString().toStdString();
    EXPECT_FALSE(id.contains("default"));
}

// The result appears as a column named ___RETURN___ with no ptype. The three entries are that
// result and the parameters a and b.
TEST_P(BackendInfoTest, AFunctionsResultIsTheReturnColumnAndItsParametersHaveDirections)
{
    if (!server())
        GTEST_SKIP() << "SQLite has no stored functions";
    VornInfoClientPtr info = loaded("FUNCTION", "vbi_add");
    ASSERT_TRUE(info);
    const QVariantList columns = info->columns();
    const QVariantMap result = byName(columns, "___RETURN___");
    ASSERT_FALSE(result.isEmpty());
    EXPECT_FALSE(result.contains("ptype"));
    EXPECT_TRUE(result.value("type").toString().contains("int", Qt::CaseInsensitive));
    const QVariantMap a = byName(columns, "a");
    EXPECT_EQ(a.value("ptype").toString(), "IN");
    EXPECT_EQ(columns.size(), 3);
}

// PostgreSQL lists functions that share a name by their argument types; each such entry is described as
// the function it names.
TEST_P(BackendInfoTest, AFunctionListedWithItsArgumentTypesIsDescribedAsThatFunction)
{
    if (GetParam() != "PostgreSQL")
        GTEST_SKIP() << "only PostgreSQL's routines share names";
    for (const char *sql :
         {"CREATE FUNCTION vbi_twice(x integer) RETURNS integer LANGUAGE sql AS 'SELECT x * 2'",
          "COMMENT ON FUNCTION vbi_twice(integer) IS 'doubles'",
          "CREATE FUNCTION vbi_twice(x bigint) RETURNS bigint LANGUAGE sql AS 'SELECT x * 3'",
          "COMMENT ON FUNCTION vbi_twice(bigint) IS 'triples'"})
        ASSERT_TRUE(root_->run(sql)) << sql;
    // The type is taken from the listed name: "vbi_twice(integer)" gives "integer)" after the '(',
    // and chopped(1) leaves "integer".
    for (const auto &[name, comment, body] : {std::tuple{"vbi_twice(integer)", "doubles", "x * 2"},
                                              std::tuple{"vbi_twice(bigint)", "triples", "x * 3"}}) {
        SCOPED_TRACE(name);
        VornInfoClientPtr info = loaded("FUNCTION", name);
        ASSERT_TRUE(info);
        EXPECT_EQ(info->genericInfo().value("comment").toString(), QString(comment));
        EXPECT_TRUE(info->ddl().contains(body)) << info->ddl().toStdString();
        // Exactly one CREATE OR REPLACE FUNCTION means the other overload's definition is not
        // mixed in.
        EXPECT_EQ(info->ddl().count("CREATE OR REPLACE FUNCTION"), 1) << info->ddl().toStdString();
        const QString type = QString(name).section('(', 1).chopped(1);
        const QVariantList columns = info->columns();
        ASSERT_EQ(columns.size(), 2) << "its result and its one parameter, no other function's";
        EXPECT_EQ(byName(columns, "___RETURN___").value("type").toString(), type);
        EXPECT_EQ(byName(columns, "x").value("type").toString(), type);
        EXPECT_EQ(byName(columns, "x").value("ptype").toString(), "IN");
    }
}

// MariaDB keeps a function and a procedure of one name apart: each is described as itself.
TEST_P(BackendInfoTest, AFunctionAndAProcedureOfOneNameAreEachDescribedAsItself)
{
    if (GetParam() != "MySQL")
        GTEST_SKIP() << "a function and a procedure share a name on MariaDB";
    for (const char *sql : {"CREATE FUNCTION vbi_pair(a INT) RETURNS INT DETERMINISTIC COMMENT 'doubles' "
                            "RETURN a * 2",
                            "CREATE PROCEDURE vbi_pair(IN x INT, OUT y INT, INOUT z INT) COMMENT 'moves' "
                            "SET y = x"})
        ASSERT_TRUE(root_->run(sql)) << sql;
    // The function lists its result before its parameter. The procedure lists its three parameters
    // in declared order and has no result.
    const struct {
        const char *type;
        const char *comment;
        QStringList names;
    } cases[] = {{"FUNCTION", "doubles", {"___RETURN___", "a"}}, {"PROCEDURE", "moves", {"x", "y", "z"}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        VornInfoClientPtr info = loaded(c.type, "vbi_pair");
        ASSERT_TRUE(info);
        EXPECT_EQ(info->genericInfo().value("comment").toString(), QString(c.comment));
        QStringList names;
        for (const QVariant &column : info->columns())
            names << column.toMap().value("name").toString();
        EXPECT_EQ(names, c.names);
    }
}

TEST_P(BackendInfoTest, IndexesListTheirColumnsWithDirections)
{
    VornInfoClientPtr info = loaded("TABLE", "vbi_item");
    ASSERT_TRUE(info);
    const QVariantMap indexes = info->indexes();
    EXPECT_TRUE(indexes.value("names").toStringList().contains("vbi_item_idx"));
    // Index columns come as name and direction pairs: A for ascending, D for descending.
    EXPECT_EQ(indexes.value("columns").toMap().value("vbi_item_idx").toStringList(),
              (QStringList{"parent", "A", "code", "D"}));
    EXPECT_EQ(indexes.value("unicity").toMap().value("vbi_item_idx").toString(), "NONUNIQUE");
    // True for an index of this table, false for a name the table does not have.
    EXPECT_TRUE(info->canObtainInfoFor("vbi_item_idx", "INDEX"));
    EXPECT_FALSE(info->canObtainInfoFor("vbi_nothing", "INDEX"));

    VornInfoClientPtr index = loaded("INDEX", "vbi_item_idx");
    ASSERT_TRUE(index);
    QStringList names;
    for (const QVariant &column : index->columns())
        names << column.toMap().value("name").toString();
    // An index's own description lists only the column names, in index order.
    EXPECT_EQ(names, (QStringList{"parent", "code"}));
}

TEST_P(BackendInfoTest, ATablesOwnConstraintsComeBeforeThoseReferringToIt)
{
    VornInfoClientPtr item = loaded("TABLE", "vbi_item");
    ASSERT_TRUE(item);
    QStringList types;
    for (const QVariant &constraint : item->constraints())
        types << constraint.toMap().value("type").toString();
    // The table's own primary key comes first. EXT entries are foreign keys of other tables that
    // point at this one, and vbi_item has none.
    EXPECT_EQ(types.first(), "P");
    EXPECT_TRUE(types.contains("R"));
    EXPECT_FALSE(types.contains("EXT"));
    // SQLite names no foreign keys in its metadata; the servers keep the constraint's name.
    const QVariantMap reference = item->constraints().at(types.indexOf("R")).toMap();
    if (server()) {
        EXPECT_EQ(reference.value("name").toString(), "vbi_item_parent");
    }
    EXPECT_EQ(reference.value("othertable").toString(), "vbi_parent");
    EXPECT_EQ(reference.value("otherfirstcolumn").toString(), "id");
    EXPECT_EQ(reference.value("constraintColumns").toStringList(), QStringList{"parent"});
    EXPECT_TRUE(item->canObtainInfoFor("vbi_parent", "TABLE"));

    VornInfoClientPtr parent = loaded("TABLE", "vbi_parent");
    ASSERT_TRUE(parent);
    QStringList parentTypes;
    for (const QVariant &constraint : parent->constraints())
        parentTypes << constraint.toMap().value("type").toString();
    // vbi_parent's own key comes before the external entry for vbi_item's foreign key.
    EXPECT_EQ(parentTypes, (QStringList{"P", "EXT"}));
    const QVariantMap external = parent->constraints().last().toMap();
    EXPECT_EQ(external.value("othertable").toString(), "vbi_item");
}

TEST_P(BackendInfoTest, PartitionedTablesListTheirPartitions)
{
    if (!server())
        GTEST_SKIP() << "SQLite has no partitions";
    // PostgreSQL partitions by LIST with a default partition; MySQL partitions by RANGE with a
    // MAXVALUE partition.
    if (GetParam() == "PostgreSQL") {
        ASSERT_TRUE(root_->run("CREATE TABLE vbi_sales (region text, n integer) PARTITION BY LIST (region)"));
        ASSERT_TRUE(
            root_->run("CREATE TABLE vbi_sales_nl PARTITION OF vbi_sales FOR VALUES IN ('NL', 'BE')"));
        ASSERT_TRUE(root_->run("CREATE TABLE vbi_sales_rest PARTITION OF vbi_sales DEFAULT"));
    } else {
        ASSERT_TRUE(
            root_->run("CREATE TABLE vbi_sales (region VARCHAR(2), n INT) PARTITION BY RANGE (n) "
                       "(PARTITION vbi_low VALUES LESS THAN (10), PARTITION vbi_rest VALUES LESS THAN "
                       "MAXVALUE)"));
    }
    VornInfoClientPtr info = loaded("TABLE", "vbi_sales");
    ASSERT_TRUE(info);
    const QVariantMap generic = info->genericInfo();
    QStringList names, values;
    for (const QVariant &partition : generic.value("partitions").toList()) {
        names << partition.toMap().value("name").toString();
        values << partition.toMap().value("highValue").toString();
    }
    if (GetParam() == "PostgreSQL") {
        EXPECT_EQ(generic.value("partitioningType").toString(), "LIST");
        EXPECT_EQ(names, (QStringList{"vbi_sales_nl", "vbi_sales_rest"}));
        // For a LIST partition, highValue is the value list as written. For the default partition
        // it is DEFAULT, and for RANGE partitions it is the LESS THAN bound.
        EXPECT_EQ(values, (QStringList{"'NL', 'BE'", "DEFAULT"}));
    } else {
        EXPECT_EQ(generic.value("partitioningType").toString(), "RANGE");
        EXPECT_EQ(names, (QStringList{"vbi_low", "vbi_rest"}));
        EXPECT_EQ(values, (QStringList{"10", "MAXVALUE"}));
    }
}

TEST_P(BackendInfoTest, EveryKindHasItsDataDefinition)
{
    QList<QPair<QString, QString>> objects{
        {"TABLE", "vbi_item"}, {"VIEW", "vbi_view"}, {"INDEX", "vbi_item_idx"}};
    if (server())
        objects.append(qMakePair(QString("FUNCTION"), QString("vbi_add")));
    for (const auto &[type, name] : objects) {
        SCOPED_TRACE(type.toStdString());
        VornInfoClientPtr info = loaded(type, name);
        ASSERT_TRUE(info);
        const QString ddl = info->ddl();
        // Both checks ignore case, since databases may return the definition in their own letter
        // case.
        EXPECT_TRUE(ddl.contains(name, Qt::CaseInsensitive)) << ddl.toStdString();
        EXPECT_TRUE(ddl.contains("CREATE", Qt::CaseInsensitive)) << ddl.toStdString();
    }
}

TEST_P(BackendInfoTest, AnOwnConnectionReadsWhileTheRootIsBusy)
{
    // Another action holds root_, so a foreground reservation must fail, while a background one
    // reads on a connection of the description's own.
    ASSERT_TRUE(root_->reserveRoot("Another action"));
    VornInfoClientPtr info = describe("TABLE", "vbi_item");
    ASSERT_TRUE(info);
    EXPECT_FALSE(info->reserveForegroundRoot("Loading element information"));
    ASSERT_TRUE(info->reserveBackgroundRoot("Loading element information"));
    info->fillOutGenericInfo();
    EXPECT_EQ(info->columns().size(), 3);
    info->releaseReservedRoot();
    EXPECT_TRUE(root_->reserved()) << "the other action keeps its reservation";
    // After the description's connection ends, root_ is still released, and the description's root
    // must still report a connection.
    info->endConnection();
    root_->releaseReservedRoot();
    ASSERT_TRUE(info->root());
    EXPECT_TRUE(info->root()->hasConnection());
}

// A part the server does not give (the connection ended under the read) answers empty, and the
// description says why, once; a part that read says nothing.
TEST_P(BackendInfoTest, AFailedReadSaysWhyOnce)
{
    if (!server())
        GTEST_SKIP() << "a local file has no server to end the connection";
    // The server's id for root_'s session is read so that a second client can end exactly that
    // session.
    const QString id =
        valueOf(*root_, GetParam() == "PostgreSQL" ? "SELECT pg_backend_pid()" : "SELECT CONNECTION_ID()");
    VornInfoClientPtr info = describe("TABLE", "vbi_item");
    ASSERT_TRUE(info);
    ASSERT_TRUE(info->reserveForegroundRoot("Loading element information"));
    info->fillOutGenericInfo();
    EXPECT_TRUE(info->takeFailure().isNull()) << "what read says nothing";

    auto killer = connectedClient(1);
    ASSERT_TRUE(
        killer->run(GetParam() == "PostgreSQL" ? "SELECT pg_terminate_backend(" + id + ")" : "KILL " + id));
    // The columns were not read before the session ended. This read therefore reaches the server,
    // fails, and answers an empty list.
    EXPECT_TRUE(info->columns().isEmpty());
    const QString failure = info->takeFailure();
    EXPECT_FALSE(failure.isEmpty()) << "the read's failure is kept";
    EXPECT_TRUE(info->takeFailure().isNull()) << "and taken once";
    info->releaseReservedRoot();
}

TEST_P(BackendInfoTest, NoDescriptionWithoutAConnection)
{
    // With the connection ended, both lookups return null descriptions.
    root_->endConnection();
    EXPECT_FALSE(browser_->elementDescription(schema_, "TABLE", "vbi_item"));
    EXPECT_FALSE(browser_->elementDescriptionForReferringElement(schema_, "SYNONYM", "vbi_item"));
}

// The browser lists indexes, constraints and triggers under names of its own where they are unique only per
// table; the info of an element listed by the browser must find that element.
TEST_P(BackendInfoTest, ElementsListedByTheBrowserGiveTheirInfo)
{
    struct Case {
        QString type;
        QString ownName;
        QString table;
        QString filledKey;
        QVariant filledValue;
        QStringList columns;
    };
    const QList<Case> cases{
        {"INDEX", "vbi_item_idx", "vbi_item", "uniqueness", "NONUNIQUE", {"parent", "code"}},
        {"INDEX", "vbi.dot.idx", "vbi.dot", "uniqueness", "NONUNIQUE", {"code", "id"}},
        {"CONSTRAINT", "vbi_item_code", "vbi_item", "constraint_type", "U", {}},
        {"CONSTRAINT", "vbi.dot.uq", "vbi.dot", "constraint_type", "U", {}},
    };
    // The schema's types are asked for before its elements are listed.
    browser_->typesInSchema(schema_);
    for (const Case &c : cases) {
        SCOPED_TRACE((c.type + " " + c.ownName).toStdString());
        // SQLite's catalogue has no named constraints for the browser to list.
        if (c.type == "CONSTRAINT" && !server())
            continue;
        QStringList listed;
        // An element may be listed under its own name or as "table.name", so "vbi.dot.idx" may
        // appear as "vbi.dot.vbi.dot.idx". Exactly one listed name must match.
        for (const QString &name : browser_->elementsOfTypeInSchemaLike(c.type, schema_, ""))
            if (name == c.ownName || name.endsWith("." + c.ownName))
                listed << name;
        ASSERT_EQ(listed.size(), 1) << listed.join(", ").toStdString();
        const QString name = listed.first();
        VornInfoClientPtr info = loaded(c.type, name);
        ASSERT_TRUE(info);
        const QVariantMap generic = info->genericInfo();
        // The description keeps the listed name and still resolves the element's own table.
        EXPECT_EQ(generic.value("name").toString(), name);
        EXPECT_EQ(generic.value("tablename").toString(), c.table);
        EXPECT_EQ(generic.value(c.filledKey), c.filledValue);
        QStringList columns;
        for (const QVariant &column : info->columns())
            columns << column.toMap().value("name").toString();
        if (c.type == "INDEX") {
            EXPECT_EQ(columns, c.columns);
            EXPECT_FALSE(info->ddl().isEmpty());
        } else {
            EXPECT_EQ(generic.value("constraintColumns").toStringList(), QStringList{"code"});
        }
    }
}

TEST_P(BackendInfoTest, EveryRoadReadsATablesKeyInKeyOrder)
{
    // vbk_order's key (c, a) runs against column order. vbk_dropped's key follows a dropped
    // column. vbk_unique has only a UNIQUE constraint, so it has no primary key.
    QStringList sql{
        "CREATE TABLE vbk_order (a INTEGER NOT NULL, b VARCHAR(10), c INTEGER NOT NULL, PRIMARY KEY (c, a))",
        "CREATE TABLE vbk_dropped (gone INTEGER, id INTEGER NOT NULL PRIMARY KEY)",
        "ALTER TABLE vbk_dropped DROP COLUMN gone",
        "CREATE TABLE vbk_unique (id INTEGER NOT NULL UNIQUE, name VARCHAR(10))",
        "CREATE TABLE " + quoted(keyedOddName) + " (note VARCHAR(10), " + quoted("Key Col") +
            " VARCHAR(10) NOT NULL PRIMARY KEY)"};
    const bool postgres = GetParam() == "PostgreSQL";
    if (postgres) {
        const QString other = quoted(otherSchema);
        sql << "CREATE TABLE vbk_parted (id INTEGER NOT NULL, at DATE NOT NULL, PRIMARY KEY (id, at)) "
               "PARTITION BY RANGE (at)"
            << "CREATE SCHEMA " + other
            // The default schema's keyed name, without a key here: a lookup must not cross schemas.
            << "CREATE TABLE " + other + ".vbk_order (a INTEGER, b VARCHAR(10), c INTEGER)"
            << "CREATE TABLE " + other + "." + quoted(keyedOddName) + " (k INTEGER PRIMARY KEY, " +
                   quoted("Key Col") + " VARCHAR(10))";
    }
    for (const QString &statement : sql)
        ASSERT_TRUE(root_->run(statement)) << statement.toStdString();
    const std::shared_ptr<VornAssistantClient> assistant = VornAssistantClient::ofRoot(*root_);
    ASSERT_TRUE(assistant);

    struct Case {
        bool inOtherSchema;
        QString table;
        QStringList key;
        bool postgresOnly;
    };
    const QList<Case> cases{
        {false, "vbk_order", {"c", "a"}, false},   {false, "vbk_dropped", {"id"}, false},
        {false, "vbk_unique", {}, false},          {false, keyedOddName, {"Key Col"}, false},
        {false, "vbk_parted", {"id", "at"}, true}, {true, "vbk_order", {}, true},
        {true, keyedOddName, {"k"}, true},
    };
    for (const Case &c : cases) {
        if (c.postgresOnly && !postgres)
            continue;
        const QString schema = c.inOtherSchema ? otherSchema : schema_;
        SCOPED_TRACE((schema + "." + c.table).toStdString());

        browser_->selectElement(schema, "TABLE", c.table);
        ASSERT_TRUE(root_->lastActionSuccessful()) << root_->lastErrorMessage().toStdString();
        const VornResultsetPtr rows = root_->resultset();
        ASSERT_TRUE(rows);
        EXPECT_EQ(rows->primaryKeyColumnNames(), c.key) << "the browser's table";
        // The browser's table is read-only exactly when no key is found.
        EXPECT_EQ(rows->readOnly(), c.key.isEmpty());

        VornInfoClientPtr info = browser_->elementDescription(schema, "TABLE", c.table);
        ASSERT_TRUE(info);
        ASSERT_TRUE(info->reserveForegroundRoot("Loading element information"));
        info->fillOutGenericInfo();
        info->releaseReservedRoot();
        EXPECT_EQ(info->genericInfo().value("primaryKeyColumns").toStringList(), c.key) << "the info column";

        QStringList assisted;
        // The create assistants must give the same columns in the same key order.
        for (const PrimaryKeyColumn &column : assistant->primaryKeysForSchemaTable(schema, c.table))
            assisted << column.column;
        EXPECT_EQ(assisted, c.key) << "the create assistants";
    }
}
