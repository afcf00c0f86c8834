/*
 * Looks up the editor model's texts in one translation context and fills their "%ld", "%d" and
 * "%@" placeholders, in order, with the given strings.
 */
#include "editor/SQLEditorTexts.h"

#include <QCoreApplication>
#include <QRegularExpression>

QString SQLEditorTexts::text(const char *key)
{
    return QCoreApplication::translate("sqleditorcontroller", key);
}

QString SQLEditorTexts::format(const char *key, std::initializer_list<QString> arguments)
{
    QString result = text(key);
    qsizetype from = 0;
    for (const QString &argument : arguments) {
        static const QRegularExpression placeholder(QStringLiteral("%(ld|d|@)"));
        const QRegularExpressionMatch match = placeholder.match(result, from);
        if (!match.hasMatch())
            break;
        result.replace(match.capturedStart(), match.capturedLength(), argument);
        // The search resumes after the inserted argument, so a placeholder inside an argument
        // stays as it is: "%d of %@" with {"3", "%d"} gives "3 of %d".
        from = match.capturedStart() + argument.size();
    }
    return result;
}
