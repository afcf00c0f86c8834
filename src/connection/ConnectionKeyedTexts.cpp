/*
 * Answers lookups in the "connection" context whose source text is one of the keys in
 * connectionTexts with that key's sentence, and gives a null string for every other lookup, which
 * QCoreApplication treats as no translation, so the next translator or the source text is used.
 * install creates a single instance, parented to the application object, and installs it.
 */
#include "connection/ConnectionKeyedTexts.h"

#include <QCoreApplication>

namespace
{

struct KeyedText {
    const char *key;
    const char *text;
};

// Each takes the connection's name.
const KeyedText connectionTexts[] = {
    {"AUTO_COMMIT_TRANSACTIONAL_DATABASE",
     QT_TRANSLATE_NOOP("connection",
                       "The connection '%1' asks each time. Without auto-commit your changes stay in a "
                       "transaction until you commit or roll them back; with auto-commit every statement "
                       "is saved at once.")},
    {"AUTO_COMMIT_NONE_TRANSACTIONAL_DATABASE",
     QT_TRANSLATE_NOOP("connection",
                       "The connection '%1' asks each time. With auto-commit every statement is saved at "
                       "once. Without it, changes wait for a commit or a roll back, but this database saves "
                       "some of them at once all the same: changes to tables without transactions and to "
                       "the structure of the database.")},
};

} // namespace

QString ConnectionKeyedTexts::translate(const char *context, const char *sourceText, const char *, int) const
{
    // Only this context is answered, and a null source text cannot be compared.
    if (qstrcmp(context, "connection") != 0 || !sourceText)
        return {};
    for (const KeyedText &keyed : connectionTexts) {
        // The comparison is by bytes of the key, so "%1" in the returned sentence is left for the
        // caller to fill with the connection's name.
        if (qstrcmp(sourceText, keyed.key) == 0)
            return QString::fromUtf8(keyed.text);
    }
    return {};
}

void ConnectionKeyedTexts::install()
{
    // Remembered across calls so a second install adds no second translator; the application
    // object owns and deletes it.
    static ConnectionKeyedTexts *installed = nullptr;
    // Without an application object nothing is installed and nothing is remembered, so a later
    // call can still install.
    if (installed || !QCoreApplication::instance())
        return;
    installed = new ConnectionKeyedTexts(QCoreApplication::instance());
    QCoreApplication::installTranslator(installed);
}
