#pragma once

#include "document/BackgroundControllerSupport.h"

#include <QPointer>

class TabbedDocument;
class DocumentSession;

// A connection document as the background checker sees it: its session, which outlives the tab.
// The main-thread notices reach the session's listeners, and the status bar while the document is
// open.
class DocumentBackgroundSupport : public BackgroundControllerSupport
{
public:
    DocumentBackgroundSupport(TabbedDocument &document, std::shared_ptr<DocumentSession> session);

    VornRootClientPtr backgroundRoot() const override;
    bool backgroundConnected() const override;
    bool backgroundControllerNeedsDDLDirtyFlag() override;
    void backgroundControllerRestoreDDLDirtyFlag() override;
    void backgroundControllerCheckedRecyclebin(bool full) override;
    void backgroundConnectionCheck() override;
    void metaDataExternalUpdateStart() override;
    void metaDataExternalUpdateEnd() override;
    void metaDataWasExternallyUpdated() override;

private:
    QPointer<TabbedDocument> document_;
    const std::shared_ptr<DocumentSession> session_;
};
