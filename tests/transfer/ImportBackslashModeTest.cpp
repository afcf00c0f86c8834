// A file imported straight into a table, on every database, with the session reading a backslash in a
// string literal as an escape and as itself (MySQL's NO_BACKSLASH_ESCAPES, PostgreSQL's
// standard_conforming_strings): every value arrives as Python's csv module wrote it, as the database's own
// client shows it, and on MariaDB by its bulk path.
#include "DatabaseClientRows.h"
#include "ImportTableFixture.h"

#include "client/VornResultset.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

using namespace ExportTestSupport;

namespace
{

class ImportBackslashModeTest : public ImportTableFixture
{
protected:
    QString table() const override { return "ibm_values"; }
    QString columns() const override { return "line INTEGER, name VARCHAR(60)"; }

    // The INSERT statements the root's session has run so far, on MariaDB: a file written by the bulk path
    // runs none.
    QString insertsRun()
    {
        if (!run(*root_, "SELECT VARIABLE_VALUE FROM information_schema.SESSION_STATUS "
                         "WHERE VARIABLE_NAME = 'COM_INSERT'"))
            return "failed";
        return root_->resultset()->rowValues(1).values().value(0).toString();
    }
};

VORN_FOR_EVERY_DATABASE(ImportBackslashModeTest);

TEST_P(ImportBackslashModeTest, EveryValueArrivesInEitherMode)
{
    const QStringList values{"C:\\temp\\", "ends in \\", "\\N",          "\\'",
                             "O'Brien",    "a\tb",       "line\r\nnext", "007"};
    const QString otherMode =
        isPostgres() ? "SET standard_conforming_strings = off"
        : isMySQL()  ? "SET SESSION sql_mode = CONCAT(@@SESSION.sql_mode, ',NO_BACKSLASH_ESCAPES')"
                     : QString();
    QJsonArray rows;
    QList<QStringList> expected;
    for (qsizetype i = 0; i < values.size(); ++i) {
        rows.append(QJsonArray{int(i + 1), values[i]});
        expected.append({QString::number(i + 1), values[i]});
    }
    const QString path = output_.filePath("values.csv");
    QProcess python;
    python.start("/usr/bin/python3", {"-c",
                                      "import csv, json, sys\n"
                                      "with open(sys.argv[1], 'w', newline='', encoding='utf-8') as f:\n"
                                      "    out = csv.writer(f)\n"
                                      "    out.writerow(['line', 'name'])\n"
                                      "    out.writerows(json.loads(sys.argv[2]))\n",
                                      path, QString::fromUtf8(QJsonDocument(rows).toJson())});
    ASSERT_TRUE(python.waitForFinished(60000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().constData();

    for (const bool switched : {false, true}) {
        SCOPED_TRACE(switched ? "other mode" : "default mode");
        if (switched) {
            if (otherMode.isNull())
                continue;
            ASSERT_TRUE(run(*root_, otherMode));
        }
        ASSERT_TRUE(run(*root_, "DELETE FROM ibm_values"));
        controller_ = std::make_unique<ImportController>(root_);
        controller_->setDelegate(owner_.get());
        controller_->setImportDelegate(owner_.get());
        controller_->setThreadController(std::make_shared<ThreadController>(startedBackend()));
        const QString insertsBefore = isMySQL() ? insertsRun() : QString();
        importFile(path);
        if (isMySQL()) {
            EXPECT_EQ(insertsRun(), insertsBefore) << "the rows were not loaded in bulk";
        }
        EXPECT_EQ(controller_->state(), ImportController::Completed)
            << controller_->importResultErrorLog().toStdString();
        EXPECT_EQ(DatabaseClient::rows(target_, "SELECT line, name FROM ibm_values ORDER BY line"), expected);
    }
}

} // namespace
