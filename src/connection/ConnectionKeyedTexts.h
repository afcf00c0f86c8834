#pragma once

#include <QTranslator>

// Some texts of the string table "connection" are looked up by a key, not by their English words
// ("AUTO_COMMIT_TRANSACTIONAL_DATABASE"): this translator gives those keys their sentences, so no key
// is ever shown. Other texts pass through untouched.
class ConnectionKeyedTexts : public QTranslator
{
    Q_OBJECT
public:
    using QTranslator::QTranslator;

    QString translate(const char *context, const char *sourceText, const char *disambiguation = nullptr,
                      int n = -1) const override;
    bool isEmpty() const override { return false; }

    // Installs one for the application once; later calls do nothing.
    static void install();
};
