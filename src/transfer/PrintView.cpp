/*
 * Turns a row source into printed pages in three stages that must run in order. prepare fetches
 * every row once and records each row's height and each column's widest cell. layOut rereads the
 * print options, adds the column labels and the header and footer bands, and has the pagination
 * split the row heights into pages. drawPage then paints one page, fetching the rows it shows a
 * second time. Sizes are in points throughout: print scales the painter so one unit is one point
 * of paper, and drawPage scales further by the fitted scale. Scripts and result sets share this
 * path but differ in font, wrapping, colours and the column band.
 */
#include "transfer/PrintView.h"

#include "client/BackgroundRunner.h"
#include "platform/Preferences.h"
#include "platform/UserDefaults.h"
#include "transfer/PrintColouredText.h"
#include "transfer/PrintText.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>

#include <algorithm>

namespace
{

// Progress is reported after each full batch of this many measured rows, not after a last partial
// one: 2500 rows report at 1000 and 2000 only.
constexpr qint64 progressEvery = 1000;
// Space on each side of a cell, so every column takes its width plus 12 points, alike in the band,
// the rows and totalWidth_.
constexpr double cellPadding = 6;

QString printingText(const char *text)
{
    return QCoreApplication::translate("printing", text);
}

// Sizes are in points; a pixel-sized font measures the same on every device the painter is scaled for.
QFont sizedFont(QFontDatabase::SystemFont kind, int points, bool bold)
{
    QFont font = QFontDatabase::systemFont(kind);
    font.setPixelSize(points);
    font.setBold(bold);
    return font;
}

// Width is that of the widest line and height is one line spacing per line. An empty text still
// counts as one line of zero width, since splitting it gives one empty string. Lines of 40 and 65
// points give 65 wide and two line spacings high.
QSizeF textSize(const QFont &font, const QString &text)
{
    const QFontMetricsF metrics(font);
    const QStringList lines = text.split(QLatin1Char('\n'));
    double width = 0;
    for (const QString &line : lines)
        width = std::max(width, metrics.horizontalAdvance(line));
    return {width, metrics.lineSpacing() * double(lines.size())};
}

// The default sample has no newline, so this is one line spacing of the font.
double lineHeight(const QFont &font, const QString &sample = QStringLiteral("Table"))
{
    return textSize(font, sample).height();
}

// Draws the text with its top left corner at (x, y), one line below the other.
void drawText(QPainter &painter, const QFont &font, const QColor &color, double x, double y,
              const QString &text)
{
    painter.setFont(font);
    painter.setPen(color);
    const QFontMetricsF metrics(font);
    // Text is placed by its baseline, so adding the ascent brings the first line's top to y.
    double baseline = y + metrics.ascent();
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        painter.drawText(QPointF(x, baseline), line);
        baseline += metrics.lineSpacing();
    }
}

// A script line in its colours: each coloured run where its text falls, the rest black.
void drawColouredLine(QPainter &painter, const QFont &font, double x, double y, const QString &line,
                      const QList<PrintColourRun> &runs)
{
    const QFontMetricsF metrics(font);
    qsizetype done = 0;
    // Each piece starts at the width of the line's text before it, so pieces drawn separately join
    // up as one line.
    auto draw = [&](qsizetype from, qsizetype length, const QColor &color) {
        if (length > 0)
            drawText(painter, font, color, x + metrics.horizontalAdvance(line.left(from)), y,
                     line.mid(from, length));
    };
    // Runs are taken in list order. Before each run, the text from the end of the previous run is
    // drawn black, and a length of zero or less draws nothing. For "select 1" with one run (0, 6),
    // nothing precedes the run, "select" takes the run's colour, and " 1" is drawn black from
    // offset 6.
    for (const PrintColourRun &run : runs) {
        draw(done, run.start - done, Qt::black);
        draw(run.start, run.length, run.color);
        done = run.start + run.length;
    }
    draw(done, line.size() - done, Qt::black);
}

void drawRule(QPainter &painter, double x0, double x1, double y, const QColor &color, double width)
{
    painter.setPen(QPen(color, width));
    painter.drawLine(QPointF(x0, y), QPointF(x1, y));
}

// The print date's pattern is the user's timestamp pattern, whose fraction of a second is "S".
QString qtDatePattern(const QString &pattern)
{
    // With no pattern set, a fixed default is used. Any run of S, of one letter or more, becomes
    // Qt's three-digit milliseconds, so "HH:mm:ss.SSS" becomes "HH:mm:ss.zzz".
    QString qt = pattern.isEmpty() ? QStringLiteral("yyyy-MM-dd HH:mm:ss") : pattern;
    static const QRegularExpression fraction(QStringLiteral("S+"));
    qt.replace(fraction, QStringLiteral("zzz"));
    return qt;
}

} // namespace

// One font for each part of the page, plus the band colours, made once per view and shared
// read-only. The alternate row tint is the band background at a fifth of its opacity.
struct PrintView::Fonts {
    QFont regular = sizedFont(QFontDatabase::GeneralFont, 9, false);
    QFont script = sizedFont(QFontDatabase::FixedFont, 7, false);
    QFont columnHeader = sizedFont(QFontDatabase::GeneralFont, 10, true);
    QFont footer = sizedFont(QFontDatabase::GeneralFont, 7, false);
    QFont head = sizedFont(QFontDatabase::GeneralFont, 11, true);
    QFont key = sizedFont(QFontDatabase::GeneralFont, 9, true);
    QFont value = sizedFont(QFontDatabase::GeneralFont, 9, false);
    QColor columnHeaderColor = QColor::fromRgbF(0.24313725f, 0.31764706f, 0.12156863f);
    QColor columnHeaderBackground = QColor::fromRgbF(0.78823529f, 0.96470588f, 0.55686275f);
    QColor alternateBackground = QColor::fromRgbF(0.78823529f, 0.96470588f, 0.55686275f, 0.2f);
    QColor rule = QColor::fromRgbF(0.4f, 0.4f, 0.4f);
};

PrintView::PrintView(PrintInfo info, QString connectionName, std::unique_ptr<PrintRowSource> rows)
    : info_(std::move(info)), connectionName_(std::move(connectionName)), rows_(std::move(rows)),
      fonts_(std::make_shared<const Fonts>())
{
}

std::unique_ptr<PrintView> PrintView::forText(const QString &text, PrintInfo info, QString connectionName)
{
    // Plain text has no colour runs, so every line prints black. breakUpScript has already cut
    // lines to 160 characters, and an empty text yields no rows.
    QList<PrintColouredLine> lines;
    for (const QString &line : PrintText::breakUpScript(text))
        lines.append({line, {}});
    return std::make_unique<PrintView>(std::move(info), std::move(connectionName),
                                       std::make_unique<ScriptRowSource>(std::move(lines)));
}

std::unique_ptr<PrintView> PrintView::forText(const QTextDocument &text, PrintInfo info,
                                              QString connectionName)
{
    return std::make_unique<PrintView>(std::move(info), std::move(connectionName),
                                       std::make_unique<ScriptRowSource>(PrintColouredText::lines(text)));
}

bool PrintView::needsPreparation() const
{
    // An empty key means prepare has not run, so a fresh view always prepares; afterwards, only a
    // change in the options' key asks for it again.
    return preparedKey_.isEmpty() || preparedKey_ != PrintOptions::fromPreferences().key();
}

void PrintView::prepare(const WorkerControl &control, const std::function<void(qint64 rows)> &progress)
{
    const qsizetype columns = rows_->columnNames().size();
    const bool script = rows_->isScript();
    // Earlier measurements are discarded and each column starts at zero width, so a second run
    // measures afresh instead of adding to the old sizes.
    rowHeights_.clear();
    columnWidthsOfCells_ = QList<double>(columns, 0.0);
    for (qint64 index = 0;; ++index) {
        if (control.isCanceled())
            break;
        const std::optional<PrintRowSource::Row> row = rows_->row(index);
        if (!row)
            break;
        double height = 0;
        // Cells beyond the column count or the row's own length are not measured, and null cells
        // add nothing, so a row of nulls gets height zero.
        for (qsizetype column = 0; column < columns && column < row->size(); ++column) {
            const std::optional<QString> &value = row->at(column);
            if (!value)
                continue;
            // Script lines are measured as they stand, in the script font. Cell values are
            // measured as breakUpMaxWidth wraps them at 80 characters, which is the text drawCell
            // later draws, so measured and drawn widths agree.
            const QSizeF size = script ? textSize(fonts_->script, *value)
                                       : textSize(fonts_->regular, PrintText::breakUpMaxWidth(*value));
            columnWidthsOfCells_[column] = std::max(columnWidthsOfCells_[column], size.width());
            // The row is as tall as its tallest cell: cells of one and three wrapped lines give
            // three line spacings.
            height = std::max(height, size.height());
        }
        rowHeights_ << height;
        if (progress && rowHeights_.size() % progressEvery == 0)
            progress(rowHeights_.size());
    }
    // needsPreparation compares later options against this key.
    preparedKey_ = PrintOptions::fromPreferences().key();
}

QList<std::pair<QString, QString>> PrintView::headerEntries() const
{
    // Entries appear in the order filter, sort, then statement; a file name appears only when
    // there is no statement. The wrapping reads options_, so this must not run before
    // measureDimensions has loaded them.
    QList<std::pair<QString, QString>> entries;
    if (!info_.filter.isEmpty())
        entries.append({printingText("Filter:"), info_.filter});
    if (!info_.sort.isEmpty())
        entries.append({printingText("Sort:"), info_.sort});
    if (!info_.query.isEmpty())
        entries.append({printingText("SQL Statement:"), info_.query});
    else if (!info_.fileName.isEmpty())
        entries.append({printingText("File:"), info_.fileName});
    // With truncateQuery, each value keeps at most eight of its own lines, and the eighth ends in
    // "…" only when more follow.
    for (auto &entry : entries)
        entry.second = PrintText::breakUpMaxHeaderWidthAndHeight(entry.second, options_.truncateQuery);
    return entries;
}

void PrintView::measureDimensions()
{
    // The options are reread on every layout, so changed preferences take effect here, while the
    // cell sizes stay those of prepare.
    options_ = PrintOptions::fromPreferences();
    const Fonts &f = *fonts_;
    const QStringList names = rows_->columnNames();
    // Starts from prepare's cell widths; resize pads with zero widths when prepare measured no
    // columns. Each column may then widen to fit its label.
    columnWidths_ = columnWidthsOfCells_;
    columnWidths_.resize(names.size(), 0.0);

    columnHeaderHeight_ = 0;
    if (options_.columnHeader) {
        double tallest = 0;
        for (qsizetype column = 0; column < names.size(); ++column) {
            const QSizeF size = textSize(f.columnHeader, PrintText::shortenedColumnName(names.at(column)));
            columnWidths_[column] = std::max(columnWidths_[column], size.width());
            tallest = std::max(tallest, size.height());
        }
        // Rounded up, plus three points to hold the labels' two-point drop and the bottom rule: a
        // tallest label of 12.4 points gives a 16-point band.
        columnHeaderHeight_ = std::ceil(tallest) + 3;
    }

    // One footer line plus two points, which hold the rule above the footer and the one-point gap
    // before its text.
    footerHeight_ =
        options_.footer ? lineHeight(f.footer, QStringLiteral("Printed on 23:323:323:23 1/22")) + 2 : 0;

    documentHeaderHeight_ = 0;
    if (options_.header) {
        const double head = lineHeight(f.head);
        // The left column is the title line and Connection, plus Type when set. The right column
        // is the title line and each entry at the taller of its key and value.
        double left = head + textSize(f.key, printingText("Connection:")).height();
        if (!info_.type.isEmpty())
            left += textSize(f.key, printingText("Type:")).height();
        double right = head;
        for (const auto &[key, value] : headerEntries())
            right += std::max(textSize(f.key, key).height(), textSize(f.value, value).height());
        // The quarter title line is the gap around the rule under the title, where both columns
        // begin in drawDocumentHeader. The half value line below leaves room for the closing rule.
        documentHeaderHeight_ = std::max(left, right) + 0.25 * head + 0.5 * lineHeight(f.value);
    }

    totalWidth_ = 0;
    // Columns 50 and 30 points wide give 62 + 42 = 104 points before fitting.
    for (double width : columnWidths_)
        totalWidth_ += width + 2 * cellPadding;
}

int PrintView::layOut(double printableWidth, double printableHeight)
{
    measureDimensions();
    // fitWidth answers the scale and the page size in layout units. totalWidth_ then takes the
    // fitted page width, so the rules, bands and the footer's right edge span the whole page, not
    // just the columns.
    scale_ = PrintPagination::fitWidth(totalWidth_, printableWidth, printableHeight);
    totalWidth_ = scale_.pageWidth;
    PrintPagination::Furniture furniture;
    furniture.documentHeaderHeight = documentHeaderHeight_;
    furniture.columnHeaderHeight = columnHeaderHeight_;
    furniture.footerHeight = footerHeight_;
    furniture.documentHeader = options_.header;
    // A script has no column band, whatever the option says. drawPage and drawDocumentHeader make
    // the same test, so layout and drawing agree.
    furniture.columnHeader = options_.columnHeader && !rows_->isScript();
    layout_ = PrintPagination::paginate(rowHeights_, scale_.pageHeight, furniture);
    totalPages_ = PrintPagination::pageCount(layout_.viewHeight, scale_.scale, printableHeight);
    return totalPages_;
}

qint64 PrintView::rowAt(double y) const
{
    const QList<double> &tops = layout_.rowTops;
    if (tops.isEmpty())
        return -1;
    // rowTops must be in ascending order. The search starts at the second top, so any y above it,
    // even above the first row, answers row 0; a y equal to a top belongs to that row. With tops
    // 0, 20 and 45: y 30 gives 1, y 20 gives 1, y -5 gives 0, and y 90 gives 2.
    const auto after = std::upper_bound(tops.begin() + 1, tops.end(), y);
    return qint64(after - tops.begin()) - 1;
}

void PrintView::drawPage(QPainter &painter, int page)
{
    // Pages are consecutive bands of pageHeight in layout units: with a page height of 700, page 3
    // covers 1400 to 2100.
    const double pageTop = double(page - 1) * scale_.pageHeight;
    const double pageBottom = pageTop + scale_.pageHeight;
    painter.save();
    // The painter scales first and then moves up by pageTop in layout units, so this page's band
    // lands at the top of the paper, and the clip keeps neighbouring pages' rows off it. save and
    // restore leave the painter unchanged for the next page, which print draws with the same
    // painter.
    painter.scale(scale_.scale, scale_.scale);
    painter.translate(0, -pageTop);
    painter.setClipRect(QRectF(0, pageTop, totalWidth_, scale_.pageHeight));
    double y = pageTop;
    // The document header appears only on page 1. There the column band follows right below it; on
    // other pages the band starts at the page top.
    if (options_.header && page == 1) {
        drawDocumentHeader(painter, 0, pageTop);
        y += documentHeaderHeight_;
    }
    const bool columnBand = options_.columnHeader && !rows_->isScript();
    if (columnBand)
        drawColumnBand(painter, 0, y);
    // Rows are chosen by their layout positions between the page's top and bottom, so where they
    // start below the header and band is set by the pagination's row tops.
    drawRows(painter, 0, pageTop, pageBottom);
    if (options_.footer)
        drawFooter(painter, 0, pageBottom, page);
    painter.restore();
}

void PrintView::drawDocumentHeader(QPainter &painter, double x0, double y0)
{
    const Fonts &f = *fonts_;
    const double head = lineHeight(f.head);
    double y = y0;
    drawText(painter, f.head, Qt::black, x0 + cellPadding, y, jobTitle());
    // The rule lies an eighth of a title line under the title, and the key lines start another
    // eighth below it, a quarter title line in all, as measureDimensions allowed.
    y += head + 0.125 * head;
    drawRule(painter, x0, x0 + totalWidth_, y, f.rule, 0.5);
    y += 0.125 * head;

    const QString connectionKey = printingText("Connection:");
    const QString connection = connectionName_.isEmpty() ? printingText("None") : connectionName_;
    const double keyWidth = textSize(f.key, connectionKey).width();
    // The Connection and Type values share one left edge, set one padding past the Connection
    // key's width.
    const double valueX = x0 + cellPadding + keyWidth + cellPadding;
    drawText(painter, f.key, Qt::black, x0 + cellPadding, y, connectionKey);
    drawText(painter, f.value, Qt::black, valueX, y, connection);
    if (!info_.type.isEmpty()) {
        const QString typeKey = printingText("Type:");
        // Type goes one key line below Connection.
        const double typeY = y + textSize(f.key, connectionKey).height();
        drawText(painter, f.key, Qt::black, x0 + cellPadding, typeY, typeKey);
        drawText(painter, f.value, Qt::black, valueX, typeY, info_.type);
    }

    const QList<std::pair<QString, QString>> entries = headerEntries();
    // The filter, sort and statement block starts 24 points past the Connection key and the
    // connection name together, to the right of that line.
    const double blockLeft = x0 + keyWidth + textSize(f.value, connection).width() + 24;
    double widestKey = 0;
    for (const auto &entry : entries)
        widestKey = std::max(widestKey, textSize(f.key, entry.first).width());
    double rowY = y0 + head + 0.25 * head;
    for (const auto &[key, value] : entries) {
        const QSizeF keySize = textSize(f.key, key);
        // Keys are right-aligned on the widest key, so their edges line up, and values start one
        // padding past that edge. Each entry moves down by the taller of its key and value, as in
        // measureDimensions.
        drawText(painter, f.key, Qt::black, blockLeft + widestKey - keySize.width(), rowY, key);
        drawText(painter, f.value, Qt::black, blockLeft + widestKey + cellPadding, rowY, value);
        rowY += std::max(keySize.height(), textSize(f.value, value).height());
    }
    // The closing rule is drawn only when no column band follows, since the band opens with a rule
    // of its own; it sits a quarter value line above the header's bottom.
    if (!(options_.columnHeader && !rows_->isScript()))
        drawRule(painter, x0, x0 + totalWidth_, y0 + documentHeaderHeight_ - 0.25 * lineHeight(f.value),
                 f.rule, 0.5);
}

void PrintView::drawColumnBand(QPainter &painter, double x0, double y)
{
    const Fonts &f = *fonts_;
    // With alternateRows, the band is tinted and its labels take the matching colour; without it,
    // the band is unfilled and the labels are black.
    if (options_.alternateRows)
        painter.fillRect(QRectF(x0, y + 1, totalWidth_, columnHeaderHeight_ - 1), f.columnHeaderBackground);
    drawRule(painter, x0, x0 + totalWidth_, y + 1.5, f.rule, 0.5);
    drawRule(painter, x0, x0 + totalWidth_, y + columnHeaderHeight_ - 0.5, f.rule, 0.5);
    const QStringList names = rows_->columnNames();
    const QColor color = options_.alternateRows ? f.columnHeaderColor : QColor(Qt::black);
    double x = x0;
    for (qsizetype column = 0; column < names.size(); ++column) {
        drawText(painter, f.columnHeader, color, x + cellPadding, y + 2,
                 PrintText::shortenedColumnName(names.at(column)));
        // Columns advance by their width plus two paddings, the same step drawRows uses, so each
        // label sits over its cells.
        x += columnWidths_.at(column) + 2 * cellPadding;
    }
}

void PrintView::drawRows(QPainter &painter, double x0, double y0, double y1)
{
    const Fonts &f = *fonts_;
    // rowAt clamps, so first and last cover every row that touches the page and possibly one row
    // at either end; the overlap test below drops those outside.
    const qint64 first = rowAt(y0);
    const qint64 last = rowAt(y1);
    if (first < 0)
        return;
    const bool script = rows_->isScript();
    const bool alternate = options_.alternateRows && !script;
    for (qint64 index = first; index <= last; ++index) {
        const double top = layout_.rowTops.at(index);
        const double height = layout_.rowHeights.at(index);
        // A row ending exactly at the page top, or starting exactly at its bottom, belongs to the
        // neighbouring page and is skipped here.
        if (top + height <= y0 || top >= y1)
            continue;
        // Odd indexes, the second, fourth and later rows, get the tint; scripts are never tinted.
        if (alternate && index % 2 == 1)
            painter.fillRect(QRectF(x0, top, totalWidth_, height), f.alternateBackground);
        // The row is fetched from the source again, since prepare kept only its sizes; if the
        // source has no such row, drawing stops.
        const std::optional<PrintRowSource::Row> row = rows_->row(index);
        if (!row)
            break;
        painter.save();
        // A row cut to its page shows no more than fits, and says it was cut.
        painter.setClipRect(QRectF(x0, top, totalWidth_, height), Qt::IntersectClip);
        double x = x0;
        // Each cell steps one padding, its width, then one padding, matching totalWidth_. A null
        // cell leaves its column blank but still takes its space.
        for (qsizetype column = 0; column < columnWidths_.size() && column < row->size(); ++column) {
            x += cellPadding;
            if (const std::optional<QString> &value = row->at(column)) {
                if (script)
                    drawColouredLine(painter, f.script, x, top, *value, rows_->colours(index));
                else
                    drawCell(painter, x, top, column, PrintText::breakUpMaxWidth(*value));
            }
            x += columnWidths_.at(column) + cellPadding;
        }
        painter.restore();
        // The dashed line is drawn after restore, outside the row's own clip, along the row's
        // bottom edge; the pagination decides which rows are marked.
        if (layout_.rowClipped.at(index)) {
            QPen dashed(Qt::black, 0.5, Qt::DashLine);
            painter.setPen(dashed);
            painter.drawLine(QPointF(x0, top + height - 0.5), QPointF(x0 + totalWidth_, top + height - 0.5));
        }
    }
}

// Numbers stand against the column's right edge, as the grid shows them; other values at its left.
void PrintView::drawCell(QPainter &painter, double x, double top, qsizetype column, const QString &text)
{
    const QFont &font = fonts_->regular;
    // A number 24 points wide in a 60-point column is indented 36; a value wider than its column
    // is not moved left.
    const double indent = rows_->isNumberColumn(column)
                              ? std::max(0.0, columnWidths_.at(column) - textSize(font, text).width())
                              : 0;
    drawText(painter, font, Qt::black, x + indent, top, text);
}

void PrintView::drawFooter(QPainter &painter, double x0, double y1, int page)
{
    const Fonts &f = *fonts_;
    // The footer hangs from the page bottom: its rule sits footerHeight_ above the bottom, and
    // both texts sit one point below the rule.
    const double lineY = y1 - footerHeight_;
    drawRule(painter, x0, x0 + totalWidth_, lineY, Qt::black, 0.25);
    const QString pattern = UserDefaults::standard().stringForKey(PreferenceKey::cocoaTimestampDataFormat);
    // The date is jobStart_, the construction time unless setJobStart set another, in the user's
    // timestamp pattern as qtDatePattern converts it.
    const QString printed =
        printingText("Printed using Vorn on %1").arg(jobStart_.toString(qtDatePattern(pattern)));
    drawText(painter, f.footer, Qt::black, x0 + cellPadding, lineY + 1, printed);
    const QString pageText = printingText("Page %1 of %2").arg(page).arg(totalPages_);
    // The page number is right-aligned one padding inside totalWidth_, the fitted page width.
    drawText(painter, f.footer, Qt::black,
             x0 + totalWidth_ - cellPadding - textSize(f.footer, pageText).width(), lineY + 1, pageText);
}

void PrintView::print(QPrinter &printer, const WorkerControl &control)
{
    // Preparation runs on the calling thread with no progress report, and only when nothing was
    // measured or the options changed.
    if (needsPreparation())
        prepare(control, {});
    const QRectF paper = printer.pageLayout().paintRect(QPageLayout::Point);
    layOut(paper.width(), paper.height());
    int from = printer.fromPage();
    int to = printer.toPage();
    // A from page of 0 or less means the printer has no range, so every page prints. A range end
    // past the last page is cut to it: a range of 3 to 10 with 6 pages prints 3 to 6, and a range
    // starting past the last page prints nothing.
    if (from <= 0) {
        from = 1;
        to = totalPages_;
    }
    to = std::min(to, totalPages_);
    QPainter painter(&printer);
    // Resolution is in dots per inch and a point is 1/72 inch, so at 600 dpi one point is about
    // 8.33 device units; drawPage then works in points.
    const double pointsToDevice = printer.resolution() / 72.0;
    painter.scale(pointsToDevice, pointsToDevice);
    for (int page = from; page <= to; ++page) {
        // Every page but the first starts a new sheet, since the painter opened on the first one.
        if (page > from)
            printer.newPage();
        drawPage(painter, page);
    }
}
