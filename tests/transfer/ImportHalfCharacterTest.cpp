// Half a character (a UTF-16 surrogate without its partner) never reaches a table through an import. A
// workbook's "_xHHHH_" escape of half a pair stands for no character: its cell keeps the text the file
// holds, rather than losing its row or becoming "?" in the table. Two escapes that make a pair are the
// character they make, and rare whole characters pass as they are. A text file read as UTF-16 can hold
// half a character: its row is refused with the reason.
#include "ImportTableFixture.h"
#include "ZipBuilder.h"

#include "transfer/XLSXXml.h"

using namespace ExportTestSupport;

namespace
{

const QString emoji = QStringLiteral("\U0001F600");
const QString paragraph = QString(QChar(0x2029));
const QString nonCharacter = QString(QChar(0xFDD0));

TEST(XLSXXmlHalfCharacter, EscapesOfHalfAPairStayAsWritten)
{
    struct Case {
        QString escaped;
        QString text;
    };
    const Case cases[] = {
        {"a_xD800_b", "a_xD800_b"},
        {"_xDC00_", "_xDC00_"},
        {"x_xD83D__xDE00_y", "x" + emoji + "y"},
        {"_xd83d__xde00_", emoji},
        {"_xDE00__xD83D_", "_xDE00__xD83D_"},
        {"_xD83D__x0041_", "_xD83D_A"},
        {"_xD83D_", "_xD83D_"},
        // The escape's last "_" is its own: the rest is no escape.
        {"_xD800_x0041_", "_xD800_x0041_"},
        {"_x0041__xD83D_" + emoji, "A_xD83D_" + emoji},
    };
    for (const Case &c : cases)
        EXPECT_EQ(XLSXXml::decodeText(c.escaped), c.text) << c.escaped.toStdString();
}

class ImportHalfCharacterTest : public ImportTableFixture
{
protected:
    QString table() const override { return "vih_rows"; }
    QString columns() const override
    {
        const QString charset = isMySQL() ? " CHARACTER SET utf8mb4" : "";
        return "id INTEGER PRIMARY KEY, word VARCHAR(40)" + charset;
    }

    QStringList words() const { return rowsOf(*root_, "SELECT word FROM vih_rows ORDER BY id"); }
};

VORN_FOR_EVERY_DATABASE(ImportHalfCharacterTest);

TEST_P(ImportHalfCharacterTest, AWorkbookEscapeOfHalfAPairKeepsTheFilesText)
{
    // Cells as the file holds them (shared strings, and an inline string) and the text each imports as.
    struct Cell {
        QString inFile;
        QString imported;
    };
    const QList<Cell> cells{
        {"a_xD800_b", "a_xD800_b"},
        {"_xDC00_", "_xDC00_"},
        {"x_xD83D__xDE00_y", "x" + emoji + "y"},
        {"_xD83D__x0041_", "_xD83D_A"},
        {"p" + paragraph + "q", "p" + paragraph + "q"},
        {nonCharacter + "z", nonCharacter + "z"},
        {emoji, emoji},
    };
    QByteArray strings;
    QByteArray rows = R"(<row r="1"><c r="A1" t="inlineStr"><is><t>id</t></is></c>)"
                      R"(<c r="B1" t="inlineStr"><is><t>word</t></is></c></row>)";
    for (int i = 0; i < cells.size(); ++i) {
        const QByteArray row = QByteArray::number(i + 2);
        const QByteArray text = cells[i].inFile.toUtf8();
        const QByteArray word = i == 0 ? R"(t="inlineStr"><is><t>)" + text + "</t></is></c>"
                                       : R"(t="s"><v>)" + QByteArray::number(i - 1) + "</v></c>";
        if (i > 0)
            strings += "<si><t>" + text + "</t></si>";
        rows += R"(<row r=")" + row + R"("><c r="A)" + row + R"("><v>)" + QByteArray::number(i + 1) +
                R"(</v></c><c r="B)" + row + R"(" )" + word + "</row>";
    }
    const QByteArray spreadsheetMl = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const QByteArray sheet = R"(<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns=")" + spreadsheetMl +
                             R"("><sheetData>)" + rows + "</sheetData></worksheet>";
    const QByteArray sharedStrings = R"(<?xml version="1.0" encoding="UTF-8"?><sst xmlns=")" + spreadsheetMl +
                                     R"(">)" + strings + "</sst>";
    const QString path = output_.filePath("half.xlsx");
    ASSERT_TRUE(ZipBuilder::workbook(sheet, -1, sharedStrings).write(path));

    importFile(path);
    EXPECT_EQ(controller_->state(), ImportController::Completed)
        << controller_->importResultErrorLog().toStdString();
    QStringList expected;
    for (const Cell &cell : cells)
        expected << cell.imported;
    EXPECT_EQ(words(), expected);
}

// The servers' bulk loads (COPY, LOAD DATA) encode rows themselves: such a batch goes row by row.
TEST_P(ImportHalfCharacterTest, AHalfCharacterInAUtf16FileRefusesItsRow)
{
    const QString content = "id,word\n1,one\n2,t" + QString(QChar(0xD800)) + "wo\n3,th" + emoji + "ree\n";
    QByteArray bytes("\xFF\xFE", 2);
    bytes.append(reinterpret_cast<const char *>(content.utf16()), content.size() * 2);
    importFile(writeFile(bytes, "half.csv"));
    EXPECT_EQ(controller_->state(), ImportController::CompletedWithRefusals);
    EXPECT_EQ(controller_->rowsImported(), 2);
    EXPECT_EQ(controller_->rowsNotImported(), 1);
    EXPECT_TRUE(controller_->importResultErrorLog().contains(
        "The value holds half a character (an unpaired UTF-16 surrogate) at position 2"))
        << controller_->importResultErrorLog().toStdString();
    EXPECT_EQ(words(), (QStringList{"one", "th" + emoji + "ree"}));
}

} // namespace
