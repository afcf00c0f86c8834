#pragma once

#include "sql/SQLParserComponent.h"

#include <QString>

#include <vector>

// The line breaks of a loaded text that it wrote otherwise than as a line feed: CR LF, a CR alone, and
// the characters a text view takes for one (U+2029, U+FDD0, U+FDD1). The editor holds every line break
// as a line feed; a break remembered here goes out as it was written where its characters are data (a
// string literal's CR LF, which a dump writes raw), until an edit replaces it.
class WrittenLineBreaks
{
public:
    // The text with each of its line breaks as one line feed, remembering those written otherwise. A
    // line feed followed by a CR is two breaks, as every reader of the text counts them.
    QString load(const QString &written);
    void clear() { breaks_.clear(); }
    bool isEmpty() const { return breaks_.empty(); }
    // An edit replaced the held characters [position, position + replaced) with inserted ones: the
    // breaks it replaced are forgotten, those after it move.
    void applyEdit(qint64 position, qint64 replaced, qint64 inserted);
    // The held stretch that starts at location, each remembered break in it as written.
    QString written(const QString &held, qint64 location) const;
    // Whether a remembered break lies in the held stretch [location, location + length).
    bool holdsBreakIn(qint64 location, qint64 length) const;
    // The components of a statement that starts at location, as a run sends them: a quoted text or
    // name holding a remembered break goes with the break as written. Other components are the same
    // objects.
    SQLParserComponentList componentsAsWritten(const SQLParserComponentList &components,
                                               qint64 location) const;

private:
    struct Break {
        qint64 position; // of the line feed in the held text
        char16_t first;
        char16_t second; // 0 for a break of one character
    };
    std::vector<Break>::const_iterator firstFrom(qint64 position) const;

    std::vector<Break> breaks_;
};
