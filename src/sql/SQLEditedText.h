#pragma once

#include "sql/SQLTextBuffer.h"
#include "sql/TextRange.h"

#include <QString>
#include <QStringView>

// The text as it was before an edit, read from the text after it and the removed characters, so that
// components of the old list can still be read while they are replaced.
class SQLEditedText
{
public:
    SQLEditedText(const SQLTextBuffer &now, TextRange range, qint64 insertedLength, const QString &removed)
        : now_(now), range_(range), delta_(insertedLength - range.length), removed_(removed)
    {
    }

    QString mid(qint64 position, qint64 length) const;
    const QString &removed() const { return removed_; }

    // The same where the new text is read in one piece (contiguous holds the new text from `from` on,
    // as SQLTextBuffer::contiguousFrom gives it): a view into it, a copy into scratch only for the rare
    // component the edit cuts. Dropping the millions of old components an opened quote swallows then
    // allocates nothing.
    QStringView view(qint64 position, qint64 length, const char16_t *contiguous, qint64 from,
                     QString *scratch) const
    {
        if (position >= from && position + length <= range_.location)
            return QStringView(contiguous + position, length);
        if (position >= range_.end())
            return QStringView(contiguous + position + delta_, length);
        *scratch = mid(position, length);
        return *scratch;
    }

private:
    const SQLTextBuffer &now_;
    TextRange range_;
    qint64 delta_;
    const QString &removed_;
};
