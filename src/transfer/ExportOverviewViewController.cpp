/*
 * Builds the summary page as six selectable, word-wrapped labels and fills them from the export
 * controller and its options on every updateInterface. What the destination and additional texts
 * show depends on which option groups the selected format supports. Long texts are cut to a fixed
 * pixel box by stripToFewLines, measured in the labels' font.
 */
#include "transfer/ExportOverviewViewController.h"

#include "transfer/ExportController.h"
#include "transfer/XLSXExporter.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QFormLayout>
#include <QLabel>

namespace
{
QString tr(const char *text)
{
    return QCoreApplication::translate("export", text);
}

// Pixel width of each label's minimum and also of the box that stripToFewLines measures against,
// so the measured wrap matches the wrap on screen.
constexpr int TextWidth = 380;
} // namespace

ExportOverviewViewController::ExportOverviewViewController()
{
    auto *view = new QWidget;
    auto *layout = new QFormLayout(view);
    const auto field = [&](const char *caption) {
        auto *label = new QLabel;
        label->setWordWrap(true);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        label->setMinimumWidth(TextWidth);
        layout->addRow(tr(caption), label);
        return label;
    };
    format_ = field("Format:");
    destination_ = field("Destination:");
    source_ = field("Source:");
    columns_ = field("Columns:");
    records_ = field("Records:");
    additional_ = field("Additional:");
    setView(view);
}

void ExportOverviewViewController::updateInterface()
{
    const ExportController &controller = *exportController_;
    const ExportOptions &options = controller.exportOptions();
    format_->setText(ExportController::nameForFormat(controller.selectedFormat()));

    QString destination = options.exportToClipboard ? tr("Clipboard") : tr("File");
    // The encoding is named only for formats that have destination options.
    if (controller.supportDestinationOptions())
        destination += QStringLiteral(", %1: %2")
                           .arg(tr("encoding"), ExportOptions::nameForEncoding(options.stringEncoding));
    destination_->setText(destination);
    source_->setText(sourceText());

    QStringList names;
    for (const ExportColumn &column : options.enabledColumns())
        names.append(column.name);
    // A column list is limited to 50 pixels of height; the source text gets 100.
    columns_->setText(stripToFewLines(names.join(QStringLiteral(", ")), TextWidth, 50));

    // Counts below 1, including the -1 default and the 0 of an empty limit field, read as all
    // records.
    QString records = options.recordSourceCount < 1 ? tr("All records")
                                                    : tr("First %1 records").arg(options.recordSourceCount);
    if (controller.supportHeaders() && options.includeHeaders)
        records += u' ' + tr("and a column header");
    records_->setText(records);
    additional_->setText(additionalText());
}

QString ExportOverviewViewController::sourceText() const
{
    // A selected browser element wins over the current resultset.
    if (const BrowserElementPtr element = exportController_->selectedBrowserElement())
        return element->name();
    if (!exportController_->selectCurrentResultset())
        return QString();
    const ExtendedResultsetDescription description = exportController_->resultsetDescription();
    QString text;
    if (!description.table.isEmpty()) {
        text = tr("Table: ") + description.table;
        if (!description.filter.isEmpty())
            text += u'\n' + tr("Filter: ") + description.filter;
        if (!description.sort.isEmpty())
            text += u'\n' + tr("Sort: ") + description.sort;
    } else {
        text = description.query;
    }
    // With neither a table nor a query, a generic label stands in.
    return text.isEmpty() ? tr("Current resultset") : stripToFewLines(text, TextWidth, 100);
}

QString ExportOverviewViewController::additionalText() const
{
    const ExportController &controller = *exportController_;
    const ExportOptions &options = controller.exportOptions();
    if (controller.supportCustomOptions()) {
        QString text;
        if (options.delimiter == u'\t')
            text = tr("Tab delimiter");
        else if (options.delimiter == u',')
            text = tr("Comma delimiter");
        else if (options.delimiter == u';')
            text = tr("Semicolon delimiter");
        else
            text = tr("'%1' delimiter").arg(options.delimiter);
        if (options.doubleQuoteResults)
            text += u'\n' + tr("Double quote every value");
        return text;
    }
    // Shows the sanitised name that the workbook will use, not the raw text typed.
    if (controller.supportSheetDestinationOptions())
        return tr("Results will be stored in sheet '%1'")
            .arg(XLSXExporter::sanitisedSheetName(options.sheetName));
    // Formats with neither option group show a dash.
    return QStringLiteral("-");
}

QString ExportOverviewViewController::stripToFewLines(const QString &text, int width, int height) const
{
    // Every text, including the source's, is measured in the columns label's font.
    const QFontMetrics metrics(columns_->font());
    const auto needed = [&](const QString &candidate) {
        return metrics.boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap, candidate).height();
    };
    QString shortened = text;
    bool stripped = false;
    // Stops only once the text needs less height than the limit; after the first cut, the
    // measurement includes the ellipsis that will be appended.
    while (height <= needed(stripped ? shortened + QStringLiteral("…") : shortened)) {
        // For example, 'a, b, c' has its last blank at 5, and truncate(4) leaves 'a, b'; next the
        // blank at 2 leaves 'a'; then no blank remains, and the loop ends even if the text still
        // does not fit.
        const qsizetype blank = shortened.lastIndexOf(u' ');
        if (blank <= 0)
            break;
        // The blank and the character before it (the comma of a list) go, with all after them.
        shortened.truncate(blank - 1);
        stripped = true;
    }
    return stripped ? shortened + QStringLiteral("…") : shortened;
}
