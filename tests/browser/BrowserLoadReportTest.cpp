// What the user reads about a browser load: the reservation's reason and the object's kind by its type,
// and the final status and alert of a load by how it ended.
#include "BrowserTestSupport.h"

#include "WaitFor.h"
#include "browser/BrowserLoadReport.h"
#include "status/StatusManager.h"

#include <gtest/gtest.h>

// Each row pairs a type and subtype with the expected reservation reason and label; type names
// come in mixed case, and a trigger falls through to the generic "object" label.
TEST(BrowserLoadReportTest, TheReasonAndTheLabelFollowTheObjectsType)
{
    struct Case {
        const char *type;
        const char *subtype;
        const char *reason;
        const char *label;
    };
    const Case cases[] = {
        {"TABLE", "", "Loading results", "resultset"},
        {"view", "", "Loading results", "resultset"},
        {"SYNONYM", "TABLE", "Loading results", "resultset"},
        {"PROCEDURE", "", "Loading procedure", "procedure"},
        {"package", "", "Loading procedure", "package"},
        {"INDEX", "", "Loading object", "index"},
        {"Activity", "MANAGEMENT", "Loading object", "management view"},
        {"TRIGGER", "", "Loading object", "object"},
    };
    for (const Case &c : cases) {
        // Only the type and subtype change between rows; the name, schema and the 0 stay fixed.
        const BrowserElement element("X", "HR", c.type, 0, c.subtype);
        // Streaming c.type names the row that failed.
        EXPECT_EQ(BrowserLoadReport::reservationReason(element), c.reason) << c.type;
        EXPECT_EQ(BrowserLoadReport::label(element), c.label) << c.type;
    }
}

// The four rows cover a success, a filtered load rejected as INVALID_INPUT, a failure on a
// management view, and a plain failure whose backend message follows the alert text after a
// newline.
TEST(BrowserLoadReportTest, EachEndGetsItsStatusAndItsAlert)
{
    BrowserFixture f;
    struct Case {
        BrowserControllerLoadingElementPtr request;
        BackendOutcome outcome;
        QString status;
        QString alert;
    };
    auto filtered = std::make_shared<Filter>();
    filtered->setColumnName("ID");
    const auto table = std::make_shared<BrowserElement>("EMP", "HR", "TABLE", BrowserElement::Table);
    const auto view = std::make_shared<BrowserElement>("Activity", "HR", "Activity", 0, "MANAGEMENT");
    const QList<Case> cases = {
        {BrowserControllerLoadingElement::elementWithElement(table, FilterPtr()), BackendOutcome::success(),
         "EMP, Successfully loaded resultset", QString()},
        {BrowserControllerLoadingElement::elementWithElement(table, filtered),
         BackendOutcome::failure("INVALID_INPUT"), "Error loading resultset",
         "Database error: The resultset couldn't be loaded with the given filter; it will be reloaded "
         "without "
         "the additional filter."},
        {BrowserControllerLoadingElement::elementWithElement(view, FilterPtr()),
         BackendOutcome::failure("denied"), "Management mode error", "Management mode error: "},
        {BrowserControllerLoadingElement::elementWithElement(table, FilterPtr()),
         BackendOutcome::failure("gone"), "Error loading resultset",
         "Database error: A database error occurred while trying to load the resultset.\ngone"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.status.toStdString());
        // Alerts pile up across rows in the shared fixture, so the count is taken before each
        // report and the check below can require exactly one new alert.
        const qsizetype alerts = f.alerts().size();
        BrowserLoadReport::report(*f.status, *c.request, c.outcome,
                                  BrowserLoadReport::label(*c.request->element()));
        // The status is polled until it matches, so an update that lands after report returns
        // still passes.
        ASSERT_WAIT_FOR(f.status->connectionStatusText() == c.status);
        // A null alert marks the success row; for it only the status is checked, not the alert
        // count.
        if (c.alert.isNull())
            continue;
        ASSERT_WAIT_FOR(f.alerts().size() == alerts + 1);
        // Only the start is compared, so text added after the expected prefix does not fail the
        // row.
        EXPECT_TRUE(f.alerts().last().startsWith(c.alert)) << f.alerts().last().toStdString();
    }
}
