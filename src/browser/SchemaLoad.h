#pragma once

#include "client/RootLease.h"

#include <QString>

#include <functional>

class ConnectedController;

// Moving the browser to another schema: at once when the backend has cached the schema's objects, else
// once they were read on the runner, holding the root (with the schema's metadata in full). A busy root
// refuses the move. ended runs on the main thread once a load ended, telling whether it read the
// objects; a failure also gets its status and an alert. Main thread.
class SchemaLoad
{
public:
    static inline const QString threadName = QStringLiteral("BrowserController.loadSchemaThread");

    SchemaLoad(ConnectedController &connection,
               std::function<void(const QString &schema, bool loaded)> ended);

    // Whether the browser may show the schema now; true also when its objects are being read.
    bool mayChangeTo(const QString &schema);

private:
    void run(RootLease lease, const QString &schema);

    ConnectedController &connection_;
    std::function<void(const QString &schema, bool loaded)> ended_;
};
