#pragma once

#include "transfer/ImportMoment.h"

#include <QList>
#include <QString>

#include <optional>

// A date pattern of the import in the Unicode (ICU) notation: y, M, d, H, h, m, s, S, a, Z, z, O and
// quoted literals. Strict parsing takes the digits each field's width asks for; lenient parsing also
// takes fewer digits where a separator follows, blanks that differ, the am/pm marker in any case
// and a fraction of the second left out. Both refuse what is no real date (the 31st of April, hour 25),
// so no value ever rolls over, and both keep every digit of the fraction and the offset as written.
class ImportDateFormat
{
public:
    ImportDateFormat(const QString &pattern, bool lenient);

    // The moment as written (its date when the pattern has one, its time when the pattern has one), or
    // nothing when the text does not have the pattern's shape.
    std::optional<ImportMoment> parse(const QString &text) const;
    // Whether the text is a moment here whose ISO text (ImportMoment::isoText) is the text itself, so
    // that an import may take it as it is: a pattern of ISO order with seconds, and a text written
    // with every digit and separator isoText writes.
    bool takesAsWritten(QStringView text) const;
    QString pattern() const { return pattern_; }
    // Whether the pattern can read a value at all: it names some part of a moment and every letter
    // of it is one this reader knows. An empty pattern, or one with an unknown letter, reads nothing.
    bool readsMoments() const;
    bool lenient() const { return lenient_; }

    struct Field {
        QChar letter; // 0 for literal text
        int width = 0;
        QString literal;
    };

private:
    QString pattern_;
    bool lenient_;
    QList<Field> fields_;
    // The date part alone of a pattern of a date and a time, read as midnight; empty for none.
    QList<Field> dayFields_;
    bool hasDate_ = false;
    bool hasTime_ = false;
    // The ISO shape of the pattern: "yyyy-MM-dd", then " HH:mm:ss", then "." and a fraction.
    enum IsoShape { NotIso, IsoDate, IsoSeconds, IsoFraction };
    IsoShape isoShape_ = NotIso;
};
