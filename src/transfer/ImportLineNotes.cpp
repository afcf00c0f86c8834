/*
 * Counts every line added but keeps only the first five numbers, and lines() writes them as one
 * phrase.
 */
#include "transfer/ImportLineNotes.h"

#include <QCoreApplication>
#include <QStringList>

void ImportLineNotes::add(qint64 line)
{
    // Once five are kept, later lines only raise the count; a line added twice counts twice.
    if (first_.size() < named)
        first_.append(line);
    ++count_;
}

void ImportLineNotes::clear()
{
    first_.clear();
    count_ = 0;
}

QString ImportLineNotes::lines() const
{
    QStringList numbers;
    for (qint64 line : first_)
        numbers.append(QString::number(line));
    // For example, seven lines give "12, 40, 41, 42, 57 and 2 more".
    if (count_ > first_.size())
        return QCoreApplication::translate("importer", "%1 and %2 more")
            .arg(numbers.join(QStringLiteral(", ")))
            .arg(count_ - first_.size());
    if (numbers.size() < 2)
        return numbers.join(QString());
    const QString last = numbers.takeLast();
    return QCoreApplication::translate("importer", "%1 and %2").arg(numbers.join(QStringLiteral(", ")), last);
}
