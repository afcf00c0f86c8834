#pragma once

#include "browser/InfoItemSection.h"
#include "elements/BrowserElement.h"

#include <QList>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

class VornInfoClient;

// The pages the inspector shows at once, before any detail is read: the notice of no selection or of
// management mode, an object's general page and the grid's columns with a placeholder for each part its
// info can have, a statement result's whole content, and a placeholder per page of a session. Pure
// functions; any thread.
class InfoSkeleton
{
public:
    static InfoItemSections noInfo();
    // The notice of management mode; processes where the database calls its sessions so.
    static InfoItemSections managementNotice(bool processes);
    // The object's pages as its generic info ("type", "subtype") and what the info can hold allow; the
    // Columns page lists the result's columns ("label", "typeName"). The info may be null.
    static InfoItemSections elementSections(const BrowserElement &element, const QString &schemaLabel,
                                            const QVariantMap &generic, const VornInfoClient *info,
                                            const std::optional<QList<QVariantMap>> &resultColumns);
    // A statement result's general page with its timing, its columns and its SQL source, all complete.
    static InfoItemSections statementSections(const BrowserElement &element, const QString &schemaLabel,
                                              const QList<QVariantMap> &resultColumns);
    // A placeholder per page of the session page list; entries of types this program does not know are
    // left out.
    static InfoItemSections sessionPlaceholders(const QVariantList &sessionPages);

private:
    static InfoItemSectionPtr generalSection(const BrowserElement &element, const QString &schemaLabel);
    static InfoItemSectionPtr columnSection(const QList<QVariantMap> &resultColumns);
    static InfoItemSectionPtr placeholder(const QString &title, qint64 type);
};
