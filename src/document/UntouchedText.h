#pragma once

#include "document/LineEnding.h"

#include <QString>

// A file's text as it was read, so that saving writes back unchanged what the user did not change. The
// editor holds every line break as a line feed: a CR or CR LF, and characters a text view takes for one
// (U+2029, and U+FDD0 and U+FDD1, which mark frames in it), would otherwise reach the file changed,
// string literals among them. The stretches at the start and the end of the editor's text that still
// read as the file did are written as the file had them; what lies between, the user's work, gets the
// file's line breaks.
class UntouchedText
{
public:
    UntouchedText() = default;
    explicit UntouchedText(QString read) : read_(std::move(read)) {}

    // The text to write for what the editor holds now.
    QString toWrite(const QString &held, LineEnding style) const;
    // Where the text read ends in the held text, aligned from the end: the index in the text read where
    // the held text starts; -1 when the held text is not the end of the text read.
    static qsizetype startOfHeldEnd(const QString &read, const QString &held);

private:
    QString read_;
};
