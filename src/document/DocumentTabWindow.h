#pragma once

#include "document/DocumentWindow.h"

class MainWindowDocument;

// The document window of a tab: what the tab's window controller answers while the document has
// one.
class DocumentTabWindow : public DocumentWindow
{
public:
    explicit DocumentTabWindow(MainWindowDocument &document) : document_(document) {}

    // Tells the main window how to make the panes and sheets the document fills: the status bar, the
    // execution log, the SQL editor, the result grid, the info column and the others. Called once at
    // start-up, before the first window.
    static void registerPanes();

    // The tab's window controller; null while the document has no window.
    VornTabbedWindowController *controller() const;

    PaneViewController *pane(Pane which) const override;
    SimpleTextViewController *textPane() const override;
    void showContent(ContentPane pane) override;
    QWidget *sheetParent() const override;
    QObject *assistant(Sheet which) const override;
    QObject *createAssistant(Sheet which) override;
    void dropAssistantLater(Sheet which, QObject *assistant) override;
    QObject *sharedSheet(Sheet which) override;
    bool showsInfoColumn() const override;
    bool showsEditor() const override;
    void selectSqlEditor() override;
    void statusUpdated() override;
    void documentUpdated() override;
    void validateToolbar() override;

private:
    MainWindowDocument &document_;
};
