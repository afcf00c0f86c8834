#include "sql/SQLEditedText.h"

#include <algorithm>

QString SQLEditedText::mid(qint64 position, qint64 length) const
{
    if (position + length <= range_.location)
        return now_.mid(position, length);
    if (position >= range_.end())
        return now_.mid(position + delta_, length);
    // A component the edit cuts: the part before it, the removed characters, the part after it.
    const qint64 before = std::max<qint64>(0, range_.location - position);
    const qint64 removedFrom = std::max<qint64>(0, position - range_.location);
    const qint64 removedLength = std::min(range_.length, position + length - range_.location) - removedFrom;
    QString text = now_.mid(position, before);
    text += QStringView(removed_).mid(removedFrom, std::max<qint64>(0, removedLength));
    text += now_.mid(range_.location + range_.length + delta_, length - text.size());
    return text;
}
