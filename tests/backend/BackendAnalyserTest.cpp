// Execution plans through the bridge: the root's analyser per database, read with its typed client.
#include "BackendTestSupport.h"
#include "client/VornAnalyserClient.h"
#include "client/VornResultset.h"
#include "client/VornRootClient.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// Runs once per database through VORN_FOR_EVERY_DATABASE. Before each test, prepare() rebuilds two
// small tables, so every test starts from the same 2 orders and 3 lines, and then takes the
// analyser from the root.
class BackendAnalyserTest : public ConnectedDatabaseTest
{
protected:
    void prepare() override
    {
        // The drops let a run start from fresh tables even after an earlier run left them behind.
        // IF EXISTS keeps a first run from failing, and their results are not checked.
        root_->execute("DROP TABLE IF EXISTS vba_line");
        root_->execute("DROP TABLE IF EXISTS vba_order");
        // Each statement must succeed. A failing one ends prepare() before the analyser is taken,
        // and the message shows the SQL that failed.
        for (const QString &sql :
             {QString("CREATE TABLE vba_order (id INTEGER NOT NULL PRIMARY KEY, customer VARCHAR(20))"),
              QString(
                  "CREATE TABLE vba_line (id INTEGER NOT NULL PRIMARY KEY, order_id INTEGER, qty INTEGER)"),
              QString("INSERT INTO vba_order VALUES (1, 'a'), (2, 'b')"),
              QString("INSERT INTO vba_line VALUES (1, 1, 5), (2, 1, 6), (3, 2, 7)")})
            ASSERT_TRUE(root_->run(sql)) << sql.toStdString();
        // Taken only after the tables and rows exist, so every plan below reads real objects.
        analyser_ = root_->analyse();
        ASSERT_TRUE(analyser_);
    }

    // Every step of the tree, depth first.
    static void walk(const QVariantMap &step, const std::function<void(const QVariantMap &)> &visit)
    {
        visit(step);
        for (const QVariant &child : step.value("children").toList())
            walk(child.toMap(), visit);
    }

    // Collects every OBJECT_NAME in the tree, lowercased so the checks don't depend on the case a
    // database reports. Steps with no name are skipped, and a table named twice appears twice.
    static QStringList objectNames(const QVariantMap &plan)
    {
        QStringList names;
        walk(plan, [&](const QVariantMap &step) {
            const QString name = step.value("info").toMap().value("OBJECT_NAME").toString();
            if (!name.isEmpty())
                names << name.toLower();
        });
        return names;
    }

    std::shared_ptr<VornAnalyserClient> analyser_;
};

VORN_FOR_EVERY_DATABASE(BackendAnalyserTest);
} // namespace

TEST_P(BackendAnalyserTest, AJoinGivesATreeUnderTheStatementNamingBothTables)
{
    EXPECT_TRUE(root_->analysisSupported());
    EXPECT_TRUE(analyser_->planTableAvailable()) << "only Oracle keeps plans in a table";
    // Without aliases: SQLite and MariaDB name a table by its alias where it has one.
    const QString sql =
        "SELECT customer, qty FROM vba_order JOIN vba_line ON vba_line.order_id = vba_order.id "
        "WHERE qty > 5 ORDER BY customer";
    const QVariantMap plan = analyser_->getPlanTable(sql);
    ASSERT_TRUE(root_->lastActionSuccessful()) << root_->lastErrorMessage().toStdString();
    // The root step stands for the statement itself; the joined tables appear only in the steps
    // below it.
    EXPECT_EQ(plan.value("info").toMap().value("OPERATION").toString(), "SELECT STATEMENT");
    ASSERT_FALSE(plan.value("children").toList().isEmpty());
    const QStringList names = objectNames(plan);
    EXPECT_TRUE(names.contains("vba_order")) << names.join(", ").toStdString();
    EXPECT_TRUE(names.contains("vba_line")) << names.join(", ").toStdString();
    walk(plan, [](const QVariantMap &step) {
        const QVariantMap info = step.value("info").toMap();
        EXPECT_FALSE(info.value("OPERATION").toString().isEmpty()) << "every step names what it does";
        // Every value of a step's info, estimates included, must arrive as a string, whatever type
        // the database gave it.
        for (auto it = info.cbegin(); it != info.cend(); ++it)
            EXPECT_EQ(it.value().typeId(), QMetaType::QString) << it.key().toStdString();
    });
    // The analyser keeps the text it last explained, unchanged.
    EXPECT_EQ(analyser_->query(), sql);
}

TEST_P(BackendAnalyserTest, AFullScanAndItsEstimatesReadAsTheAnalyserShowsThem)
{
    const QVariantMap plan = analyser_->getPlanTable("SELECT * FROM vba_line");
    ASSERT_TRUE(root_->lastActionSuccessful()) << root_->lastErrorMessage().toStdString();
    QVariantMap scan;
    walk(plan, [&](const QVariantMap &step) {
        const QVariantMap info = step.value("info").toMap();
        if (info.value("OBJECT_NAME").toString().toLower() == "vba_line")
            scan = info;
    });
    ASSERT_FALSE(scan.isEmpty());
    // Each database names a full scan in its own words. Every database other than PostgreSQL and
    // MySQL must report it as SCAN with FULL.
    if (GetParam() == "PostgreSQL") {
        EXPECT_EQ(scan.value("OPERATION"), "Seq Scan");
        EXPECT_TRUE(scan.contains("COST") && scan.contains("CARDINALITY") && scan.contains("BYTES"));
    } else if (GetParam() == "MySQL") {
        EXPECT_EQ(scan.value("OPERATION"), "TABLE ACCESS");
        EXPECT_EQ(scan.value("OPTIONS"), "ALL");
        EXPECT_TRUE(scan.contains("CARDINALITY"));
    } else {
        EXPECT_EQ(scan.value("OPERATION"), "SCAN");
        EXPECT_EQ(scan.value("OPTIONS"), "FULL");
    }
}

TEST_P(BackendAnalyserTest, ExplainingAChangeLeavesTheDataAlone)
{
    // A change is explained, never run, on a connection that commits by itself. A text of more than one
    // statement is refused before anything is sent: pgjdbc would send every statement of it, SQLite's
    // driver would explain the first and leave out the rest, MariaDB's server refuses it.
    const struct {
        QString sql;
        bool explained;
    } cases[] = {
        {"DELETE FROM vba_line WHERE qty > 5", true},
        {"SELECT ';' AS mark;", true},
        {"SELECT 1; DELETE FROM vba_line WHERE qty > 5", false},
        {"SELECT 1 /* ; */ -- ;\n; DELETE FROM vba_line", false},
    };
    // Each case also checks the row count afterwards. If the DELETE were run rather than
    // explained, it would remove the rows with qty 6 and 7, leaving 1 row instead of 3.
    for (const auto &c : cases) {
        analyser_->getPlanTable(c.sql);
        EXPECT_EQ(root_->lastActionSuccessful(), c.explained)
            << c.sql.toStdString() << ": " << root_->lastErrorMessage().toStdString();
        // For MySQL only the failure itself is checked; the wording of its message is left to the
        // server.
        if (!c.explained && GetParam() != "MySQL") {
            EXPECT_TRUE(root_->lastErrorMessage().contains("more than one statement"))
                << root_->lastErrorMessage().toStdString();
        }
        ASSERT_TRUE(root_->execute("SELECT COUNT(*) AS n FROM vba_line"));
        // Row 1 of the result holds the count. Here 3 means all of prepare()'s lines are still
        // there.
        EXPECT_EQ(root_->resultset()->rowValues(1).value("n").toInt(), 3) << c.sql.toStdString();
    }
}

TEST_P(BackendAnalyserTest, AStatementTheDatabaseRefusesFailsWithItsMessage)
{
    const QVariantMap plan = analyser_->getPlanTable("SELECT amount FROM vba_missing");
    EXPECT_TRUE(plan.isEmpty());
    EXPECT_FALSE(root_->lastActionSuccessful());
    EXPECT_TRUE(root_->lastErrorMessage().contains("vba_missing", Qt::CaseInsensitive))
        << root_->lastErrorMessage().toStdString();
    // A text of blanks only has no statement to explain, and that must count as a failure rather
    // than an empty success.
    analyser_->getPlanTable("   ");
    EXPECT_FALSE(root_->lastActionSuccessful()) << "nothing to analyse is no success";
    analyser_->createPlanTable("SYSTEM", "secret", "", "", "");
    EXPECT_FALSE(root_->lastActionSuccessful()) << "only Oracle keeps a plan table to create";
}
