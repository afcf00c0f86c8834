// A print view printed to PDF, read back as text and rendered for a look.
#include "transfer/PrintView.h"
#include "client/BackgroundRunner.h"
#include "platform/PreferenceDefaults.h"
#include "platform/Preferences.h"
#include "platform/UserDefaults.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace
{

// Rows of an order table: an id and a text that sometimes wraps.
class OrdersSource : public PrintRowSource
{
public:
    // rows_ is how many rows the source yields. From that index on, row() returns nullopt, which
    // marks the end of the data.
    explicit OrdersSource(int rows) : rows_(rows) {}
    QStringList columnNames() const override { return {"id", "description", "picture"}; }
    bool isScript() const override { return false; }
    // Every tenth row, starting with index 0, gets a description of "long N " repeated 20 times,
    // so its cell wraps. The other rows get a short "order N". The id is shown one-based, and the
    // picture cell is always empty.
    std::optional<Row> row(qint64 index) override
    {
        // Counts every call, including calls past the last row.
        ++reads;
        if (index >= rows_)
            return std::nullopt;
        const QString text =
            index % 10 == 0 ? QString("long %1 ").arg(index).repeated(20) : QString("order %1").arg(index);
        return Row{QString::number(index + 1), text, std::nullopt};
    }
    int reads = 0;

private:
    int rows_;
};

// Amounts of growing length beside names: the amounts are a number column.
class AmountsSource : public PrintRowSource
{
public:
    QStringList columnNames() const override { return {"amount", "name"}; }
    bool isScript() const override { return false; }
    // Only column 0, the amounts, is reported as numeric, and the alignment test depends on this.
    bool isNumberColumn(qsizetype column) const override { return column == 0; }
    std::optional<Row> row(qint64 index) override
    {
        // Five amounts of different widths. The name beside each grows by one x per row, from
        // namex at row 0 to namexxxxx at row 4.
        static const QStringList amounts{"7", "42.50", "1250", "-3", "987654.25"};
        if (index >= amounts.size())
            return std::nullopt;
        return Row{amounts.at(index), QString("name%1").arg(QString("x").repeated(int(index) + 1))};
    }
};

class PrintViewTest : public ::testing::Test
{
protected:
    // Puts the standard preference defaults in place before each test, since several tests switch
    // the header and footer options. Every PDF is written into the temporary folder, so it must
    // exist.
    void SetUp() override
    {
        PreferenceDefaults::setDefaultPreferences(UserDefaults::standard());
        ASSERT_TRUE(folder_.isValid());
    }

    // Prints the whole view at high resolution to an A4 PDF with 36-point margins in the test's
    // folder and returns the path. WorkerControl(nullptr) gives the print no cancel handle.
    QString printToPdf(PrintView &view, const QString &name)
    {
        const QString path = folder_.filePath(name + ".pdf");
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setPageMargins(QMarginsF(36, 36, 36, 36), QPageLayout::Point);
        view.print(printer, WorkerControl(nullptr));
        return path;
    }

    // pdftotext with -layout keeps the columns in place and separates pages with form feeds. It
    // waits up to a minute; if the tool cannot run, the result is empty and the text checks fail.
    static QString pdfText(const QString &path)
    {
        QProcess process;
        process.start("pdftotext", {"-layout", path, "-"});
        process.waitForFinished(60000);
        return QString::fromUtf8(process.readAllStandardOutput());
    }

    // The printed words with their left and right edges, in points, from pdftotext's boxes.
    static QList<std::tuple<QString, double, double>> pdfWords(const QString &path)
    {
        // With -bbox, pdftotext writes one word element per printed word with its box. The pattern
        // keeps xMin, xMax and the word, and ignores the vertical edges.
        QProcess process;
        process.start("pdftotext", {"-bbox", path, "-"});
        process.waitForFinished(60000);
        const QString html = QString::fromUtf8(process.readAllStandardOutput());
        QList<std::tuple<QString, double, double>> words;
        const QRegularExpression word(
            R"re(<word xMin="([\d.]+)" yMin="[\d.]+" xMax="([\d.]+)" yMax="[\d.]+">([^<]*)</word>)re");
        for (QRegularExpressionMatchIterator it = word.globalMatch(html); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            words.append({match.captured(3), match.captured(1).toDouble(), match.captured(2).toDouble()});
        }
        return words;
    }

    // A separate temporary directory for each test, removed with the fixture.
    QTemporaryDir folder_;
};

TEST_F(PrintViewTest, AResultSetPrintsItsHeaderBandRowsAndPageNumbers)
{
    // The result has a filter but no sort, so the header must show a Filter row and no Sort row.
    PrintInfo info;
    info.table = "orders";
    info.type = "Table";
    info.query = "SELECT * FROM orders";
    info.filter = "amount > 100";
    PrintView view(info, "Shop database", std::make_unique<OrdersSource>(400));
    const QString pdf = printToPdf(view, "orders");
    ASSERT_TRUE(QFile::exists(pdf));
    ASSERT_EQ(view.rowCount(), 400);
    const int pages = view.totalPages();
    // Four hundred rows, with every tenth one wrapping, need more than three pages; page 3 is
    // checked below.
    ASSERT_GT(pages, 3);

    const QString text = pdfText(pdf);
    // Pages are split on the form feeds, so index 0 is page one and index 2 is page three.
    const QStringList pageTexts = text.split('\f');
    for (const char *expected : {"orders", "Connection:", "Shop database", "Type:", "Filter:", "amount > 100",
                                 "SQL Statement:", "Printed using Vorn on"})
        EXPECT_TRUE(pageTexts.at(0).contains(expected)) << expected;
    EXPECT_FALSE(pageTexts.at(0).contains("Sort:")) << "no sort, no row for it";
    EXPECT_TRUE(pageTexts.at(2).contains(QString("Page 3 of %1").arg(pages)));
    EXPECT_FALSE(pageTexts.at(1).contains("Connection:")) << "the document header is on page 1 only";
    EXPECT_TRUE(pageTexts.at(1).contains("description")) << "every page starts with the column band";
    // The last row, index 399, is not a multiple of 10, so it prints as the short "order 399".
    EXPECT_TRUE(text.contains("order 399"));

    // One page as an image, to look at.
    QProcess render;
    // Renders only page 1 at 60 dpi. pdftoppm adds a page suffix to the prefix, so the file is
    // then found by a wildcard.
    render.start("pdftoppm", {"-png", "-r", "60", "-f", "1", "-l", "1", pdf, folder_.filePath("page")});
    render.waitForFinished(60000);
    const QString artifacts = qEnvironmentVariable("VORN_BUILD_DIR") + "/artifacts";
    QDir().mkpath(artifacts);
    const QStringList images = QDir(folder_.path()).entryList({"page*.png"});
    ASSERT_EQ(images.size(), 1);
    // QFile::copy does not overwrite an existing file, so an image from an earlier run is removed
    // first.
    QFile::remove(artifacts + "/print-orders-page1.png");
    EXPECT_TRUE(QFile::copy(folder_.filePath(images.first()), artifacts + "/print-orders-page1.png"));
}

TEST_F(PrintViewTest, AnEmptyResultPrintsOnePageWithItsHeaders)
{
    PrintInfo info;
    info.table = "empty_table";
    // Zero rows and a null connection name. The view still prints one page with the document
    // header, showing None for the connection, and the column band.
    PrintView view(info, QString(), std::make_unique<OrdersSource>(0));
    const QString text = pdfText(printToPdf(view, "empty"));
    EXPECT_EQ(view.totalPages(), 1);
    EXPECT_TRUE(text.contains("Connection:")) << text.toStdString();
    EXPECT_TRUE(text.contains("None")) << "a document without a connection name";
    EXPECT_TRUE(text.contains("description"));
    EXPECT_TRUE(text.contains("Page 1 of 1"));
}

TEST_F(PrintViewTest, AScriptPrintsItsLinesWithoutAColumnBandAndNamesItsFile)
{
    PrintInfo info;
    info.title = "Report.sql";
    info.type = "SQL Script";
    info.fileName = "/home/ann/Report.sql";
    QString script;
    for (int i = 1; i <= 300; ++i)
        script += QString("select %1 from dual;\n").arg(i);
    // forText builds a view over plain script text. The info's title, type and file name fill the
    // header, and the File row shows the full path.
    std::unique_ptr<PrintView> view = PrintView::forText(script, info, "Local");
    const QString text = pdfText(printToPdf(*view, "script"));
    EXPECT_TRUE(text.contains("File:"));
    EXPECT_TRUE(text.contains("/home/ann/Report.sql"));
    EXPECT_FALSE(text.contains("SCRIPT")) << "scripts have no column band";
    EXPECT_TRUE(text.contains("select 300 from dual;"));
}

TEST_F(PrintViewTest, AColouredScriptPrintsInItsColours)
{
    QTextDocument script;
    QTextCursor cursor(&script);
    QTextCharFormat blue;
    blue.setForeground(QColor(0, 0, 255));
    cursor.insertText("SELECT", blue);
    cursor.insertText(" name FROM customers", QTextCharFormat());
    PrintInfo noHeader;
    // Header and footer are switched off so that only the script text reaches the page and the
    // pixel counts depend on it alone. They are switched back on at the end for the tests that
    // follow.
    UserDefaults::standard().setObject(false, PreferenceKey::print_header);
    UserDefaults::standard().setObject(false, PreferenceKey::print_footer);
    std::unique_ptr<PrintView> view = PrintView::forText(script, noHeader, "Local");
    // Prepares with no progress callback, then lays out a 500 by 700 page, which must hold the
    // short script on a single page.
    view->prepare(WorkerControl(nullptr), {});
    ASSERT_EQ(view->layOut(500, 700), 1);
    QImage page(500, 700, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    view->drawPage(painter, 1);
    painter.end();
    // Counts strongly blue pixels for the keyword and near-black pixels for the rest. More than
    // ten of each shows that both colours were drawn.
    int bluish = 0;
    int dark = 0;
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            const QColor pixel = page.pixelColor(x, y);
            bluish += pixel.blue() > 150 && pixel.red() < 100 && pixel.green() < 100;
            dark += pixel.blue() < 80 && pixel.red() < 80 && pixel.green() < 80;
        }
    }
    EXPECT_GT(bluish, 10) << "the keyword keeps its colour";
    EXPECT_GT(dark, 10) << "the rest prints black";
    UserDefaults::standard().setObject(true, PreferenceKey::print_header);
    UserDefaults::standard().setObject(true, PreferenceKey::print_footer);
}

TEST_F(PrintViewTest, ChangingAnOptionAsksForNewMeasurementsAndSwitchesPartsOff)
{
    PrintInfo info;
    info.table = "orders";
    PrintView view(info, "Shop", std::make_unique<OrdersSource>(50));
    printToPdf(view, "first");
    // A completed print leaves the view prepared. Changing a print preference must mark it as
    // needing preparation again, and the next print then leaves out both header and footer.
    EXPECT_FALSE(view.needsPreparation());
    UserDefaults::standard().setObject(false, PreferenceKey::print_footer);
    UserDefaults::standard().setObject(false, PreferenceKey::print_header);
    EXPECT_TRUE(view.needsPreparation());
    const QString text = pdfText(printToPdf(view, "second"));
    EXPECT_FALSE(text.contains("Printed using Vorn"));
    EXPECT_FALSE(text.contains("Connection:"));
    EXPECT_TRUE(text.contains("order 49"));
    // Restores both options so that later tests print their header and footer.
    UserDefaults::standard().setObject(true, PreferenceKey::print_footer);
    UserDefaults::standard().setObject(true, PreferenceKey::print_header);
}

TEST_F(PrintViewTest, CancellingPreparationKeepsTheRowsMeasuredSoFar)
{
    PrintInfo info;
    PrintView view(info, "Shop", std::make_unique<OrdersSource>(5000));
    auto cancel = std::make_shared<JobCancel>();
    qint64 lastProgress = 0;
    // The progress callback cancels once it reports 2000 rows. Preparation stops there and keeps
    // those 2000 rows as the row count, instead of dropping them or going on to 5000.
    view.prepare(WorkerControl(cancel), [&](qint64 rows) {
        lastProgress = rows;
        if (rows == 2000)
            cancel->cancel();
    });
    EXPECT_EQ(lastProgress, 2000);
    EXPECT_EQ(view.rowCount(), 2000);
}

// Numbers print as the grid shows them, against the right edge of their column; text at its left.
TEST_F(PrintViewTest, NumbersPrintRightAlignedAndTextLeftAligned)
{
    PrintInfo info;
    info.table = "payments";
    PrintView view(info, "Shop", std::make_unique<AmountsSource>());
    const QList<std::tuple<QString, double, double>> words = pdfWords(printToPdf(view, "amounts"));
    QList<double> amountRights;
    QList<double> nameLefts;
    // Keeps the right edges of the five amounts and the left edges of the names. The header words
    // "amount" and "name" match neither test, so they are ignored.
    for (const auto &[text, left, right] : words) {
        if (QStringList{"7", "42.50", "1250", "-3", "987654.25"}.contains(text))
            amountRights << right;
        else if (text.startsWith("namex"))
            nameLefts << left;
    }
    ASSERT_EQ(amountRights.size(), 5);
    ASSERT_EQ(nameLefts.size(), 5);
    // Right edges within half a point of the first amount's show right alignment. The names are
    // checked the same way at their left edges.
    for (double right : amountRights)
        EXPECT_NEAR(right, amountRights.first(), 0.5) << "every amount ends where the others end";
    for (double left : nameLefts)
        EXPECT_NEAR(left, nameLefts.first(), 0.5) << "every name starts where the others start";
}

} // namespace
