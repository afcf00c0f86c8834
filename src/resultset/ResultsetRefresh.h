#pragma once

#include "client/VornResultset.h"

#include <QString>

#include <functional>

class ConnectedController;

// Reads the object the browser shows again, on a worker thread: the user's Refresh, rows that other work
// of the document wrote into the table shown, a rollback. The new result goes to the model that asked.
// Main thread.
class ResultsetRefresh
{
public:
    // refreshed takes the result read again.
    ResultsetRefresh(ConnectedController &connection,
                     std::function<void(const VornResultsetPtr &)> refreshed);
    ResultsetRefresh(const ResultsetRefresh &) = delete;
    ResultsetRefresh &operator=(const ResultsetRefresh &) = delete;

    // A result is shown and the connection is free for a read of it.
    bool showsResultToRead() const;
    bool canRefresh() const;
    // The user's Refresh, once what the user edits may be left.
    void refresh();
    // Other work of the document (an import) wrote rows into the table: the rows of that table, when
    // they are the ones shown, are read again.
    void tableRowsChanged(const QString &schema, const QString &table);
    // Reads the object again; the final status on success is the one given, or the usual one.
    void readAgain(const QString &doneStatus);

private:
    ConnectedController &connection_;
    std::function<void(const VornResultsetPtr &)> refreshed_;
};
