#include "resultset/ReadAheadWatch.h"

#include "client/VornRootClient.h"
#include "connection/ConnectedController.h"

#include <QCoreApplication>

ReadAheadWatch::ReadAheadWatch(ConnectedController &connection, std::function<VornResultsetPtr()> result)
    : connection_(connection), result_(std::move(result))
{
    timer_.setInterval(intervalMilliseconds);
    QObject::connect(&timer_, &QTimer::timeout, [this] { check(); });
}

void ReadAheadWatch::watch()
{
    const VornResultsetPtr result = result_();
    if (result && !result->fullyLoaded())
        timer_.start();
    else
        timer_.stop();
}

void ReadAheadWatch::check()
{
    const VornRootClientPtr &root = connection_.vornRoot();
    const VornResultsetPtr result = result_();
    if (!result || !root->hasConnection() || result->fullyLoaded()) {
        timer_.stop();
        return;
    }
    if (root->reserved() || root->isConnected())
        return;
    timer_.stop();
    // Refused: the connection is gone. (Granted in a race with the news, it is given back at once.)
    const RootLease asked =
        connection_.leaseRoot(QCoreApplication::translate("activity", "Loading more results"));
}
