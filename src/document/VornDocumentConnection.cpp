// The connection document's connecting commands, which the connection's life carries out.
#include "document/ConnectionLife.h"
#include "document/DocumentSession.h"
#include "document/VornDocument.h"

void VornDocument::goStartupConnection()
{
    connectionLife_->goStartupConnection();
}

void VornDocument::connectionStartupFailureResponse(int returnCode)
{
    connectionLife_->connectionStartupFailureResponse(returnCode);
}

void VornDocument::connect(QObject *)
{
    connectionLife_->connect();
}

void VornDocument::disconnect(QObject *)
{
    connectionLife_->disconnect();
}

void VornDocument::reconnect(QObject *)
{
    connectionLife_->reconnect();
}

void VornDocument::showConnectionDetails(QObject *)
{
    connectionLife_->showConnectionDetails();
}

void VornDocument::clearConnectionState()
{
    // Unlike the other commands, clearing the connection state goes to the shared session.
    session_->clearConnectionState();
}

void VornDocument::cancelConnecting()
{
    // Stop's cancel of a connect passes wait as true and gives no completion callback.
    connectionLife_->cancelConnectingWait(true);
}

void VornDocument::cancelConnectingWait(bool wait, std::function<void()> done)
{
    connectionLife_->cancelConnectingWait(wait, std::move(done));
}

void VornDocument::connectionPanelWantsToConnect(ConnectionPanel *, const ConnectionParametersPtr &parameters)
{
    // The parameters are set first, so the startup connection uses the ones from the panel.
    setConnectionParameters(parameters);
    goStartupConnection();
}
