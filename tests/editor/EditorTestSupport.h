#pragma once

#include "editor/SQLEditorTextStorage.h"
#include "platform/NotificationCenter.h"
#include "platform/PreferenceDefaults.h"
#include "platform/Preferences.h"
#include "platform/UserDefaults.h"

#include <QCoreApplication>
#include <QTextBlock>
#include <QTextLayout>

#include <ostream>

inline void PrintTo(const QString &string, std::ostream *out)
{
    *out << '"' << string.toStdString() << '"';
}

// Shared helpers of the editor tests: the preference defaults every pane reads, and the colour and marks
// the storage put on a character.
namespace EditorTestSupport
{

// As the preferences panel does: the store changes, then open editors are told.
inline void announceSqlPreferences()
{
    NotificationCenter::defaultCenter().postNotification(Preferences::sqlPreferenceUpdateNotification);
}

inline void writeDefaultPreferences()
{
    PreferenceDefaults::setDefaultPreferences(UserDefaults::standard());
    announceSqlPreferences();
}

inline void setSqlPreference(const QString &key, const QVariant &value)
{
    UserDefaults::standard().setObject(value, key);
    announceSqlPreferences();
}

inline QTextLayout::FormatRange formatAt(const SQLEditorTextStorage &storage, int position)
{
    const QTextBlock block = storage.findBlock(position);
    const int offset = position - block.position();
    for (const QTextLayout::FormatRange &range : block.layout()->formats()) {
        if (offset >= range.start && offset < range.start + range.length)
            return range;
    }
    return {0, 0, {}};
}

// The foreground at a position; invalid when the character was never coloured.
inline QColor colorAt(const SQLEditorTextStorage &storage, int position)
{
    const QTextLayout::FormatRange range = formatAt(storage, position);
    return range.length > 0 ? range.format.foreground().color() : QColor();
}

// One letter per character for its colour over a stretch (n normal, r reserved, l literal, c comment,
// o other, - never coloured); a line feed shows as /, whatever it holds.
inline QString colourMap(const SQLEditorTextStorage &storage, qint64 from, qint64 to)
{
    QString map;
    map.reserve(int(to - from));
    for (qint64 at = from; at < to; ++at) {
        const QColor colour = colorAt(storage, int(at));
        map += storage.text().at(at) == u'\n'            ? u'/'
               : !colour.isValid()                       ? u'-'
               : colour == storage.syntaxNormalColor()   ? u'n'
               : colour == storage.syntaxReservedColor() ? u'r'
               : colour == storage.syntaxLiteralColor()  ? u'l'
               : colour == storage.syntaxCommentColor()  ? u'c'
                                                         : u'o';
    }
    return map;
}

inline bool isParameterAt(const SQLEditorTextStorage &storage, int position)
{
    return formatAt(storage, position).format.boolProperty(SQLEditorTextStorage::InputParameterAttribute);
}

// Runs queued work such as the full reparse.
inline void processEvents()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

} // namespace EditorTestSupport
