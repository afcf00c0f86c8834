/*
 * Writes the application's default preferences into a user-defaults store at start-up, from one
 * ordered table of key and value pairs that also answers single-key default lookups. Missing keys
 * get their table value and present ones are kept. The derived timestamp format is recomputed from
 * timestampDataFormat on every call, and a numeric exportSource of 0 is reset to -1. Colours are
 * stored as text names.
 */
#include "platform/PreferenceDefaults.h"

#include "platform/Preferences.h"
#include "platform/UserDefaults.h"

#include <QColor>
#include <QVariant>

#include <utility>
#include <vector>

namespace
{

// Components run from 0 to 1, and name() gives "#rrggbb" text; for example, (0, 0.5, 0) becomes
// "#008000".
QVariant color(double red, double green, double blue)
{
    return QColor::fromRgbF(red, green, blue).name();
}

// Every key in the order the writer handles them; an invalid value marks the derived key.
std::vector<std::pair<QString, QVariant>> defaultTable()
{
    const QVariant yes(true);
    const QVariant no(false);
    // Integers are made qint64 so they are stored as LongLong, one of the kinds the exportSource
    // check accepts; recallCount is a double instead.
    auto integer = [](qint64 value) { return QVariant(value); };
    // The table is rebuilt on every call. Its order is the write order: timestampDataFormat must
    // come before cocoaTimestampDataFormat so that, on a first launch, the derivation reads the
    // value just written.
    return {
        {PreferenceKey::checkForUpdatesAtStartup, yes},
        {PreferenceKey::startWithSqlEditor, no},
        {PreferenceKey::timestampDataFormat, QString("dd-MM-yyyy HH:mm:ss.S")},
        {PreferenceKey::cocoaTimestampDataFormat, QVariant()},
        {PreferenceKey::timestampRoundMidnight, yes},
        {PreferenceKey::quickFilterUseLike, yes},
        {PreferenceKey::quickFilterUseLikeMatchOnNumeric, no},
        {PreferenceKey::resultSetScroll, yes},
        {PreferenceKey::recallCount, 100.0},
        {PreferenceKey::numberOfResultSetRows, integer(10000)},
        {PreferenceKey::performSyntaxColoring, yes},
        {PreferenceKey::syntaxNormalColor, color(0, 0, 0)},
        {PreferenceKey::syntaxReservedColor, color(0, 0, 1)},
        {PreferenceKey::syntaxContextColor, color(0.6, 0.4, 0.2)},
        {PreferenceKey::syntaxLiteralColor, color(1, 0, 0)},
        {PreferenceKey::syntaxCommentColor, color(0, 0.5, 0)},
        {PreferenceKey::syntaxActiveHintColor, color(0.9, 1.0, 0.9)},
        {PreferenceKey::syntaxFindBraces, yes},
        {PreferenceKey::syntaxAutoComplete, yes},
        {PreferenceKey::syntaxFontSize, integer(11)},
        {PreferenceKey::export_skip_autofill, no},
        {PreferenceKey::exportSource, integer(-1)},
        {PreferenceKey::exportIncludeHeader, yes},
        {PreferenceKey::exportCSVSeparator, QString(",")},
        {PreferenceKey::exportDoubleQuoteColumns, yes},
        {PreferenceKey::exportToClipboard, no},
        {PreferenceKey::exportEncoding, integer(4)},
        {PreferenceKey::print_source, integer(0)},
        {PreferenceKey::print_source_length, integer(200)},
        {PreferenceKey::print_header, yes},
        {PreferenceKey::print_column_header, yes},
        {PreferenceKey::print_footer, yes},
        {PreferenceKey::print_alternaterows, yes},
        {PreferenceKey::print_trunc_query, yes},
        {PreferenceKey::alwaysShowTabbar, yes},
        {PreferenceKey::collapseSingleTab, no},
        {PreferenceKey::selectCreatedTabs, yes},
        {PreferenceKey::showColorLabelTabs, yes},
        {PreferenceKey::showColorLabelTabsWide, no},
        {PreferenceKey::tabTitleFormat, integer(0)},
        {PreferenceKey::openDocumentInTab, yes},
        {PreferenceKey::timeOutWhileConnecting, yes},
        {PreferenceKey::allowBackgroundConnections, yes},
        {PreferenceKey::keepConnectionAlive, yes},
        {PreferenceKey::recycleBinSupport, yes},
        {PreferenceKey::oracleIndexHints, yes},
        {PreferenceKey::autoReconnectFromDocument, yes},
        {PreferenceKey::browser_recent_enabled, yes},
        {PreferenceKey::browser_favourite_enabled, yes},
        {PreferenceKey::browser_recent_count, integer(5)},
        {PreferenceKey::browser_skip_favourite_keyboard_navigation, yes},
        {PreferenceKey::activity_viewer_show_inactive, yes},
        {PreferenceKey::syntaxParameterColor, color(0.5, 0, 0.5)},
        {PreferenceKey::startWithBrowserPanel, yes},
        {PreferenceKey::startWithInfoPanel, yes},
        {PreferenceKey::allowBackgroundConnectionsConnection, yes},
        {PreferenceKey::allowBackgroundConnectionsInfoInspector, yes},
        {PreferenceKey::tabDuplicateSQL, no},
    };
}

} // namespace

void PreferenceDefaults::setDefaultPreferences(UserDefaults &defaults)
{
    for (const auto &[key, value] : defaultTable()) {
        // Unlike the other entries, this one is written even when present; for example, a stored
        // "MM/dd/yyyy HH:mm:ss.S" gives "M/d/yyyy HH:mm:ss.S".
        if (!value.isValid()) {
            // Derived at every start, so it follows a format changed outside the preferences window.
            defaults.setObject(
                cocoaTimestampFormatFor(defaults.stringForKey(PreferenceKey::timestampDataFormat)), key);
            continue;
        }
        // A key already present keeps its value whatever its type, so a stored value of the wrong
        // kind is not corrected here.
        if (!defaults.contains(key))
            defaults.setObject(value, key);
    }
    // A stored 0 never survives a start; a value of another kind is left alone like every other key.
    const QVariant exportSource = defaults.objectForKey(PreferenceKey::exportSource);
    // This is read after the table loop, so on a first launch it is the -1 just written and
    // nothing changes.
    const bool numeric = exportSource.typeId() == QMetaType::Double ||
                         exportSource.typeId() == QMetaType::LongLong ||
                         exportSource.typeId() == QMetaType::Int;
    // The value is compared as a double, so an integer 0 and a 0.0 both become -1; a text "0" is
    // not numeric and stays.
    if (numeric && exportSource.toDouble() == 0)
        defaults.setObject(qint64(-1), PreferenceKey::exportSource);
    // No write of its own: readers find the keys in the store at once, and the file gets them with the
    // store's next write, so the start does not wait for the disk.
}

QString PreferenceDefaults::cocoaTimestampFormatFor(const QString &timestampDataFormat)
{
    // Each known backend pattern maps to the same layout with unpadded day and month; for example,
    // "yyyy-MM-dd HH:mm:ss.S" gives "yyyy-M-d HH:mm:ss.S".
    if (timestampDataFormat == "dd-MM-yyyy HH:mm:ss.S")
        return "d-M-yyyy HH:mm:ss.S";
    if (timestampDataFormat == "MM/dd/yyyy HH:mm:ss.S")
        return "M/d/yyyy HH:mm:ss.S";
    if (timestampDataFormat == "yyyy-MM-dd HH:mm:ss.S")
        return "yyyy-M-d HH:mm:ss.S";
    // Any other pattern falls back to this year-first layout with slashes.
    return "yyyy/MM/d HH:mm:ss.S";
}

QVariant PreferenceDefaults::defaultValue(const QString &key)
{
    // This is a linear search. An unknown key and the derived key both answer an invalid QVariant,
    // so callers cannot tell them apart.
    for (const auto &[candidate, value] : defaultTable()) {
        if (candidate == key)
            return value;
    }
    return {};
}
