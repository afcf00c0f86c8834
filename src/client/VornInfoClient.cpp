/*
 * Wraps one backend info object and forwards each question to it as a selector message through
 * JavaCall::send. Answers are converted on return: flags and text directly, nested collections
 * through JavaUtils::recursiveCollectionsFromJavaObject into maps and lists. A root reservation
 * (reserveBackgroundRoot or reserveForegroundRoot) is paired with releaseReservedRoot through the
 * RootLease that leaseRoot returns. Session actions take their outcome from the client that root()
 * builds, so they depend on the info still having a root.
 */
#include "client/VornInfoClient.h"

#include "bridge/JavaUtils.h"
#include "client/JavaCall.h"
#include "client/VornRootClient.h"

namespace
{
// Turns a selector literal into a QString. A selector has one colon per argument, so
// "canObtainInfoFor::" takes two.
QString s(const char *selector)
{
    return QString::fromLatin1(selector);
}
} // namespace

VornInfoClient::VornInfoClient(QoJavaObjectPtr info) : info_(std::move(info)) {}
VornInfoClient::VornInfoClient() = default;
VornInfoClient::~VornInfoClient() = default;

// An answer that is not a boolean, such as an invalid QVariant, converts to false.
bool VornInfoClient::ask(const char *selector) const
{
    return JavaCall::send(info_, s(selector)).toBool();
}

QVariantMap VornInfoClient::genericInfo() const
{
    return JavaUtils::recursiveCollectionsFromJavaObject(JavaCall::send(info_, s("genericInfo"))).toMap();
}

void VornInfoClient::fillOutGenericInfo()
{
    JavaCall::send(info_, s("fillOutGenericInfo"));
}

bool VornInfoClient::couldContainTriggerInfo() const
{
    return ask("couldContainTriggerInfo");
}

bool VornInfoClient::couldContainIndexInfo() const
{
    return ask("couldContainIndexInfo");
}

bool VornInfoClient::couldContainConstraintInfo() const
{
    return ask("couldContainConstraintInfo");
}

bool VornInfoClient::couldContainPartitionInfo() const
{
    return ask("couldContainPartitionInfo");
}

bool VornInfoClient::couldContainDdlInfo() const
{
    return ask("couldContainDdlInfo");
}

bool VornInfoClient::couldContainIndexColumnInfo() const
{
    return ask("couldContainIndexColumnInfo");
}

QVariantList VornInfoClient::columns()
{
    return JavaUtils::recursiveCollectionsFromJavaObject(JavaCall::send(info_, s("columns"))).toList();
}

QVariantMap VornInfoClient::indexes()
{
    return JavaUtils::recursiveCollectionsFromJavaObject(JavaCall::send(info_, s("indexes"))).toMap();
}

QVariantList VornInfoClient::constraints()
{
    return JavaUtils::recursiveCollectionsFromJavaObject(JavaCall::send(info_, s("constraints"))).toList();
}

QString VornInfoClient::takeFailure()
{
    // The bridge's failure is taken before the backend is asked, so the ask below cannot mix with
    // it.
    const QString bridge = JavaCall::takeFailure();
    const QString read = JavaCall::send(info_, s("takeFailure")).toString();
    // The backend's message wins; the bridge's is used only when the backend returned a null
    // string.
    return read.isNull() ? bridge : read;
}

QStringList VornInfoClient::triggers()
{
    return JavaCall::strings(JavaCall::send(info_, s("triggers")));
}

QString VornInfoClient::ddl()
{
    return JavaCall::send(info_, s("ddl")).toString();
}

bool VornInfoClient::canObtainInfoFor(const QString &name, const QString &type) const
{
    return JavaCall::send(info_, s("canObtainInfoFor::"), {name, type}).toBool();
}

RootLease VornInfoClient::leaseRoot(bool background, const QString &reason)
{
    // A refusal from either reservation gives an empty lease, and then nothing is released.
    if (!(background ? reserveBackgroundRoot(reason) : reserveForegroundRoot(reason)))
        return {};
    // The lease captures this client and calls releaseReservedRoot on it, so it must end before
    // the client is destroyed.
    return RootLease([this] { releaseReservedRoot(); });
}

bool VornInfoClient::reserveBackgroundRoot(const QString &reason)
{
    return JavaCall::send(info_, s("reserveBackgroundRoot:"), {reason}).toBool();
}

bool VornInfoClient::reserveForegroundRoot(const QString &reason)
{
    return JavaCall::send(info_, s("reserveForegroundRoot:"), {reason}).toBool();
}

void VornInfoClient::releaseReservedRoot()
{
    JavaCall::send(info_, s("releaseReservedRoot"));
}

void VornInfoClient::endConnection()
{
    JavaCall::send(info_, s("endConnection"));
}

std::shared_ptr<VornRootClient> VornInfoClient::root() const
{
    QoJavaObjectPtr root = JavaCall::object(info_, s("root"));
    // A null backend root gives nullptr. Otherwise each call builds a new VornRootClient around
    // the object.
    return root ? std::make_shared<VornRootClient>(std::move(root)) : nullptr;
}

namespace
{
// The second identifier crosses as Java null when the session has only one.
QVariant optional(const QString &value)
{
    // Only a null QString becomes an invalid QVariant; an empty but non-null string still crosses
    // as a string.
    return value.isNull() ? QVariant() : QVariant(value);
}
} // namespace

std::optional<QVariantList> VornInfoClient::sessionData(const QString &query, const QString &first,
                                                        const QString &second, bool transpose,
                                                        float waitSeconds)
{
    // Five colons match the five arguments, which are sent in this order.
    const QVariant rows = JavaCall::send(info_, s("sessionData:::::"),
                                         {query, first, optional(second), transpose, waitSeconds});
    // Telling invalid or null apart from an empty list keeps "could not be read" (nullopt)
    // separate from "no rows".
    if (!rows.isValid() || rows.isNull())
        return std::nullopt;
    return JavaUtils::recursiveCollectionsFromJavaObject(rows).toList();
}

BackendOutcome VornInfoClient::sessionAction(const QString &query, const QString &first,
                                             const QString &second)
{
    // Earlier failures are cleared so that a failure reported below belongs to this action.
    JavaCall::takeFailure();
    JavaCall::send(info_, s("sessionAction:::"), {query, first, optional(second)});
    const std::shared_ptr<VornRootClient> owner = root();
    // Without a root there is no outcome to read, so the bridge's failure, possibly null, becomes
    // the failure.
    if (!owner)
        return BackendOutcome::failure(JavaCall::takeFailure());
    return owner->lastOutcome();
}
