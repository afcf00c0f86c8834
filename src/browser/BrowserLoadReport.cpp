/*
 * Turns a browser element and the outcome of its load into text for the user: why the load
 * reserves the root, a short name for the kind of object in status lines, and the final status
 * line with an alert when the load failed. reservationReason and label classify the element by its
 * lowercased type, and check the subtype for rows that behave like tables. report handles success
 * first. On failure it checks, in order, a filter that will be retried without it, then the
 * management subtype, then any other error.
 */
#include "browser/BrowserLoadReport.h"

#include "browser/BrowserElementLoader.h"
#include "status/StatusManager.h"

#include <QCoreApplication>

namespace
{
// The key is both the lookup key in the given context ("activity" for status lines, "browser" for
// alerts) and the text shown when no translation exists.
QString text(const char *table, const char *key)
{
    return QCoreApplication::translate(table, key);
}

// Compared case-sensitively in label and report, whereas the type and "table" subtype checks
// lowercase first.
const QString managementSubtype = QStringLiteral("MANAGEMENT");
} // namespace

QString BrowserLoadReport::reservationReason(const BrowserElement &element)
{
    // Lowercasing lets "PROCEDURE" and "procedure" both match; the procedure group is tested
    // before the table group.
    const QString type = element.type().toLower();
    if (type == QLatin1String("procedure") || type == QLatin1String("function") ||
        type == QLatin1String("package"))
        return text("activity", "Loading procedure");
    if (type == QLatin1String("table") || type == QLatin1String("view") ||
        element.subtype().toLower() == QLatin1String("table"))
        return text("activity", "Loading results");
    return text("activity", "Loading object");
}

QString BrowserLoadReport::label(const BrowserElement &element)
{
    const QString type = element.type().toLower();
    if (type == QLatin1String("table") || type == QLatin1String("view") ||
        element.subtype().toLower() == QLatin1String("table"))
        return text("activity", "resultset");
    // Reached only after the result-set test, so a table-subtyped element reads "resultset"
    // whatever its type. The kind string is itself the translation key: type "INDEX" becomes
    // "index" and is looked up as text("activity", "index").
    for (const char *kind : {"procedure", "function", "package", "index", "constraint"}) {
        if (type == QLatin1String(kind))
            return text("activity", kind);
    }
    // Only types outside the list above get here, so a management-subtype procedure is still
    // labelled "procedure".
    if (element.subtype() == managementSubtype)
        return text("activity", "management view");
    return text("activity", "object");
}

void BrowserLoadReport::report(StatusManager &status, const BrowserControllerLoadingElement &request,
                               const BackendOutcome &outcome, const QString &label)
{
    const BrowserElementPtr element = request.element();
    // A true outcome is a success. For an element named EMP with label "resultset" the status
    // reads "EMP, Successfully loaded resultset".
    if (outcome) {
        status.setConnectionStatus(
            text("activity", "%1, Successfully loaded %2").arg(element->name(), label));
        return;
    }
    const QString &message = outcome.errorMessage;
    // Tested first, so an element with the management subtype whose filter was refused gets the
    // filter alert, not the management one.
    if (BrowserElementLoader::retriesWithoutFilter(request, message)) {
        status.runErrorWithTitle(text("browser", "Database error"),
                                 text("browser", "The resultset couldn't be loaded with the given filter; it "
                                                 "will be reloaded without the additional filter."));
        status.setConnectionStatus(text("activity", "Error loading %1").arg(label), message);
    } else if (element->subtype() == managementSubtype) {
        status.runErrorWithTitle(
            text("browser", "Management mode error"),
            QStringLiteral("%1\n\n%2")
                .arg(text("browser",
                          "The management view could not be loaded, this could be because you don't "
                          "have permission to access the required information or your database "
                          "version doesn't support this information.\n\nContact your database "
                          "administrator for possible access to this information."),
                     message));
        // Here the status line carries the alert title instead of an "Error loading" line built
        // from the label.
        status.setConnectionStatus(text("browser", "Management mode error"), message);
    } else {
        status.runErrorWithTitle(
            text("browser", "Database error"),
            QStringLiteral("%1\n%2").arg(
                text("browser", "A database error occurred while trying to load the resultset."), message));
        status.setConnectionStatus(text("activity", "Error loading %1").arg(label), message);
    }
}
