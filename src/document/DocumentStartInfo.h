#pragma once

#include "settings/ConnectionParameters.h"

#include <QMetaType>
#include <QString>
#include <QVariantMap>

class BrowserRouting;
class DocumentSession;
class LoggerController;

// The initialisation info a tab starts from, and what a tab keeps to start again from: the
// connection and whether it was connected, the SQL text and its parameters, the browser's state,
// the tab's title and label and its log. An opened file, a restored window, a duplicated tab and a
// filter opened elsewhere give it.
class DocumentStartInfo
{
public:
    static inline const QString sqlContentKey = QStringLiteral("sqlContent");
    static inline const QString sqlArgumentsKey = QStringLiteral("sqlArguments");
    static inline const QString connectionParametersKey = QStringLiteral("connectionParameters");
    static inline const QString connectedKey = QStringLiteral("connected");
    static inline const QString restorationKey = QStringLiteral("sourceIsRestoration");
    static inline const QString tabTitleFormatKey = QStringLiteral("tabTitleFormat");
    static inline const QString tabLabelKey = QStringLiteral("tabLabel");
    static inline const QString logFileKey = QStringLiteral("logFileUrl");

    // "connectionParameters" of an initialisation info: the object, or its dictionary form.
    static ConnectionParametersPtr connectionParametersFrom(const QVariant &value);
    // Fills in the keychain's password of a server connection saved without one; false when the
    // keychain has none. A database file has no password to look up.
    static bool findPassword(ConnectionParameters &parameters);

    // What a restored tab keeps: the connection and the browser's state while connected, the text,
    // the tab's title format and label, and the log, written to disk first.
    static QVariantMap restorable(const DocumentSession &session, const BrowserRouting &browser,
                                  LoggerController &log, const QString &sql, int tabTitleFormat,
                                  unsigned tabLabel);
    // The initialisation info of a restored tab from the stored state. A document with a file
    // keeps the file's text.
    static QVariantMap restored(QVariantMap info, const QVariantMap &stored, bool keepsFileText);
    // What a duplicate of the tab starts from; empty without connection parameters.
    static QVariantMap duplicate(const DocumentSession &session, const BrowserRouting &browser,
                                 const QString &sql);
};

Q_DECLARE_METATYPE(ConnectionParametersPtr)
