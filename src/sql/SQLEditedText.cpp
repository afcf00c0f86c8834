#include "sql/SQLEditedText.h"

QString SQLEditedText::mid(qint64 position, qint64 length) const
{
    if (position + length <= range_.location)
        return now_.mid(position, length);
    if (position >= range_.end())
        return now_.mid(position + delta_, length);
    QString text;
    text.reserve(length);
    for (qint64 k = position; k < position + length; ++k) {
        if (k < range_.location)
            text += now_.at(k);
        else if (k < range_.end())
            text += removed_.at(k - range_.location);
        else
            text += now_.at(k + delta_);
    }
    return text;
}
