// The text the grid shows for a number stores that very number again when typed into another row's cell:
// integers at the ends of their types (BIGINT beyond 2^53 whole), decimals with every digit, doubles and
// reals at their largest, smallest and subnormal, negative zero, and PostgreSQL's NaN and infinities.
// Each row's values and its copy's are compared by the database's own client.
#include "TypedRoads.h"

namespace
{
// The table is created, read and dropped under this one name.
const QString table = QStringLiteral("shown_numbers");

// Each entry is one typed column. Its values are indexed by row: values[0] belongs to row v1.
struct NumberColumn {
    QString name;
    QString type;
    // The value of each row, as an SQL literal: "v1", "v2", ...
    QStringList values;
};

class ResultsetShownNumbersTest : public TypedRoadsTest
{
public:
    // Every column in one list must have as many values as the first. rowCount reads only the
    // first, and showNumbers indexes every column by row. That gives four rows on PostgreSQL and
    // three elsewhere.
    std::vector<NumberColumn> numberColumns() const
    {
        const QString type = GetParam();
        if (type == "PostgreSQL")
            return {
                {"i2", "SMALLINT", {"32767", "-32768", "0", "1"}},
                {"i4", "INTEGER", {"2147483647", "-2147483648", "0", "1"}},
                {"i8", "BIGINT", {"9223372036854775807", "-9223372036854775808", "9007199254740993", "1"}},
                {"n",
                 "NUMERIC",
                 {"12345678901234567890.123456789012345678901", "-0.000000000000000000000000000001", "0.1",
                  "'NaN'"}},
                {"r", "REAL", {"3.4028235e38", "1.4e-45", "'-0'", "'NaN'"}},
                {"f", "DOUBLE PRECISION", {"1.7976931348623157e308", "4.9e-324", "'-0'", "'-Infinity'"}},
                {"g", "DOUBLE PRECISION", {"'Infinity'", "'NaN'", "2.2250738585072014e-308", "0.1"}},
            };
        if (type == "MySQL")
            return {
                {"ti", "TINYINT", {"127", "-128", "0"}},
                {"si", "SMALLINT", {"32767", "-32768", "0"}},
                {"mi", "MEDIUMINT", {"8388607", "-8388608", "0"}},
                {"i", "INT", {"2147483647", "-2147483648", "0"}},
                {"bi", "BIGINT", {"9223372036854775807", "-9223372036854775808", "9007199254740993"}},
                {"ub", "BIGINT UNSIGNED", {"18446744073709551615", "0", "9007199254740993"}},
                {"n",
                 "DECIMAL(65,30)",
                 {"99999999999999999999999999999999999.999999999999999999999999999999",
                  "-0.000000000000000000000000000001", "0.1"}},
                {"fl", "FLOAT", {"3e38", "-1.25", "1e-30"}},
                {"f", "DOUBLE", {"1.7976931348623157e308", "4.9e-324", "-2.2250738585072014e-308"}},
            };
        // Any parameter other than PostgreSQL or MySQL gets SQLite's columns.
        return {
            {"i", "INTEGER", {"9223372036854775807", "-9223372036854775808", "9007199254740993"}},
            {"r", "REAL", {"1.7976931348623157e308", "4.9e-324", "0.30000000000000004"}},
            {"n", "NUMERIC", {"12345678901234567890", "-0.000001", "0.1"}},
            {"d", "DOUBLE", {"-2.2250738585072014e-308", "1e22", "123456789012345.6"}},
        };
    }

    int rowCount() const { return int(numberColumns().front().values.size()); }

    // Each row of values ("v1", ...) and an empty row to type its texts into ("v1c").
    void showNumbers()
    {
        const QString type = GetParam();
        // The key is generated by the database, so the inserts name only tag and the number
        // columns.
        const QString key = type == "PostgreSQL" ? "id SERIAL PRIMARY KEY"
                            : type == "MySQL"    ? "id INT AUTO_INCREMENT PRIMARY KEY"
                                                 : "id INTEGER PRIMARY KEY";
        QStringList definitions{key, "tag VARCHAR(10)"};
        QStringList names;
        for (const NumberColumn &c : numberColumns()) {
            definitions << c.name + " " + c.type;
            names << c.name;
        }
        // For PostgreSQL this is one CREATE, then four filled rows v1 to v4, then four empty rows
        // v1c to v4c: eight rows in all.
        QStringList statements{QString("CREATE TABLE %1 (%2)").arg(table, definitions.join(", "))};
        for (int row = 0; row < rowCount(); ++row) {
            // The tag comes first, matching "tag" at the head of the column list.
            QStringList values{QString("'v%1'").arg(row + 1)};
            for (const NumberColumn &c : numberColumns())
                values << c.values.at(row);
            statements << QString("INSERT INTO %1 (tag, %2) VALUES (%3)")
                              .arg(table, names.join(", "), values.join(", "));
        }
        for (int row = 0; row < rowCount(); ++row)
            statements << QString("INSERT INTO %1 (tag) VALUES ('v%2c')").arg(table).arg(row + 1);
        ASSERT_NO_FATAL_FAILURE(showTable(table, statements));
    }

    // The row's values as the database's own client writes them (with each value's storage class on
    // SQLite, and a double with 17 digits).
    QString held(const QString &tag) const
    {
        // Each column is turned into text by the database itself. On SQLite the storage class is
        // prefixed, so an integer coming back as a real or as text would not compare equal.
        const QString type = GetParam();
        QStringList texts;
        for (const NumberColumn &c : numberColumns()) {
            if (type == "PostgreSQL")
                texts << c.name + "::text";
            else if (type == "MySQL")
                texts << "CAST(" + c.name + " AS CHAR)";
            else
                texts << QString("typeof(%1) || ':' || CASE typeof(%1) WHEN 'real' THEN printf('%!.17g', %1) "
                                 "ELSE %1 END")
                             .arg(c.name);
        }
        // One string holds the whole row, so comparing two rows' strings compares every column at
        // once.
        return readWithDatabaseClient(
            target_, QString("SELECT %1 FROM %2 WHERE tag = '%3'").arg(texts.join(", "), table, tag));
    }

    int rowTagged(const QString &tag) const
    {
        const QList<int> rows = rowsShowing("tag", tag);
        // Gives -1 when no row or more than one row shows the tag. Callers assert it is not
        // negative.
        return rows.size() == 1 ? rows.first() : -1;
    }
};

// Runs each test once per database parameter.
VORN_FOR_EVERY_DATABASE(ResultsetShownNumbersTest);
} // namespace

TEST_P(ResultsetShownNumbersTest, EveryShownNumberTypedIntoAnotherRowStoresTheSameValue)
{
    ASSERT_NO_FATAL_FAILURE(showNumbers());
    for (int row = 1; row <= rowCount(); ++row) {
        const QString tag = QString("v%1").arg(row);
        SCOPED_TRACE(tag.toStdString());
        for (const NumberColumn &c : numberColumns()) {
            // The rows are found again before each column is typed, after the previous column's
            // write.
            const int source = rowTagged(tag);
            const int target = rowTagged(tag + "c");
            ASSERT_GE(source, 0);
            ASSERT_GE(target, 0);
            SCOPED_TRACE((c.name + " shown as " + shown(source, c.name)).toStdString());
            // The exact text the grid shows in the source cell is typed into the same column of
            // the empty row.
            ASSERT_NO_FATAL_FAILURE(typeInLine(target, c.name, shown(source, c.name)));
        }
        const QString values = held(tag);
        // Without this check, two empty answers would pass as equal.
        EXPECT_FALSE(values.isEmpty());
        EXPECT_EQ(held(tag + "c").toStdString(), values.toStdString());
    }
    // Dropped at the end so the table does not stay on a server database for later tests.
    fixture_->root.execute("DROP TABLE " + table);
}

// Texts that are no plain decimal: as the grid shows them, they stay shortest and exact.
TEST_P(ResultsetShownNumbersTest, DoublesShowTheirShortestExactText)
{
    ASSERT_NO_FATAL_FAILURE(showNumbers());
    const QString type = GetParam();
    // The largest and smallest doubles sit in column r on SQLite and in column f on the other
    // databases, in rows v1 and v2.
    const QString f = type == "SQLite" ? "r" : "f";
    const int largest = rowTagged("v1");
    const int smallest = rowTagged("v2");
    ASSERT_GE(largest, 0);
    ASSERT_GE(smallest, 0);
    EXPECT_EQ(shown(largest, f).toStdString(), "1.7976931348623157E308");
    EXPECT_EQ(shown(smallest, f).toStdString(), "4.9E-324");
    if (type == "PostgreSQL") {
        // The value inserted as '-0' keeps its sign when shown.
        EXPECT_EQ(shown(rowTagged("v3"), "f").toStdString(), "-0.0");
        EXPECT_EQ(shown(rowTagged("v4"), "f").toStdString(), "-Infinity");
        EXPECT_EQ(shown(rowTagged("v1"), "g").toStdString(), "Infinity");
        EXPECT_EQ(shown(rowTagged("v2"), "g").toStdString(), "NaN");
        // The REAL maximum is shown with the shortest digits for a float, not a double's
        // expansion.
        EXPECT_EQ(shown(rowTagged("v1"), "r").toStdString(), "3.4028235E38");
        EXPECT_EQ(shown(rowTagged("v2"), "r").toStdString(), "1.4E-45");
    }
    fixture_->root.execute("DROP TABLE " + table);
}
