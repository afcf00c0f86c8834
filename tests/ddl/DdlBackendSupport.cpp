/*
 * Connects a root client to the test database, then builds a notifier, thread controller, status
 * manager and document delegate around it and hands them to a DDL controller. TearDown detaches
 * the delegates before destroying the controller, then ends the status manager and the connection.
 * The document delegate reserves and releases the shared root for the controller and counts both,
 * and the query helpers read one value back from the backend.
 */
#include "DdlBackendSupport.h"

#include "bridge/ThreadController.h"
#include "client/VornResultset.h"
#include "client/VornRootClient.h"
#include "kit/UserNotifier.h"
#include "platform/DesktopNotifier.h"
#include "settings/ConnectionParameters.h"
#include "status/StatusManager.h"

#include <QDBusConnection>

DdlDocumentStandIn::DdlDocumentStandIn(std::shared_ptr<VornRootClient> root, QString databaseType)
    : root_(std::move(root)), parameters_(std::make_shared<ConnectionParameters>())
{
    parameters_->setDatabaseType(databaseType);
}

bool DdlDocumentStandIn::connectedControllerWantsRootReservationFor(ConnectedController *,
                                                                    const QString &description)
{
    const bool reserved = root_->reserveRoot(description);
    // Only successful reservations are counted; a refused one still returns false to the
    // controller.
    reservations += reserved ? 1 : 0;
    return reserved;
}

void DdlDocumentStandIn::connectedControllerWantsEndRootReservation(ConnectedController *)
{
    // Counted before releasing, whether or not a matching reservation succeeded.
    ++releases;
    root_->releaseReservedRoot();
}

ConnectionParametersPtr
DdlDocumentStandIn::connectedControllerWantsConnectionParameters(ConnectedController *)
{
    return parameters_;
}

QString DdlDocumentStandIn::connectedControllerWantsUniqueConnectionIdentifier(ConnectedController *)
{
    return QStringLiteral("DDL_TEST");
}

DdlDatabaseTest::DdlDatabaseTest() = default;
DdlDatabaseTest::~DdlDatabaseTest() = default;

void DdlDatabaseTest::SetUp()
{
    DatabaseTest::SetUp();
    // An early return leaves every member null, which TearDown's checks allow for.
    if (IsSkipped() || HasFatalFailure())
        return;
    startedBackend();
    testRoot = connectedClient(connectionFlags);
    ASSERT_FALSE(HasFailure());
    // The controller and status manager use the same client as the test's own queries.
    root = testRoot;
    desktop = std::make_unique<DesktopNotifier>(QDBusConnection(QStringLiteral("no-desktop")));
    notifier = std::make_unique<UserNotifier>(*desktop);
    threads = std::make_shared<ThreadController>();
    status = std::make_shared<StatusManager>(root, *notifier);
    document = std::make_unique<DdlDocumentStandIn>(root, GetParam());
    controller = std::make_unique<DDLController>(root);
    // One object serves as both the connection delegate and the DDL delegate.
    controller->setDelegate(document.get());
    controller->setDdlDelegate(document.get());
    controller->setThreadController(threads);
    controller->setStatusManager(status);
}

void DdlDatabaseTest::TearDown()
{
    if (controller) {
        // Clearing the delegates before the reset leaves the controller no pointer into document
        // while it is destroyed.
        controller->setDdlDelegate(nullptr);
        controller->setDelegate(nullptr);
    }
    controller.reset();
    if (status)
        status->endStatusManager();
    if (testRoot)
        testRoot->endConnection();
}

void DdlDatabaseTest::dropTables(const QStringList &suffixes)
{
    // Each suffix goes through name(), so "t1" drops vddl_t1; a missing table is not an error.
    for (const QString &suffix : suffixes)
        testRoot->execute(QStringLiteral("DROP TABLE IF EXISTS ") + name(suffix));
}

QString DdlDatabaseTest::firstValue(const QString &sql) const
{
    return firstValue(*testRoot, sql);
}

QString DdlDatabaseTest::firstValue(const TestRootClient &on, const QString &sql)
{
    // A failed query gives the same empty string as an empty result.
    if (!on.execute(sql))
        return {};
    const std::shared_ptr<VornResultset> rows = on.resultset();
    if (!rows || rows->rowCount() < 1)
        return {};
    const QVariantMap row = rows->rowValues(1);
    // QVariantMap keeps its keys sorted, so first() returns the value of the alphabetically first
    // key.
    return row.isEmpty() ? QString() : row.first().toString();
}
