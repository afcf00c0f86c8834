#include "transfer/ImportPreviewCell.h"

#include "platform/Preferences.h"
#include "platform/UserDefaults.h"
#include "transfer/ImportOptions.h"

#include <QCoreApplication>

#include <cmath>

QString ImportPreviewCell::numberText(const QString &plain, const QString &format)
{
    bool ok = false;
    const double number = plain.toDouble(&ok);
    if ((ok && std::isnan(number)) || plain.compare(QLatin1String("nan"), Qt::CaseInsensitive) == 0)
        return QCoreApplication::translate("importer", "Not a number");
    if (ok && format.contains(QLatin1Char('e')))
        return QString::number(number, 'e', QLocale::FloatingPointShortest);
    // The parsed text already has "." as its decimal separator and no grouping.
    return plain;
}

QString ImportPreviewCell::cellText(const QString &value)
{
    return value.size() >= 51 ? value.left(47) + QStringLiteral("…") : value;
}

QString ImportPreviewCell::convertedText(ImportOptions &options, const ImportColumn &column,
                                         const QString &value)
{
    const bool typed =
        column.input_column_type == QLatin1String("N") || column.input_column_type == QLatin1String("D");
    // A text column of the table takes the value as written.
    const bool textTarget = column.enabled && !column.map_to.isEmpty() &&
                            options.target_column_types.value(column.map_to) == QLatin1String("S");
    if (!typed || textTarget)
        return value;
    const ImportValue converted = options.convertColumnValue(value, column);
    if (converted.kind == ImportValue::Number)
        return numberText(converted.text, column.input_column_format);
    if (converted.kind != ImportValue::DateTime)
        return QString();
    // In ISO order, which reads one way only, and as the moment goes to the table: no zone moves it.
    ImportMoment moment = converted.moment;
    const bool midnight = moment.date.isValid() && moment.time == QTime(0, 0) && !moment.offsetSeconds &&
                          moment.fraction.count(u'0') == moment.fraction.size();
    if (midnight && UserDefaults::standard().boolForKey(PreferenceKey::timestampRoundMidnight))
        moment.time = QTime();
    return moment.isoText();
}
