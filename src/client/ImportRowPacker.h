#pragma once

#include <QString>
#include <QStringView>

// Packs rows for the backend's importer (VornImporter.addRows), so that thousands of rows cross in one
// call without a map per row: the number of rows, then per row one cell per column, each a tag (NULL or
// text) and, for text, its length and characters; numbers seven bits to a character, lowest first,
// 0x80 marking more (as the backend's own packed rows).
//
// The row count heads the text in a fixed width, filled in when the rows are taken: the packed text is
// handed over as it was written, never copied behind a count.
class ImportRowPacker
{
public:
    // Room for this many characters of cells, so that a portion of known size grows without copies.
    void reserve(qsizetype characters) { cells_.reserve(CountWidth + characters); }
    void beginRow();
    void appendNull() { cells_.append(QChar(NullTag)); }
    void appendText(QStringView text);

    int rowCount() const { return rowCount_; }
    qsizetype characterCount() const { return qMax<qsizetype>(0, cells_.size() - CountWidth); }
    // The packed rows; the packer is empty again afterwards.
    QString take();

private:
    enum Tag : char16_t { NullTag = 0, TextTag = 1 };
    // Characters of the row count: 35 bits, as many as the backend reads of a number.
    static constexpr int CountWidth = 5;
    static void appendNumber(QString &out, qsizetype number);

    QString cells_;
    int rowCount_ = 0;
};
