// Every kind of value a user keeps, exported to CSV, to an XLSX workbook and to SQL INSERT statements,
// then imported (or the statements run, through our connection and with the database's own
// command-line client) into an empty copy of its table, on every database; each cell of the copy must
// equal the original's, compared as the database itself writes the value.
#include "ExportTestSupport.h"
#include "ImportOwner.h"
#include "WaitFor.h"

#include "bridge/ThreadController.h"
#include "platform/Bundle.h"
#include "transfer/CSVExporter.h"
#include "transfer/ImportController.h"
#include "transfer/SqlExporter.h"
#include "transfer/XLSXExporter.h"

#include <QProcess>
#include <QRegularExpression>

#include <ctime>

using namespace ExportTestSupport;

namespace
{

// A zone with daylight saving time, set before the Java VM starts so that both sides share it: the
// hour the clock repeats and the hour it skips are among the values.
const bool amsterdam = [] {
    // Runs once during static initialisation, before any test. The flag it returns exists only so
    // that SetUp can assert on it.
    qputenv("TZ", "Europe/Amsterdam");
    tzset();
    return true;
}();

// Csv and Xlsx go through the import assistant. Sql runs the exported statements over the test's
// connection, and SqlInClient feeds the same file to the database's command-line client.
enum class Format { Csv, Xlsx, Sql, SqlInClient };

// Names the format in failure messages; SqlInClient leaves the switch and reaches the final
// return.
std::string formatName(Format format)
{
    switch (format) {
    case Format::Csv:
        return "CSV";
    case Format::Xlsx:
        return "XLSX";
    case Format::Sql:
        return "SQL";
    case Format::SqlInClient:
        break;
    }
    return "SQL in the database's own client";
}

// One column of the table: its type on each database (empty: the database has no such column).
struct Column {
    const char *name;
    const char *postgres;
    const char *mysql;
    const char *sqlite;
};

// ubig exists only on MySQL, so elsewhere it is left out of both tables and of every INSERT. The
// order of this list must match the order of the values in tableRows.
const Column columns[] = {
    {"id", "INTEGER PRIMARY KEY", "INTEGER PRIMARY KEY", "INTEGER PRIMARY KEY"},
    {"txt", "VARCHAR(200)", "VARCHAR(200)", "VARCHAR(200)"},
    {"memo", "TEXT", "TEXT", "TEXT"},
    {"big", "BIGINT", "BIGINT", "BIGINT"},
    {"ubig", "", "BIGINT UNSIGNED", ""},
    {"num", "NUMERIC(40,20)", "DECIMAL(40,20)", "NUMERIC"},
    {"dbl", "DOUBLE PRECISION", "DOUBLE", "DOUBLE"},
    {"day", "DATE", "DATE", "DATE"},
    {"ts", "TIMESTAMP(6)", "DATETIME(6)", "TIMESTAMP"},
    {"tstz", "TIMESTAMPTZ", "TIMESTAMP(6) NULL", "DATETIME"},
    {"tm", "TIME", "TIME(6)", "TIME"},
    {"flag", "BOOLEAN", "BOOLEAN", "BOOLEAN"},
    {"bin", "BYTEA", "LONGBLOB", "BLOB"},
};

// A text value; "\r" in it is written the way each database's SQL takes it.
struct Text {
    QString value;
};
// A value written as the SQL literal it is (a number, a typed date); "NULL" for none.
struct Literal {
    QString postgres;
    QString mysql;
    QString sqlite;
};

// The same literal text on every database, for example same("1") gives 1 on all three.
Literal same(const QString &sql)
{
    return {sql, sql, sql};
}

// Builds each database's blob literal from hex: decode('00FF10', 'hex') on PostgreSQL and
// X'00FF10' on the other two.
Literal bytes(const QString &hex)
{
    return {"decode('" + hex + "', 'hex')", "X'" + hex + "'", "X'" + hex + "'"};
}

Literal moment(const QString &postgres, const QString &mysql, const QString &sqlite)
{
    // Wraps each database's date or time text in single quotes, except the word NULL, which stays
    // bare.
    const auto quoted = [](const QString &text) { return text == "NULL" ? text : "'" + text + "'"; };
    return {quoted(postgres), quoted(mysql), quoted(sqlite)};
}

using Value = std::variant<Text, Literal>;

// The rows, one value per column of the table above, in order.
QList<QList<Value>> tableRows()
{
    // Each row holds one value per entry of columns, including ubig; insert skips the values of
    // columns this database lacks.
    const Literal null = same("NULL");
    const QString longText = "A text longer than the preview shows, so that no reader ever cuts it: "
                             "0.1 1,5 2024-03-01";
    // Row 1 is all NULL apart from its id. Row 2 holds empty texts, zeros and an empty blob. Rows
    // 3 and 4 hold the 64-bit integer limits, fully used decimals and carriage returns. The later
    // rows hold non-ASCII text, padding, leap days and texts that look like NULL or a date.
    return {
        {same("1"), null, null, null, null, null, null, null, null, null, null, null, null},
        {same("2"), Text{""}, Text{""}, same("0"), same("0"), same("0"), same("0.1"),
         moment("2024-01-01", "2024-01-01", "2024-01-01"),
         moment("2024-03-01 00:00:00", "2024-03-01 00:00:00", "2024-03-01 00:00:00"),
         moment("2024-10-27 02:30:00+02", "2024-10-27 02:30:00", "2024-10-27 02:30:00+02:00"),
         moment("00:00:00", "00:00:00", "00:00:00"), Literal{"FALSE", "FALSE", "0"}, bytes("")},
        {same("3"), Text{"say \"hi\", then; go|now 'quoted'"}, Text{longText}, same("9223372036854775807"),
         same("18446744073709551615"), same("12345678901234567890.12345678901234567890"), same("1e-10"),
         moment("1899-12-31", "1899-12-31", "1899-12-31"),
         moment("2024-03-01 10:20:30.5", "2024-03-01 10:20:30.5", "2024-03-01 10:20:30.5"),
         moment("2024-10-27 02:30:00+01", "2024-10-27 03:30:00", "2024-10-27 02:30:00+01:00"),
         moment("13:45:30.5", "13:45:30.5", "13:45:30.5"), Literal{"TRUE", "TRUE", "1"}, bytes("00FF10")},
        {same("4"), Text{"a\rb"}, Text{"c\r\nd\ne\r"}, same("-9223372036854775808"), same("1"),
         same("-0.00000000000000000001"), same("1.5e300"), moment("1000-01-01", "1000-01-01", "1000-01-01"),
         moment("1999-12-31 23:59:59.123", "1999-12-31 23:59:59.123", "1999-12-31 23:59:59.123"),
         moment("2024-03-01 10:20:30.123456+00", "2024-03-01 10:20:30.123456", "2024-03-01T10:20:30.123456Z"),
         moment("24:00:00", "838:59:59", "24:00:00"), null, bytes("0D0A")},
        {same("5"), Text{"tab\there ünï 日本 😀"}, Text{"  padded  "}, same("1"), null, same("0.5"),
         same("3.141592653589793"), moment("2024-02-29", "2024-02-29", "2024-02-29"),
         moment("2024-03-31 02:30:00.123456", "2024-03-31 02:30:00.123456", "2024-03-31 02:30:00.123456"),
         moment("1969-07-20 20:17:40-05", "2038-01-19 03:14:07.999999", "1969-07-20 20:17:40-05:00"),
         moment("23:59:59.999999", "-838:59:59", "23:59:59.999999"), Literal{"TRUE", "TRUE", "1"},
         bytes("6162")},
        {same("6"), Text{"NULL"}, Text{"01-03-2024"}, same("-1"), null, same("1"), same("-2.5e-300"),
         moment("2000-02-29", "2000-02-29", "2000-02-29"),
         moment("1900-01-01 00:00:00", "1900-01-01 00:00:00", "1900-01-01 00:00:00"), null,
         moment("12:00:00", "12:00:00", "12:00"), Literal{"FALSE", "FALSE", "0"}, null},
    };
}

class RoundTripMatrixTest : public ExportDatabaseTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(amsterdam);
        ExportDatabaseTest::SetUp();
        // Stops when the base class skipped this database or already failed, because the tables
        // below cannot be set up then.
        if (IsSkipped() || HasFatalFailure())
            return;
        Bundle::setMainBundlePrefix(qEnvironmentVariable("VORN_BUILD_DIR"));
        // The grid shows a coarse form (a two-digit year, no time); files must not.
        RootSettings coarse;
        coarse.supportFolder = QDir::tempPath();
        coarse.timestampFormat = "dd-MM-yy";
        root_->initRoot(coarse);
        // Both tables are dropped and recreated, so each test starts with the six rows in
        // vrm_values and an empty vrm_copy. The DROP's result is not checked, because the table
        // may not exist yet.
        for (const char *table : {"vrm_values", "vrm_copy"}) {
            run(*root_, QString("DROP TABLE IF EXISTS ") + table);
            ASSERT_TRUE(run(*root_, createTable(table)));
        }
        for (const QList<Value> &row : tableRows())
            ASSERT_TRUE(run(*root_, insert(row)));
    }
    void TearDown() override
    {
        // Drops the tables only when a root exists; the second-schema test removes its own schema
        // itself.
        if (root_) {
            run(*root_, "DROP TABLE IF EXISTS vrm_values");
            run(*root_, "DROP TABLE IF EXISTS vrm_copy");
        }
    }

    // An empty type string means the column does not exist on this database.
    const char *typeOf(const Column &column) const
    {
        return isPostgres() ? column.postgres : isMySQL() ? column.mysql : column.sqlite;
    }

    QList<const Column *> tableColumns() const
    {
        QList<const Column *> present;
        for (const Column &column : columns) {
            // An empty type's first character is the terminator, so columns absent on this
            // database are skipped.
            if (*typeOf(column))
                present.append(&column);
        }
        return present;
    }

    QString createTable(const QString &table) const
    {
        QStringList definitions;
        for (const Column *column : tableColumns())
            definitions << QString(column->name) + " " + typeOf(*column);
        return "CREATE TABLE " + table + " (" + definitions.join(", ") + ")";
    }

    QString sqlText(const QString &value) const
    {
        // Single quotes are doubled first. Text without a carriage return needs nothing more.
        const QString quoted = QString(value).replace("'", "''");
        if (!value.contains('\r'))
            return "'" + quoted + "'";
        // PostgreSQL needs an E'' string and MySQL a backslash escape for \r, and both first
        // double any existing backslashes.
        if (isPostgres())
            return "E'" + QString(quoted).replace("\\", "\\\\").replace("\r", "\\r") + "'";
        if (isMySQL())
            return "'" + QString(quoted).replace("\\", "\\\\").replace("\r", "\\r") + "'";
        // SQLite has no escapes, so each \r splits the literal around char(13); for example a\rb
        // becomes 'a' || char(13) || 'b'.
        return "'" + QString(quoted).replace("\r", "' || char(13) || '") + "'";
    }

    QString insert(const QList<Value> &row) const
    {
        QStringList names;
        QStringList values;
        // Pairs each value with columns[i] by index, so a row's order must follow the columns
        // list. Text goes through sqlText, and a Literal uses this database's form.
        for (qsizetype i = 0; i < row.size(); ++i) {
            if (!*typeOf(columns[i]))
                continue;
            names << columns[i].name;
            if (const Text *text = std::get_if<Text>(&row[i])) {
                values << sqlText(text->value);
            } else {
                const Literal &literal = std::get<Literal>(row[i]);
                values << (isPostgres() ? literal.postgres : isMySQL() ? literal.mysql : literal.sqlite);
            }
        }
        return "INSERT INTO vrm_values (" + names.join(", ") + ") VALUES (" + values.join(", ") + ")";
    }

    // Each column as the database writes its value, exactly: every digit, the type SQLite keeps.
    QString exactly(const Column &column) const
    {
        const QString name = column.name;
        // ::text gives the value exactly as the server prints it.
        if (isPostgres())
            return name + "::text";
        if (isMySQL())
            return QString(column.mysql).contains("BLOB") ? "HEX(" + name + ")"
                                                          : "CAST(" + name + " AS CHAR)";
        // SQLite stores a type per value, so each cell is prefixed with its storage class. Reals
        // are printed to 17 significant digits and blobs as hex, so integer 1 reads integer:1, and
        // NULL stays NULL because concatenation with NULL yields NULL.
        return "typeof(" + name + ") || ':' || CASE typeof(" + name + ") WHEN 'real' THEN printf('%!.17g', " +
               name + ") WHEN 'blob' THEN hex(" + name + ") ELSE " + name + " END";
    }

    // The cells of the table, by row id and column name.
    QMap<QString, QMap<QString, QString>> cells(const QString &table)
    {
        QStringList expressions;
        const QList<const Column *> present = tableColumns();
        for (const Column *column : present)
            expressions << exactly(*column);
        QMap<QString, QMap<QString, QString>> rows;
        // The id column goes through exactly as well, so on SQLite the row keys look like
        // integer:1, which still match between original and copy.
        auto cursor = VornExportCursorClient::forQuery(*root_, "SELECT " + expressions.join(", ") + " FROM " +
                                                                   table + " ORDER BY id");
        EXPECT_TRUE(cursor && cursor->begin());
        while (auto batch = cursor->nextRows()) {
            for (int row = 0; row < batch->rowCount(); ++row) {
                QMap<QString, QString> values;
                for (int i = 0; i < present.size(); ++i) {
                    const QString text = batch->cell(row, i).string();
                    // SQL NULL becomes <null> so that it never equals an empty string.
                    values.insert(present[i]->name, text.isNull() ? "<null>" : text);
                }
                rows.insert(values.value("id"), values);
            }
        }
        cursor->close();
        return rows;
    }

    QString exportTo(AbstractExporter &exporter, const QString &fileName)
    {
        const QString sql = "SELECT * FROM vrm_values ORDER BY id";
        // This first cursor only supplies the column names and types for the export options. A
        // second cursor over the same query then feeds the exporter.
        auto probe = VornExportCursorClient::forQuery(*root_, sql);
        EXPECT_TRUE(probe && probe->begin());
        ExportRun exportRun;
        exportRun.options.loadColumns(probe->columnNames(), probe->columnTypes());
        probe->close();
        auto cursor = VornExportCursorClient::forQuery(*root_, sql);
        exportRun.cursor = cursor.get();
        // The file goes into output_; the cancel callback never cancels.
        exportRun.temporaryFile = output_.filePath(fileName);
        exportRun.cancelled = [] { return false; };
        exporter.runForExport(exportRun);
        // A null error message means success; any other message fails the test and is printed.
        EXPECT_TRUE(exporter.errorMessage().isNull()) << exporter.errorMessage().toStdString();
        return exportRun.temporaryFile;
    }

    // Imports the file into the copy as the assistant does with what it detects; the refused rows' log.
    void importFile(const QString &path, QString *log, const QString &schema = QString())
    {
        ImportOwner owner(root_, QStringLiteral("IMPORT_TEST"));
        ImportController controller(root_);
        controller.setDelegate(&owner);
        controller.setImportDelegate(&owner);
        // The controller runs its work on a thread controller over the started backend.
        controller.setThreadController(std::make_shared<ThreadController>(startedBackend()));
        controller.setSelectedFilePath(path);
        controller.setSelectedTable(schema, "vrm_copy");
        // Waits up to a minute for the preview of the chosen file. It then imports and waits up to
        // two minutes until the import has finished and the root is no longer reserved.
        ASSERT_WAIT_FOR_MS(controller.hadInitialPreview(), 60000);
        controller.beginImport();
        ASSERT_WAIT_FOR_MS(controller.state() >= ImportController::Completed && !root_->reserved(), 120000);
        *log = controller.errorMessage() + controller.importResultErrorLog();
    }

    void runStatements(const QString &path)
    {
        QString sql = QString::fromUtf8(fileBytes(path));
        // The file must hold no carriage return byte, so \r in a value can appear only in escaped
        // form.
        EXPECT_FALSE(sql.contains('\r')) << "a carriage return is written raw";
        // The line that names the character set for the database's own client is no record.
        if (!sql.startsWith("insert into ")) {
            const qsizetype end = sql.indexOf('\n');
            // The first line runs without its last character, the semicolon, and the rest of the
            // file continues after it.
            EXPECT_TRUE(run(*root_, sql.left(end).chopped(1)));
            sql = sql.mid(end + 1);
        }
        const QStringList statements =
            sql.split(QRegularExpression("(?<=\\);)\\n(?=insert into |$)"), Qt::SkipEmptyParts);
        EXPECT_EQ(statements.size(), tableRows().size()) << sql.toStdString();
        for (const QString &statement : statements)
            EXPECT_TRUE(run(*root_, statement.chopped(1)));
    }

    // Runs the file with the database's own command-line client, as a user re-runs an export, in the
    // locale most desktops run in (the clients take their character set from it); stops at the first
    // error.
    void runInClient(const QString &path)
    {
        QProcess client;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("LC_ALL", "C.UTF-8");
        QString program;
        QStringList arguments;
        if (isPostgres()) {
            // psql takes the password from PGPASSWORD. -X skips the user's startup file, and
            // ON_ERROR_STOP=1 turns the first error into a non-zero exit.
            environment.insert("PGPASSWORD", target_.password);
            program = "psql";
            arguments = {"-X", "-q",         "-v", "ON_ERROR_STOP=1", "-h", target_.server,
                         "-p", target_.port, "-U", target_.user,      "-d", target_.database,
                         "-f", path};
        } else if (isMySQL()) {
            // The MariaDB client and sqlite3 both read the script from standard input, and -bail
            // stops sqlite3 at its first error.
            program = "mariadb";
            arguments = {"--protocol=TCP", "-h", target_.server, "-P",
                         target_.port,     "-u", target_.user,   "--password=" + target_.password,
                         target_.database};
            client.setStandardInputFile(path);
        } else {
            program = "sqlite3";
            arguments = {"-bail", target_.database};
            client.setStandardInputFile(path);
        }
        client.setProcessEnvironment(environment);
        client.start(program, arguments);
        ASSERT_TRUE(client.waitForFinished(120000)) << program.toStdString() << " did not finish";
        // A non-zero exit fails the test and shows the client's error output.
        EXPECT_EQ(client.exitCode(), 0) << client.readAllStandardError().constData();
    }

    // The copy in the schema (none: the connection's own).
    void roundTrip(Format format, const QString &schema = QString())
    {
        QString log;
        if (format == Format::Csv) {
            CSVExporter exporter;
            importFile(exportTo(exporter, "values.csv"), &log, schema);
        } else if (format == Format::Xlsx) {
            XLSXExporter exporter;
            // The XLSX import always goes into the connection's own schema; only the CSV path
            // passes the schema on.
            importFile(exportTo(exporter, "values.xlsx"), &log);
        } else if (format == Format::Sql) {
            // The exporter is given vrm_copy, so its statements fill the copy and not the source
            // table.
            SqlExporter exporter("vrm_copy");
            runStatements(exportTo(exporter, "values.sql"));
        } else {
            SqlExporter exporter("vrm_copy");
            runInClient(exportTo(exporter, "values.sql"));
        }
        // Both tables are read the same exact way once the copy is filled. A cell whose row is
        // missing from the copy compares as <no row>.
        const QMap<QString, QMap<QString, QString>> original = cells("vrm_values");
        const QMap<QString, QMap<QString, QString>> copy =
            cells(schema.isEmpty() ? "vrm_copy" : "\"" + schema + "\".vrm_copy");
        ASSERT_EQ(original.size(), tableRows().size());
        for (auto row = original.begin(); row != original.end(); ++row) {
            for (auto cell = row->begin(); cell != row->end(); ++cell) {
                const QString back = copy.value(row.key()).value(cell.key(), "<no row>");
                // Each differing cell is its own failure, naming the format, the database, the row
                // and the column.
                if (back != cell.value())
                    ADD_FAILURE() << formatName(format) << " on " << GetParam().toStdString() << ", row "
                                  << row.key().toStdString() << ", column " << cell.key().toStdString()
                                  << ": " << escaped(cell.value()) << " came back as " << escaped(back);
            }
        }
        // The import log is added once and only after a failure, to show any rows the import
        // refused.
        if (HasFailure())
            ADD_FAILURE() << "import log: " << log.toStdString();
    }

    // Shows \r, \n and tab as escapes so that differences in invisible characters can be read in
    // failure messages.
    static std::string escaped(const QString &text)
    {
        return "\"" +
               QString(text).replace("\r", "\\r").replace("\n", "\\n").replace("\t", "\\t").toStdString() +
               "\"";
    }
};

VORN_FOR_EVERY_DATABASE(RoundTripMatrixTest);

TEST_P(RoundTripMatrixTest, Csv)
{
    roundTrip(Format::Csv);
}

TEST_P(RoundTripMatrixTest, Xlsx)
{
    roundTrip(Format::Xlsx);
}

TEST_P(RoundTripMatrixTest, CsvIntoASecondSchema)
{
    if (isMySQL())
        GTEST_SKIP() << "the MariaDB test user may not create databases";
    // The name contains a space and capitals, so every use of it must be quoted.
    const QString other = "vrm Other";
    if (isPostgres()) {
        run(*root_, "DROP SCHEMA IF EXISTS \"" + other + "\" CASCADE");
        ASSERT_TRUE(run(*root_, "CREATE SCHEMA \"" + other + "\""));
    } else {
        // SQLite has no CREATE SCHEMA, so a second database file is attached under that name to
        // act as the schema.
        ASSERT_TRUE(run(*root_, "ATTACH DATABASE '" + sqliteTarget(folder_, "other.db").database + "' AS \"" +
                                    other + "\""));
    }
    // The copy table is created in the second schema first; roundTrip imports into it and reads it
    // back by its quoted name.
    ASSERT_TRUE(run(*root_, createTable("\"" + other + "\".vrm_copy")));
    roundTrip(Format::Csv, other);
    // Only PostgreSQL's schema is dropped afterwards; the attached SQLite file comes from folder_.
    if (isPostgres())
        run(*root_, "DROP SCHEMA \"" + other + "\" CASCADE");
}

TEST_P(RoundTripMatrixTest, SqlInserts)
{
    roundTrip(Format::Sql);
}

TEST_P(RoundTripMatrixTest, SqlInsertsInTheDatabasesOwnClient)
{
    roundTrip(Format::SqlInClient);
}

} // namespace
