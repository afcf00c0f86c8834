#include "transfer/XLSXExporter.h"

#include "client/PackedRows.h"
#include "client/VornExportCursorClient.h"
#include "platform/Bundle.h"
#include "transfer/ImportMoment.h"
#include "transfer/XLSXNumberText.h"
#include "transfer/XLSXPackage.h"
#include "transfer/XLSXPartFile.h"
#include "transfer/XLSXSerialDate.h"
#include "transfer/XLSXXml.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cerrno>
#include <limits>

#include <pwd.h>
#include <unistd.h>

namespace
{

QString tr(const char *text)
{
    return QCoreApplication::translate("export", text);
}

constexpr qint64 progressInterval = 1000;
constexpr qint64 flushBytes = 1 << 20;

const QString sheetPart = QStringLiteral("xl/worksheets/sheet1.xml");
const QString sharedStringsPart = QStringLiteral("xl/sharedStrings.xml");
const QString workbookPart = QStringLiteral("xl/workbook.xml");
const QString appPart = QStringLiteral("docProps/app.xml");
const QString corePart = QStringLiteral("docProps/core.xml");

QString fullUserName()
{
    if (const passwd *entry = getpwuid(getuid())) {
        const QString gecos = QString::fromLocal8Bit(entry->pw_gecos).section(u',', 0, 0).trimmed();
        return gecos.isEmpty() ? QString::fromLocal8Bit(entry->pw_name) : gecos;
    }
    return qEnvironmentVariable("USER");
}

// Spreadsheets keep numbers as doubles: 15 significant digits.
constexpr int doubleDigits = 15;
// The most decimals the decimal number format shows.
constexpr qint64 shownDecimals = 14;

// A column of dates ("D"), dates and times ("T") or times of day ("H").
bool isMomentColumn(const ExportColumn &column)
{
    return column.column_type == QLatin1String("D") || column.column_type == QLatin1String("T") ||
           column.column_type == QLatin1String("H");
}

// A time's text without the zeros that end its fraction, nor a point left alone: "13:45:30.500" reads
// "13:45:30.5", "13:45:30.000" "13:45:30".
QStringView withoutTrailingZeros(QStringView time)
{
    if (!time.contains(u'.'))
        return time;
    while (time.endsWith(u'0'))
        time.chop(1);
    if (time.endsWith(u'.'))
        time.chop(1);
    return time;
}

} // namespace

XLSXExporter::XLSXExporter() = default;
XLSXExporter::~XLSXExporter() = default;

QString XLSXExporter::addressForRow(qint64 row, qint64 column)
{
    QString letters;
    for (qint64 k = column; k > 0; k = (k - 1) / 26)
        letters.prepend(QChar(char16_t(u'A' + (k - 1) % 26)));
    return letters + QString::number(row);
}

QString XLSXExporter::sanitisedSheetName(const QString &name)
{
    QString sheet = name;
    for (QChar &c : sheet) {
        if (QStringView(u"[]:*?/\\").contains(c) || c.unicode() < 0x20)
            c = u'_';
    }
    sheet = sheet.left(31);
    while (sheet.startsWith(u'\''))
        sheet.remove(0, 1);
    while (sheet.endsWith(u'\''))
        sheet.chop(1);
    if (sheet.trimmed().isEmpty())
        sheet = tr("Export");
    return sheet;
}

qint64 XLSXExporter::sharedString(QStringView text)
{
    return sharedStrings_.intern(text);
}

void XLSXExporter::write()
{
    const ExportRun &run = exportRun();
    sharedStrings_.clear();
    if (!copyTemplate(run.temporaryFile))
        return;
    errno = 0;
    QTemporaryDir work(
        QFileInfo(run.temporaryFile).dir().filePath(QStringLiteral("vorn-export-source-XXXXXX")));
    if (!work.isValid())
        return failWriting(errno);
    const QDir source(work.path());
    for (const QString &folder : {QStringLiteral("xl/worksheets"), QStringLiteral("docProps")}) {
        errno = 0;
        if (!source.mkpath(folder))
            return failWriting(errno);
    }

    QList<ExportColumn> columns = options().enabledColumns();
    const QString rowsPath = source.filePath(QStringLiteral("rows"));
    const bool written =
        writeRows(rowsPath, columns) && writeSheet(source.filePath(sheetPart), rowsPath, columns) &&
        writeSharedStrings(source.filePath(sharedStringsPart)) &&
        writeWorkbook(source.filePath(workbookPart)) && writeAppProperties(source.filePath(appPart)) &&
        writeCoreProperties(source.filePath(corePart));
    if (!written)
        return;
    if (run.cancelled && run.cancelled())
        return;
    int systemError = 0;
    const QString error = XLSXPackage::replaceEntries(
        run.temporaryFile, work.path(), {sheetPart, sharedStringsPart, workbookPart, appPart, corePart},
        &systemError);
    if (error.isNull())
        return;
    // The package is rewritten beside the temporary file: the disk filling up is the usual reason.
    if (systemError != 0)
        return failWriting(systemError);
    fail(error);
}

bool XLSXExporter::copyTemplate(const QString &temporary)
{
    const QString templatePath =
        Bundle::mainBundle().pathForResource(QStringLiteral("resources/template.xlsx"));
    QFile original(templatePath);
    if (!original.open(QIODevice::ReadOnly)) {
        fail(tr("The workbook template %1 could not be read: %2").arg(templatePath, original.errorString()));
        return false;
    }
    XLSXPartFile copy(temporary);
    if (copy.write(original.readAll()) && copy.finish())
        return true;
    failWriting(copy.error());
    return false;
}

bool XLSXExporter::finishPart(XLSXPartFile &part)
{
    if (part.finish())
        return true;
    failWriting(part.error());
    return false;
}

bool XLSXExporter::writeRows(const QString &path, QList<ExportColumn> &columns)
{
    const ExportRun &run = exportRun();
    XLSXPartFile file(path);
    QByteArray text;
    qint64 rowNumber = 1;
    if (options().includeHeaders) {
        text.append("<row r=\"1\" ht=\"20\" customHeight=\"1\">");
        for (qsizetype p = 0; p < columns.size(); ++p) {
            text.append("<c r=\"" + addressForRow(1, p + 1).toLatin1() + "\" t=\"s\" s=\"" +
                        QByteArray::number(headerStyle) + "\"><v>" +
                        QByteArray::number(sharedString(columns[p].name)) + "</v></c>");
        }
        text.append("</row>");
        ++rowNumber;
    }
    const QStringList sourceColumns = run.cursor->columnNames();
    std::vector<int> cells;
    for (const ExportColumn &column : columns)
        cells.push_back(int(sourceColumns.indexOf(column.column_name)));
    const qint64 limit =
        options().recordSourceCount >= 1 ? options().recordSourceCount : std::numeric_limits<qint64>::max();
    bool more = processed() < limit;
    auto flush = [&] {
        if (!file.write(text)) {
            failWriting(file.error());
            return false;
        }
        text.clear();
        return true;
    };
    while (more && !(run.cancelled && run.cancelled())) {
        const std::shared_ptr<const PackedRows> rows = nextBatch();
        if (!rows)
            break;
        for (int row = 0; row < rows->rowCount() && more; ++row) {
            if (row > 0 && run.cancelled && run.cancelled())
                return false;
            text.append("<row r=\"" + QByteArray::number(rowNumber) + "\">");
            for (size_t i = 0; i < cells.size(); ++i) {
                if (cells[i] < 0)
                    continue;
                const VornCell cell = rows->cell(row, cells[i]);
                if (cell.kind != VornCell::Kind::Text && cell.kind != VornCell::Kind::CharacterLob)
                    continue;
                appendCell(text, rowNumber, qint64(i) + 1, columns[qsizetype(i)], cell.string());
            }
            text.append("</row>");
            ++rowNumber;
            recordWritten();
            more = processed() < limit;
            if (processed() % progressInterval == 0) {
                if (text.size() >= flushBytes && !flush())
                    return false;
                if (run.progress)
                    run.progress(processed());
            }
        }
    }
    if (!flush() || !finishPart(file))
        return false;
    return !(run.cancelled && run.cancelled());
}

void XLSXExporter::appendTextCell(QByteArray &row, const QByteArray &reference, ExportColumn &column,
                                  const QString &text)
{
    row.append("<c r=\"" + reference + "\" t=\"s\"><v>" + QByteArray::number(sharedString(text)) +
               "</v></c>");
    column.min_width = qMax(column.min_width, qint64(text.size()));
}

void XLSXExporter::appendCell(QByteArray &row, qint64 rowNumber, qint64 position, ExportColumn &column,
                              const QString &text)
{
    const QByteArray reference = addressForRow(rowNumber, position).toLatin1();
    if (column.column_type == QLatin1String("N") || column.column_type == QLatin1String("F"))
        return appendNumberCell(row, reference, column, text);
    if (isMomentColumn(column))
        return appendDateCell(row, reference, column, text);
    if (column.column_type == QLatin1String("L")) {
        // A database whose booleans are small numbers writes 1 and 0; any other number it holds there is
        // a number.
        const bool truth = text == u"true" || text == u"1";
        if (truth || text == u"false" || text == u"0") {
            row.append("<c r=\"" + reference + "\" t=\"b\"><v>" + (truth ? "1" : "0") + "</v></c>");
            return;
        }
        return appendNumberCell(row, reference, column, text);
    }
    appendTextCell(row, reference, column, text);
}

void XLSXExporter::appendNumberCell(QByteArray &row, const QByteArray &reference, ExportColumn &column,
                                    const QString &text)
{
    // A number a double cannot hold digit for digit (a long BIGINT or NUMERIC, a value beyond the
    // double's range) is text, which every program shows as it is: as a number it would be rounded. A
    // value of a column of doubles is a double already, whose shortest exact form may have up to 17
    // digits; such a column may hold a whole number no double holds too (SQLite's 64-bit integers).
    // A whole number written as one (no point, no exponent) is an integer wherever it comes from: with
    // more digits than a spreadsheet shows it is text, as on the databases that declare it BIGINT.
    const std::optional<XLSXNumberText::Shape> shape = XLSXNumberText::shape(text);
    const bool floating = column.column_type == QLatin1String("F") &&
                          (text.contains(u'.') || text.contains(u'e', Qt::CaseInsensitive));
    if (!shape || !shape->fitsDouble ||
        (floating ? !shape->isDouble : shape->significantDigits > doubleDigits))
        return appendTextCell(row, reference, column, text);
    column.fractions = column.fractions || shape->decimals > 0;
    // A value whose digits lie beyond the decimals the format shows (5e-324 would read 0.00), or one
    // with more whole digits than a double holds (1.5e300 would read as 301 digits, most of them
    // invented), is shown in scientific form instead.
    const int style = shape->decimals > shownDecimals || shape->wholeDigits > doubleDigits
                          ? numberScientificStyle
                      : column.fractions ? numberStyle
                                         : numberSimpleStyle;
    row.append("<c r=\"" + reference + "\" s=\"" + QByteArray::number(style) + "\"><v>" + text.toLatin1() +
               "</v></c>");
}

void XLSXExporter::appendDateCell(QByteArray &row, const QByteArray &reference, ExportColumn &column,
                                  const QString &text)
{
    // A time of day is read as the time of a day, which it leaves out again.
    const bool timeOfDay = column.column_type == QLatin1String("H");
    std::optional<ImportMoment> moment =
        ImportMoment::fromIso(timeOfDay ? QStringLiteral("2000-01-01 ") + text : text);
    // A duration, a time of 24:00, infinity, and a zoned value (a sheet has no zones, and a local time
    // of the hour the clock repeats would name two moments): text as the database wrote it, which the
    // import reads back.
    if (!moment || moment->offsetSeconds) {
        appendTextCell(row, reference, column, text);
        return;
    }
    if (timeOfDay)
        moment->date = QDate();
    // The column's type says what the cell shows: a date column its days alone (unless a value has a
    // time of day, as SQLite's may), a timestamp column its times of day, midnight too.
    const QTime time = moment->time.isValid() ? moment->time : QTime(0, 0);
    const bool dayAlone = column.column_type == QLatin1String("D") && time.msecsSinceStartOfDay() == 0 &&
                          moment->fraction.count(u'0') == moment->fraction.size();
    const bool finerThanMilliseconds =
        QStringView(moment->fraction).mid(3).count(u'0') < qMax<qsizetype>(moment->fraction.size() - 3, 0);
    // The wall-clock time as it stands, in no zone whose clock could skip it.
    const std::optional<double> serial =
        finerThanMilliseconds ? std::nullopt
        : timeOfDay           ? std::optional<double>(double(time.msecsSinceStartOfDay()) / 86400000.0)
                              : XLSXSerialDate::serialForDateTime(QDateTime(moment->date, time, Qt::UTC));
    if (timeOfDay && (!serial || XLSXSerialDate::timeOfDayText(time.msecsSinceStartOfDay()) !=
                                     withoutTrailingZeros(text))) {
        // A time the cell would give back in another form (SQLite keeps "12:00" as it was written) or
        // cannot hold (microseconds) is text as the database wrote it.
        appendTextCell(row, reference, column, text);
        return;
    }
    if (!serial) {
        // What no serial names unambiguously (a day before 1900-03-01, which spreadsheet programs read
        // a day apart) or cannot hold (microseconds) is the ISO text of its type: a day alone for a
        // date, the fraction's digits only where it has any.
        ImportMoment written = *moment;
        if (dayAlone)
            written.time = QTime();
        while (written.fraction.endsWith(u'0'))
            written.fraction.chop(1);
        appendTextCell(row, reference, column, written.isoText());
        return;
    }
    const bool milliseconds = time.msec() != 0;
    const int style = dayAlone       ? dateStyle
                      : timeOfDay    ? (milliseconds ? timeFractionStyle : timeStyle)
                      : milliseconds ? dateTimeFractionStyle
                                     : dateTimeStyle;
    row.append("<c r=\"" + reference + "\" s=\"" + QByteArray::number(style) + "\"><v>" +
               QByteArray::number(*serial, 'g', 17) + "</v></c>");
}

bool XLSXExporter::writeSheet(const QString &path, const QString &rowsPath,
                              const QList<ExportColumn> &columns)
{
    XLSXPartFile file(path);
    QFile rows(rowsPath);
    if (!rows.open(QIODevice::ReadOnly)) {
        fail(tr("The rows of the export could not be read back: %1").arg(rows.errorString()));
        return false;
    }
    QXmlStreamWriter &writer = file.startXml();
    writer.writeStartElement(QStringLiteral("worksheet"));
    writer.writeDefaultNamespace(XLSXXml::mainNamespace);
    writer.writeNamespace(XLSXXml::relationshipsNamespace, QStringLiteral("r"));
    if (options().includeHeaders) {
        // The header row stays in view while the rows scroll.
        writer.writeStartElement(QStringLiteral("sheetViews"));
        writer.writeStartElement(QStringLiteral("sheetView"));
        writer.writeAttribute(QStringLiteral("tabSelected"), QStringLiteral("1"));
        writer.writeAttribute(QStringLiteral("workbookViewId"), QStringLiteral("0"));
        writer.writeEmptyElement(QStringLiteral("pane"));
        writer.writeAttribute(QStringLiteral("ySplit"), QStringLiteral("1"));
        writer.writeAttribute(QStringLiteral("topLeftCell"), QStringLiteral("A2"));
        writer.writeAttribute(QStringLiteral("activePane"), QStringLiteral("bottomLeft"));
        writer.writeAttribute(QStringLiteral("state"), QStringLiteral("frozenSplit"));
        writer.writeEmptyElement(QStringLiteral("selection"));
        writer.writeAttribute(QStringLiteral("pane"), QStringLiteral("bottomLeft"));
        writer.writeAttribute(QStringLiteral("activeCell"), QStringLiteral("A2"));
        writer.writeAttribute(QStringLiteral("sqref"), QStringLiteral("A2"));
        writer.writeEndElement();
        writer.writeEndElement();
    }
    if (!columns.isEmpty()) {
        writer.writeStartElement(QStringLiteral("cols"));
        for (qsizetype p = 0; p < columns.size(); ++p) {
            const ExportColumn &column = columns[p];
            qint64 width = column.name.size() + 4;
            int style = 0;
            if (column.column_type == QLatin1String("N") || column.column_type == QLatin1String("F")) {
                style = column.fractions ? numberStyle : numberSimpleStyle;
                width = qMax<qint64>(width, column.fractions ? 12 : 10);
            } else if (isMomentColumn(column)) {
                const bool day = column.column_type == QLatin1String("D");
                const bool timeOfDay = column.column_type == QLatin1String("H");
                style = day ? dateStyle : timeOfDay ? timeStyle : dateTimeStyle;
                width = qMax<qint64>(width, day || timeOfDay ? 12 : 19);
            } else {
                width = qMax(width, column.min_width);
            }
            width = std::clamp<qint64>(width, 10, 50);
            writer.writeEmptyElement(QStringLiteral("col"));
            writer.writeAttribute(QStringLiteral("min"), QString::number(p + 1));
            writer.writeAttribute(QStringLiteral("max"), QString::number(p + 1));
            writer.writeAttribute(QStringLiteral("width"), QString::number(width));
            writer.writeAttribute(QStringLiteral("style"), QString::number(style));
            writer.writeAttribute(QStringLiteral("customWidth"), QStringLiteral("1"));
        }
        writer.writeEndElement();
    }
    // The rows go between the frame's pieces as they are, without passing through the writer.
    bool written = file.write("<sheetData>");
    while (written && !rows.atEnd())
        written = file.write(rows.read(flushBytes));
    if (written && rows.error() != QFileDevice::NoError) {
        fail(tr("The rows of the export could not be read back: %1").arg(rows.errorString()));
        return false;
    }
    if (!written || !file.write("</sheetData></worksheet>\n")) {
        failWriting(file.error());
        return false;
    }
    return finishPart(file);
}

bool XLSXExporter::writeSharedStrings(const QString &path)
{
    return saveDocument(path, [this](QXmlStreamWriter &writer, XLSXPartFile &part) {
        writer.writeStartElement(QStringLiteral("sst"));
        writer.writeDefaultNamespace(XLSXXml::mainNamespace);
        writer.writeAttribute(QStringLiteral("count"), QString::number(sharedStrings_.size()));
        writer.writeAttribute(QStringLiteral("uniqueCount"), QString::number(sharedStrings_.size()));
        for (qsizetype index = 0; index < sharedStrings_.size(); ++index) {
            writer.writeStartElement(QStringLiteral("si"));
            writer.writeStartElement(QStringLiteral("t"));
            // A carriage return is escaped: XML readers turn a raw one into a line feed.
            const QString encoded =
                XLSXXml::encodeText(sharedStrings_.at(index)).replace(u'\r', QStringLiteral("_x000D_"));
            if (encoded != encoded.trimmed())
                writer.writeAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
            writer.writeCharacters(encoded);
            writer.writeEndElement();
            writer.writeEndElement();
            part.writeIfLarge();
        }
        writer.writeEndElement();
    });
}

bool XLSXExporter::writeWorkbook(const QString &path)
{
    const QString sheet = sanitisedSheetName(options().sheetName);
    return saveDocument(path, [&sheet](QXmlStreamWriter &writer, XLSXPartFile &) {
        writer.writeStartElement(QStringLiteral("workbook"));
        writer.writeDefaultNamespace(XLSXXml::mainNamespace);
        writer.writeNamespace(XLSXXml::relationshipsNamespace, QStringLiteral("r"));
        writer.writeEmptyElement(QStringLiteral("workbookPr"));
        writer.writeAttribute(QStringLiteral("date1904"), QStringLiteral("0"));
        writer.writeStartElement(QStringLiteral("bookViews"));
        writer.writeEmptyElement(QStringLiteral("workbookView"));
        writer.writeEndElement();
        writer.writeStartElement(QStringLiteral("sheets"));
        writer.writeEmptyElement(QStringLiteral("sheet"));
        writer.writeAttribute(QStringLiteral("name"), XLSXXml::encodeText(sheet));
        writer.writeAttribute(QStringLiteral("sheetId"), QStringLiteral("1"));
        writer.writeAttribute(XLSXXml::relationshipsNamespace, QStringLiteral("id"), QStringLiteral("rId1"));
        writer.writeEndElement();
        writer.writeEndElement();
    });
}

bool XLSXExporter::writeAppProperties(const QString &path)
{
    return saveDocument(path, [](QXmlStreamWriter &writer, XLSXPartFile &) {
        const QString ns =
            QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/extended-properties");
        writer.writeStartElement(QStringLiteral("Properties"));
        writer.writeDefaultNamespace(ns);
        writer.writeTextElement(QStringLiteral("Application"), QStringLiteral("Ostrel Apps - Vorn"));
        writer.writeTextElement(QStringLiteral("AppVersion"), QStringLiteral("3.0"));
        writer.writeEndElement();
    });
}

bool XLSXExporter::writeCoreProperties(const QString &path)
{
    const QString user = XLSXXml::encodeText(fullUserName());
    const QString now = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
    return saveDocument(path, [&user, &now](QXmlStreamWriter &writer, XLSXPartFile &) {
        const QString cp =
            QStringLiteral("http://schemas.openxmlformats.org/package/2006/metadata/core-properties");
        const QString dc = QStringLiteral("http://purl.org/dc/elements/1.1/");
        const QString dcterms = QStringLiteral("http://purl.org/dc/terms/");
        const QString xsi = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");
        writer.writeNamespace(cp, QStringLiteral("cp"));
        writer.writeNamespace(dc, QStringLiteral("dc"));
        writer.writeNamespace(dcterms, QStringLiteral("dcterms"));
        writer.writeNamespace(QStringLiteral("http://purl.org/dc/dcmitype/"), QStringLiteral("dcmitype"));
        writer.writeNamespace(xsi, QStringLiteral("xsi"));
        writer.writeStartElement(cp, QStringLiteral("coreProperties"));
        writer.writeTextElement(dc, QStringLiteral("creator"), user);
        writer.writeTextElement(cp, QStringLiteral("lastModifiedBy"), user);
        for (const char *name : {"created", "modified"}) {
            writer.writeStartElement(dcterms, QLatin1String(name));
            writer.writeAttribute(xsi, QStringLiteral("type"), QStringLiteral("dcterms:W3CDTF"));
            writer.writeCharacters(now);
            writer.writeEndElement();
        }
        writer.writeEndElement();
    });
}

bool XLSXExporter::saveDocument(const QString &path,
                                const std::function<void(QXmlStreamWriter &, XLSXPartFile &)> &body)
{
    XLSXPartFile part(path);
    QXmlStreamWriter &writer = part.startXml();
    body(writer, part);
    writer.writeEndDocument();
    return finishPart(part);
}
