#pragma once

#include <QString>

class ImportOptions;
struct ImportColumn;

// The text a preview cell shows for one source value: as read, or, in the converted view, as its
// column's type and format take it.
namespace ImportPreviewCell
{
// Numbers show with "." and no grouping (scientific with "e" when the column's format has one), a
// number that is not one as "Not a number"; moments show in ISO order ("2024-03-01 10:20:30", with the
// fraction and offset as written), midnight without its time when the preferences round it. A value the
// format refuses shows empty.
QString convertedText(ImportOptions &options, const ImportColumn &column, const QString &value);
// A parsed number (plain decimal text) as the preview shows it under the column's format.
QString numberText(const QString &plain, const QString &format);
// The text a cell shows: a long value cut to its first 47 characters and "…" (its tip shows it whole).
// Only the display is cut: detection and the import read every value whole.
QString cellText(const QString &value);
} // namespace ImportPreviewCell
