#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class ConnectedController;
struct BackendOutcome;

// The quick filters stored under a name for the object the grid shows. The backend browser keeps them;
// all but loading are quick calls on the main thread, and a refusal (an empty name, a clash) is shown in
// an alert. Loading reads the object's rows again on the runner, under the root's reservation, through
// the connection of the model the filters belong to; loaded runs on the main thread once they came.
class StoredFilters
{
public:
    StoredFilters(ConnectedController &connection, std::function<void()> loaded);

    // The name of the stored filter the rows were read with; null for none.
    QString current() const;
    // The names stored for the object; empty while the root is reserved.
    QStringList names() const;
    bool canStoreCurrentFilter() const;
    // The rows were read with other conditions or another sort than the current stored filter's.
    bool canStoreFilterChanges() const;
    // Each false, with the reason in an alert, when the backend refused.
    bool store(const QString &name);
    bool rename(const QString &name, const QString &newName);
    bool remove(const QString &name);
    // Overwrites the current stored filter with the conditions and sort in force.
    bool updateCurrent();
    void load(const QString &name);

private:
    bool report(const BackendOutcome &outcome);

    ConnectedController &connection_;
    std::function<void()> loaded_;
};
