// Date, time and timestamp cells of a workbook imported into date columns on every database: they land as
// the same values a text file gives, so that a comparison with the date as text finds them; SQLite, which
// keeps dates as text, keeps them in the form its own date functions read. Workbooks hold the days before
// their epoch as negative serials; where spreadsheet programs show a serial as different days, the preview
// says so.
#include "DatabaseClientRows.h"
#include "ImportTableFixture.h"
#include "ZipBuilder.h"

#include <QProcess>

using namespace ExportTestSupport;

namespace
{

class ImportWorkbookDatesTest : public ImportTableFixture
{
protected:
    QString table() const override { return "iwd_rows"; }
    QString columns() const override
    {
        const QString stamp = isMySQL() ? "DATETIME(3)" : "TIMESTAMP";
        return "d DATE, t TIME, ts " + stamp;
    }

    // A workbook of one sheet: a row of headers, then the rows of serials, styled as date, time and
    // timestamp (built-in formats 14, 21 and 22).
    QString workbook(const QList<QByteArray> &rows, bool date1904)
    {
        const QByteArray types = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
        QByteArray data =
            R"(<row r="1"><c r="A1" t="inlineStr"><is><t>d</t></is></c><c r="B1" t="inlineStr"><is><t>t</t></is></c><c r="C1" t="inlineStr"><is><t>ts</t></is></c></row>)";
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const QByteArray r = QByteArray::number(i + 2);
            const QList<QByteArray> serials = rows[i].split(' ');
            data += "<row r=\"" + r + "\">";
            for (qsizetype c = 0; c < serials.size(); ++c) {
                if (!serials[c].isEmpty())
                    data += "<c r=\"" + QByteArray(1, char('A' + c)) + r + "\" s=\"" +
                            QByteArray::number(c + 1) + "\"><v>" + serials[c] + "</v></c>";
            }
            data += "</row>";
        }
        ZipBuilder zip;
        zip.add(
            "_rels/.rels",
            R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type=")" +
                types + R"(officeDocument" Target="xl/workbook.xml"/></Relationships>)");
        zip.add(
            "xl/workbook.xml",
            R"(<?xml version="1.0"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><workbookPr date1904=")" +
                QByteArray(date1904 ? "1" : "0") +
                R"("/><sheets><sheet name="Dates" sheetId="1" r:id="rId1"/></sheets></workbook>)");
        zip.add(
            "xl/_rels/workbook.xml.rels",
            R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type=")" +
                types + R"(worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Type=")" +
                types + R"(styles" Target="styles.xml"/></Relationships>)");
        zip.add(
            "xl/styles.xml",
            R"(<?xml version="1.0"?><styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><cellXfs count="4"><xf numFmtId="0"/><xf numFmtId="14"/><xf numFmtId="21"/><xf numFmtId="22"/></cellXfs></styleSheet>)");
        zip.add(
            "xl/worksheets/sheet1.xml",
            R"(<?xml version="1.0"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)" +
                data + "</sheetData></worksheet>");
        const QString path = output_.filePath(date1904 ? "dates1904.xlsx" : "dates.xlsx");
        EXPECT_TRUE(zip.write(path));
        return path;
    }

    QString dayText() const
    {
        return isPostgres() ? "to_char(d, 'YYYY-MM-DD')" : isMySQL() ? "DATE_FORMAT(d, '%Y-%m-%d')" : "d";
    }
};

VORN_FOR_EVERY_DATABASE(ImportWorkbookDatesTest);

TEST_P(ImportWorkbookDatesTest, DateTimeAndTimestampCellsMatchTheirText)
{
    // 2024-03-01, 13:45:30 and 2024-03-01 10:20:30.5; midnight of 2024-03-02 as a timestamp.
    importFile(workbook({"45352 0.57326388888888891 45352.430908564815", "45353  45353"}, false));
    EXPECT_EQ(controller_->state(), ImportController::Completed)
        << controller_->importResultErrorLog().toStdString();
    EXPECT_EQ(controller_->rowsImported(), 2);
    const struct {
        const char *where;
        int count;
    } cases[] = {
        {"d = '2024-03-01'", 1},
        {"t = '13:45:30'", 1},
        {"ts = '2024-03-02 00:00:00'", 1},
        {"d = '2024-03-02' AND t IS NULL", 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.where);
        EXPECT_EQ(DatabaseClient::rows(target_, QString("SELECT COUNT(*) FROM iwd_rows WHERE ") + c.where),
                  QList<QStringList>{{QString::number(c.count)}});
    }
    if (GetParam() == "SQLite") {
        // As the text import stores them, in the forms date(), time() and datetime() read.
        const QList<QStringList> expected = {
            {"2024-03-01", "13:45:30", "2024-03-01 10:20:30.5", "2024-03-01"},
            {"2024-03-02", DatabaseClient::null, "2024-03-02 00:00:00", "2024-03-02"}};
        EXPECT_EQ(DatabaseClient::rows(target_, "SELECT d, t, ts, date(ts) FROM iwd_rows ORDER BY d"),
                  expected);
    }
}

TEST_P(ImportWorkbookDatesTest, NegativeSerialsOfThe1904SystemAreTheDaysBefore1904)
{
    // 1900-03-01, 1903-12-31 and 2019-03-05 in the 1904 system.
    importFile(workbook({"-1401", "-1", "42067"}, true));
    EXPECT_EQ(controller_->state(), ImportController::Completed)
        << controller_->importResultErrorLog().toStdString();
    const QList<QStringList> expected = {{"1900-03-01"}, {"1903-12-31"}, {"2019-03-05"}};
    EXPECT_EQ(DatabaseClient::rows(target_, "SELECT " + dayText() + " FROM iwd_rows ORDER BY d"), expected);
}

TEST_P(ImportWorkbookDatesTest, DaysBefore1900AreReadAndTheOnesProgramsShowOtherwiseAreNamed)
{
    // openpyxl writes these days as the serials -18095, -328716 (1000-01-01 in the Gregorian calendar), 1
    // and 43529; LibreOffice shows the second as the Julian 0999-12-27 and the third as 1899-12-31.
    const QString path = output_.filePath("before1900.xlsx");
    QProcess python;
    python.start("/usr/bin/python3",
                 {"-c",
                  "import datetime, sys, openpyxl\n"
                  "book = openpyxl.Workbook()\n"
                  "sheet = book.active\n"
                  "sheet.append(['d'])\n"
                  "for day in [(1850, 6, 15), (1000, 1, 1), (1900, 1, 1), (2019, 3, 5)]:\n"
                  "    sheet.append([datetime.date(*day)])\n"
                  "book.save(sys.argv[1])\n",
                  path});
    ASSERT_TRUE(python.waitForFinished(60000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().constData();
    controller_->setSelectedFilePath(path);
    controller_->setSelectedTable(QString(), table());
    ASSERT_WAIT_FOR(controller_->hadInitialPreview() && controller_->hasPreview());
    const QString told = controller_->previewWarnings().join('\n');
    EXPECT_EQ(controller_->previewWarnings().size(), 2) << told.toStdString();
    for (const char *named :
         {"Column d holds days before 1582-10-15, such as 1000-01-01 (serial -328716",
          "the same day 0999-12-27 in the Julian calendar",
          "Column d holds days before 1900-03-01, such as 1900-01-01 (serial 1", "and shows 1899-12-31"})
        EXPECT_TRUE(told.contains(QString::fromLatin1(named))) << named << "\n" << told.toStdString();
    EXPECT_FALSE(told.contains("1850")) << told.toStdString();

    controller_->beginImport();
    ASSERT_WAIT_FOR_MS(controller_->state() >= ImportController::Completed && !root_->reserved(), 60000);
    EXPECT_EQ(controller_->state(), ImportController::Completed)
        << controller_->importResultErrorLog().toStdString();
    const QList<QStringList> expected = {{"1000-01-01"}, {"1850-06-15"}, {"1900-01-01"}, {"2019-03-05"}};
    EXPECT_EQ(DatabaseClient::rows(target_, "SELECT " + dayText() + " FROM iwd_rows ORDER BY d"), expected);
}

// A date cell of serial 60, the 29th of February 1900 that Excel shows and that never was, is no reason to
// take its column for text: the column is read as dates, the preview names the cell, and the run refuses
// its row with the cell's address while every other date lands.
TEST_P(ImportWorkbookDatesTest, TheDayThatNeverWasIsNamedAndItsRowRefused)
{
    const QString path = output_.filePath("never.xlsx");
    QProcess python;
    python.start("/usr/bin/python3", {"-c",
                                      "import datetime, sys, openpyxl\n"
                                      "book = openpyxl.Workbook()\n"
                                      "sheet = book.active\n"
                                      "sheet.append(['d'])\n"
                                      "sheet.append([datetime.date(2019, 3, 5)])\n"
                                      "sheet.append([60])\n"
                                      "sheet['A3'].number_format = 'yyyy-mm-dd'\n"
                                      "sheet.append([datetime.date(2020, 1, 31)])\n"
                                      "book.save(sys.argv[1])\n",
                                      path});
    ASSERT_TRUE(python.waitForFinished(60000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().constData();
    controller_->setSelectedFilePath(path);
    controller_->setSelectedTable(QString(), table());
    ASSERT_WAIT_FOR(controller_->hadInitialPreview() && controller_->hasPreview());
    const ImportColumn &d = *controller_->importOptions().import_columns.value(0);
    EXPECT_EQ(d.input_column_type, "D");
    EXPECT_EQ(d.map_to, "d");
    const QStringList told = controller_->previewWarnings();
    ASSERT_EQ(told.size(), 1) << told.join('\n').toStdString();
    for (const char *named : {"Column d holds the date serial 60 in cell A3", "1900-02-29", "not imported"})
        EXPECT_TRUE(told[0].contains(QString::fromLatin1(named))) << named << "\n" << told[0].toStdString();

    controller_->beginImport();
    ASSERT_WAIT_FOR_MS(controller_->state() >= ImportController::Completed && !root_->reserved(), 60000);
    EXPECT_EQ(controller_->state(), ImportController::CompletedWithRefusals);
    EXPECT_EQ(controller_->rowsImported(), 2);
    EXPECT_EQ(controller_->rowsNotImported(), 1);
    EXPECT_TRUE(controller_->importResultErrorLog().contains("cell A3 holds the date serial 60"))
        << controller_->importResultErrorLog().toStdString();
    const QList<QStringList> expected = {{"2019-03-05"}, {"2020-01-31"}};
    EXPECT_EQ(DatabaseClient::rows(target_, "SELECT " + dayText() + " FROM iwd_rows ORDER BY d"), expected);
}

} // namespace
