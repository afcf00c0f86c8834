#pragma once

#include <QString>

// How the lines of a document's file end. The editor holds LF alone; saving writes what the user did not
// change as the file had it, and what was typed in the style of the file's first line break.
enum class LineEnding { Lf, CrLf, Cr };

// The style of the text's first line break, LF for a text without one: lines typed into a file that
// mixes styles end in its first line's.
LineEnding lineEndingOf(const QString &text);
// The text with each CRLF and each lone CR as LF.
QString withLfLineEndings(QString text);
// Text whose lines end in LF, with each LF written in the style.
QString withLineEnding(QString lfText, LineEnding style);
