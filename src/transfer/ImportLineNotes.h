#pragma once

#include <QList>
#include <QString>

// The lines of a source file that share one problem: the first few by number and how many in all, so
// that a file with a million such lines is told in one sentence.
class ImportLineNotes
{
public:
    void add(qint64 line);
    void clear();
    bool isEmpty() const { return count_ == 0; }
    qint64 count() const { return count_; }
    // "12", "12 and 40", or "12, 40, 41, 42, 57 and 17 more".
    QString lines() const;

private:
    static constexpr qsizetype named = 5;
    QList<qint64> first_;
    qint64 count_ = 0;
};
