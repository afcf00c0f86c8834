#pragma once

#include "document/BackgroundControllerSupport.h"
#include "document/ConnectionLife.h"
#include "document/DocumentClosing.h"
#include "document/DocumentPrinting.h"
#include "document/DocumentRoles.h"
#include "document/DocumentSaving.h"
#include "document/DocumentSession.h"
#include "document/DocumentStartInfo.h"
#include "document/DocumentStatusBar.h"
#include "document/DocumentTabWindow.h"
#include "document/DocumentText.h"
#include "document/ExportRouting.h"
#include "document/ImportRouting.h"
#include "document/SessionAnnouncement.h"
#include "window/MainWindowDocument.h"

#include <QVariantMap>

#include <functional>
#include <memory>

// The document of one tab: its SQL file and text, its edited state, its closing checks and its tab,
// over one database connection. The connection lives in its session (the backend root, the thread
// registry, the status manager and its log, the connection's state and news); the work is the
// roles' (DocumentRoles: the statement road, the schema browser, the connection's life, the panes,
// saving and printing, among others), which reach the window through DocumentWindow. The status bar
// is DocumentStatusBar's and the checks before closing are DocumentClosing's. Main thread.
class VornDocument : public MainWindowDocument
{
    Q_OBJECT
public:
    explicit VornDocument(QObject *parent = nullptr);
    // A root of another backend class: a subclass of the root that tests steer.
    VornDocument(const QString &backendRootClassName, QObject *parent);
    ~VornDocument() override;

    DocumentSession &session() const { return *session_; }
    // The window the document shows in, as its roles see it.
    DocumentWindow &window() const { return *window_; }
    DocumentRoles &roles() const { return *roles_; }
    DocumentStatusBar &statusBar() const { return *statusBar_; }
    DocumentClosing &closing() const { return *closing_; }
    // The document as the background checker sees it.
    BackgroundControllerSupportPtr backgroundSupport() const { return backgroundSupport_; }
    VornTabbedWindowController *vornWindowController() const { return window_->controller(); }
    // A restored tab connects when its state says so, not when it first shows.
    bool preventConnectionOnShowWindows() const { return preventConnectionOnShowWindows_; }
    void setPreventConnectionOnShowWindows(bool prevent) { preventConnectionOnShowWindows_ = prevent; }
    // The stored-settings header's options, stamped when the document is saved.
    QVariantMap documentOptions() const { return text_->options(); }

    // The SQL editor's text. Setting the text is not an edit; typing is.
    QString sqlContents() const { return text_->contents(); }
    void setSqlContents(const QString &contents) { text_->setContents(contents); }

    // The file: the SQL text behind the stored-settings header. Bytes that are not UTF-8 are refused
    // with the reason in error, never opened as an empty document. The text is held with LF line
    // breaks and saved with those of the file it was read from.
    QByteArray dataOfType() const override { return text_->data(); }
    bool readFromData(const QByteArray &data, QString *error) override;
    void documentSaved() override { text_->markSaved(); }
    // Reads the file again without connecting or disconnecting.
    bool revertToContentsOfURL(const QString &path, QString *error) { return text_->revert(path, error); }

    // The File menu's Save, Save As, Revert to Saved, Export (the current result set, or a table
    // chosen in the assistant), Import (into a table chosen in the assistant), Print and Page Setup;
    // the connection's Connect, Disconnect, Reconnect and Connection Details. The roles do the work.
    Q_INVOKABLE void saveDocument(QObject *) { roles_->saving().save(); }
    Q_INVOKABLE void saveDocumentAs(QObject *) { roles_->saving().saveAs(); }
    Q_INVOKABLE void revertDocumentToSaved(QObject *) { roles_->saving().revertToSaved(); }
    Q_INVOKABLE void exportData(QObject *) { roles_->exportRouting().startExport(nullptr); }
    Q_INVOKABLE void importData(QObject *) { roles_->importRouting().startImport(nullptr); }
    Q_INVOKABLE void printDocument(QObject *) { roles_->printing().printDocument(); }
    Q_INVOKABLE void runPageLayout(QObject *) { roles_->printing().runPageLayout(); }
    Q_INVOKABLE void connect(QObject *) { roles_->connectionLife().connect(); }
    Q_INVOKABLE void disconnect(QObject *) { roles_->connectionLife().disconnect(); }
    Q_INVOKABLE void reconnect(QObject *) { roles_->connectionLife().reconnect(); }
    Q_INVOKABLE void showConnectionDetails(QObject *) { roles_->connectionLife().showConnectionDetails(); }
    // Revert only while the text differs from a file, Export and Import while connected, Print while
    // the root is free; the others always.
    Q_INVOKABLE bool validateAction(const QString &action) const;

    // Activates the tab. The first time it takes the initialisation info's text and parameters and
    // connects, or asks for a connection; later calls (a file opened again) only activate it.
    void showWindows() override;
    // What a duplicate of this tab starts from; empty without connection parameters.
    QVariantMap initializationInfoForTabDuplication() const;

    // Closing: the checks before the tab closes or the connection changes.
    void canCloseDocumentWithDelegate(CloseCallback shouldClose) override;
    void canDisconnectDocumentWithDelegate(CloseCallback shouldClose);
    // The quit review's question; the answer says whether the user chose "Don't Save", which the
    // review carries out once every document has agreed.
    using QuitCallback = std::function<void(VornDocument *document, bool shouldQuit, bool discard)>;
    void canQuitDocumentWithDelegate(QuitCallback shouldQuit);
    void destroyResources() override;
    void close() override;
    // Unsaved text, uncommitted changes or a running statement (the tab's own edited state is the
    // text's alone).
    bool isDocumentEdited() { return closing_->isEdited(); }

    // TabbedDocument.
    TabbedWindowController *createTabbedWindowController() override;
    void loadDocumentInWindowController(TabbedWindowController *windowController) override;
    void documentTabDidOrderFront() override { statusBar_->tabOrderedFront(); }
    void documentTabWillOrderOut() override;
    void documentTabDidBecomeMain() override { statusBar_->tabBecameMain(); }
    TabbedDocumentState documentState() const override
    {
        return statusBar_->tabState([this] { return closing_->isEdited(); });
    }
    void setTabLabel(unsigned label) override;
    QString contextDisplayName() const override;
    QStringList contextDistinctions() const override;
    QVariantMap restorableDocumentInfo() const override;
    void restoreDocumentWithInfo(const std::optional<QVariantMap> &state) override;
    void documentRestorationComplete() override { statusBar_->reset(); }

    // MainWindowDocument.
    qint64 toolbarFeatures() const override;
    bool toolbarRecylceBinIsFull() const override;
    int tabTitleFormat() const override { return tabTitleFormat_; }
    void setTabTitleFormat(int format) override;

private:
    std::shared_ptr<DocumentSession> session_;
    std::unique_ptr<DocumentTabWindow> window_;
    std::unique_ptr<DocumentRoles> roles_;
    std::unique_ptr<DocumentStatusBar> statusBar_;
    std::unique_ptr<DocumentClosing> closing_;
    std::unique_ptr<DocumentText> text_;
    bool windowsShown_ = false;
    bool preventConnectionOnShowWindows_ = false;
    int tabTitleFormat_ = SelectedElementName;
    BackgroundControllerSupportPtr backgroundSupport_;
    std::vector<Subscription> subscriptions_;
};
