#pragma once

#include "client/VornResultset.h"

#include <QTimer>

#include <functional>

class ConnectedController;

// The backend reads a result's rest ahead on its own, with no action of the document's waiting for it.
// While rows are still to come this checks twice a second whether that read found the connection gone;
// it then asks for the connection, which the document refuses by saying the loss and showing itself
// disconnected, as it does for a statement that finds it. An action that holds the connection finds the
// loss itself. The status bar says when the cursor is held open with rows that would not fit (it holds
// its transaction) and when it closed without them. Main thread.
class ReadAheadWatch
{
public:
    static constexpr int intervalMilliseconds = 500;

    ReadAheadWatch(ConnectedController &connection, std::function<VornResultsetPtr()> result);
    ReadAheadWatch(const ReadAheadWatch &) = delete;
    ReadAheadWatch &operator=(const ReadAheadWatch &) = delete;

    // A result came: watched until all its rows are in, it goes, or the connection does.
    void watch();

private:
    void check();
    // Says what the cursor holds, or that it let its rest go, once each.
    void sayUnreadRest(const VornResultset &result);

    ConnectedController &connection_;
    std::function<VornResultsetPtr()> result_;
    QTimer timer_;
    VornResultset::UnreadRest saidRest_ = VornResultset::UnreadRest::None;
};
