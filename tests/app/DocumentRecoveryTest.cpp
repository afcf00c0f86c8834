// Edits are never lost: the program in this process, offscreen, with documents connected to a real
// SQLite file. A crash is the run ending without closing anything; the next start restores what the
// previous one left.
#include "MessageBoxes.h"
#include "SqliteConnection.h"
#include "WaitFor.h"
#include "app/VornDocumentController.h"
#include "app/WelcomeScreenController.h"
#include "bridge/QoJavaBridge.h"
#include "document/VornDocument.h"
#include "editor/SQLEditorViewController.h"
#include "editor/SQLTextView.h"
#include "platform/AppFolders.h"
#include "platform/Bundle.h"
#include "platform/PreferenceDefaults.h"
#include "platform/UserDefaults.h"
#include "settings/DocumentHelper.h"
#include "tabs/TabbedWindowController.h"
#include "window/ContentSplitView.h"
#include "window/VornTabbedWindowController.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

#include <memory>

namespace
{

// Builds the controller from the build folder's info dictionary and counts quit requests instead
// of ending the process, so a test can check whether a quit review finished and still go on
// afterwards.
class QuitRecordingController : public VornDocumentController
{
public:
    QuitRecordingController()
        : VornDocumentController(Bundle(qEnvironmentVariable("VORN_BUILD_DIR")).infoDictionary())
    {
    }
    // Stays 0 while every quit was refused or is still being reviewed; each finished review adds
    // one.
    int quits = 0;

protected:
    void quitApplication() override { ++quits; }
};

// Gives an empty array when the file cannot be opened, so a check on a file that is gone compares
// against empty bytes instead of failing on the read.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The document entries of the restoration file, window after window.
QVariantList restoredDocuments()
{
    QVariantList documents;
    // A missing or unparsable restoration file gives an empty object, so the list comes out empty,
    // which is what the checks for "nothing to restore" rely on.
    const QVariantList windows = QJsonDocument::fromJson(contents(AppFolders::restorationFile()))
                                     .object()
                                     .toVariantMap()
                                     .value("tabbedWindowConfiguration")
                                     .toList();
    for (const QVariant &window : windows)
        documents << window.toMap().value("documents").toList();
    return documents;
}

// The copy's path is compared with the local path of each entry's file URL, so it must be given
// exactly as autosavedContentsFilePath() returns it.
bool restorationNamesCopy(const QString &copy)
{
    for (const QVariant &entry : restoredDocuments()) {
        if (QUrl(entry.toMap().value("autosavedContentsFileURL").toString()).toLocalFile() == copy)
            return true;
    }
    return false;
}

class DocumentRecoveryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // As the program's entry point does: every reader finds its preference.
        PreferenceDefaults::setDefaultPreferences(UserDefaults::standard());
        // Shares the build's configuration before any controller starts, since start() creates one
        // that reads it.
        const Bundle build(qEnvironmentVariable("VORN_BUILD_DIR"));
        QoJavaBridge::setSharedConfiguration(build.infoDictionary(), build.bundlePath());
        UserDefaults::standard().setObject(999999, "last_auto_releasenotes");
        DocumentTabWindow::registerPanes();
        // The test process goes on after its windows have closed.
        QApplication::setQuitOnLastWindowClosed(false);
        // Clears the files of earlier runs before each test; without this, start() would restore
        // documents that an earlier test left behind.
        QFile::remove(AppFolders::restorationFile());
        QDir(AppFolders::autosave()).removeRecursively();
        ASSERT_TRUE(folder.isValid());
        // The SQLite file lives in the temporary folder, and every document the test writes
        // connects to it through these parameters.
        parameters = sqliteConnection(folder.filePath("shop.db"), "Shop");
        ASSERT_NE(parameters, nullptr);
    }
    // Tears down like a crash, whatever the test left open, so no closing question can block and
    // the next test finds no windows of this one.
    void TearDown() override { crash(); }

    // Starts as the program does, with the files given on its command line.
    void start(const QStringList &files = {})
    {
        // Replaces any earlier controller; crash() must have run before, or that controller's
        // windows would still be counted by allWindowControllers().
        controller = std::make_unique<QuitRecordingController>();
        controller->addFilesToOpen(files);
        controller->applicationDidFinishLaunching();
        // Opening the files and restoring the previous run's work happen while the controller is
        // starting; the test continues only once that is done.
        ASSERT_WAIT_FOR_MS(!controller->isStarting(), 60000);
    }

    // Ends the run as a crash does: windows and documents go, nothing is closed or written.
    void crash()
    {
        // The windows are deleted rather than closed, which skips closing questions and the writes
        // a close makes; this happens before the controller is reset.
        for (TabbedWindowController *window : TabbedWindowController::allWindowControllers())
            delete window;
        controller.reset();
    }

    // A saved document whose header connects it to the SQLite file.
    QString writeDocument(const QString &name, const QString &sql)
    {
        QString text = sql;
        // The header is written into the text in place. EXPECT is used because an ASSERT cannot
        // return from a function that yields a value.
        EXPECT_TRUE(DocumentHelper::createStorageSettingsForSQL(text, parameters.get(), {}, {}));
        // A name that is reused overwrites the earlier file, as the second pass of the first test
        // does.
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
        return path;
    }

    VornDocument *document(int index) const
    {
        // value() gives null for an index out of range, and qobject_cast of null stays null, so a
        // missing document shows up as null.
        return qobject_cast<VornDocument *>(controller->documents().value(index));
    }

    // An untitled document of the connection, opened as the welcome screen's connection list does.
    VornDocument *openUntitled()
    {
        // The connection goes in through the options map under "connectionParameters"; the result
        // is null if the opened document is not a VornDocument.
        return qobject_cast<VornDocument *>(controller->openUntitledDocumentAndDisplay(
            true, nullptr, true, true, {{"connectionParameters", QVariant::fromValue(parameters)}}, nullptr));
    }

    // Keys typed at the end of the document's editor.
    static void typeAtEnd(VornDocument *document, const QString &text)
    {
        VornTabbedWindowController *window = document->vornWindowController();
        ASSERT_NE(window, nullptr);
        // A new connection's window opens without the editor: the user shows it with its pane button.
        if (!window->contentSplitView()->viewAEnabled())
            window->toggleContentUpperView(nullptr);
        auto *editor = qobject_cast<SQLEditorViewController *>(
            window->pane(VornTabbedWindowController::Pane::SqlEditor));
        ASSERT_NE(editor, nullptr);
        // Moving the caret to the end makes the keys append, so a test can predict the new
        // contents as the old text followed by what was typed.
        editor->sqlTextView()->moveCursor(QTextCursor::End);
        QTest::keyClicks(editor->sqlTextView(), text);
    }

    // Presses the button of the sheet that asks now; its question, or nothing when none came.
    static QString answer(const QString &button)
    {
        // Waits up to 10 s for a box; when none comes, the empty result makes the caller's
        // contains() check fail.
        VORN_WAIT_UNTIL(MessageBoxes::visible(), 10000);
        QMessageBox *box = MessageBoxes::visible();
        if (!box)
            return {};
        // The question is read before the click, because the click answers the box and closes it.
        const QString question = box->text();
        for (QAbstractButton *candidate : box->buttons()) {
            if (candidate->text() == button) {
                candidate->click();
                return question;
            }
        }
        // When no button carries the wanted text, nothing is clicked, the box stays open and the
        // result is empty.
        return {};
    }

    QTemporaryDir folder;
    ConnectionParametersPtr parameters;
    std::unique_ptr<QuitRecordingController> controller;
};

TEST_F(DocumentRecoveryTest, TypedWorkComesBackInItsOwnConnectedTabAfterACrash)
{
    // Runs once with a document opened from its file and once with untitled work on the
    // connection; each pass clears its leftovers at the end.
    for (const bool saved : {true, false}) {
        SCOPED_TRACE(saved ? "a saved document" : "untitled work");
        const QString path = writeDocument("demo.sql", "select 1;\n");
        const QByteArray onDisk = contents(path);
        if (saved) {
            start({path});
        } else {
            start();
            openUntitled();
        }
        ASSERT_EQ(controller->documents().size(), 1);
        VornDocument *before = document(0);
        ASSERT_WAIT_FOR_MS(before->session().connected.load(), 60000);
        // The expected text is taken before typing: the current contents followed by the typed
        // statement.
        const QString typed = before->sqlContents() + "select 2 as typed;";
        ASSERT_NO_FATAL_FAILURE(typeAtEnd(before, "select 2 as typed;"));
        ASSERT_EQ(before->sqlContents(), typed);
        // Copied a moment after the last key; the layout learns of the copy without another change.
        ASSERT_WAIT_FOR(!before->autosavedContentsFilePath().isEmpty());
        const QString copy = before->autosavedContentsFilePath();
        ASSERT_WAIT_FOR(restorationNamesCopy(copy));
        // Both the copy and the restoration file must give read and write to their owner and
        // nothing else.
        for (const QString &file : {copy, AppFolders::restorationFile()})
            EXPECT_EQ(QFile::permissions(file), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                    QFileDevice::ReadUser | QFileDevice::WriteUser)
                << file.toStdString();

        crash();
        // Started with no files, so anything reopened can only come from the restoration file and
        // the copy.
        start();
        ASSERT_EQ(controller->documents().size(), 1) << "one tab, no window of recovered work";
        ASSERT_EQ(TabbedWindowController::allWindowControllers().size(), 1);
        VornDocument *after = document(0);
        EXPECT_EQ(after->sqlContents(), typed);
        // Untitled work comes back without a path, and saved work comes back with its original
        // path.
        EXPECT_EQ(after->filePath(), saved ? path : QString());
        EXPECT_EQ(after->autosavedContentsFilePath(), copy);
        // The recovered document is still marked as edited, so closing it or quitting asks about
        // it again.
        EXPECT_TRUE(after->closing().hasDirtyDocument());
        ASSERT_WAIT_FOR_MS(after->session().connected.load(), 60000);
        EXPECT_EQ(after->session().connectionParameters()->database(), parameters->database());
        // Recovery wrote nothing before the document had its connection: the copy still holds it.
        EXPECT_TRUE(contents(copy).contains("\"databaseType\":\"SQLite\"")) << contents(copy).toStdString();
        EXPECT_EQ(contents(path), onDisk) << "the file waits for the user to save";
        crash();
        // Removes what this pass left, so the next pass restores only its own work.
        QFile::remove(AppFolders::restorationFile());
        QDir(AppFolders::autosave()).removeRecursively();
    }
}

TEST_F(DocumentRecoveryTest, RevertedEditsDoNotComeBackAfterACrash)
{
    const QString path = writeDocument("reverted.sql", "select 1;\n");
    start({path});
    ASSERT_EQ(controller->documents().size(), 1);
    VornDocument *before = document(0);
    ASSERT_WAIT_FOR_MS(before->session().connected.load(), 60000);
    const QString saved = before->sqlContents();
    ASSERT_NO_FATAL_FAILURE(typeAtEnd(before, "drop table everything;"));
    ASSERT_WAIT_FOR(!before->autosavedContentsFilePath().isEmpty());
    const QString copy = before->autosavedContentsFilePath();
    ASSERT_WAIT_FOR(restorationNamesCopy(copy));

    // The revert asks first; the answer clicks Revert and the test checks that the question
    // mentions reverting.
    before->revertDocumentToSaved(nullptr);
    EXPECT_TRUE(answer("Revert").contains("revert"));
    ASSERT_WAIT_FOR(!before->closing().hasDirtyDocument());
    EXPECT_EQ(before->sqlContents(), saved);
    EXPECT_FALSE(QFile::exists(copy)) << "the reverted edits are not kept for recovery";
    EXPECT_TRUE(before->autosavedContentsFilePath().isEmpty());
    // The restoration file is rewritten after the revert, and the test waits until it no longer
    // names the discarded copy.
    ASSERT_WAIT_FOR(!restorationNamesCopy(copy));

    crash();
    // After the restart the document reopens from its file with the saved text and is not marked
    // as edited.
    start();
    ASSERT_EQ(controller->documents().size(), 1);
    VornDocument *after = document(0);
    EXPECT_EQ(after->filePath(), path);
    EXPECT_EQ(after->sqlContents(), saved);
    EXPECT_FALSE(after->closing().hasDirtyDocument());
}

TEST_F(DocumentRecoveryTest, ClosingTheLastTabLeavesNothingForTheNextStart)
{
    start({writeDocument("closed.sql", "select 1;\n")});
    ASSERT_EQ(controller->documents().size(), 1);
    VornDocument *open = document(0);
    ASSERT_WAIT_FOR_MS(open->session().connected.load(), 60000);
    // Waits until the document has been written to the restoration file, so the later check shows
    // that closing removed it and not that it was never written.
    ASSERT_WAIT_FOR(restoredDocuments().size() == 1);
    open->vornWindowController()->performCloseTab();
    ASSERT_WAIT_FOR(controller->documents().isEmpty());

    crash(); // the program ends as its last window closes, before any delayed write
    start();
    EXPECT_TRUE(controller->documents().isEmpty()) << "a closed document is neither reopened nor reconnected";
    EXPECT_TRUE(controller->welcomeScreenController()->isShowingList());
}

TEST_F(DocumentRecoveryTest, CancelledQuitKeepsEveryEditAndDontSaveDiscardsForGood)
{
    const QString path = writeDocument("kept.sql", "select 1;\n");
    const QByteArray onDisk = contents(path);
    start({path});
    // Two edited documents: the one opened from its file and an untitled one on the same
    // connection.
    VornDocument *untitled = openUntitled();
    ASSERT_EQ(controller->documents().size(), 2);
    const QList<VornDocument *> edited{untitled, document(0)};
    QStringList copies;
    for (VornDocument *each : edited) {
        ASSERT_WAIT_FOR_MS(each->session().connected.load(), 60000);
        ASSERT_NO_FATAL_FAILURE(typeAtEnd(each, "select 3;"));
        ASSERT_WAIT_FOR(!each->autosavedContentsFilePath().isEmpty());
        copies << each->autosavedContentsFilePath();
    }

    // The quit review asks each edited document in turn: the first answer discards, the second
    // cancels, and the cancel ends the review with nothing quit.
    controller->terminate(nullptr);
    EXPECT_TRUE(answer("Don't Save").contains("save changes"));
    EXPECT_TRUE(answer("Cancel").contains("save changes"));
    // Lets any quit that was queued run before the count is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(controller->quits, 0);
    for (VornDocument *each : edited)
        EXPECT_TRUE(each->closing().hasDirtyDocument()) << "still edited, so the next quit asks again";
    for (const QString &copy : copies)
        EXPECT_TRUE(QFile::exists(copy)) << copy.toStdString();

    // A second quit asks both documents again; discarding both lets the quit go on once.
    controller->terminate(nullptr);
    EXPECT_FALSE(answer("Don't Save").isEmpty());
    EXPECT_FALSE(answer("Don't Save").isEmpty()) << "both documents are asked again";
    ASSERT_WAIT_FOR_EQ(controller->quits, 1);
    EXPECT_TRUE(controller->documents().isEmpty()) << "what was not saved is closed";
    for (const QString &copy : copies)
        EXPECT_FALSE(QFile::exists(copy)) << copy.toStdString();
    // Discarded work leaves no entry in the restoration file and no copy on disk, and the file of
    // the saved document is unchanged.
    EXPECT_TRUE(restoredDocuments().isEmpty());
    EXPECT_EQ(contents(path), onDisk);

    crash();
    start();
    EXPECT_TRUE(controller->documents().isEmpty()) << "discarded work does not come back";
}

} // namespace
