#pragma once

#include "sql/TextRange.h"

#include <QColor>

#include <vector>

class QTextDocument;

// Colours written into the layout formats of a document's lines, where neither undo nor saving sees
// them. Touching ranges of one format are joined, and a line whose formats come out as they were is
// left alone: setting them would throw its layout away.
class LineColourFormats
{
public:
    struct Span {
        qint64 location;
        qint64 length;
        QColor color;
        // Marked with the parameter property as well.
        bool inputParameter;
    };

    // Replacing spans take the place of whatever was there; otherwise only the foreground changes
    // and the parameter marks stay. parameterProperty is the format property set to true on a
    // parameter. Answers the stretch of whole lines whose formats changed; empty when none did.
    static TextRange apply(QTextDocument &document, const std::vector<Span> &spans, bool replace,
                           int parameterProperty);
};
