#pragma once

#include "browser/BrowserControllerLoadingElement.h"
#include "client/BackendOutcome.h"

#include <QString>

class StatusManager;

// What the user reads about a browser load: the reason the root is reserved for, the kind of object
// the status line names, and the final status with, for a failure, the alert that fits it (a filter
// the column refused, a management view the database does not offer, any other error).
class BrowserLoadReport
{
public:
    static QString reservationReason(const BrowserElement &element);
    static QString label(const BrowserElement &element);
    // Any thread.
    static void report(StatusManager &status, const BrowserControllerLoadingElement &request,
                       const BackendOutcome &outcome, const QString &label);
};
