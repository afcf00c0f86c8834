#pragma once

#include "client/BackgroundRunner.h"
#include "client/VornResultset.h"

#include <QObject>

#include <atomic>
#include <functional>
#include <memory>

class ConnectedController;
class ResultsetControllerDelegate;

// What the paging asks of the model whose result it reads on.
class ResultsetPagingHost
{
public:
    virtual ~ResultsetPagingHost() = default;
    // The model's current result set; null without one.
    virtual VornResultsetPtr pagedResultset() const = 0;
    // A filter or sort is loading the rows anew: no portion is read meanwhile.
    virtual bool pagingHeldBack() const = 0;
    // A portion came in: the read ahead of the backend is watched again.
    virtual void watchReadAhead() = 0;
    // Hears that rows were added; null when nobody listens.
    virtual ResultsetControllerDelegate *pagingDelegate() const = 0;
};

// Reads a result's rows on from what is loaded, on a worker thread: a portion when the visible rows come
// within 10 rows of the end of what is loaded, after a removal thinned a small result, or all the rest
// when asked; the user's Stop ends it. Rows are counted from 1. Main thread.
class ResultsetPaging
{
public:
    ResultsetPaging(ConnectedController &connection, ResultsetPagingHost &host);
    ResultsetPaging(const ResultsetPaging &) = delete;
    ResultsetPaging &operator=(const ResultsetPaging &) = delete;

    // Visible rows {location, length}, 1-based: starts a preload when they come within 10 rows of the
    // end of what is loaded. The sum saturates, so {10, the largest integer} asks whenever more rows exist.
    void willDisplayRange(qint64 location, qint64 length);
    // Whether visible rows {location, length} of a result set not fully loaded ask for more rows.
    static bool wantsMoreRows(qint64 location, qint64 length, qint64 rowCount);
    // Reads on to the end of the result (the row limit ends it too) on a worker thread, the status
    // counting the rows as they come; done runs on the main thread after the rows came. Nothing while rows
    // are read or filtered or the root is busy; done at once when all rows are in, or when all there are
    // to take are (the rest was let go with the cursor that held it).
    void readToEnd(std::function<void()> done = {});
    // Stops a read to the end after the portion being read; where the portion still waits on the database
    // a while after, a further Stop offers to drop the connection. The rows read stay.
    void stopReading();
    bool isPreloading() const;
    // Rows were removed: a result left thin reads more, a moment later, so the grid fills up again.
    void refillAfterRemoval();
    // The model took another result: what was learnt of the last one's rest does not hold for it.
    void resultReplaced() { restLetGo_ = false; }

private:
    void preload(RootLease lease, const VornResultsetPtr &resultset);
    // A read found every row of that result taken and its rest let go.
    void noteRestLetGo(bool letGo, const VornResultsetPtr &resultset);
    // The read begun as the work Stop ends; its number ends it.
    quint64 beginStoppableRead();

    ConnectedController &connection_;
    ResultsetPagingHost &host_;
    // Runs from the start of a preload until its result was handled.
    std::shared_ptr<BackgroundLane> preloadLane_ = std::make_shared<BackgroundLane>();
    // Asked for while a portion was read: the rest follows it.
    std::function<void()> readToEndAfterPreload_;
    // Every row read of this result is taken and its rest was let go: no read asks for more.
    std::atomic<bool> restLetGo_{false};
    // Timers of the paging end with it.
    std::unique_ptr<QObject> timerContext_ = std::make_unique<QObject>();
};
