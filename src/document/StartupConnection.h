#pragma once

#include "document/DocumentSession.h"

#include <memory>

// Runs one connect attempt of the session on the runner: reserves the root, connects, loads the
// selected schema, tells the session's listeners of the new connection and reports the outcome
// through the status manager. Stops quietly once the document has closed; when it closed during the
// attempt, the attempt ends the root itself.
void startConnectionAttempt(std::shared_ptr<DocumentSession> session, ConnectRequest request);
