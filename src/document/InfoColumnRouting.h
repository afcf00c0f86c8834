#pragma once

#include "browser/InfoControllerDelegate.h"
#include "document/SessionAnnouncement.h"
#include "elements/BrowserElement.h"

#include <memory>
#include <vector>

class DocumentSession;
class DocumentWindow;
class InfoColumnViewController;
class InfoController;
class TabbedDocument;
class VornResultset;

// The document's info column: it owns the InfoController (whose connection questions the session
// answers), is its info delegate, and keeps the window's info column in step with it. The schema
// browser hands it the element it loaded with browserLoadedElement, and asks for an element's
// information in a floating panel with showInfoOfElementSeparately. It shows nothing once the
// connection is new or gone or the root's result was cleared, and forgets its cached pages when the
// metadata was renewed. Main thread.
class InfoColumnRouting : public InfoControllerDelegate
{
public:
    // The tab's label colours the column.
    InfoColumnRouting(const TabbedDocument &tab, DocumentSession &session, DocumentWindow &window);
    InfoColumnRouting(const InfoColumnRouting &) = delete;
    InfoColumnRouting &operator=(const InfoColumnRouting &) = delete;
    ~InfoColumnRouting() override;

    const std::shared_ptr<InfoController> &infoController() const { return infoController_; }
    // The window's info column while the document has a window.
    InfoColumnViewController *infoColumnViewController() const;
    void bindWindowPane() const;
    void unbindWindowPane() const;

    // Nothing to show: when the connection starts, before a statement runs, when results are cleared.
    void showNothing();
    void showStatementResult(const BrowserElementPtr &element,
                             const std::shared_ptr<VornResultset> &resultset);
    // The browser loaded an element: its skeleton now (the grid's columns from the result set), the
    // details a second later.
    void browserLoadedElement(const BrowserElementPtr &element,
                              const std::shared_ptr<VornResultset> &resultset);
    void showInfoOfElementSeparately(const BrowserElementPtr &element);
    // The column redraws what it shows (a new tab label, a cleared selection).
    void refreshColumn() const;
    // Metadata changed: cached pages are stale.
    void clearCaches();
    // Rows were written into the table (an import): shown, its details (the estimate of its rows) are
    // read again.
    void tableRowsChanged(const QString &schema, const QString &table);

    // InfoControllerDelegate.
    bool infoControllerShouldLoadExtendedInfo(InfoController *controller) override;
    void infoHasBeenUpdated(qint64 sectionType) override;
    void requestSeparatedViewOfInfoController(std::shared_ptr<InfoController> controller) override;
    qint64 infoControllerNeedsTabLabel(InfoController *controller) override;
    QString infoControllerNeedsActiveConnectionName(InfoController *controller) override;

private:
    const TabbedDocument &tab_;
    DocumentSession &session_;
    DocumentWindow &window_;
    std::shared_ptr<InfoController> infoController_;
    std::vector<Subscription> subscriptions_;
};
