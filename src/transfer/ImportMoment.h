#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>
#include <QTime>

#include <optional>

// A date, a time of day or both, as a source text gave them: the wall-clock fields, the fraction of the
// second with every digit written, and the offset from UTC when the text had one. Nothing is moved to
// another zone on the way, so a time the local clock skips or repeats stays the one written.
struct ImportMoment {
    // Invalid when the text had no date, or no time.
    QDate date;
    QTime time;
    // The fraction's digits as written ("5", "123456"); empty for none.
    QString fraction;
    std::optional<int> offsetSeconds;

    // The form the backend reads, ISO 8601 order: "2024-03-01", "2024-03-01 10:20:30.123456",
    // "10:20:30", with "+01:00" after a time that had an offset.
    QString isoText() const;
    // The moment to the millisecond, in local time when it had an offset, for display.
    QDateTime dateTime() const;

    // "yyyy-MM-dd", "yyyy-MM-dd HH:mm[:ss[.fraction]]" ("T" or a blank between) with an optional offset
    // ("Z", "+01", "+0100", "+01:00"); none for any other text or a day or time that does not exist.
    static std::optional<ImportMoment> fromIso(QStringView text);
};
