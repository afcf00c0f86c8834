#pragma once

#include <QString>

#include <initializer_list>

// The texts the SQL editor model shows about its statements, translated in one context.
namespace SQLEditorTexts
{

QString text(const char *key);
// The translated text with "%ld", "%d" and "%@" filled in order.
QString format(const char *key, std::initializer_list<QString> arguments);

} // namespace SQLEditorTexts
