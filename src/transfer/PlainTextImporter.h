#pragma once

#include "transfer/AbstractImporter.h"
#include "transfer/ImportLineNotes.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QStringList>

#include <deque>

// Reads delimited text (CSV and its kin) and fixed-width text in any import encoding with its own
// scanner: quotes as RFC 4180 has them (blanks inside kept, a doubled quote or, when chosen, a
// backslash-quote is one quote), and CR, LF, CR LF and LF CR line ends. It also detects the layout
// from the first block of the file. Nothing is dropped silently: lines skipped at the start are
// counted and kept for the source page, a line with more fields than the columns, or (fixed width)
// longer than them, is named in a warning, and a quote never closed makes its row refused.
class PlainTextImporter : public AbstractImporter
{
public:
    static constexpr qsizetype blockSize = 32768;
    static constexpr int readAhead = 50;
    static constexpr int maxColumns = 400;

    using AbstractImporter::AbstractImporter;
    ~PlainTextImporter() override;

    void close() override;
    std::optional<ImportRow> readNextRow() override;
    const ImportFields *readNextFields() override;
    void autoDetect() override;
    void autoDetectFormatOptions() override;
    QString overviewFormatLine() const override;
    QStringList warnings() const override;
    QString rowPlace() const override;

protected:
    bool openSource() override;

private:
    // A row as read, with the line it starts on.
    struct Row {
        ImportFields fields;
        qint64 line = 0;
        // The characters of the line beyond the fixed-width columns (none for delimited text).
        bool overflows = false;
        // A quote opened on the row's line was never closed: the rest of the file is in its last field.
        bool quoteOpen = false;
        // The line has no characters at all: the only row "Skip empty rows" skips. A line of quoted
        // empty fields, or of blanks, holds values.
        bool blank = false;
    };

    bool fillBuffer();
    bool needUnits(int units);
    uint unitAt(qsizetype offset) const;
    void readBom();
    QString decodeField(const QByteArray &bytes);
    // Appends the field's bytes to the row's text, decoded.
    void appendDecoded(QString &text, const QByteArray &bytes);
    // Reads the next row into the one given; false at the end of the file.
    bool readRow(Row &row);
    // How many bytes from the pointer on a field takes as they are (one-byte encodings); clears
    // blanksOnly when they hold more than blanks.
    qsizetype ordinaryRun(bool inQuotes, bool &blanksOnly) const;
    bool readRowFixedWidth(Row &row);
    // Counts the line ends among text taken inside quotes (CR LF as one).
    void countLineEnds(const char *bytes, qsizetype length);
    void countLineEnd(uint unit);
    void fillRowBuffer();
    // The next row, read ahead or else from the file, into the one given; false at the end.
    bool nextRow(Row &row, bool skipEmpty);
    QList<QStringList> waitingRows() const;
    // Notes what the row loses, and whether it may be written at all.
    void judge(const Row &row);
    // How many fields of a line the import reads: one a column, mapped or not.
    qsizetype fieldsRead();
    void detectLayout();
    // The quote, its escape, the rows to skip and whether the first row names the columns, from the
    // rows read ahead.
    void detectQuotesAndStart();
    void skipStartRows();
    void determineColumnNames();

    QFile file_;
    QByteArray buffer_;
    qsizetype pointer_ = 0;
    bool atEnd_ = false;
    // The line the scanner stands on, from 1; whether the last unit counted was a CR.
    qint64 line_ = 1;
    bool afterCr_ = false;
    // The line the field being read starts on.
    qint64 fieldLine_ = 1;
    // The bytes of the field being read, kept between fields and rows: a million rows are read without
    // a buffer made and freed per field.
    QByteArray plain_;
    QByteArray quoted_;
    std::deque<Row> rowBuffer_;
    // The row the run reads into once the rows read ahead are taken, its room kept from row to row.
    Row row_;
    ImportLineNotes extraFields_;
    ImportLineNotes overflowing_;
    // The lines with fields that are not text in the encoding, and the first such field as read.
    ImportLineNotes undecodable_;
    qint64 lastUndecodableLine_ = 0;
    QString undecodableExample_;
    // fieldsRead(), once known for this open (-1 until then).
    qsizetype fieldsRead_ = -1;
    // The rows skipped before the first row read at this open.
    qint64 skipped_ = 0;
    bool autodetect_ = false;
    bool autodetectOptionsOnly_ = false;
    QByteArray firstBlock_;
};
