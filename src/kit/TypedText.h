#pragma once

#include <QString>

class QTextDocument;

// The text of a document as the user typed or pasted it, lines ending in line feeds. A text view's
// toPlainText() turns no-break spaces into spaces and line separators into line feeds: a value
// edited there would reach the database changed.
QString typedText(const QTextDocument &document);
