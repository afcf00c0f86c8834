#pragma once

// A document window without panes or sheets, for testing roles without a window: it records what the
// roles show and counts the status updates they ask for.
#include "document/DocumentWindow.h"

#include <QList>

class RecordingDocumentWindow : public DocumentWindow
{
public:
    PaneViewController *pane(Pane) const override { return nullptr; }
    SimpleTextViewController *textPane() const override { return nullptr; }
    void showContent(ContentPane pane) override { shown << pane; }
    QWidget *sheetParent() const override { return nullptr; }
    QObject *assistant(Sheet) const override { return nullptr; }
    QObject *createAssistant(Sheet) override { return nullptr; }
    void dropAssistantLater(Sheet, QObject *) override {}
    QObject *sharedSheet(Sheet) override { return nullptr; }
    bool showsInfoColumn() const override { return false; }
    bool showsEditor() const override { return false; }
    void selectSqlEditor() override {}
    void statusUpdated() override { ++statusUpdates; }
    void documentUpdated() override {}
    void validateToolbar() override {}

    QList<ContentPane> shown;
    int statusUpdates = 0;
};
