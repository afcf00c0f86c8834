/*
 * Decides whether a separator ends the statement by watching identifiers and parentheses. take()
 * records the first letters of up to four leading words. Once those spell a routine definition, it
 * counts BEGIN and CASE up and END down, ignoring words inside parentheses.
 * separatorEndsStatement() reads that depth.
 */
#include "sql/SQLRoutineBodyTracker.h"

namespace
{

// Most words differ from the few looked for in length already, which costs no call to compare.
template <qsizetype Size> bool isWord(QStringView text, const char (&word)[Size])
{
    // Size counts the literal's terminating NUL, so a word of n letters matches only text of
    // exactly n characters.
    return text.size() == Size - 1 && text.compare(QLatin1String(word, Size - 1), Qt::CaseInsensitive) == 0;
}

} // namespace

bool SQLRoutineBodyTracker::isLeadingWord(QStringView word)
{
    return isWord(word, "create") || isWord(word, "or") || isWord(word, "replace") ||
           isWord(word, "function") || isWord(word, "procedure");
}

bool SQLRoutineBodyTracker::readsWord(QStringView word)
{
    return isLeadingWord(word) || isWord(word, "begin") || isWord(word, "case") || isWord(word, "end");
}

void SQLRoutineBodyTracker::take(quint64 type, QStringView text)
{
    // A lone ')' at depth zero is ignored, so the depth never goes below zero.
    if (type == SQLParserComponent::None && text.length() == 1) {
        if (text.at(0) == u'(')
            ++parenthesisDepth_;
        else if (text.at(0) == u')' && parenthesisDepth_ > 0)
            --parenthesisDepth_;
        return;
    }
    if (type != SQLParserComponent::Identifier)
        return;
    // Slots fill by word position, not by match: in CREATE TABLE f, "table" takes slot 1 but
    // leaves it 0, so the definition test fails.
    if (wordCount_ < int(leadingWords_.size()) && isLeadingWord(text))
        leadingWords_[wordCount_] = text.at(0).toLower().unicode();
    ++wordCount_;
    if (!inRoutineDefinition() || parenthesisDepth_ > 0)
        return;
    if (isWord(text, "begin"))
        ++beginDepth_;
    else if (isWord(text, "case") && beginDepth_ > 0)
        ++beginDepth_; // CASE also ends with END, but matters only inside a body
    else if (isWord(text, "end") && beginDepth_ > 0)
        --beginDepth_;
}

bool SQLRoutineBodyTracker::inRoutineDefinition() const
{
    const auto &w = leadingWords_;
    const auto routine = [](char16_t c) { return c == u'f' || c == u'p'; };
    // CREATE OR REPLACE FUNCTION gives c, o, r, f and CREATE PROCEDURE gives c, p; both pass.
    return w[0] == u'c' && (routine(w[1]) || (w[1] == u'o' && w[2] == u'r' && routine(w[3])));
}
