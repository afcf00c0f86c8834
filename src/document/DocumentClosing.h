#pragma once

#include "connection/ClosingDocumentControllerDelegate.h"

#include <functional>
#include <memory>

class BrowserRouting;
class ClosingConnectionController;
class ClosingDocumentController;
class DocumentSaving;
class DocumentSession;
class DocumentStatusBar;
class DocumentWindow;
class ProcedureRouting;
class TabbedDocument;

// The checks before a document's tab closes, its connection changes or the program quits: a row
// being edited, a running statement, uncommitted changes, unsaved text. The questions are sheets on
// the document's window; one request is asked at a time. Main thread.
class DocumentClosing : public ClosingDocumentControllerDelegate
{
public:
    using Answer = std::function<void(bool agreed)>;
    // The quit review's answer: whether the user agreed, and whether the text is to be discarded.
    using QuitAnswer = std::function<void(bool shouldQuit, bool discard)>;

    DocumentClosing(TabbedDocument &tab, DocumentSession &session, DocumentWindow &window,
                    DocumentStatusBar &statusBar, BrowserRouting &browser, DocumentSaving &saving,
                    ProcedureRouting &procedures);
    DocumentClosing(const DocumentClosing &) = delete;
    DocumentClosing &operator=(const DocumentClosing &) = delete;
    ~DocumentClosing() override;

    ClosingConnectionController *closingConnectionController() const { return connectionChecks_.get(); }
    ClosingDocumentController *closingDocumentController() const { return documentChecks_.get(); }

    // Before the tab closes: the connection's checks, then the unsaved text's.
    void canClose(Answer answer);
    // Before the connection ends or changes.
    void canDisconnect(Answer answer);
    // The quit review's question: the closing checks, except that "Don't Save" discards nothing yet.
    // The review discards once every document has agreed, so a review cancelled at a later document
    // leaves this one as it was.
    void canQuit(QuitAnswer answer);
    // Unsaved text, uncommitted changes or a running statement.
    bool isEdited();

    // ClosingDocumentControllerDelegate.
    QString uncompiledProcedureName() const override;
    void discardUncompiledProcedure() override;
    bool canChangeFocus() override;
    bool hasConnection() override;
    bool hasDirtyConnection() override;
    bool hasRunningQuery() override;
    void cancelRunningQuery() override;
    void cancelledClosingConnectionDidRollback() override;
    void closingFoundConnectionLost() override;
    bool hasDirtyDocument() override;
    QString dirtyDocumentName() const override;
    void discardDirtyDocument() override;
    void saveDocumentWithDelegate(std::function<void(bool saved)> didSave) override;

private:
    void runChecks(ClosingConnectionController *checker, Answer answer);

    TabbedDocument &tab_;
    DocumentSession &session_;
    DocumentWindow &window_;
    DocumentStatusBar &statusBar_;
    BrowserRouting &browser_;
    DocumentSaving &saving_;
    ProcedureRouting &procedures_;
    std::unique_ptr<ClosingConnectionController> connectionChecks_;
    std::unique_ptr<ClosingDocumentController> documentChecks_;
    bool reviewingForQuit_ = false;
    bool discardOnQuit_ = false;
};
