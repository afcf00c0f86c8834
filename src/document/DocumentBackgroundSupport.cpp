#include "document/DocumentBackgroundSupport.h"

#include "document/BrowserRouting.h"
#include "document/ConnectionLife.h"
#include "document/VornDocument.h"
#include "document/VornDocumentSession.h"
#include "platform/MainThread.h"

#include <QCoreApplication>

DocumentBackgroundSupport::DocumentBackgroundSupport(VornDocument &document,
                                                     std::shared_ptr<VornDocumentSession> session)
    : document_(&document), session_(std::move(session))
{
}

VornRootClientPtr DocumentBackgroundSupport::backgroundRoot() const
{
    return session_->vornRoot;
}

bool DocumentBackgroundSupport::backgroundConnected() const
{
    return session_->connected && !session_->closedDocument();
}

bool DocumentBackgroundSupport::backgroundControllerNeedsDDLDirtyFlag()
{
    return session_->dirtyDDL.exchange(false);
}

void DocumentBackgroundSupport::backgroundControllerRestoreDDLDirtyFlag()
{
    session_->dirtyDDL = true;
}

void DocumentBackgroundSupport::backgroundControllerCheckedRecyclebin(bool full)
{
    if (session_->recyclebinIsFull.exchange(full) == full)
        return;
    MainThread::postAndWait([document = document_] {
        if (document)
            document->documentStatusUpdated();
    });
}

void DocumentBackgroundSupport::backgroundConnectionCheck()
{
    if (!document_ || document_->closedDocument())
        return;
    // Asking for the root is the check: a lost connection shows itself. Nothing is done under it.
    const RootLease lease =
        document_->connectionLife().leaseRoot(QCoreApplication::translate("activity", "Connection check"));
}

void DocumentBackgroundSupport::metaDataExternalUpdateStart()
{
    if (document_)
        document_->metaDataExternalUpdate(true);
}

void DocumentBackgroundSupport::metaDataExternalUpdateEnd()
{
    if (document_)
        document_->metaDataExternalUpdate(false);
}

void DocumentBackgroundSupport::metaDataWasExternallyUpdated()
{
    if (!document_ || !document_->connected() || !session_->vornRoot->hasConnection())
        return;
    document_->browserRouting().metaDataWasExternallyUpdated();
    document_->metaDataWasExternallyUpdated();
}
