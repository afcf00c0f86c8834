#pragma once

#include <QStringView>

#include <optional>
#include <string>
#include <vector>

// The user's date pattern as the backend hands it over for the dates and times it leaves to this side
// (VornResultset.momentPatterns): such a cell crosses as the text the database wrote ("2024-03-31
// 02:30:00.25", "02:30"), and is shown here as the backend would show it, read by hand and written field by
// field, which compiled code does far faster than the backend's while its process is young. A date before
// the common era ("0044-03-15 BC") is written with the year of its era and " BC" after it. Text that names
// no ordinary date or time, or a year outside 1 to 9999 of its era, shows as it stands. Immutable.
class MomentPatterns
{
public:
    // The patterns of the backend's code (TimestampFormat.nativeCode); none when the code is malformed.
    static std::optional<MomentPatterns> fromCode(QStringView code);

    // Appends the text of a date or a date and time (or, for a time of day, of a time) as shown to out;
    // false, appending nothing, when the patterns have no pattern for such values.
    bool appendShown(QStringView text, bool timeOfDay, std::u16string &out) const;
    // Whether the pattern of a date and time writes every field of any value, so that no editor needs more
    // than the shown text: an hour and after it the minutes, seconds and fraction (as far as the pattern
    // goes on from the last of them it has), and a year with its century. The backend's editor text
    // (WholeMoment) extends a pattern that does not by what it lacks.
    bool showsWhole() const;

private:
    // One run of a letter (count times), or a literal (letter 0).
    struct Piece {
        char16_t letter = 0;
        int count = 0;
        std::u16string literal;
    };
    struct Written {
        std::vector<Piece> pieces;
        // The most characters the pieces write.
        size_t longest = 0;
    };
    using Pattern = std::optional<Written>;
    // The fields of a date and time as the database wrote them.
    struct Fields {
        int year = 1970;
        int month = 1;
        int day = 1;
        int hour = 0;
        int minute = 0;
        int second = 0;
        int nano = 0;
        bool beforeCommonEra = false;
    };

    static bool readPattern(QStringView code, qsizetype &position, Pattern &pattern);
    static bool readDateTime(QStringView text, Fields &fields);
    static bool readTime(QStringView text, qsizetype start, Fields &fields);
    static void write(const Written &pattern, const Fields &fields, std::u16string &out);

    Pattern dateTime_;
    Pattern midnight_;
    Pattern time_;
};
