#pragma once

#include "transfer/AbstractExporter.h"
#include "transfer/PackedStringPool.h"

#include <QByteArray>

#include <functional>

class QXmlStreamWriter;
class XLSXPartFile;

// Writes the export as a workbook of one worksheet: the template workbook of the resources is copied
// to the temporary file and its worksheet, shared strings, workbook and document properties are
// replaced. Rows stream to a file of their own, so memory holds only the shared strings; the sheet is
// assembled from it once the column widths are known. Values come exact (dates in ISO 8601 order with
// every fraction digit). Numbers and dates become numeric cells with the template's styles, booleans
// truth values, everything else a shared string; NULL is no cell, an empty text an empty string. A
// date's format follows its column's type: a day, a date and time (midnight too), a time of day. What
// other programs would read differently stays text: a number or date text that is none, a number with
// more digits than a double holds, a date no serial names unambiguously or can hold (before
// 1900-03-01, finer than milliseconds) as the ISO text of its type, and durations and zoned values
// as the database writes them, so no value is lost. A failure to write says why in
// the words the other exports use.
class XLSXExporter : public AbstractExporter
{
public:
    // Cell formats of the template: 7 and 10 show a time's milliseconds, 8 a number in scientific form.
    static constexpr int dateTimeStyle = 1;
    static constexpr int numberStyle = 2;
    static constexpr int dateStyle = 4;
    static constexpr int headerStyle = 5;
    static constexpr int numberSimpleStyle = 6;
    static constexpr int dateTimeFractionStyle = 7;
    static constexpr int numberScientificStyle = 8;
    static constexpr int timeStyle = 9;
    static constexpr int timeFractionStyle = 10;

    XLSXExporter();
    ~XLSXExporter() override;

    // "A1" style reference; column and row from 1.
    static QString addressForRow(qint64 row, qint64 column);
    // A name spreadsheet programs take: at most 31 characters, none of []:*?/\, not blank.
    static QString sanitisedSheetName(const QString &name);

protected:
    void appendRecord(QString &, const PackedRows &, int, const std::vector<int> &) override {}
    CellForm cellForm() const override { return CellForm::Exact; }
    void write() override;

private:
    // Copies the template workbook to the file, which the parts then replace in.
    bool copyTemplate(const QString &temporary);
    bool finishPart(XLSXPartFile &part);
    bool saveDocument(const QString &path,
                      const std::function<void(QXmlStreamWriter &, XLSXPartFile &)> &body);
    bool writeRows(const QString &path, QList<ExportColumn> &columns);
    void appendCell(QByteArray &row, qint64 rowNumber, qint64 position, ExportColumn &column,
                    const QString &text);
    void appendTextCell(QByteArray &row, const QByteArray &reference, ExportColumn &column,
                        const QString &text);
    void appendNumberCell(QByteArray &row, const QByteArray &reference, ExportColumn &column,
                          const QString &text);
    void appendDateCell(QByteArray &row, const QByteArray &reference, ExportColumn &column,
                        const QString &text);
    qint64 sharedString(QStringView text);
    bool writeSheet(const QString &path, const QString &rowsPath, const QList<ExportColumn> &columns);
    bool writeSharedStrings(const QString &path);
    bool writeWorkbook(const QString &path);
    bool writeAppProperties(const QString &path);
    bool writeCoreProperties(const QString &path);

    PackedStringPool sharedStrings_;
};
