#pragma once

#include "transfer/ImportMoment.h"

#include <QString>

// One source text converted for its column: nothing (no text), text, a number (as plain decimal text)
// or a moment; or a text the column's format does not take.
struct ImportValue {
    enum Kind { Missing, Text, Number, DateTime, Invalid };
    Kind kind = Missing;
    QString text;
    ImportMoment moment;

    // The text the backend takes: numbers with "." as decimal separator, moments in ISO 8601 order with
    // every fraction digit and the offset they were given (ImportMoment::isoText); empty for Missing and
    // Invalid.
    QString backendText() const;
};
