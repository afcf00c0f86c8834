#pragma once

#include <QByteArray>
#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What the plain-text importer learns from the first block of a file, each rule on its own.
namespace PlainTextDetection
{

// The encoding: byte-order mark, then UTF-16 by its zero bytes, then the first of UTF-8, Windows
// Latin 1 and ISO Latin 1 that decodes the whole block. Mac OS Roman is only ever chosen by hand.
quint64 textEncoding(const QByteArray &block, quint64 current);
// The block's lines: at LF or CR, whichever gives more, or at CR LF when it gives two or more.
QStringList lines(const QString &text);
// Fixed width when (almost) all non-empty lines are equally long in characters (as the import counts
// them) and some field is padded; needs at least three lines.
bool fixedWidth(const QStringList &lines);
// The separator that splits the lines most evenly: tab, ";", "|" or ",".
QChar separator(const QStringList &lines);
// The filler, the alignment and the columns' widths in characters.
struct FixedLayout {
    QChar filler;
    bool alignLeft = false;
    QList<int> widths;
};
FixedLayout fillerAndColumns(const QStringList &lines);
// The row of column names below title lines, or 0 where there is none: a title such as "Registry
// export, 2026" may hold a separator of its own and be as wide as the narrowest rows, but it holds a
// single value, or fewer fields than most rows, while the names below it fill every column and are
// words. Without names below them such lines cannot be told from data, and stay.
qint64 titledHeader(const QList<QStringList> &rows);
// The rows to skip before the first row as wide as the data, or before the column names that follow
// title lines. Ten rows at the least are needed to judge.
qint64 skipStart(const QList<QStringList> &rows);
// Whether the row reads as column names (letters rather than numbers).
bool contentHeaders(const QStringList &row);
QChar quote(const QList<QStringList> &rows);
// Whether quotes are escaped by doubling them (else by a backslash).
bool quoteEscapeDouble(const QStringList &lines, QChar separator);

} // namespace PlainTextDetection
