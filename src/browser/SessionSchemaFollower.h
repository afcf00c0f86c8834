#pragma once

#include <QString>

class BrowserController;

// The browser follows the session as the server has it: after the user's own statements (SET
// search_path, USE, CREATE SCHEMA, ATTACH) and after a transaction ended, the schema list is the
// session's, and when the schema the session resolves names in has changed, the browser shows that
// one. Where the session never changes it (SQLite), the schema the user browses stays. Showing the
// schema the session is in sets nothing on the session. Main thread.
class SessionSchemaFollower
{
public:
    explicit SessionSchemaFollower(BrowserController &browser);

    // The connection is new: the session's schema as it is now is the one already followed.
    void start();
    void follow();

private:
    QString sessionSchema() const;

    BrowserController &browser_;
    QString followed_;
};
