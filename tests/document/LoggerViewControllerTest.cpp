/*
 * Tests the log pane against a real LoggerController in a shown window. The fixture lays the
 * pane's view in a 700 by 300 window and installs a Forwarder delegate that passes each logger
 * notice to the pane's loggingWasUpdated. Tests log entries, attach the logger with
 * setLoggerController and then read the pane's plain text, its badge positions (inline objects)
 * and character colours. Badges are unfolded by a mouse click just right of the badge's caret or
 * through unfoldMoreAttachmentAt. Other tests cover a hidden pane catching up, storing the log
 * file, the interface state and a screenshot.
 */
#include "document/LoggerViewController.h"
#include "WaitFor.h"
#include "status/LoggerController.h"
#include "status/LoggerControllerDelegate.h"

#include "platform/NotificationCenter.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace
{

// The document's part: passes each logger notice on to the pane.
struct Forwarder : LoggerControllerDelegate {
    // Set in the fixture's constructor before the delegate is installed, so each notice finds its
    // pane.
    LoggerViewController *pane = nullptr;
    void loggerControllerWasUpdated(LoggerController *) override { pane->loggingWasUpdated(); }
};

class LogPaneTest : public ::testing::Test
{
protected:
    LogPaneTest()
    {
        window.resize(700, 300);
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(pane.view());
        window.show();
        forwarder.pane = &pane;
        logger.setDelegate(&forwarder);
    }

    QString shownText() const { return pane.textView()->toPlainText(); }

    // Positions of the "more…" badges in the text.
    QList<int> badges() const
    {
        QList<int> positions;
        // toRawText keeps each inline object as the object replacement character, so every
        // occurrence marks a badge's position.
        const QString text = pane.textView()->document()->toRawText();
        for (int i = 0; i < text.size(); ++i) {
            if (text.at(i) == QChar::ObjectReplacementCharacter)
                positions << i;
        }
        return positions;
    }

    QColor colourAt(int position) const
    {
        QTextCursor cursor(pane.textView()->document());
        // A cursor's format is that of the character just before it, so position + 1 reads the
        // character at position.
        cursor.setPosition(position + 1);
        return cursor.charFormat().foreground().color();
    }

    void clickBadge(int position)
    {
        QTextCursor cursor(pane.textView()->document());
        cursor.setPosition(position);
        const QRect caret = pane.textView()->cursorRect(cursor);
        // Six pixels right of the caret's centre before the badge lands on the badge itself, not
        // on the text in front of it.
        QTest::mouseClick(pane.textView()->viewport(), Qt::LeftButton, {}, caret.center() + QPoint(6, 0));
    }

    QWidget window;
    LoggerController logger;
    LoggerViewController pane;
    Forwarder forwarder;
    // The colour error details are drawn in: half-intensity red.
    const QColor darkRed = QColor::fromRgbF(0.5f, 0.0f, 0.0f);
};

} // namespace

TEST_F(LogPaneTest, ShowsTimesAndTextsWithAnEmptyLineBeforeEachGroup)
{
    logger.logStatusStart("Connecting");
    logger.logStatusEnd("Connected");
    logger.logStatusErrorEnd("Query failed", "syntax error");
    logger.logLine("just text"); // a continuation read back from an old file
    logger.logLine("+");         // shorter than a full entry
    pane.setLoggerController(&logger);

    // Each line starts with a 12-character time column, so mid(12) leaves the separating space and
    // the entry's text.
    const QStringList lines = shownText().split('\n');
    ASSERT_GE(lines.size(), 10);
    EXPECT_EQ(lines.at(0), "");
    EXPECT_EQ(lines.at(1).mid(12), " " + QString(48, '-'));
    EXPECT_TRUE(lines.at(2).mid(13).startsWith("Starting session - "));
    EXPECT_EQ(lines.at(4), "");
    EXPECT_EQ(lines.at(5).mid(12), " Connecting");
    EXPECT_EQ(lines.at(6).mid(12), " Connected");
    // An error's detail is shown before its summary line.
    EXPECT_EQ(lines.at(7).mid(12), " syntax error");
    EXPECT_EQ(lines.at(8).mid(12), " Query failed");
    EXPECT_EQ(lines.at(9).mid(12), " just text");
    // The entry "+", shorter than a full entry, shows as nothing after the time column.
    EXPECT_EQ(lines.at(10).mid(12), " ");
    // Only the error's detail is dark red; its summary line is not.
    EXPECT_EQ(colourAt(shownText().indexOf("syntax error")), darkRed);
    EXPECT_NE(colourAt(shownText().indexOf("Query failed")), darkRed);
    // The pane has taken in every entry the logger holds.
    EXPECT_EQ(pane.logged(), logger.logged());
}

TEST_F(LogPaneTest, FoldsLongAndMultiLineEntriesBehindABadge)
{
    const QString longText = QString("select ") + QString(300, 'x');
    logger.logStatusStart(longText);
    logger.logStatusErrorEnd("Failed", "ERROR: relation does not exist\nLINE 1: select * from nope");
    pane.setLoggerController(&logger);

    QList<int> found = badges();
    ASSERT_EQ(found.size(), 2);
    // The characters that fit: the view's width less 80 pixels, divided by one character's width
    // and truncated; a 600-pixel view with 8-pixel characters fits (600 - 80) / 8 = 65.
    const int visible = int((pane.textView()->width() - 80.0) / pane.characterWidth());
    // The sixth text line, the long statement's, after the session header and the group's empty
    // line.
    const QString firstLine = shownText().section('\n', 5, 5);
    EXPECT_EQ(firstLine.size(), visible + 1); // the characters that fit and the badge
    // The character just before the second badge belongs to the error's detail and is dark red.
    EXPECT_EQ(colourAt(found.at(1) - 1), darkRed);

    // Unfolding the first badge removes it and shows the whole statement.
    clickBadge(found.at(0));
    EXPECT_EQ(badges().size(), 1);
    EXPECT_TRUE(shownText().contains(longText));

    // Unfolding shifted the positions, so they are read again before the second click.
    found = badges();
    clickBadge(found.at(0));
    EXPECT_TRUE(badges().isEmpty());
    const int rest = shownText().indexOf("LINE 1: select * from nope");
    ASSERT_GT(rest, 0);
    // The unfolded rest of a multi-line error keeps the error colour and its line break.
    EXPECT_EQ(colourAt(rest), darkRed);
    EXPECT_TRUE(shownText().contains(" ERROR: relation does not exist\nLINE 1"));
}

TEST_F(LogPaneTest, NarrowPanesAndOddEntriesDoNotFail)
{
    // In a 60-pixel view the formula above gives a negative count, (60 - 80) / width; a badge must
    // still appear and the odd entries must not fail.
    pane.textView()->setFixedWidth(60);
    ASSERT_WAIT_FOR_EQ(pane.textView()->width(), 60);
    logger.logStatusStart(QString(100, 'y'));
    logger.logLine("~");
    logger.logLine("");
    pane.setLoggerController(&logger);
    EXPECT_FALSE(badges().isEmpty());
    // Unfolding answers true only at a badge; position 0 holds none and 100000 lies past the
    // text's end.
    EXPECT_TRUE(pane.unfoldMoreAttachmentAt(badges().first()));
    EXPECT_FALSE(pane.unfoldMoreAttachmentAt(0));
    EXPECT_FALSE(pane.unfoldMoreAttachmentAt(100000));
}

TEST_F(LogPaneTest, AppendsNewEntriesOnTheLoggersNotice)
{
    pane.setLoggerController(&logger);
    // Blocks before any new entry, to count what the notice adds.
    const int blocks = pane.textView()->document()->blockCount();
    logger.logStatusStart("Executing SQL Statement");
    logger.logStatusEnd("Statement executed");
    // The pane follows through the Forwarder's notice, which may need the event loop, hence the
    // wait.
    ASSERT_WAIT_FOR_EQ(pane.logged(), logger.logged());
    EXPECT_EQ(pane.textView()->document()->blockCount(), blocks + 3); // empty line and two entries
    EXPECT_TRUE(shownText().endsWith(" Statement executed\n"));
    const QScrollBar *bar = pane.textView()->verticalScrollBar();
    // After appending, the view is scrolled to its end.
    EXPECT_EQ(bar->value(), bar->maximum());
}

TEST_F(LogPaneTest, AHiddenPaneCatchesUpWhenShown)
{
    pane.setLoggerController(&logger);
    pane.view()->hide();
    for (int i = 0; i < 400; ++i)
        logger.logStatusUpdate(QStringLiteral("entry %1").arg(i));
    // While hidden the pane takes in nothing new; logged stays at the 3 counted when the logger
    // was attached.
    pane.loggingWasUpdated();
    EXPECT_EQ(pane.logged(), 3);

    pane.view()->show();
    // The notice that the split view's second part became visible makes the pane catch up: 3 + 400
    // = 403.
    NotificationCenter::defaultCenter().postNotification("ContentSplitViewBBecameVisible");
    EXPECT_EQ(pane.logged(), 403);
    const QStringList lines = shownText().split('\n', Qt::SkipEmptyParts);
    // Only the last 300 lines stay shown, entries 100 through 399, with the header gone.
    ASSERT_EQ(lines.size(), 300);
    EXPECT_TRUE(lines.first().endsWith(" entry 100"));
    EXPECT_TRUE(lines.last().endsWith(" entry 399"));
}

TEST_F(LogPaneTest, StoresACopyOfTheLogReplacingAnExistingFile)
{
    pane.setLoggerController(&logger);
    logger.logStatusStart("Connecting");
    QTemporaryDir folder;
    const QString path = folder.filePath("Vorn.log");
    {
        QFile existing(path);
        ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
        existing.write("older contents that must go\n");
    }
    QString error;
    // Storing overwrites any file already at the path.
    ASSERT_TRUE(pane.storeLogFile(path, &error)) << error.toStdString();
    QFile copy(path);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    const QByteArray bytes = copy.readAll();
    EXPECT_FALSE(bytes.contains("older contents"));
    EXPECT_TRUE(bytes.endsWith(" + Connecting\n")); // also what was not flushed yet

    // A folder that does not exist makes storing fail with an error text beginning with the given
    // prefix.
    EXPECT_FALSE(pane.storeLogFile(folder.filePath("missing/folder/Vorn.log"), &error));
    EXPECT_TRUE(error.startsWith("The log file could not be stored: "));
}

TEST_F(LogPaneTest, InterfaceState)
{
    for (int i = 0; i < 100; ++i)
        logger.logStatusUpdate(QStringLiteral("entry %1").arg(i));
    pane.setLoggerController(&logger);
    QVariantMap archive;
    // The archive holds a single entry, a rectangle whose top is past 0 because the 100 entries
    // scrolled the view down.
    pane.encodeInferfaceState(archive);
    EXPECT_EQ(archive.size(), 1);
    EXPECT_GT(archive.first().toRect().top(), 0);
    // The default state scrolls the view back to the top.
    pane.setDefaultInterfaceState();
    EXPECT_EQ(pane.textView()->verticalScrollBar()->value(), 0);
}

TEST_F(LogPaneTest, LooksRight)
{
    logger.logStatusStart("Connecting to Sales");
    logger.logStatusEnd("Connected");
    logger.logStatusStart("Executing SQL Statement");
    logger.logStatusUpdate(
        "select * from customers where name like '%son' and created > now() - interval '1 day' "
        "order by created desc");
    logger.logStatusErrorEnd("Statement failed", "ERROR: column \"created\" does not exist\n  Position: 58");
    pane.setLoggerController(&logger);
    // The screenshot goes to VORN_BUILD_DIR, or to the temporary folder when that is unset; only a
    // successful save is checked.
    const QString path =
        QDir(qEnvironmentVariable("VORN_BUILD_DIR", QDir::tempPath())).filePath("log-pane.png");
    ASSERT_TRUE(window.grab().save(path));
}
