#pragma once

#include "transfer/AbstractExporter.h"

// Delimited text: an optional header line of the column names, then one line per record, each ending
// in a line feed. Values are written exactly (dates and times in ISO 8601 order with every fraction digit
// and the offset of a zoned value, binary values in hexadecimal), or as the grid shows them when the
// options ask for it. NULL is an empty field and an empty text a quoted empty field (""), so that the
// two come back apart.
class CSVExporter : public AbstractExporter
{
protected:
    CellForm cellForm() const override;
    bool beginCopy(const QList<ExportColumn> &columns) override;
    QString header(const QList<ExportColumn> &columns) override;
    void appendRecord(QString &text, const PackedRows &rows, int row, const std::vector<int> &cells) override;
};
