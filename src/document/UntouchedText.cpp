#include "document/UntouchedText.h"

namespace
{
bool isLineBreak(QChar c)
{
    return c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator || c == QChar(0xfdd0) ||
           c == QChar(0xfdd1);
}

// The characters of the text read that the editor holds as one line feed, starting at i; 0 for none. Only
// CR LF is a pair: LF CR is two breaks, as in withLfLineEndings and every other reader of the text.
qsizetype breakAt(const QString &read, qsizetype i)
{
    if (i >= read.size() || !isLineBreak(read.at(i)))
        return 0;
    return read.at(i) == u'\r' && i + 1 < read.size() && read.at(i + 1) == u'\n' ? 2 : 1;
}

// As breakAt, for the characters ending just before end.
qsizetype breakBefore(const QString &read, qsizetype end)
{
    if (end <= 0 || !isLineBreak(read.at(end - 1)))
        return 0;
    return end >= 2 && read.at(end - 2) == u'\r' && read.at(end - 1) == u'\n' ? 2 : 1;
}

// One step of a walk: how many characters of the text read stand for the held character; 0 when they
// differ.
qsizetype matching(QChar held, const QString &read, qsizetype i, bool backwards)
{
    if (held == u'\n')
        return backwards ? breakBefore(read, i) : breakAt(read, i);
    const qsizetype at = backwards ? i - 1 : i;
    return at >= 0 && at < read.size() && read.at(at) == held ? 1 : 0;
}
} // namespace

qsizetype UntouchedText::startOfHeldEnd(const QString &read, const QString &held)
{
    qsizetype i = read.size();
    for (qsizetype j = held.size(); j > 0; --j) {
        const qsizetype step = matching(held.at(j - 1), read, i, true);
        if (step == 0)
            return -1;
        i -= step;
    }
    return i;
}

QString UntouchedText::toWrite(const QString &held, LineEnding style) const
{
    qsizetype readStart = 0;
    qsizetype heldStart = 0;
    while (heldStart < held.size()) {
        const qsizetype step = matching(held.at(heldStart), read_, readStart, false);
        if (step == 0)
            break;
        readStart += step;
        ++heldStart;
    }
    qsizetype readEnd = read_.size();
    qsizetype heldEnd = held.size();
    while (heldEnd > heldStart && readEnd > readStart) {
        const qsizetype step = matching(held.at(heldEnd - 1), read_, readEnd, true);
        if (step == 0 || readEnd - step < readStart)
            break;
        readEnd -= step;
        --heldEnd;
    }
    return read_.left(readStart) + withLineEnding(held.mid(heldStart, heldEnd - heldStart), style) +
           read_.mid(readEnd);
}
