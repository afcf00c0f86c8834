#include "tabs/TabTitles.h"

#include "tabs/TabbedDocument.h"

QString TabTitles::tabTitle(const TabbedDocument &document)
{
    const QString context = document.contextDisplayName();
    if (context.isEmpty())
        return editedMark(document) + document.displayName();
    if (!document.filePath().isEmpty())
        return editedMark(document) + QStringLiteral("%1 (%2)").arg(context, document.displayName());
    return editedMark(document) + context;
}

QString TabTitles::windowTitle(const TabbedDocument &document)
{
    const QString context = document.contextDisplayName();
    if (context.isEmpty())
        return document.displayName();
    return QStringLiteral("%1 (%2)").arg(context, document.displayName());
}

QString TabTitles::editedMark(const TabbedDocument &document)
{
    return document.isDocumentEdited() ? QStringLiteral("*") : QString();
}
