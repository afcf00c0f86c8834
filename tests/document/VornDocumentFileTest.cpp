// Saving, opening, reverting, restoring and duplicating connection documents, against SQLite files
// through the real backend.
#include "BackendTestSupport.h"
#include "DocumentTestSupport.h"
#include "FileDialogChoice.h"
#include "WaitFor.h"
#include "bridge/ThreadController.h"
#include "connection/ClosingConnectionController.h"
#include "document/DocumentRoles.h"
#include "document/VornDocument.h"
#include "editor/SQLEditorController.h"
#include "editor/SQLEditorTextStorage.h"
#include "platform/UserDefaults.h"
#include "tabs/TabbedWindowController.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QFileDialog>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace
{

// Each test gets a new temporary folder, and the folder is removed with its files when the fixture
// goes. SetUp starts the document backend and names a SQLite file shop.db in that folder. Every
// document made in a test therefore points at a database of its own.
class VornDocumentFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        startedDocumentBackend();
        // A path can only be made in a valid folder. A fatal failure here stops the test before
        // any document is opened.
        ASSERT_TRUE(folder.isValid());
        target = sqliteTarget(folder, "shop.db");
    }

    // Connection parameters for the fixture's SQLite file. The server, port and user are left
    // empty, and autocommit is on. The tests later read the name "Shop" and the database path back
    // from opened, reverted and duplicated documents.
    ConnectionParametersPtr sqliteParameters() const
    {
        auto parameters = std::make_shared<ConnectionParameters>();
        parameters->setConnectionName("Shop");
        parameters->setDatabaseType("SQLite");
        parameters->setServer("");
        parameters->setPort("");
        parameters->setDatabase(target.database);
        parameters->setUserName("");
        parameters->setAutoCommit(1);
        return parameters;
    }

    // Writes the bytes as they are, with no encoding or line break change. Every call that leaves
    // out the name writes the same script.sql, so a later call overwrites an earlier file. A
    // failed open is only an EXPECT, and the path is still returned.
    QString write(const QByteArray &data, const QString &name = "script.sql") const
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
        return path;
    }

    // First waits up to 30 s for the connect to end, then waits for the thread controller to have
    // no registered threads left. Without the second wait a worker could still be running when the
    // document closes. The helper is a void function, so a fatal failure inside it returns only
    // from the helper, not from the calling test.
    static void waitUntilConnectDone(VornDocument &document)
    {
        ASSERT_WAIT_FOR_MS(!document.session().connecting(), 30000);
        ASSERT_WAIT_FOR_EQ(document.session().threadController->numberOfRegisteredThreads(true), 0);
    }

    QTemporaryDir folder;
    DatabaseTarget target;
};

TEST_F(VornDocumentFileTest, SavedDocumentOpensWithItsTextParametersAndConnection)
{
    // The text starts with an empty line and holds "--" and "#" after the parameter. Both must
    // survive the header being put in front of the text and taken off again.
    const QString sql = QStringLiteral("\nSELECT * FROM t WHERE a = :a -- x--y#z\n");
    VornDocument saved;
    saved.session().setConnectionParameters(sqliteParameters());
    saved.setSqlContents(sql);
    // The parameter cache is saved with the document, and the test reads it back after reopening.
    saved.roles().sqlEditorController()->updateSqlParameterCache({{"a", "x--y#z"}});
    const QByteArray first = saved.dataOfType();
    // A connection document's file begins with the Vorn header comment, which carries the
    // reconnect details.
    ASSERT_TRUE(first.startsWith("/* Vorn Reconnect: server:"));
    // These options are kept so that "created" and "creator" can be compared after reopening, and
    // "modified" after a later save.
    const QVariantMap firstOptions = saved.documentOptions();
    const QString path = write(first);

    VornDocument opened;
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QString error;
    ASSERT_TRUE(opened.readFromData(file.readAll(), &error)) << error.toStdString();
    // The path is set after reading because readFromData is only given bytes.
    opened.setFilePath(path);
    EXPECT_EQ(opened.sqlContents(), sql) << "the text comes back unchanged, its leading empty line too";
    EXPECT_EQ(opened.roles().sqlEditorController()->getSqlParameterCache().value("a"), "x--y#z");
    EXPECT_EQ(opened.documentOptions().value("created"), firstOptions.value("created"));
    EXPECT_EQ(opened.documentOptions().value("creator"), firstOptions.value("creator"));
    ASSERT_TRUE(opened.initializationInfo().contains("connectionParameters"));

    // Until showWindows the text and connection wait in the initialization info. Showing the
    // window starts the reconnect.
    opened.showWindows();
    EXPECT_TRUE(opened.session().connecting()) << "an opened document reconnects";
    waitUntilConnectDone(opened);
    EXPECT_TRUE(opened.session().connected.load());
    EXPECT_EQ(opened.session().connectionParameters()->database(), target.database);
    EXPECT_EQ(opened.session().connectionParameters()->connectionName(), "Shop");
    EXPECT_FALSE(opened.closing().hasDirtyDocument()) << "the text is the file's own";

    // Opening the file again only brings the tab forward: the text typed meanwhile stays.
    opened.setSqlContents("edited");
    // A second showWindows on a document that is already shown neither reloads the text nor starts
    // another connect.
    opened.showWindows();
    EXPECT_EQ(opened.sqlContents(), "edited");
    EXPECT_FALSE(opened.session().connecting());

    const qint64 firstSave = QDateTime::currentMSecsSinceEpoch();
    // With millisecond timestamps, two saves in the same millisecond would have equal "modified"
    // values. Waiting until the clock is at least 2 ms later makes the EXPECT_GT below strict.
    ASSERT_WAIT_FOR(QDateTime::currentMSecsSinceEpoch() > firstSave + 1); // the next save is a later moment
    // dataOfType is called only for its effect on documentOptions: it keeps "created" and moves
    // "modified" forward.
    opened.dataOfType();
    EXPECT_EQ(opened.documentOptions().value("created"), firstOptions.value("created"));
    EXPECT_GT(opened.documentOptions().value("modified").toDouble(),
              firstOptions.value("modified").toDouble());
    opened.close();
}

TEST_F(VornDocumentFileTest, PlainSqlOpensAsTextWithoutConnecting)
{
    VornDocument document;
    QString error;
    // The header is only recognised at the start of the file. Here it follows a statement, so the
    // whole file is plain SQL.
    ASSERT_TRUE(document.readFromData("SELECT 1;\n/* Vorn Reconnect: server: later */\n", &error));
    // Before showWindows, sqlContents is empty and the text is held only in initializationInfo
    // under "sqlContent".
    EXPECT_EQ(document.sqlContents(), QString());
    EXPECT_EQ(document.initializationInfo().value("sqlContent"),
              "SELECT 1;\n/* Vorn Reconnect: server: later */\n");
    EXPECT_FALSE(document.initializationInfo().contains("connectionParameters"));
    // Without this, showing the window might try to connect. A plain file has no parameters to
    // connect with.
    document.setPreventConnectionOnShowWindows(true);
    document.showWindows();
    EXPECT_FALSE(document.session().connecting());
    EXPECT_EQ(document.sqlContents(), "SELECT 1;\n/* Vorn Reconnect: server: later */\n");
}

TEST_F(VornDocumentFileTest, BytesThatAreNotUtf8AreRefusedWithAReason)
{
    VornDocument document;
    QString error;
    // A lone 0xE9 byte is not valid UTF-8. The read fails and the error text names the encoding.
    EXPECT_FALSE(document.readFromData(QByteArray("SELECT '") + char(0xE9) + "t\xE9';\n", &error));
    EXPECT_TRUE(error.contains("UTF-8")) << error.toStdString();
    // A refused read leaves no partial initialization info behind.
    EXPECT_TRUE(document.initializationInfo().isEmpty());

    // FF FE followed by ASCII bytes separated by NULs is UTF-16 text with a byte order mark. It is
    // also refused as UTF-8, this time through revert.
    const QString path = write(QByteArray("\xFF\xFE") + "S\0E\0L\0", "utf16.sql");
    document.setSqlContents("kept");
    error.clear();
    EXPECT_FALSE(document.revertToContentsOfURL(path, &error));
    EXPECT_FALSE(error.isEmpty());
    // The failed revert must leave the text typed before it in place.
    EXPECT_EQ(document.sqlContents(), "kept") << "a refused revert loses nothing";
}

TEST_F(VornDocumentFileTest, SavingKeepsTheFilesLineEndingsThroughAutosaveAndRecoveryToo)
{
    // The header Vorn puts in front of the text ends in the file's own line break.
    const auto body = [](const QByteArray &saved) {
        const qsizetype end = saved.indexOf("*/");
        return saved.mid(end + (saved.mid(end + 2, 2) == "\r\n" ? 4 : 3));
    };
    const auto lineBreaksAre = [](const QByteArray &saved, bool crlf) {
        for (qsizetype i = 0; i < saved.size(); ++i) {
            // Every LF must be preceded by CR when crlf is set, and by no CR otherwise. A lone CR
            // is not checked. For example, "a\r\nb\n" fails in both styles.
            if (saved.at(i) == '\n' && (i > 0 && saved.at(i - 1) == '\r') != crlf)
                return false;
        }
        return true;
    };
    const struct {
        const char *name;
        QByteArray file;
        QByteArray saved; // the text behind the header
        // The style the file's breaks should have after saving. A text without any line break is
        // expected to be written with LF.
        bool crlf;
    } cases[] = {
        {"CRLF, a string literal over two lines", "SELECT 'a\r\nb'\r\nFROM t;\r\n",
         "SELECT 'a\r\nb'\r\nFROM t;\r\n", true},
        {"LF", "SELECT 'a\nb'\nFROM t;\n", "SELECT 'a\nb'\nFROM t;\n", false},
        {"no line break", "SELECT 1", "SELECT 1", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = write(c.file);
        VornDocument opened;
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QString error;
        ASSERT_TRUE(opened.readFromData(file.readAll(), &error)) << error.toStdString();
        file.close();
        opened.setFilePath(path);
        opened.setPreventConnectionOnShowWindows(true);
        opened.showWindows();
        // Whatever the file's style, the editor text holds LF only. The file's style must be kept
        // outside the editor text for the save to restore it.
        EXPECT_FALSE(opened.sqlContents().contains('\r')) << "the editor holds LF alone";

        // Saving back to the same path must write the header and then the original text, with no
        // break converted.
        ASSERT_TRUE(opened.saveToFile(path, &error)) << error.toStdString();
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray saved = file.readAll();
        file.close();
        EXPECT_EQ(body(saved), c.saved);
        EXPECT_TRUE(lineBreaksAre(saved, c.crlf)) << saved.toStdString();

        // Unsaved work is copied aside and comes back from the copy in the same style.
        opened.setSqlContents(opened.sqlContents() + "\n-- typed");
        opened.setDocumentEdited(true);
        // autosave writes a copy to autosavedContentsFilePath without touching the real file.
        ASSERT_TRUE(opened.autosave(&error)) << error.toStdString();
        QFile copy(opened.autosavedContentsFilePath());
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
        VornDocument recovered;
        // The recovered document has no file path of its own. The line break style must therefore
        // come from the copy's bytes, header included.
        ASSERT_TRUE(recovered.readFromData(copy.readAll(), &error)) << error.toStdString();
        copy.close();
        recovered.setPreventConnectionOnShowWindows(true);
        recovered.showWindows();
        const QString again = folder.filePath("recovered.sql");
        ASSERT_TRUE(recovered.saveToFile(again, &error)) << error.toStdString();
        QFile recoveredFile(again);
        ASSERT_TRUE(recoveredFile.open(QIODevice::ReadOnly));
        const QByteArray savedAgain = recoveredFile.readAll();
        EXPECT_EQ(body(savedAgain), c.saved + (c.crlf ? "\r\n-- typed" : "\n-- typed"));
        EXPECT_TRUE(lineBreaksAre(savedAgain, c.crlf)) << savedAgain.toStdString();
        opened.close();
        recovered.close();
    }
}

// Opening and saving changes nothing the user did not type: line breaks of any style (CR alone among
// them), and characters a text view would take for line breaks inside string literals, stay byte for byte;
// lines typed take the style of the file's first line break.
TEST_F(VornDocumentFileTest, AnUntouchedOpenAndSaveKeepsEveryByte)
{
    // The text behind the header, which ends in the file's own line break.
    const auto body = [](const QByteArray &saved) {
        qsizetype end = saved.indexOf("*/") + 2;
        end += saved.mid(end, 2) == "\r\n" ? 2 : 1;
        return saved.mid(end);
    };
    // An unreadable file gives empty bytes, so a later comparison fails instead of stopping the
    // loop.
    const auto saved = [](const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const struct {
        const char *name;
        QByteArray file;
        // The style a typed line takes is the style of the file's first line break. "mixed, the
        // first line CRLF" types "\r\n", and texts with no break in their code type "\n".
        QByteArray typedLine; // how a line typed at the end is written
    } cases[] = {
        {"CR alone", "SELECT 1\rFROM t;\r", "\r-- typed"},
        {"U+2029 in a literal", QString("SELECT 'a\u2029b';\n").toUtf8(), "\n-- typed"},
        {"U+FDD0 and U+FDD1 in a literal", QString("SELECT 'a\uFDD0b\uFDD1c';\r\nSELECT 2;").toUtf8(),
         "\r\n-- typed"},
        {"U+2028 and no-break spaces", QString("SELECT 'a\u2028b\u00a0';").toUtf8(), "\n-- typed"},
        {"mixed, the first line CRLF", "SELECT 1\r\nFROM t\nWHERE x\r", "\r\n-- typed"},
        {"mixed, the first line LF", "SELECT 1\nFROM t\r\nWHERE x", "\n-- typed"},
        {"LF then CR, and a CR in a literal", "SELECT 1;\n\rSELECT 'a\rb';\n", "\n-- typed"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = write(c.file);
        VornDocument opened;
        QString error;
        // The document reads the case bytes directly. The file written above only gives the
        // document a path to save to.
        ASSERT_TRUE(opened.readFromData(c.file, &error)) << error.toStdString();
        opened.setFilePath(path);
        opened.setPreventConnectionOnShowWindows(true);
        opened.showWindows();
        ASSERT_TRUE(opened.saveToFile(path, &error)) << error.toStdString();
        const QByteArray first = saved(path);
        EXPECT_EQ(body(first), c.file);

        // Opened again from the file now holding a header, and saved once more.
        VornDocument again;
        // Second round: this read starts from a header, so the header's own line break must not be
        // mistaken for a line break of the text.
        ASSERT_TRUE(again.readFromData(first, &error)) << error.toStdString();
        again.setFilePath(path);
        again.setPreventConnectionOnShowWindows(true);
        again.showWindows();
        ASSERT_TRUE(again.saveToFile(path, &error)) << error.toStdString();
        EXPECT_EQ(body(saved(path)), c.file);

        // Only the end changes. The earlier breaks, including lone CRs and U+2028, U+2029, U+FDD0
        // and U+FDD1 inside literals, must stay byte for byte.
        again.setSqlContents(again.sqlContents() + "\n-- typed");
        ASSERT_TRUE(again.saveToFile(path, &error)) << error.toStdString();
        EXPECT_EQ(body(saved(path)), c.file + c.typedLine);
        opened.close();
        again.close();
    }
}

// A byte order mark stays in front of the file through an open and save, and a saved header, and goes
// nowhere else: not into the text, nor into a statement.
TEST_F(VornDocumentFileTest, AByteOrderMarkIsKept)
{
    // The UTF-8 byte order mark.
    const QByteArray mark = "\xEF\xBB\xBF";
    const QByteArray file = mark + "SELECT 1;\r\nSELECT 2;\r\n";
    const QString path = write(file);
    const auto saved = [&path] {
        QFile stored(path);
        return stored.open(QIODevice::ReadOnly) ? stored.readAll() : QByteArray();
    };
    // Round 0 reads the plain file. Round 1 reads what round 0 saved, which now begins with the
    // mark and a header.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "a plain file" : "the file with its header");
        VornDocument opened;
        QString error;
        ASSERT_TRUE(opened.readFromData(saved(), &error)) << error.toStdString();
        opened.setFilePath(path);
        opened.setPreventConnectionOnShowWindows(true);
        opened.showWindows();
        // Neither the mark nor a CR reaches the editor text.
        EXPECT_EQ(opened.sqlContents(), "SELECT 1;\nSELECT 2;\n");
        ASSERT_TRUE(opened.saveToFile(path, &error)) << error.toStdString();
        const QByteArray written = saved();
        // The mark comes first and the header follows it. Exactly one mark is written in each
        // round, so none piles up.
        EXPECT_TRUE(written.startsWith(mark + "/*")) << written.left(16).toHex().toStdString();
        EXPECT_EQ(written.count(mark), 1);
        EXPECT_TRUE(written.endsWith("*/\r\nSELECT 1;\r\nSELECT 2;\r\n")) << written.toStdString();
        opened.close();
    }
}

// The editor of an opened document holds line breaks as line feeds, yet a statement run from it sends a
// literal's CR and CR LF as the file has them, with or without a header.
TEST_F(VornDocumentFileTest, ALiteralRunsWithTheLineBreaksOfTheFile)
{
    // One literal holds CR LF and another holds a lone CR. Both must reach the database as the
    // file has them.
    const QByteArray text = "INSERT INTO t VALUES ('l1\r\nl2', 'lone\rcr');\n";
    VornDocument withHeader;
    withHeader.setSqlContents("x");
    QByteArray header = withHeader.dataOfType();
    header.truncate(header.indexOf("*/") + 3);
    withHeader.close();
    for (const QByteArray &file : {text, header + text}) {
        SCOPED_TRACE(file.startsWith("/*") ? "with a header" : "plain");
        VornDocument opened;
        QString error;
        ASSERT_TRUE(opened.readFromData(file, &error)) << error.toStdString();
        opened.setPreventConnectionOnShowWindows(true);
        opened.showWindows();
        SQLEditorTextStorage *storage = opened.roles().sqlEditorController()->sqlEditorTextStorage();
        EXPECT_EQ(storage->string(), "INSERT INTO t VALUES ('l1\nl2', 'lone\ncr');\n");
        // writtenLineBreaks maps components parsed from the LF-only editor text back to the breaks
        // the file held. Here it covers the whole text from offset 0 to its length.
        const SQLParserComponentList run = storage->writtenLineBreaks().componentsAsWritten(
            storage->parsedComponentsInRange({0, storage->length()}), 0);
        // The rebuilt statement text must equal the original file text, with "\r\n" and "\r" and
        // not the editor's "\n".
        EXPECT_EQ(SQLParserComponent::stringForComponents(run, false, true), QString::fromUtf8(text));
        opened.close();
    }
}

// A NUL byte, which no statement can carry to the database, is told where it stands as the document
// opens, not first when a run refuses it; the text keeps it, and saving writes the file's bytes again.
TEST_F(VornDocumentFileTest, ADocumentHoldingANulSaysSoAsItOpensAndKeepsIt)
{
    const auto body = [](const QByteArray &saved) {
        qsizetype end = saved.indexOf("*/") + 2;
        end += saved.mid(end, 2) == "\r\n" ? 2 : 1;
        return saved.mid(end);
    };
    // Returns the first visible top-level message box, or null when none is shown.
    const auto visibleNotice = []() -> QMessageBox * {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible())
                return box;
        }
        return nullptr;
    };
    const QByteArray file = QByteArray("SELECT 1;\r\nINSERT INTO t VALUES ('a") + '\0' + "b');\r\n";
    const QString path = write(file);
    VornDocument opened;
    QString error;
    ASSERT_TRUE(opened.readFromData(file, &error)) << error.toStdString();
    opened.setFilePath(path);
    opened.setPreventConnectionOnShowWindows(true);
    opened.showWindows();
    QMessageBox *notice = visibleNotice();
    ASSERT_TRUE(notice) << "the document says so at once";
    EXPECT_EQ(notice->text(), "The document holds a NUL character (code 0).");
    EXPECT_EQ(notice->informativeText(),
              "It is at line 2, column 25. A statement that holds it cannot be run "
              "until the character is removed.");
    // The notice is not modal, so the window and its editor stay usable while it is shown.
    EXPECT_FALSE(notice->isModal()) << "the notice blocks nothing";
    EXPECT_TRUE(opened.sqlContents().contains(QChar(0))) << "the text keeps the character";
    // Closing the notice and running the event loop lets it go, so it is not found again when the
    // plain document is checked below.
    notice->close();
    QApplication::processEvents();

    // Saving writes the NUL and the CRLF breaks back exactly as they were read.
    ASSERT_TRUE(opened.saveToFile(path, &error)) << error.toStdString();
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(body(saved.readAll()), file) << "saving writes the bytes as they were";
    opened.close();

    VornDocument plain;
    ASSERT_TRUE(plain.readFromData("SELECT 1;\n", &error)) << error.toStdString();
    plain.setPreventConnectionOnShowWindows(true);
    plain.showWindows();
    EXPECT_FALSE(visibleNotice()) << "a text without a NUL opens without a notice";
    plain.close();
}

TEST_F(VornDocumentFileTest, RevertReadsTheFileWithoutConnecting)
{
    VornDocument saved;
    saved.session().setConnectionParameters(sqliteParameters());
    saved.setSqlContents("SELECT 2;");
    // The saved connection document is written to script.sql.
    const QString path = write(saved.dataOfType());

    VornDocument document;
    document.setSqlContents("edited");
    QString error;
    // Revert replaces both the text and the connection parameters from the file, and does not
    // start a connect.
    ASSERT_TRUE(document.revertToContentsOfURL(path, &error)) << error.toStdString();
    EXPECT_EQ(document.sqlContents(), "SELECT 2;");
    ASSERT_TRUE(document.session().connectionParameters());
    EXPECT_EQ(document.session().connectionParameters()->database(), target.database);
    EXPECT_FALSE(document.session().connecting());
}

TEST_F(VornDocumentFileTest, RestorationReconnectsOnlyWhatWasConnected)
{
    for (const bool wasConnected : {true, false}) {
        VornDocument before;
        before.session().setConnectionParameters(sqliteParameters());
        before.setSqlContents("SELECT 3;");
        // The tab title format is saved in the restorable info, and the restored document must
        // bring it back.
        before.setTabTitleFormat(VornDocument::ConnectionName);
        if (wasConnected) {
            // Only the round in which the document was connected connects here, and it waits until
            // the connect is done.
            before.roles().connectionLife().goStartupConnection();
            waitUntilConnectDone(before);
            ASSERT_TRUE(before.session().connected.load());
        }
        // The tab framework keeps the dictionary as JSON between runs.
        const QVariantMap stored =
            QJsonDocument::fromJson(
                QJsonDocument(QJsonObject::fromVariantMap(before.restorableDocumentInfo())).toJson())
                .object()
                .toVariantMap();
        // The "connected" key is written only for a document that was connected.
        EXPECT_EQ(stored.contains("connected"), wasConnected);

        VornDocument after;
        after.restoreDocumentWithInfo(stored);
        // Restoring always sets the prevention flag. The stored "connected" key still decides
        // whether showWindows reconnects: the line after the show expects a connect exactly when
        // the key was written.
        EXPECT_TRUE(after.preventConnectionOnShowWindows());
        after.showWindows();
        EXPECT_EQ(after.session().connecting(), wasConnected);
        // In the unconnected round nothing is connecting, so the waits return at once.
        waitUntilConnectDone(after);
        EXPECT_EQ(after.session().connected.load(), wasConnected);
        EXPECT_EQ(after.sqlContents(), "SELECT 3;");
        EXPECT_EQ(after.tabTitleFormat(), VornDocument::ConnectionName);
        EXPECT_FALSE(after.closing().hasDirtyDocument());
        // Posted and pending events are run first, so that a connection choice sheet would already
        // be up if one were offered.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        EXPECT_FALSE(after.closing().closingConnectionController()->currentSheet())
            << "no connection choice is offered";
        before.close();
        after.close();
    }
}

TEST_F(VornDocumentFileTest, SaveFromTheClosingChecksAsksForAFileWhenUntitled)
{
    VornDocument document;
    document.setSqlContents("SELECT 5;");
    document.setDocumentEdited(true);
    // The result stays empty until the delegate calls back. This tells "not yet called" apart from
    // a failed save.
    std::optional<bool> saved;
    document.closing().saveDocumentWithDelegate([&](bool ok) { saved = ok; });
    QFileDialog *panel = nullptr;
    // An untitled document has no path, so the save opens a modal file chooser. The test waits
    // until that chooser is up.
    ASSERT_WAIT_FOR((panel = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())));
    const QString path = folder.filePath("chosen.sql");
    typeIntoFileDialog(panel, path);
    QMetaObject::invokeMethod(panel, "accept");
    ASSERT_WAIT_FOR(saved.has_value());
    EXPECT_TRUE(*saved);
    EXPECT_EQ(document.filePath(), path);
    EXPECT_FALSE(document.closing().hasDirtyDocument());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The saved file holds the header, one LF, and then the text. No break is added at the end.
    EXPECT_TRUE(file.readAll().endsWith("*/\nSELECT 5;"));

    // With a file the save goes there without asking; cancelling the chooser saves nothing.
    document.setSqlContents("SELECT 6;");
    saved.reset();
    // The document now has a path, so the delegate is called back before saveDocumentWithDelegate
    // returns, with no chooser shown.
    document.closing().saveDocumentWithDelegate([&](bool ok) { saved = ok; });
    EXPECT_EQ(saved, true);
    VornDocument untitled;
    saved.reset();
    untitled.closing().saveDocumentWithDelegate([&](bool ok) { saved = ok; });
    ASSERT_WAIT_FOR((panel = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())));
    // Cancelling the chooser reports failure through the same callback.
    panel->reject();
    ASSERT_WAIT_FOR(saved.has_value());
    EXPECT_FALSE(*saved);
}

TEST_F(VornDocumentFileTest, DuplicationCarriesTheConnectionAndOptionallyTheText)
{
    VornDocument empty;
    // A document with no connection and no text gives no duplication info.
    EXPECT_TRUE(empty.initializationInfoForTabDuplication().isEmpty());

    VornDocument document;
    document.session().setConnectionParameters(sqliteParameters());
    document.setSqlContents("SELECT 4;");
    // With tabDuplicateSQL off, only the connection is copied. With it on, the text is copied as
    // "sqlContent" too.
    UserDefaults::standard().setObject(false, "tabDuplicateSQL");
    QVariantMap info = document.initializationInfoForTabDuplication();
    EXPECT_EQ(DocumentStartInfo::connectionParametersFrom(info.value("connectionParameters")),
              document.session().connectionParameters());
    EXPECT_FALSE(info.contains("sqlContent"));
    UserDefaults::standard().setObject(true, "tabDuplicateSQL");
    info = document.initializationInfoForTabDuplication();
    EXPECT_EQ(info.value("sqlContent"), "SELECT 4;");

    VornDocument duplicate;
    // The duplicate is given the info before it is shown. showWindows then connects with the
    // copied parameters and fills in the copied text.
    duplicate.setInitializationInfo(info);
    duplicate.showWindows();
    waitUntilConnectDone(duplicate);
    EXPECT_TRUE(duplicate.session().connected.load());
    EXPECT_TRUE(duplicate.closing().hasDirtyDocument()) << "copied text is unsaved work";
    duplicate.close();
}

} // namespace
