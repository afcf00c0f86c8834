#include "EditorTestSupport.h"
#include "TypedKeys.h"

#include "editor/SQLEditorLayoutManager.h"
#include "editor/SQLEditorTextStorage.h"
#include "editor/SQLTextView.h"
#include "editor/SQLTextViewCompletion.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <gtest/gtest.h>

#include <QPaintEvent>

#include <algorithm>
#include <memory>
#include <vector>

using namespace EditorTestSupport;

// The separator lines a view keeps from edit to edit (the roles of the blank lines an edit cannot reach
// kept, the rest asked again, no line looked at when the edit reaches no blank line shown) against a
// full recomputation: the lines a paint draws equal those of the same view asking the storage for every
// blank line shown, and those of a second view that loads the text as it stands afterwards; and every
// line that came or went with the edit was painted again. Edits of every kind, in every place that may change
// a blank line's role: typed, deleted, pasted and undone, in strings and comments, blank lines inserted and
// removed inside and between statements, one after another on the same view.

namespace
{

class QueryBreakLinesFollowEditsTest : public ::testing::Test
{
protected:
    void SetUp() override { writeDefaultPreferences(); }

    static std::unique_ptr<SQLTextView> makeView(const QString &dialect)
    {
        auto view = std::make_unique<SQLTextView>();
        view->completion().setSuggestsWhileTyping(false);
        view->setShowQueryBreaks(true);
        view->textStorage()->setDialectForConnectionType(dialect);
        view->resize(700, 900); // every line of the scripts shown
        view->show();
        QCoreApplication::processEvents();
        return view;
    }

    static void load(SQLTextView &view, const QString &text)
    {
        view.textStorage()->replaceContents(text);
        view.viewport()->repaint();
        QCoreApplication::processEvents();
    }
};

// One edit: the caret goes to the text's first occurrence of the anchor (plus the offset; a selection
// over the given length), then the keys are typed, the text pasted or the last edit undone.
struct Step {
    const char *anchor;
    int offset;
    QString keys; // as typeKeys types them
    QString pasted = QString();
    int selected = 0;
    bool undo = false;
};

void perform(SQLTextView &view, const Step &step)
{
    if (step.undo) {
        view.undo();
        return;
    }
    const QString text = view.textStorage()->string();
    const qsizetype at = text.indexOf(QLatin1String(step.anchor));
    ASSERT_GE(at, 0) << step.anchor;
    view.setSelectedRange(int(at + step.offset), step.selected);
    typeKeys(&view, step.keys);
    if (!step.pasted.isNull()) {
        QApplication::clipboard()->setText(step.pasted);
        view.paste();
    }
}

// The numbers of the blank lines whose separator lines are given.
std::vector<int> endingBlankLines(SQLTextView &view, const std::vector<QLineF> &lines)
{
    std::vector<int> numbers;
    for (const QLineF &line : lines)
        numbers.push_back(view.cursorForPosition(QPoint(0, int(line.y1()))).blockNumber());
    return numbers;
}

// The statement each position of the text belongs to, as the commands that take the statement at the
// caret read it.
std::vector<std::pair<qint64, qint64>> statementsAt(const SQLEditorTextStorage &storage)
{
    std::vector<std::pair<qint64, qint64>> statements;
    for (qint64 at = 0; at <= storage.length(); ++at) {
        TextRange statement{TextRange::NotFound, 0};
        storage.parsedComponentsBetweenQuerySeparatorsAroundLocation(at, &statement);
        statements.emplace_back(statement.location, statement.length);
    }
    return statements;
}

class PaintRecorder : public QObject
{
public:
    explicit PaintRecorder(QWidget *widget) { widget->installEventFilter(this); }
    QRegion painted;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent *>(event)->region();
        return false;
    }
};

const QString postgreSQLScript = QStringLiteral("SELECT id\n"
                                                "  FROM customers\n"
                                                "\n"
                                                " WHERE id = 1;\n"
                                                "\n"
                                                "-- the orders\n"
                                                "SELECT 'a;\n"
                                                "\n"
                                                "b' AS text\n"
                                                "  FROM orders;\n"
                                                "\n"
                                                "/* a comment\n"
                                                "\n"
                                                "   over a blank line */\n"
                                                "UPDATE orders SET status = 'x'\n"
                                                "\n"
                                                "-- then the sessions\n"
                                                "DELETE FROM sessions\n"
                                                "\n"
                                                "\n"
                                                "INSERT INTO t (a)\n"
                                                "\n"
                                                "VALUES (1);\n"
                                                "SELECT 3");

const QString mariaDbScript = QStringLiteral("DELIMITER //\n"
                                             "CREATE PROCEDURE p()\n"
                                             "BEGIN\n"
                                             "  SELECT 1;\n"
                                             "\n"
                                             "  SELECT 2;\n"
                                             "END //\n"
                                             "DELIMITER ;\n"
                                             "\n"
                                             "SELECT 3\n"
                                             "\n"
                                             "SELECT 4");

} // namespace

TEST_F(QueryBreakLinesFollowEditsTest, KeptLinesEqualAFullRecomputationAfterEveryEdit)
{
    const struct {
        const char *name;
        const char *dialect;
        const QString &script;
        std::vector<Step> steps;
    } cases[] = {
        {"letters typed and deleted in a word",
         "PostgreSQL",
         postgreSQLScript,
         {{"customers", 3, "xy"}, {"cusxy", 5, "\b\b"}}},
        {"a WHERE typed below a comment below a blank line that ended a statement, and deleted",
         "PostgreSQL",
         postgreSQLScript,
         {{"DELETE FROM", 0, "WHERE x AND "}, {"DELETE FROM", 0, QString(12, u'\b')}}},
        {"the end of the first word after a comment after a blank line changed",
         "PostgreSQL",
         postgreSQLScript,
         {{"DELETE FROM", 6, "S"}, {"DELETES", 7, "\b"}}},
        {"the first word after a blank line changed",
         "PostgreSQL",
         postgreSQLScript,
         {{"WHERE id", 1, "\x7f\x7f\x7f\x7f"}, {"id = 1", 0, "ORDER BY "}}},
        {"a parenthesis opened above blank lines, and closed",
         "PostgreSQL",
         postgreSQLScript,
         {{"status = 'x'", 12, " AND ("}, {"VALUES (1)", 10, ")"}}},
        {"a separator deleted and typed again",
         "PostgreSQL",
         postgreSQLScript,
         {{"id = 1;", 7, "\b"}, {"id = 1", 6, ";"}}},
        {"blank lines inserted inside a statement",
         "PostgreSQL",
         postgreSQLScript,
         {{"SELECT id", 9, "\n\n"}, {"FROM orders", 0, "\n"}}},
        {"a blank line removed between statements, and one inserted",
         "PostgreSQL",
         postgreSQLScript,
         {{"-- then", 0, "\b"}, {"DELETE FROM sessions", 20, "\n"}}},
        {"a blank line removed inside a statement",
         "PostgreSQL",
         postgreSQLScript,
         {{"VALUES (1)", 0, "\b"}}},
        {"a quote opened before the rest, typed on in, and deleted",
         "PostgreSQL",
         postgreSQLScript,
         {{"-- the orders", 0, "'"}, {"-- the orders", 0, "ab"}, {"ab-- the", 2, "\b\b\b"}}},
        {"typed inside a string over a blank line",
         "PostgreSQL",
         postgreSQLScript,
         {{"'a;", 3, "xx\n"}, {"b' AS", 0, "\b\b"}}},
        {"typed inside a comment, which then ends before its blank line",
         "PostgreSQL",
         postgreSQLScript,
         {{"a comment", 2, "xy"}, {"a xycomment", 11, " */"}, {"comment */", 10, "\b\b\b"}}},
        {"typed inside a comment over a blank line, on that blank line, then undone",
         "PostgreSQL",
         postgreSQLScript,
         {{"over a blank", 5, "xy"}, {"comment\n\n", 8, "z"}, {"", 0, "", QString(), 0, true}}},
        {"a comment opened before blank lines",
         "PostgreSQL",
         postgreSQLScript,
         {{"UPDATE orders", 0, "/* "}, {"/* UPDATE", 0, "\x7f\x7f\x7f"}}},
        {"statements with a blank line pasted, then undone",
         "PostgreSQL",
         postgreSQLScript,
         {{"SELECT 3", 8, "", ";\n\nSELECT 4\n\nWHERE 1"}, {"", 0, "", QString(), 0, true}}},
        {"a selection over a blank line replaced by typing, then undone",
         "PostgreSQL",
         postgreSQLScript,
         {{"customers", 0, "x", QString(), 17}, {"", 0, "", QString(), 0, true}}},
        {"a selection over blank lines between statements pasted over",
         "PostgreSQL",
         postgreSQLScript,
         {{"'x'", 3, "", "\n\nSELECT (\n\n", 44}}},
        {"typed in a procedure under a DELIMITER of its own",
         "MySQL",
         mariaDbScript,
         {{"SELECT 1", 9, "\b"}, {"SELECT 2", 0, "\b"}, {"", 0, "", QString(), 0, true}}},
        {"the script's own delimiter deleted after END",
         "MySQL",
         mariaDbScript,
         {{"END //", 6, "\b\b"}, {"SELECT 4", 0, "WHERE "}}},
        {"typed in the default dialect",
         "",
         postgreSQLScript,
         {{"SELECT 3", 0, "UNION "}, {"WHERE id", 0, "\n\n"}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<SQLTextView> view = makeView(c.dialect);
        load(*view, c.script);
        // One key first, as a user's first key after opening: what follows keeps the lines it found.
        perform(*view, {"", 0, " \b"});
        const std::unique_ptr<SQLTextView> reference = makeView(c.dialect);
        for (size_t s = 0; s < c.steps.size(); ++s) {
            SCOPED_TRACE("step " + std::to_string(s + 1));
            SQLEditorLayoutManager &layout = view->layoutManager();
            const std::vector<QLineF> before = layout.queryBreakLines(*view);
            PaintRecorder recorder(view->viewport());
            perform(*view, c.steps[s]);
            if (::testing::Test::HasFatalFailure())
                return;
            QCoreApplication::processEvents();
            const std::vector<QLineF> painted = layout.paintedQueryBreakLines(*view);
            const std::vector<QLineF> after = layout.queryBreakLines(*view);
            EXPECT_EQ(endingBlankLines(*view, painted), endingBlankLines(*view, after));
            for (const auto &[from, to] : {std::pair(&before, &after), std::pair(&after, &before)}) {
                for (const QLineF &line : *from) {
                    if (std::find(to->begin(), to->end(), line) == to->end()) {
                        EXPECT_TRUE(recorder.painted.contains(line.center().toPoint()))
                            << "the separator line at " << line.y1() << " was not painted again";
                    }
                }
            }
            load(*reference, view->textStorage()->string());
            EXPECT_EQ(endingBlankLines(*view, painted),
                      endingBlankLines(*reference, reference->layoutManager().queryBreakLines(*reference)))
                << view->textStorage()->string().toStdString();
            EXPECT_EQ(statementsAt(*view->textStorage()), statementsAt(*reference->textStorage()));
        }
    }
}

// A quote typed before the rest of a long script turns every later literal inside out; the rest is
// scanned once typing pauses. The lines the view shows are kept or asked as far as it shows, and the
// rest still waits after the quote and the keys typed after it.
TEST_F(QueryBreakLinesFollowEditsTest, AQuoteBeforeTheRestLeavesTheRestWaiting)
{
    QString script;
    for (int k = 0; k < 3000; ++k)
        script += QStringLiteral("insert into t values (%1, 'a;b');\nselect f('e;') from u\n\n").arg(k);
    for (const char *dialect : {"", "PostgreSQL", "MySQL", "SQLite"}) {
        SCOPED_TRACE(dialect);
        const std::unique_ptr<SQLTextView> view = makeView(dialect);
        load(*view, script);
        view->setSelectedRange(int(script.indexOf(QLatin1String("select f"), script.size() / 2)), 0);
        view->centerCursor();
        QTest::keyClicks(view.get(), "x\b"); // the lines as shown here are kept
        QCoreApplication::processEvents();
        QTest::keyClicks(view.get(), "'");
        EXPECT_TRUE(view->textStorage()->scanPending()) << "after the quote";
        QTest::keyClicks(view.get(), "ab");
        EXPECT_TRUE(view->textStorage()->scanPending()) << "after the keys typed in it";
        QTest::keyClicks(view.get(), "\b\b\b");
        EXPECT_TRUE(view->textStorage()->scanPending()) << "after the quote deleted";
    }
}

// Lines switched off while the text was edited, then on again: the first key after that changes a blank
// line's role, and its line is painted away.
TEST_F(QueryBreakLinesFollowEditsTest, LinesSwitchedOnAgainFollowTheNextKey)
{
    const std::unique_ptr<SQLTextView> view = makeView("PostgreSQL");
    load(*view, postgreSQLScript);
    view->setShowQueryBreaks(false);
    perform(*view, {"customers", 3, "x\b"});
    view->setShowQueryBreaks(true);
    view->viewport()->repaint();
    QCoreApplication::processEvents();
    const std::vector<QLineF> before = view->layoutManager().queryBreakLines(*view);
    PaintRecorder recorder(view->viewport());
    perform(*view, {"DELETE FROM", 6, "S"});
    QCoreApplication::processEvents();
    const std::vector<QLineF> after = view->layoutManager().queryBreakLines(*view);
    ASSERT_EQ(after.size() + 1, before.size());
    for (const QLineF &line : before) {
        if (std::find(after.begin(), after.end(), line) == after.end()) {
            EXPECT_TRUE(recorder.painted.contains(line.center().toPoint()));
        }
    }
}
