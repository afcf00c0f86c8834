#pragma once

#include <QString>

// A name (of a document, a file or a connection) as the title of a menu item: shown as it is, so a
// '&' in it is doubled and never becomes the item's mnemonic.
inline QString menuTitleForName(const QString &name)
{
    QString title = name;
    return title.replace(QLatin1Char('&'), QStringLiteral("&&"));
}
