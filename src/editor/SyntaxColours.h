#pragma once

#include "sql/SQLParser.h"

#include <QColor>
#include <QSet>
#include <QString>
#include <QStringList>

class SQLTextBuffer;

// Which colour each SQL component shows: the colours the preferences name, and the connection's
// reserved and context words that identifiers and quoted names are looked up in.
class SyntaxColours
{
public:
    QColor normal;
    QColor reserved;
    QColor context;
    QColor literal;
    QColor comment;

    // Reads the five colours from the preferences.
    void readPreferences();
    // Each false when the list is the one already set.
    bool setReservedWords(const QStringList &words);
    bool setContextWords(const QStringList &words);
    const QStringList &contextWords() const { return contextWords_; }

    // The colour of a component of the text; quoted names match the listed words by case when the
    // dialect says so.
    QColor colourFor(const SQLParser::ComponentSpan &component, const SQLTextBuffer &text,
                     bool quotedNamesMatchCase) const;

private:
    void measureListedWords();

    QSet<QString> reservedWords_;
    QStringList reservedWordList_;
    QStringList contextWords_;
    QSet<QString> lowercaseContextWords_;
    qint64 longestListedWord_ = 0;
};
