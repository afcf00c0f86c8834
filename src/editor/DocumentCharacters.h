#pragma once

#include <QString>

class QTextDocument;

// The characters of a stretch of a document as text, its line breaks as line feeds (the document holds
// each as a paragraph separator).
class DocumentCharacters
{
public:
    static QString read(const QTextDocument &document, int position, qint64 length);
};
