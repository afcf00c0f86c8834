#pragma once

// The document's roles without a document or a window: a session connected to a real SQLite file
// through the real backend, a plain tab and a window that only records what it is told.
#include "DocumentTestSupport.h"
#include "RecordingDocumentWindow.h"
#include "document/DocumentRoles.h"
#include "document/DocumentSession.h"
#include "tabs/TabbedDocument.h"

#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

class ConnectedSessionFixture : public ::testing::Test
{
protected:
    // The saved connection's auto-commit setting: 1 on, 0 off.
    explicit ConnectedSessionFixture(quint64 autoCommit = 1);

    // Connects as the document does when it opens; fatal when it does not connect.
    void SetUp() override;
    void TearDown() override;

    // Handles what was posted (a reservation's end, a run's start), then waits until no worker runs and
    // the root is free, and handles what they posted.
    void settle();
    // Runs the whole of the editor's text as Execute does, to its end.
    void run(const QString &sql);

    QTemporaryDir folder;
    std::shared_ptr<DocumentSession> session;
    TabbedDocument tab;
    RecordingDocumentWindow window;
    // The closing checks' answer, and how often they were asked.
    bool checksAgree = true;
    int checksAsked = 0;
    DocumentRoles roles;

private:
    quint64 autoCommit_;
};
