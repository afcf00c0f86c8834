/*
 * Answers the background checker's questions for one document from its shared session: the root,
 * whether the connection is still usable, the DDL dirty flag taken and put back, the recycle bin's
 * fullness, and the metadata update notices. The tab is held through a QPointer, so a notice that
 * arrives after the tab is gone reaches only the session.
 */
#include "document/DocumentBackgroundSupport.h"

#include "document/DocumentSession.h"
#include "platform/MainThread.h"
#include "tabs/TabbedDocument.h"

#include <QCoreApplication>

DocumentBackgroundSupport::DocumentBackgroundSupport(TabbedDocument &document,
                                                     std::shared_ptr<DocumentSession> session)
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
    // exchange reads and clears in one step, so a change marked between a read and a clear is not
    // lost; the restore method below sets the flag again.
    return session_->dirtyDDL.exchange(false);
}

void DocumentBackgroundSupport::backgroundControllerRestoreDDLDirtyFlag()
{
    session_->dirtyDDL = true;
}

void DocumentBackgroundSupport::backgroundControllerCheckedRecyclebin(bool full)
{
    // Only a change goes to the main thread: if the stored value already equals full, nothing is
    // posted, so two checks in a row that both find the bin full post once.
    if (session_->recyclebinIsFull.exchange(full) == full)
        return;
    // The QPointer copy is null once the tab has been destroyed, and then the status update is
    // skipped.
    MainThread::postAndWait([document = document_] {
        if (document)
            document->documentStatusUpdated();
    });
}

void DocumentBackgroundSupport::backgroundConnectionCheck()
{
    if (session_->closedDocument())
        return;
    // Asking for the root is the check: a lost connection shows itself. Nothing is done under it.
    const RootLease lease = session_->leaseRoot(QCoreApplication::translate("activity", "Connection check"));
}

void DocumentBackgroundSupport::metaDataExternalUpdateStart()
{
    session_->metadataCheckNews.announce(true);
}

void DocumentBackgroundSupport::metaDataExternalUpdateEnd()
{
    session_->metadataCheckNews.announce(false);
}

void DocumentBackgroundSupport::metaDataWasExternallyUpdated()
{
    session_->metadataWasRenewed();
}
