#pragma once

#include "transfer/AbstractExporter.h"

// One INSERT statement per record, each on its own line: "insert into <table> (<columns>) values
// (<values>);". Identifiers and values are written as the backend makes them safe for its database;
// NULL is "null". A UTF-8 file begins with the statement that makes the database's own command-line
// client read it as UTF-8 (the mariadb client otherwise refuses the first emoji); no trailer.
class SqlExporter : public AbstractExporter
{
public:
    explicit SqlExporter(QString table) : table_(std::move(table)) {}

protected:
    QString header(const QList<ExportColumn> &columns) override;
    void prepare(const QList<ExportColumn> &columns, VornExportCursorClient &cursor) override;
    void appendRecord(QString &text, const PackedRows &rows, int row, const std::vector<int> &cells) override;
    CellForm cellForm() const override { return CellForm::SqlLiteral; }

private:
    QString table_;
    QString head_;
    QString encodingStatement_;
};
