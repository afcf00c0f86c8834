// Which format an import finds for a column, and what the first lines of a file tell about its layout:
// nothing a value holds is read in a format it does not have.
#include "transfer/AbstractImporter.h"
#include "transfer/ImportOptions.h"
#include "transfer/ImportPreviewCell.h"
#include "transfer/PlainTextDetection.h"

#include <gtest/gtest.h>

namespace
{

// Builds a row whose only field is keyed "a", the same name given to the column under detection
// below.
ImportRow row(const QString &value)
{
    return {{QStringLiteral("a"), value}};
}

// Its overrides do nothing: opening reports success and no row is ever read, so only the inherited
// autoDetectColumn runs, and it sees only the rows handed to it.
class DetectingImporter : public AbstractImporter
{
public:
    using AbstractImporter::AbstractImporter;
    void close() override {}
    std::optional<ImportRow> readNextRow() override { return std::nullopt; }
    void autoDetect() override {}
    void autoDetectFormatOptions() override {}

protected:
    bool openSource() override { return true; }
};

TEST(ImportFormatDetection, ColumnsAsDatabasesWriteThemFindOneFormat)
{
    const struct {
        QStringList values;
        const char *type;
        const char *format;
    } cases[] = {
        // Timestamps with 0, 1, 3 and 6 fraction digits, midnight among them.
        {{"2024-03-01 00:00:00", "2024-03-01 10:20:30.5", "1999-12-31 23:59:59.123",
          "2024-03-31 02:30:00.123456"},
         "D",
         "yyyy-MM-dd HH:mm:ss.S"},
        {{"2024-10-27 02:30:00+02:00", "2024-10-27 02:30:00.5+01:00", "1969-07-20 20:17:40-05:00"},
         "D",
         "yyyy-MM-dd HH:mm:ss.S ZZZ"},
        {{"0.1", "1.0E-10", "1.5E300", "3.141592653589793", "-2.5E-300"}, "N", "(-) 1.23e45"},
        {{"0.1", "123456789012345678901234567890123456789012345678901234.5", "1,5"}, "S", ""},
    };
    for (const auto &c : cases) {
        ImportOptions options;
        // A fresh importer and fresh options for each case, so no detection carries over from one
        // case to the next.
        DetectingImporter importer(options, QString());
        QList<ImportRow> rows;
        for (const QString &value : c.values)
            rows.append(row(value));
        ImportColumn column;
        column.column_name = "a";
        importer.autoDetectColumn(column, rows, QString());
        // The failure message lists the case's values, since the cases share one loop.
        EXPECT_EQ(column.input_column_type, c.type) << c.values.join(' ').toStdString();
        EXPECT_EQ(column.input_column_format, c.format) << c.values.join(' ').toStdString();
    }
}

TEST(PlainTextLayout, EquallyLongLinesAreFixedWidthOnlyWhenPadded)
{
    const struct {
        QStringList lines;
        bool fixedWidth;
    } cases[] = {
        {{"2024-03-01 10:20:30.123", "2024-03-02 11:21:31.456", "2024-03-03 12:22:32.789"}, false},
        {{"2024-03-01", "2024-03-02", "2024-03-03", "2024-03-04"}, false},
        {{"1234 AB", "5678 CD", "9012 EF"}, false},
        {{"Anna   Delft 2611", "Bert   Gouda 2801", "Cees   Breda 4811"}, true},
        {{"id___name__", "1____Anna__", "2____Bert__"}, true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PlainTextDetection::fixedWidth(c.lines), c.fixedWidth) << c.lines.join('|').toStdString();
}

TEST(PlainTextLayout, QuotedNamesReadAsColumnNames)
{
    // Names in double or single quotes count as headers, but quoted numbers, dates or single
    // letters do not.
    EXPECT_TRUE(PlainTextDetection::contentHeaders({"\"id\"", "\"txt\"", "\"tstz\"", "'day'"}));
    EXPECT_TRUE(PlainTextDetection::contentHeaders({"id", "name", "amount"}));
    EXPECT_FALSE(PlainTextDetection::contentHeaders({"\"1\"", "\"2024-03-01\"", "\"x\""}));
}

TEST(ImportPreview, OnlyTheShownTextIsShortened)
{
    const QString value(60, u'7');
    // Sixty characters shorten to 47 plus an ellipsis, while fifty stay whole.
    EXPECT_EQ(ImportPreviewCell::cellText(value), QString(47, u'7') + "…");
    EXPECT_EQ(ImportPreviewCell::cellText(QString(50, u'7')), QString(50, u'7'));
}

} // namespace
