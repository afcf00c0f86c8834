/*
 * Tests how TabbedDocumentController keeps and restores tabbed document windows. The cases cover
 * the restoration file's window layout, active tab, per-tab interface state and geometry, and
 * autosave recovery of untitled and file-backed edits after a simulated crash. They also cover
 * opening files in tabs or windows according to the openDocumentInTab default, the Window menu,
 * tab titles that tell same-named tabs apart, and refusal of autosave paths outside the autosave
 * folder. TextDocument, whose saved form is its text, is made by TestDocumentController and driven
 * by a fixture that deletes the restoration file and autosave folder before each test. quit()
 * deletes windows and the controller without closing documents, so a fresh controller can read
 * back what was left with readRestorationFile followed by restoreDocuments.
 */
#include "TabsTestSupport.h"
#include "WaitFor.h"

#include "platform/UserDefaults.h"
#include "tabs/Tab.h"
#include "tabs/Tabbar.h"
#include "tabs/TabbedDocumentController.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

namespace
{

// A document whose saved form is its text; its name and label come back through the restoration info.
class TextDocument : public TabbedDocument
{
public:
    // Returned as contextDisplayName, so it is what tabs, window titles and Window menu entries
    // show; it is also carried in the restoration info, so it survives a restart.
    QString name;
    // The whole content: dataOfType writes it as UTF-8 and readFromData replaces it, so autosave
    // copies and saved files hold exactly this text.
    QString text;
    // What tells its connection apart: a name, then a server and port.
    QStringList distinctions;
    // Gives a document that opens its own window a TestWindowController with the real tab bar
    // switched on, so tests can read tab titles and tooltips through Tabbar.
    TabbedWindowController *createTabbedWindowController() override
    {
        auto *made = new TestWindowController;
        made->realTabbar = true;
        return made;
    }
    void loadDocumentInWindowController(TabbedWindowController *) override {}
    // Always reports no state.
    TabbedDocumentState documentState() const override { return TabbedDocumentStateNone; }
    QString contextDisplayName() const override { return name; }
    QStringList contextDistinctions() const override { return distinctions; }
    // The tab label is written as a number next to the name; restoreDocumentWithInfo reads both
    // keys back.
    QVariantMap restorableDocumentInfo() const override { return {{"name", name}, {"label", tabLabel()}}; }
    // With no info the name becomes "recovered" and the tab label is left as it was.
    void restoreDocumentWithInfo(const std::optional<QVariantMap> &info) override
    {
        if (info) {
            name = info->value("name").toString();
            // A missing "label" key converts to 0.
            setTabLabel(info->value("label").toUInt());
        } else {
            name = "recovered";
        }
    }
    void documentRestorationComplete() override {}
    QByteArray dataOfType() const override { return text.toUtf8(); }
    // Never reports an error: any bytes are taken as UTF-8 text and the error out-parameter is
    // never set.
    bool readFromData(const QByteArray &data, QString *) override
    {
        text = QString::fromUtf8(data);
        return true;
    }
};

// Controller that makes a TextDocument for every untitled request and a real-tab-bar
// TestWindowController for empty windows, so every window a test meets can be cast to
// TestWindowController.
class TestDocumentController : public TabbedDocumentController
{
public:
    // A new document on each call; the error out-parameter is left untouched.
    TabbedDocument *makeUntitledDocument(QString *) override { return new TextDocument; }
    TabbedWindowController *createEmptyWindowController() override
    {
        auto *made = new TestWindowController;
        made->realTabbar = true;
        return made;
    }
};

class TabbedDocumentControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The restoration file and autosave copies live outside the test, so leftovers from an
        // earlier test or run would otherwise be read back and restored here.
        QFile::remove(TabbedDocumentController::restorationFilePath());
        // The controller is made only after both are cleared, so it starts from nothing on disk.
        QDir(TabbedDocument::autosaveFolder()).removeRecursively();
        controller = std::make_unique<TestDocumentController>();
    }
    // Uses the same crash-like ending as the tests, so windows are deleted even when an assertion
    // stopped a test midway.
    void TearDown() override { quit(); }

    // Ends the run as a crash or a quit does: windows go, documents are not closed.
    void quit()
    {
        for (TabbedWindowController *window : TabbedWindowController::allWindowControllers())
            delete window;
        // Destroyed after its windows; a test that continues makes a new controller, which holds
        // no documents until readRestorationFile and restoreDocuments run.
        controller.reset();
    }

    // Opens a new untitled tab, in a new window when window is null or as a tab of the given
    // window, and names it; tests that need tab titles recomputed call documentUpdated themselves.
    TextDocument *open(TabbedWindowController *window, const QString &name)
    {
        // The cast holds because makeUntitledDocument only ever makes TextDocument.
        auto *document = static_cast<TextDocument *>(
            controller->openUntitledDocumentAndDisplay(true, window, false, true, {}, nullptr));
        document->name = name;
        return document;
    }

    // The cast holds only for windows made by the two factories above, which both make
    // TestWindowController.
    static TestWindowController *windowOf(TabbedDocument *document)
    {
        return static_cast<TestWindowController *>(document->sharedWindowController());
    }

    // Display names in tab order, e.g. {"D","B","E"}, used to compare whole layouts in one
    // assertion.
    static QStringList names(const TabbedWindowController *window)
    {
        QStringList result;
        for (const TabbedDocument *document : window->documents())
            result << document->contextDisplayName();
        return result;
    }

    // A saved document opened as a tab of the window.
    TextDocument *openFile(TabbedWindowController *window, const QString &path, const QString &name)
    {
        // The path is passed twice, and a null result is handed back so the caller's ASSERT_NE
        // catches a failed load.
        auto *document = static_cast<TextDocument *>(controller->makeDocumentForPath(path, path, nullptr));
        if (!document)
            return nullptr;
        // The document is registered with the controller before it gets a window, then attached as
        // a tab of the given window; the name is set last.
        controller->addDocument(document);
        document->makeWindowControllers(window, false);
        document->name = name;
        return document;
    }

    // The windows the restoration file lists; none while it is missing.
    static QVariantList restoredWindows()
    {
        // Reads the file fresh on every call, so polling macros see each rewrite.
        QFile file(TabbedDocumentController::restorationFilePath());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        // A file that isn't JSON, or lacks the key, yields an empty list.
        return QJsonDocument::fromJson(file.readAll())
            .object()
            .toVariantMap()
            .value("tabbedWindowConfiguration")
            .toList();
    }

    // Autosave copy paths of every tab, window by window in file order; a tab without
    // "autosavedContentsFileURL" contributes an empty string, since an empty URL converts to an
    // empty local path.
    static QStringList restoredAutosaves()
    {
        QStringList paths;
        for (const QVariant &window : restoredWindows()) {
            for (const QVariant &entry : window.toMap().value("documents").toList())
                paths << QUrl(entry.toMap().value("autosavedContentsFileURL").toString()).toLocalFile();
        }
        return paths;
    }

    // A plain file the program made in its autosave folder.
    static bool isOwnCopy(const QString &path)
    {
        // A symlink is rejected even when it lies in the autosave folder, and a file in a
        // subfolder fails the equality check because its absolute directory differs.
        const QFileInfo info(path);
        return info.isFile() && !info.isSymLink() &&
               info.absolutePath() == QFileInfo(TabbedDocument::autosaveFolder()).absoluteFilePath();
    }

    // Replaced by a new instance to simulate a restart.
    std::unique_ptr<TestDocumentController> controller;
};

} // namespace

// Builds windows A,B,C and D,E, moves B across with its query text, edits per-tab state, writes
// the restoration file and checks that a new controller rebuilds both windows as left.
TEST_F(TabbedDocumentControllerTest, TwoWindowsWithMovedTabsComeBackAfterARestart)
{
    TextDocument *a = open(nullptr, "A");
    TestWindowController *first = windowOf(a);
    open(first, "B");
    open(first, "C");
    TextDocument *d = open(nullptr, "D");
    TestWindowController *second = windowOf(d);
    open(second, "E");
    // Distinct frames let each restored window's geometry be checked against the one it was saved
    // with.
    first->window()->setGeometry(50, 60, 700, 400);
    second->window()->setGeometry(300, 200, 640, 380);

    // Selecting B first makes the field text belong to B's interface state, which must travel with
    // it on the move.
    first->activateTab(1);
    first->field->setText("B's query");
    first->moveDocumentToController(1, second, 1); // B moves to the other window with its state
    EXPECT_EQ(names(second), (QStringList{"D", "B", "E"}));
    // With B gone, index 1 of the first window is C.
    first->activateTab(1);
    first->field->setText("C's query");
    static_cast<TextDocument *>(first->documents().at(1))->setTabLabel(3);
    // The second window reads D,B,E, so index 2 is E; switching back to 1 must show B's own text,
    // proving field state is kept per tab and swapped in on activation.
    second->activateTab(2);
    second->field->setText("E's query");
    second->activateTab(1);
    EXPECT_EQ(second->field->text(), "B's query");
    // Written explicitly here rather than awaiting any timed write.
    ASSERT_TRUE(controller->writeRestorationFile());

    QFile file(TabbedDocumentController::restorationFilePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QVariantList windows = QJsonDocument::fromJson(file.readAll())
                                     .object()
                                     .toVariantMap()
                                     .value("tabbedWindowConfiguration")
                                     .toList();
    ASSERT_EQ(windows.size(), 2);
    // The tab at index 1 of the second window entry; the test expects windowState_version 5 on it.
    const QVariantMap saved = windows.at(1).toMap().value("documents").toList().at(1).toMap();
    EXPECT_EQ(saved.value("windowState_version").toInt(), 5);
    EXPECT_TRUE(saved.contains("autosavedContentsFileURL") == false); // nothing was edited

    // A restart: windows deleted without closing, then a new controller reading the file back.
    quit();
    controller = std::make_unique<TestDocumentController>();
    ASSERT_TRUE(controller->readRestorationFile());
    controller->restoreDocuments();
    // The order of restored windows is not assumed, so layouts are checked as a set and each
    // window is told apart by its tab names.
    const QList<TabbedWindowController *> restored = TabbedWindowController::allWindowControllers();
    ASSERT_EQ(restored.size(), 2);
    QStringList layouts;
    for (TabbedWindowController *window : restored)
        layouts << names(window).join(",");
    EXPECT_EQ(layouts.size(), 2);
    EXPECT_TRUE(layouts.contains("A,C"));
    EXPECT_TRUE(layouts.contains("D,B,E"));
    for (TabbedWindowController *window : restored) {
        auto *test = static_cast<TestWindowController *>(window);
        if (names(window).join(",") == "A,C") {
            // Both windows had tab 1 active when written: C in the first, B in the second.
            EXPECT_EQ(window->activeTab(), 1);
            EXPECT_EQ(test->field->text(), "C's query");
            EXPECT_EQ(window->documents().at(1)->tabLabel(), 3u);
            EXPECT_EQ(window->window()->geometry(), QRect(50, 60, 700, 400));
        } else {
            EXPECT_EQ(window->activeTab(), 1);
            EXPECT_EQ(test->field->text(), "B's query");
            window->activateTab(2);
            EXPECT_EQ(test->field->text(), "E's query");
            EXPECT_EQ(window->window()->geometry(), QRect(300, 200, 640, 380));
        }
    }
    // All five documents, A to E, come back.
    EXPECT_EQ(controller->documents().size(), 5);
}

TEST_F(TabbedDocumentControllerTest, OldStatesAreDroppedAndTheActiveTabIsClamped)
{
    // One archived interface state holding "kept?" in the field, shared by both hand-written tabs.
    const QByteArray state = TabbedWindowController::archiveInterfaceState({{"field", "kept?"}});
    // A version of 0 leaves windowState_version out of the entry altogether.
    auto tab = [&](const QString &name, int version) {
        QVariantMap entry{{"tabLabel", 0},
                          {"restorableDocumentInfo", QVariantMap{{"name", name}}},
                          {"windowState", QString::fromLatin1(state.toBase64())}};
        if (version)
            entry.insert("windowState_version", version);
        return entry;
    };
    // One tab at version 4, one without a version, an activeTab of 7 past both tabs, and a frame
    // in the "{{x, y}, {w, h}}" string form.
    const QVariantMap window{{"documents", QVariantList{tab("old", 4), tab("none", 0)}},
                             {"activeTab", 7},
                             {"isFullScreen", false},
                             {"windowRect", "{{10, 20}, {500, 300}}"}};
    // SetUp removed the file but not necessarily its folder, so the folder is made before writing.
    QDir().mkpath(QFileInfo(TabbedDocumentController::restorationFilePath()).absolutePath());
    QFile file(TabbedDocumentController::restorationFilePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument::fromVariant(QVariantMap{{"tabbedWindowConfiguration", QVariantList{window}}})
                   .toJson());
    file.close();

    ASSERT_TRUE(controller->readRestorationFile());
    controller->restoreDocuments();
    ASSERT_EQ(TabbedWindowController::allWindowControllers().size(), 1);
    auto *restored =
        static_cast<TestWindowController *>(TabbedWindowController::allWindowControllers().first());
    EXPECT_EQ(names(restored), (QStringList{"old", "none"}));
    EXPECT_EQ(restored->activeTab(), 1); // 7 is past the tabs: the last one
    // An empty field shows that neither tab's saved state was applied: version 4 and a missing
    // version are both dropped.
    EXPECT_EQ(restored->field->text(), "");
    EXPECT_EQ(restored->window()->geometry(), QRect(10, 20, 500, 300));
    // The fractional 7.5 comes back as 7 and the negative x is kept as -5.
    EXPECT_EQ(TabbedDocumentController::rectFromString("{{-5, 7.5}, {100, 50}}"), QRect(-5, 7, 100, 50));
}

// Three edited untitled tabs: one left edited, one saved to a file, one closed unsaved; after a
// crash with no restoration file only the first is recovered from its autosave copy.
TEST_F(TabbedDocumentControllerTest, UntitledWorkIsRecoveredAfterACrashAndGoneOnceFinished)
{
    TextDocument *draft = open(nullptr, "draft");
    draft->text = "select * from emp";
    draft->setDocumentEdited(true);
    WAIT_FOR(!draft->autosavedContentsFilePath().isEmpty()); // 2 s after the change
    const QString temporary = draft->autosavedContentsFilePath();
    // The copy's file name must carry the expected prefix and the .sql suffix and lie inside the
    // autosave folder.
    EXPECT_TRUE(QFileInfo(temporary).fileName().startsWith("Vorn Temp "));
    EXPECT_TRUE(temporary.endsWith(".sql"));
    EXPECT_TRUE(temporary.startsWith(TabbedDocument::autosaveFolder()));

    TextDocument *finished = open(nullptr, "finished");
    finished->text = "select 1";
    finished->setDocumentEdited(true);
    // Autosaving at once instead of waiting for the timed copy.
    ASSERT_TRUE(finished->autosave());
    const QString finishedTemporary = finished->autosavedContentsFilePath();
    const QString saved = QDir(QDir::tempPath()).filePath("tabs-finished.sql");
    // Saving to a real file must remove the autosave copy it no longer needs.
    ASSERT_TRUE(finished->saveToFile(saved, nullptr));
    EXPECT_FALSE(QFile::exists(finishedTemporary));

    TextDocument *discarded = open(nullptr, "discarded");
    discarded->text = "delete from emp";
    discarded->setDocumentEdited(true);
    ASSERT_TRUE(discarded->autosave());
    const QString discardedTemporary = discarded->autosavedContentsFilePath();
    // Closing an edited untitled tab discards its work, so its copy must go.
    windowOf(discarded)->closeTab(windowOf(discarded)->activeTab());
    EXPECT_FALSE(QFile::exists(discardedTemporary));

    quit(); // a crash: nothing is closed, nothing was written for restoration
    // With no restoration file, recovery can rest only on what is found in the autosave folder.
    QFile::remove(TabbedDocumentController::restorationFilePath());
    ASSERT_TRUE(QFile::exists(temporary));
    controller = std::make_unique<TestDocumentController>();
    // readRestorationFile reports false when the file is missing, yet restoreDocuments still runs
    // and recovers the one remaining copy.
    EXPECT_FALSE(controller->readRestorationFile());
    controller->restoreDocuments();
    ASSERT_EQ(controller->documents().size(), 1);
    auto *recovered = static_cast<TextDocument *>(controller->documents().first());
    EXPECT_EQ(recovered->text, "select * from emp");
    EXPECT_TRUE(recovered->filePath().isEmpty());
    // The recovered document keeps using the same copy, stays untitled and stays edited, so its
    // work is not lost if it is closed or crashes again.
    EXPECT_EQ(recovered->autosavedContentsFilePath(), temporary);
    EXPECT_TRUE(recovered->isDocumentEdited());
    // The file saved to the system temp folder outside the fixture's cleanup is removed here.
    QFile::remove(saved);
}

// The openDocumentInTab default decides whether a file joins the active document window as a tab
// or gets its own window; opening an open file returns it as already open, and a missing file
// reports an error.
TEST_F(TabbedDocumentControllerTest, FilesOpenInTabsOrWindowsByPreference)
{
    const QString path = QDir(QDir::tempPath()).filePath("tabs-open.sql");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("select 2");
    file.close();
    TextDocument *first = open(nullptr, "first");
    TestWindowController *window = windowOf(first);
    // The window is made active first because a file opened in a tab is expected to join this
    // window.
    window->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window->window()));

    UserDefaults::standard().setObject(true, "openDocumentInTab");
    TabbedDocument *opened = nullptr;
    bool already = true;
    // The results are read right after the call, so the callback is expected to have run before it
    // returns.
    controller->openDocumentWithContentsOfURL(
        path, true, [&](TabbedDocument *document, bool alreadyOpen, const QString &) {
            opened = document;
            already = alreadyOpen;
        });
    ASSERT_NE(opened, nullptr);
    EXPECT_FALSE(already);
    EXPECT_EQ(opened->sharedWindowController(), window);
    EXPECT_EQ(static_cast<TextDocument *>(opened)->text, "select 2");
    // The same path again must give back the same document with alreadyOpen true.
    controller->openDocumentWithContentsOfURL(
        path, true, [&](TabbedDocument *document, bool alreadyOpen, const QString &) {
            EXPECT_EQ(document, opened);
            already = alreadyOpen;
        });
    EXPECT_TRUE(already);

    // The tab is closed so the next open loads the file anew rather than finding it already open.
    window->closeTab(window->activeTab());
    UserDefaults::standard().setObject(false, "openDocumentInTab");
    controller->openDocumentWithContentsOfURL(
        path, true, [&](TabbedDocument *document, bool, const QString &) { opened = document; });
    ASSERT_NE(opened, nullptr);
    EXPECT_NE(opened->sharedWindowController(), window);
    QString error = "none";
    // A path that can't be read must call back with no document and a non-empty message.
    controller->openDocumentWithContentsOfURL("/nonexistent/file.sql", true,
                                              [&](TabbedDocument *document, bool, const QString &message) {
                                                  EXPECT_EQ(document, nullptr);
                                                  error = message;
                                              });
    EXPECT_FALSE(error.isEmpty());
    // The default is set back to true so later tests open files in tabs.
    UserDefaults::standard().setObject(true, "openDocumentInTab");
    QFile::remove(path);
}

// Even while a window without tabs is in front, an opened file must become the active tab of a
// document window and that window must come to the front, for both settings of openDocumentInTab.
TEST_F(TabbedDocumentControllerTest, AFileOpenedWhileAnotherWindowIsInFrontComesToTheFront)
{
    const QString path = QDir(QDir::tempPath()).filePath("tabs-front.sql");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("select 3");
    file.close();
    TestWindowController *window = windowOf(open(nullptr, "first"));
    for (const bool inTab : {true, false}) {
        SCOPED_TRACE(inTab ? "in a tab" : "in a window");
        UserDefaults::standard().setObject(inTab, "openDocumentInTab");
        // A plain widget stands for a window with no tabs; it is active when each file is opened.
        QWidget welcome; // a window of the program that has no tabs
        welcome.show();
        welcome.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&welcome));
        TabbedDocument *opened = nullptr;
        controller->openDocumentWithContentsOfURL(
            path, true, [&](TabbedDocument *document, bool, const QString &) { opened = document; });
        ASSERT_NE(opened, nullptr);
        ASSERT_NE(opened->windowController(), nullptr) << "the opened file is the active tab";
        // In tab mode the file joins the only document window even though that window was not the
        // active one; in window mode it gets a window of its own.
        EXPECT_EQ(opened->windowController() == window, inTab) << "the frontmost document window";
        EXPECT_TRUE(QTest::qWaitForWindowActive(opened->windowController()->window()));

        // Opening it again brings it to the front again.
        welcome.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&welcome));
        controller->openDocumentWithContentsOfURL(path, true, [](TabbedDocument *, bool, const QString &) {});
        EXPECT_TRUE(QTest::qWaitForWindowActive(opened->windowController()->window()));
        // The tab is closed so the next pass opens the file fresh.
        opened->windowController()->closeTab(opened->windowController()->activeTab());
    }
    UserDefaults::standard().setObject(true, "openDocumentInTab");
    QFile::remove(path);
}

// Everything after the menu's third separator is rebuilt by updateWindowMenu, which drops the
// stale entry and lists each window.
TEST_F(TabbedDocumentControllerTest, WindowMenuListsWindowsAndTheirTabs)
{
    QMenu menu;
    menu.addAction("Minimize");
    menu.addSeparator();
    menu.addAction("Zoom");
    menu.addSeparator();
    menu.addAction("Bring All to Front");
    menu.addSeparator();
    menu.addAction("stale entry");
    // Windows are listed after the third separator; the entries above it stay as they are.
    controller->setWindowMenu(&menu);

    TextDocument *a = open(nullptr, "A");
    TestWindowController *pair = windowOf(a);
    TextDocument *b = open(pair, "B");
    b->setFilePath("/tmp/b.sql");
    open(nullptr, "solo");
    pair->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(pair->window()));
    pair->activateDocument(a);
    // A is the active document of the active window, so its entry is the one checked.
    controller->updateWindowMenu();

    QStringList titles;
    for (QAction *item : menu.actions())
        titles << (item->isSeparator() ? "-" : item->text());
    // A window with several tabs gets a header and one indented line per tab, with the file name
    // or "Untitled" and a Ctrl+number shortcut; a separator ends each window, and a one-tab window
    // takes a single line.
    EXPECT_EQ(titles,
              (QStringList{"Minimize", "-", "Zoom", "-", "Bring All to Front", "-", "Window with 2 tabs",
                           "    A (Untitled)\tCtrl+1", "    B (b.sql)\tCtrl+2", "-", "solo (Untitled)"}));
    // Index 7 is A's line, right after the header.
    EXPECT_TRUE(menu.actions().at(7)->isChecked());
    // Triggering B's line must switch the window to B.
    menu.actions().at(8)->trigger();
    EXPECT_EQ(pair->activeDocument(), b);
}

// Names are listed as they are: a '&' in one is shown, and is no mnemonic.
TEST_F(TabbedDocumentControllerTest, WindowMenuShowsAnAmpersandInANameAsItIs)
{
    QMenu menu;
    // Three separators alone form the fixed part of the menu, so only window entries follow.
    for (int i = 0; i < 3; ++i)
        menu.addSeparator();
    controller->setWindowMenu(&menu);
    TextDocument *research = open(nullptr, "R&D");
    research->setFilePath("/tmp/Q&A.sql");
    open(windowOf(research), "P&L");
    open(nullptr, "solo & single");
    windowOf(research)->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(windowOf(research)->window()));
    windowOf(research)->activateDocument(research);
    controller->updateWindowMenu();

    QStringList titles;
    for (QAction *item : menu.actions()) {
        if (item->isSeparator())
            continue;
        titles << item->text();
        // QKeySequence::mnemonic finds no mnemonic when every '&' is doubled.
        EXPECT_TRUE(QKeySequence::mnemonic(item->text()).isEmpty()) << item->text().toStdString();
    }
    EXPECT_EQ(titles, (QStringList{"Window with 2 tabs", "    R&&D (Q&&A.sql)\tCtrl+1",
                                   "    P&&L (Untitled)\tCtrl+2", "solo && single (Untitled)"}));
}

// Two tabs on the same table of two servers read alike; each then says which connection it is on, by
// the connection's name where that tells them apart, else by server and port: on the tab, in its
// tooltip, in the window's title and in the Window menu. Once one shows another table, both read plain.
TEST_F(TabbedDocumentControllerTest, TabsNamedAlikeTellTheirConnectionsApart)
{
    // first and second are the two tabs' distinctions, a connection name then server:port;
    // firstTold and secondTold are the titles each tab is expected to show.
    const struct {
        const char *name;
        QStringList first;
        QStringList second;
        QString firstTold;
        QString secondTold;
    } cases[] = {
        {"named connections",
         {"PG local", "localhost:5432"},
         {"Maria", "localhost:3306"},
         "countries on PG local",
         "countries on Maria"},
        {"unnamed connections",
         {"", "localhost:5432"},
         {"", "localhost:3306"},
         "countries on localhost:5432",
         "countries on localhost:3306"},
        {"one name for both",
         {"Local", "localhost:5432"},
         {"Local", "localhost:3306"},
         "countries on localhost:5432",
         "countries on localhost:3306"},
        {"one named",
         {"PG local", "localhost:5432"},
         {"", "localhost:3306"},
         "countries on PG local",
         "countries on localhost:3306"},
        {"the same connection",
         {"Local", "localhost:5432"},
         {"Local", "localhost:5432"},
         "countries",
         "countries"},
    };
    QMenu menu;
    for (int i = 0; i < 3; ++i)
        menu.addSeparator();
    controller->setWindowMenu(&menu);
    for (const auto &each : cases) {
        SCOPED_TRACE(each.name);
        // A "cities" tab stands in front, so the two alike tabs are the second and third.
        TextDocument *other = open(nullptr, "cities");
        TestWindowController *window = windowOf(other);
        TextDocument *first = open(window, "countries");
        first->distinctions = each.first;
        first->documentUpdated();
        // Opened unnamed, then named and marked edited, so its tab title gains the "*" prefix.
        TextDocument *second = open(window, "");
        second->distinctions = each.second;
        second->name = "countries";
        second->setDocumentEdited(true);
        second->documentUpdated();
        window->window()->resize(900, 120);
        window->window()->activateWindow();
        // The window is made active and its widened width is awaited before any title is read.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window->window()));
        ASSERT_WAIT_FOR(window->window()->width() == 900);
        // With the first alike tab active, the window title must be its told-apart name.
        window->activateDocument(first);
        controller->updateWindowMenu();

        auto *bar = dynamic_cast<Tabbar *>(window->tabbar());
        ASSERT_NE(bar, nullptr);
        ASSERT_EQ(bar->allTabs().size(), 3);
        const QStringList tabs{bar->allTabs()[0]->title(), bar->allTabs()[1]->title(),
                               bar->allTabs()[2]->title()};
        // Only the tab title carries the "*" of an edited document; the tooltips and menu entries
        // below do not.
        EXPECT_EQ(tabs, (QStringList{"cities", each.firstTold, "*" + each.secondTold}));
        // The tooltip adds " (Untitled)" to the told-apart name.
        EXPECT_EQ(bar->allTabs()[1]->toolTip(), each.firstTold + " (Untitled)");
        EXPECT_EQ(bar->allTabs()[2]->toolTip(), each.secondTold + " (Untitled)");
        EXPECT_EQ(window->window()->windowTitle(), each.firstTold + " (Untitled)");
        QStringList titles;
        for (QAction *item : menu.actions()) {
            if (!item->isSeparator())
                titles << item->text();
        }
        EXPECT_EQ(titles, (QStringList{"Window with 3 tabs", "    cities (Untitled)\tCtrl+1",
                                       "    " + each.firstTold + " (Untitled)\tCtrl+2",
                                       "    " + each.secondTold + " (Untitled)\tCtrl+3"}));

        // The named case is grabbed as an image into the build folder named by the environment
        // variable.
        if (std::string(each.name) == "named connections") {
            EXPECT_TRUE(window->window()->grab().save(qEnvironmentVariable("VORN_BUILD_DIR") +
                                                      "/tabs-told-apart.png"));
        }

        // The second shows another table: neither needs telling apart.
        second->name = "cities_2";
        second->documentUpdated();
        EXPECT_EQ(bar->allTabs()[1]->title(), "countries");
        EXPECT_EQ(bar->allTabs()[1]->toolTip(), "countries (Untitled)");
        EXPECT_EQ(window->window()->windowTitle(), "countries (Untitled)");
        // Cleared before the window is deleted, so each case starts over with a new window.
        second->setDocumentEdited(false);
        delete window;
    }
}

// newTab adds a tab to the active window, but not while a window-modal dialog is shown on it, and
// canOpenNewTab must say so.
TEST_F(TabbedDocumentControllerTest, NoNewTabWhileASheetIsShown)
{
    TextDocument *a = open(nullptr, "A");
    TestWindowController *window = windowOf(a);
    window->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window->window()));
    controller->newTab(nullptr);
    EXPECT_EQ(window->documents().size(), 2);
    QDialog sheet(window->window());
    sheet.setWindowModality(Qt::WindowModal);
    sheet.show();
    // The document window is made active again and awaited, so the refusal comes from the dialog
    // and not from another window being in front.
    window->window()->activateWindow();
    WAIT_FOR((QApplication::activeWindow()) == (window->window()));
    EXPECT_FALSE(controller->canOpenNewTab());
    controller->newTab(nullptr);
    EXPECT_EQ(window->documents().size(), 2);
}

// An untitled draft and an edited file both get autosave copies that the restoration file lists;
// after a crash they come back edited in their own tabs, the file untouched until it is saved.
TEST_F(TabbedDocumentControllerTest, EditsOfFilesAndUntitledWorkComeBackInTheirOwnTabsAfterACrash)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("saved.sql");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("select 1");
    file.close();
    TextDocument *draft = open(nullptr, "draft");
    TestWindowController *window = windowOf(draft);
    TextDocument *saved = openFile(window, path, "saved");
    ASSERT_NE(saved, nullptr);
    // The layout is written once before any edit, with no autosave copies in it yet.
    ASSERT_WAIT_FOR(restoredWindows().size() == 1); // the tabs, before anything was typed

    draft->text = "select * from emp";
    draft->setDocumentEdited(true);
    saved->text = "select 2 -- edited";
    saved->setDocumentEdited(true);
    // Copied to the autosave folder a moment after the change; the layout follows without another
    // change of windows or tabs.
    ASSERT_WAIT_FOR(!draft->autosavedContentsFilePath().isEmpty() &&
                    !saved->autosavedContentsFilePath().isEmpty());
    const QStringList copies{draft->autosavedContentsFilePath(), saved->autosavedContentsFilePath()};
    // The copies appear in the restoration file in tab order without any further change of windows
    // or tabs.
    ASSERT_WAIT_FOR(restoredAutosaves() == copies);
    // Each copy and the restoration file must allow reading and writing for the owner only.
    for (const QString &copy : copies + QStringList{TabbedDocumentController::restorationFilePath()}) {
        EXPECT_EQ(QFile::permissions(copy), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ReadUser | QFileDevice::WriteUser)
            << "SQL text is the owner's alone: " << copy.toStdString();
    }
    // The edited file's copy lies in the autosave folder, not beside the file.
    EXPECT_EQ(QFileInfo(copies.at(1)).absolutePath(), TabbedDocument::autosaveFolder());

    quit(); // a crash: nothing is closed
    controller = std::make_unique<TestDocumentController>();
    ASSERT_TRUE(controller->readRestorationFile());
    controller->restoreDocuments();
    // One window: the copies are taken up by their tabs rather than recovered into a window of
    // their own.
    ASSERT_EQ(TabbedWindowController::allWindowControllers().size(), 1) << "no window of recovered work";
    TabbedWindowController *restored = TabbedWindowController::allWindowControllers().first();
    ASSERT_EQ(names(restored), (QStringList{"draft", "saved"}));
    auto *draftAgain = static_cast<TextDocument *>(restored->documents().at(0));
    auto *savedAgain = static_cast<TextDocument *>(restored->documents().at(1));
    EXPECT_EQ(draftAgain->text, "select * from emp");
    EXPECT_TRUE(draftAgain->filePath().isEmpty());
    EXPECT_EQ(savedAgain->text, "select 2 -- edited");
    EXPECT_EQ(savedAgain->filePath(), path);
    for (TabbedDocument *document : restored->documents()) {
        EXPECT_TRUE(document->isDocumentEdited());
        // Each restored tab shows what its copy holds, so no new autosave is pending.
        EXPECT_FALSE(document->hasUnautosavedChanges()) << "its copy holds what it shows";
    }
    // The original file still holds "select 1"; only the copy had the edit.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "select 1") << "the file waits for the user to save";
    file.close();

    // Saving puts the work in the file and its copy goes.
    ASSERT_TRUE(savedAgain->saveToFile(path, nullptr));
    EXPECT_FALSE(QFile::exists(copies.at(1)));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "select 2 -- edited");
}

// An entry whose autosave copy is missing falls back to loading its file, unedited, with its name
// from the restoration info.
TEST_F(TabbedDocumentControllerTest, AFileWhoseCopyIsGoneComesBackFromTheFile)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("kept.sql");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("select 3");
    file.close();
    const QVariantMap entry{
        {"fileURL", QUrl::fromLocalFile(path).toString()},
        {"autosavedContentsFileURL", QUrl::fromLocalFile(folder.filePath("gone.sql")).toString()},
        {"restorableDocumentInfo", QVariantMap{{"name", "kept"}}}};
    QDir().mkpath(QFileInfo(TabbedDocumentController::restorationFilePath()).absolutePath());
    QFile restoration(TabbedDocumentController::restorationFilePath());
    ASSERT_TRUE(restoration.open(QIODevice::WriteOnly));
    restoration.write(QJsonDocument::fromVariant(
                          QVariantMap{{"tabbedWindowConfiguration",
                                       QVariantList{QVariantMap{{"documents", QVariantList{entry}}}}}})
                          .toJson());
    restoration.close();

    ASSERT_TRUE(controller->readRestorationFile());
    controller->restoreDocuments();
    ASSERT_EQ(controller->documents().size(), 1);
    auto *document = static_cast<TextDocument *>(controller->documents().first());
    EXPECT_EQ(document->filePath(), path);
    EXPECT_EQ(document->text, "select 3");
    EXPECT_EQ(document->name, "kept");
    EXPECT_FALSE(document->isDocumentEdited());
}

// Closing the last tab, or the last window, must rewrite the restoration file right away so it
// lists no windows.
TEST_F(TabbedDocumentControllerTest, ClosingTheLastTabOrWindowWritesTheLayoutAtOnce)
{
    const QList<std::pair<const char *, std::function<void(TestWindowController *)>>> closings{
        {"last tab", [](TestWindowController *window) { window->closeTab(window->activeTab()); }},
        {"last window", [](TestWindowController *window) { window->window()->close(); }},
    };
    for (const auto &[what, close] : closings) {
        SCOPED_TRACE(what);
        TextDocument *document = open(nullptr, "closing");
        TestWindowController *window = windowOf(document);
        window->window()->show();
        // Starts from a file that lists the one window.
        ASSERT_TRUE(controller->writeRestorationFile());
        ASSERT_EQ(restoredWindows().size(), 1);

        close(window);
        ASSERT_TRUE(controller->documents().isEmpty());
        // The program may end right after: the file says so already.
        EXPECT_TRUE(restoredWindows().isEmpty());
        // The window controllers are gone only later, so their removal is awaited.
        ASSERT_WAIT_FOR(TabbedWindowController::allWindowControllers().isEmpty());
    }
}

// Placing, moving and resizing are each written to the restoration file some time after the
// change.
TEST_F(TabbedDocumentControllerTest, MovingOrResizingAWindowIsWrittenAMomentLater)
{
    TextDocument *document = open(nullptr, "framed");
    AdvancedWindow *window = windowOf(document)->window();
    window->show();
    const auto writtenFrame = [] {
        const QVariantList windows = restoredWindows();
        return windows.isEmpty() ? QString() : windows.first().toMap().value("windowRect").toString();
    };
    const QList<std::pair<const char *, std::function<void()>>> changes{
        {"placed", [&] { window->setGeometry(40, 50, 600, 400); }},
        {"moved", [&] { window->move(120, 90); }},
        {"resized", [&] { window->resize(700, 420); }},
    };
    for (const auto &[what, change] : changes) {
        SCOPED_TRACE(what);
        change();
        const QString frame = TabbedDocumentController::stringFromRect(window->geometry());
        // The written frame must eventually match stringFromRect of the window's current geometry.
        ASSERT_WAIT_FOR_EQ(writtenFrame(), frame);
    }
}

// A restored autosave path is adopted only when it is a plain file directly in the autosave
// folder; the cases use a file elsewhere, a symlink in the folder, and paths that leave the folder
// through "..".
TEST_F(TabbedDocumentControllerTest, ARestoredTemporaryFileOutsideTheAutosaveFolderIsNeverAdopted)
{
    QTemporaryDir home;
    const QString victim = home.filePath("precious.sql");
    const QString folder = TabbedDocument::autosaveFolder();
    // The "sub" folder lets the last case enter and then climb out.
    QDir().mkpath(folder + "/sub");
    const QString link = folder + "/Vorn Temp 7.sql";
    // Cases 3 and 4 both resolve to folder/../precious.sql: folder/../<folder name>/.. and
    // folder/sub/../.. each climb to the folder's parent.
    const struct {
        const char *name;
        QString autosaved;
    } cases[] = {
        {"a file elsewhere", victim},
        {"a link in the folder pointing out", link},
        {"up and out of the folder", folder + "/../" + QFileInfo(folder).fileName() + "/../precious.sql"},
        {"into a subfolder and up out", folder + "/sub/../../precious.sql"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // victim and its copy beside the autosave folder are recreated on each pass, so every case
        // starts with both intact.
        QFile::remove(victim);
        QFile::remove(folder + "/../precious.sql");
        QFile file(victim);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("drop table users -- the user's own");
        file.close();
        QFile::copy(victim, folder + "/../precious.sql");
        QFile::remove(link);
        // The link sits in the autosave folder under a temporary-copy name but points to victim.
        ASSERT_TRUE(QFile::link(victim, link));
        const QVariantMap entry{{"autosavedContentsFileURL", QUrl::fromLocalFile(c.autosaved).toString()},
                                {"restorableDocumentInfo", QVariantMap{{"name", "restored"}}}};
        QDir().mkpath(QFileInfo(TabbedDocumentController::restorationFilePath()).absolutePath());
        QFile restoration(TabbedDocumentController::restorationFilePath());
        ASSERT_TRUE(restoration.open(QIODevice::WriteOnly));
        restoration.write(QJsonDocument::fromVariant(
                              QVariantMap{{"tabbedWindowConfiguration",
                                           QVariantList{QVariantMap{{"documents", QVariantList{entry}}}}}})
                              .toJson());
        restoration.close();

        ASSERT_TRUE(controller->readRestorationFile());
        controller->restoreDocuments();
        // A document is still restored, but with no autosave path and without the text of the file
        // the path led to.
        ASSERT_FALSE(controller->documents().isEmpty());
        for (TabbedDocument *document : controller->documents()) {
            EXPECT_TRUE(document->autosavedContentsFilePath().isEmpty())
                << document->autosavedContentsFilePath().toStdString();
            EXPECT_NE(static_cast<TextDocument *>(document)->text, "drop table users -- the user's own");
            // Typing, autosaving and closing unsaved touch only the program's own copy.
            static_cast<TextDocument *>(document)->text = "typed";
            document->setDocumentEdited(true);
            // Autosaving after typing must make a new plain copy in the autosave folder.
            ASSERT_TRUE(document->autosave());
            EXPECT_TRUE(isOwnCopy(document->autosavedContentsFilePath()));
        }
        // Closing every tab unsaved must leave victim, its copy beside the folder, and the link
        // where they are.
        for (TabbedWindowController *window : TabbedWindowController::allWindowControllers()) {
            while (!window->documents().isEmpty())
                window->closeTab(0);
        }
        ASSERT_TRUE(controller->documents().isEmpty());
        ASSERT_WAIT_FOR(TabbedWindowController::allWindowControllers().isEmpty());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), "drop table users -- the user's own");
        file.close();
        EXPECT_TRUE(QFile::exists(folder + "/../precious.sql"));
        EXPECT_TRUE(QFileInfo(link).isSymLink()) << "the link is not the program's to remove either";
        // A restart, so the next case reads its own restoration file with a new controller.
        quit();
        controller = std::make_unique<TestDocumentController>();
    }
    // The copy beside the autosave folder lies outside both temporary folders, so it is removed
    // here.
    QFile::remove(folder + "/../precious.sql");
}
