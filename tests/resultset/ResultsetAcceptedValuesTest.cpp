// A value the database takes can be typed into its cell, and reaches it as typed: PostgreSQL's NaN,
// infinities and negative zero of its floating point types, MariaDB's TIME at the top of its range and its
// BIT columns, SQLite's columns declared with a type of the user's own (JSON, STRING), which keep what they
// are given, and JSON with its spacing and key order where the type keeps them. Read by the database's own
// client.
#include "TypedRoads.h"

namespace
{
const QString table = QStringLiteral("accepted_values");

struct Accepted {
    QString name;
    QString type;
    QString typed;
    // What the database's own client reads of the column.
    QString expression;
    QString stored;
};

class ResultsetAcceptedValuesTest : public TypedRoadsTest
{
public:
    std::vector<Accepted> accepted() const
    {
        const QString json = R"({"b":1,  "a":[1, 2] })";
        const QString type = GetParam();
        if (type == "PostgreSQL")
            return {
                {"nan", "DOUBLE PRECISION", "NaN", "nan::text", "NaN"},
                {"inf", "DOUBLE PRECISION", "Infinity", "inf::text", "Infinity"},
                {"ninf", "REAL", "-Infinity", "ninf::text", "-Infinity"},
                {"nz", "DOUBLE PRECISION", "-0.0", "nz::text", "-0"},
                {"nn", "NUMERIC", "NaN", "nn::text", "NaN"},
                {"j", "JSON", json, "j::text", json},
            };
        if (type == "MySQL")
            return {
                {"t", "TIME(6)", "838:59:59.999999", "CAST(t AS CHAR)", "838:59:59.999999"},
                {"nt", "TIME(6)", "-838:59:59.999999", "CAST(nt AS CHAR)", "-838:59:59.999999"},
                {"b", "BIT(8)", "165", "b + 0", "165"},
                {"j", "JSON", json, "j", json},
            };
        return {
            {"j", "JSON", json, "typeof(j) || ':' || j", "text:" + json},
            {"s", "STRING", "s", "typeof(s) || ':' || s", "text:s"},
            {"r", "REAL", "1e-5", "typeof(r) || ':' || r", "real:1.0e-05"},
            {"u", "MONEY", "12.50", "typeof(u) || ':' || u", "real:12.5"},
        };
    }
};

VORN_FOR_EVERY_DATABASE(ResultsetAcceptedValuesTest);
} // namespace

TEST_P(ResultsetAcceptedValuesTest, AValueTheDatabaseTakesIsStoredAsTyped)
{
    const QString type = GetParam();
    const QString key = type == "SQLite" ? "id INTEGER PRIMARY KEY" : "id INT PRIMARY KEY";
    QStringList definitions{key};
    for (const Accepted &a : accepted())
        definitions << a.name + " " + a.type;
    ASSERT_NO_FATAL_FAILURE(
        showTable(table, {QString("CREATE TABLE %1 (%2)").arg(table, definitions.join(", ")),
                          QString("INSERT INTO %1 (id) VALUES (1)").arg(table),
                          QString("INSERT INTO %1 (id) VALUES (2)").arg(table)}));
    for (const Accepted &a : accepted()) {
        SCOPED_TRACE((a.type + " " + a.typed).toStdString());
        ASSERT_NO_FATAL_FAILURE(typeInLine(0, a.name, a.typed));
        EXPECT_EQ(readWithDatabaseClient(target_,
                                         QString("SELECT %1 FROM %2 WHERE id = 1").arg(a.expression, table))
                      .toStdString(),
                  a.stored.toStdString());
    }
    fixture_->root.execute("DROP TABLE " + table);
}
