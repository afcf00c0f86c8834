/*
 * Formats and acts on the rows of a result set shown for a browser element of subtype MANAGEMENT,
 * taking its settings from that element's options map. delegate_ and resultset_ are asked anew on
 * each call, so config() is empty whenever no such element is selected, and lookups then fall back
 * to the plain cell or false. resultTaken records in shown_ whether the current result belongs to
 * such an element.
 */
#include "resultset/ManagementView.h"

#include "kit/FormatUtils.h"
#include "resultset/ResultsetControllerDelegate.h"

#include <QApplication>

#include <utility>

namespace
{
const QString managementSubtype = QStringLiteral("MANAGEMENT");
} // namespace

ManagementView::ManagementView(std::function<ResultsetControllerDelegate *()> delegate,
                               std::function<VornResultsetPtr()> resultset)
    : delegate_(std::move(delegate)), resultset_(std::move(resultset))
{
}

void ManagementView::resultTaken()
{
    shown_ = false;
    if (ResultsetControllerDelegate *delegate = delegate_()) {
        const BrowserElementPtr element = delegate->resultsetNeedsSelectedElement();
        shown_ = element && element->subtype() == managementSubtype;
    }
}

QVariant ManagementView::value(const QString &columnName, const QVariant &cell) const
{
    const QVariantMap config = this->config();
    const auto listed = [&config, &columnName](const char *key) {
        return config.value(QLatin1String(key)).toStringList().contains(columnName);
    };
    // Lists are checked in the order seconds, percentage, bytes; a column in a seconds list is
    // formatted even when its cell is invalid, as 0.
    if (listed("secondColumns"))
        return FormatUtils::timeText(cell.toDouble());
    if (listed("percentageColumns"))
        return cell.isValid() ? QStringLiteral("%1 %").arg(cell.toString()) : QString();
    if (listed("byteColumns"))
        return cell.isValid() ? FormatUtils::sizeText(cell.toULongLong()) : QString();
    return cell;
}

bool ManagementView::hidesFilter() const
{
    return config().value(QStringLiteral("hideFilter")).toBool();
}

QVariantMap ManagementView::config() const
{
    ResultsetControllerDelegate *delegate = delegate_();
    const BrowserElementPtr element = delegate ? delegate->resultsetNeedsSelectedElement() : nullptr;
    return element && element->subtype() == managementSubtype ? element->options() : QVariantMap();
}

void ManagementView::selectRow(qint64 row)
{
    const QVariantMap config = this->config();
    const VornResultsetPtr resultset = resultset_();
    ResultsetControllerDelegate *delegate = delegate_();
    // Without session support, a result set or a delegate, the user gets a beep and nothing is
    // selected.
    if (!config.value("providesSessions").toBool() || !resultset || !delegate) {
        QApplication::beep();
        return;
    }
    // row counts from 0 here and the result set's rows from 1: row 0 reads rowValues(1).
    const QVariantMap values = resultset->rowValues(qint32(row + 1));
    // The sessionId option names the column whose value is the session id; sessionId2 adds a
    // second one.
    QVariantList sessionIds{values.value(config.value("sessionId").toString())};
    if (config.contains("sessionId2"))
        sessionIds.append(values.value(config.value("sessionId2").toString()));
    delegate->resultsetSelectedSession(values, resultset->columnNames(), sessionIds);
}
