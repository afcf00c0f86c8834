/*
 * Converts between the LF-only text the editor holds and a file's line-break style: it detects the
 * style from the first break, folds every break to LF, and expands LF back.
 */
#include "document/LineEnding.h"

LineEnding lineEndingOf(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == u'\n')
            return LineEnding::Lf;
        if (text.at(i) == u'\r')
            return i + 1 < text.size() && text.at(i + 1) == u'\n' ? LineEnding::CrLf : LineEnding::Cr;
    }
    return LineEnding::Lf;
}

QString withLfLineEndings(QString text)
{
    // CRLF is replaced before lone CR, or each CRLF would become two LFs.
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
}

QString withLineEnding(QString lfText, LineEnding style)
{
    if (style == LineEnding::CrLf)
        lfText.replace(u'\n', QStringLiteral("\r\n"));
    else if (style == LineEnding::Cr)
        lfText.replace(u'\n', u'\r');
    return lfText;
}
