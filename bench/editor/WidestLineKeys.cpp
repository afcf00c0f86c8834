/*
 * Measures how fast a SQL editor and a plain editor answer keys typed at the end of a script's
 * widest line, printing a table of each key's latency and event-loop gap beside a frame-time goal.
 * withWidestLine builds the text and the caret position once. run loads it into both editors,
 * types one unmeasured pair in each, then runs round for each editor in turn, which posts
 * alternating Backspace and letter keys through LoopDriver and files each sample under its key in
 * that editor's Samples. percentile turns the gathered latencies into the median, 90th percentile
 * and worst figures.
 */
#include "WidestLineKeys.h"

#include "../support/EditorBenchApplication.h"
#include "../support/SqlScriptBench.h"
#include "LoopDriver.h"
#include "TypingEditors.h"

#include <QApplication>
#include <QPlainTextEdit>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace WidestLineKeys
{

namespace
{
using namespace SqlScriptBench;
using namespace TypingBench;

// Each pair deletes one letter and types it back, so every round ends with the line at its first
// width and the same lineEnd stays valid for the next round.
constexpr int pairsPerRound = 6; // Backspace and a letter, so many times

enum Key { Narrower, Wider, KeyCount };
const char *const keyNames[KeyCount] = {"Backspace (the widest line narrower)", "letter (wider again)"};

// One per editor, gathered over all rounds: every key's latency, and only the largest gap seen for
// each key.
struct Samples {
    std::vector<double> latencies[KeyCount];
    double gap[KeyCount] = {};
};

// The script with a comment line wider than any of its lines in the middle, and where that line ends.
std::pair<QString, qint64> withWidestLine(const QString &script)
{
    qsizetype longest = 0;
    for (qsizetype start = 0; start < script.size();) {
        qsizetype end = script.indexOf(u'\n', start);
        end = end < 0 ? script.size() : end;
        longest = std::max(longest, end - start);
        start = end + 1;
    }
    // With no newline after the halfway point, indexOf gives -1 and the line goes in at offset 0.
    const qsizetype middle = script.indexOf(u'\n', script.size() / 2) + 1;
    const QString line = QStringLiteral("-- ") + QString(longest + 40, u'x');
    QString text = script;
    text.insert(middle, line + u'\n');
    // For "ab\ncdef\ng": longest 4, middle 8, a line of 3 + 44 characters, so the caret offset is
    // 55, just before the inserted newline.
    return {text, middle + line.size()};
}

void round(Editor &editor, qint64 lineEnd, Samples *samples)
{
    QPlainTextEdit &edit = *editor.edit;
    placeCaret(edit, lineEnd);
    std::vector<std::function<void()>> keys;
    for (int k = 0; k < pairsPerRound; ++k) {
        keys.push_back([&edit] { postKey(edit, Qt::Key_Backspace, QString()); });
        keys.push_back([&edit] { postKey(edit, Qt::Key_X, QStringLiteral("x")); });
    }
    LoopDriver driver(edit, editor.busy);
    const std::vector<Sample> run = driver.run(keys);
    for (size_t k = 0; k < run.size(); ++k) {
        // Keys were pushed Backspace first, so even samples are Backspaces; this needs run to give
        // one sample per key in posting order.
        const Key key = k % 2 == 0 ? Narrower : Wider;
        samples->latencies[key].push_back(run[k].latency);
        samples->gap[key] = std::max(samples->gap[key], run[k].gap);
    }
}

double percentile(std::vector<double> samples, int percent)
{
    if (samples.empty())
        return 0;
    std::sort(samples.begin(), samples.end());
    // The index is clamped to the last element. With 30 samples, 50 picks index 15, 90 picks index
    // 27, and 100 picks 30, clamped to 29, the worst.
    return samples[std::min(samples.size() - 1, samples.size() * size_t(percent) / 100)];
}

} // namespace

int run(int argc, char **argv)
{
    EditorBenchApplication application(argc, argv);
    // Only keys repaint the view: a blinking caret would paint between them.
    QApplication::setCursorFlashTime(0);
    // A second argument that is zero, negative or not a number still gives one round.
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    std::printf("%s, platform %s\n", qPrintable(machineLoad()), qPrintable(QGuiApplication::platformName()));
    const auto [text, lineEnd] = withWidestLine(realScript(scriptBytes));
    std::printf("keys at the end of the widest line, in the middle of a %.1f MB script of %lld lines, %d "
                "rounds of %d Backspaces and letters, one every %lld ms; ms as median / p90 / worst of the "
                "rounds' keys; gap: the longest the event loop was held (goal: every key and gap of the SQL "
                "editor <= %.0f ms)\n\n",
                text.toUtf8().size() / 1e6, qlonglong(text.count(u'\n') + 1), rounds, pairsPerRound,
                typingIntervalNs / 1000000, frameMs);
    std::printf(
        "| key | SQL editor ms | plain ms | x plain (median) | longest gap ms, ours / plain | goal |\n"
        "|---|---|---|---|---|---|\n");
    TypingEditors typing;
    std::vector<Editor> &all = typing.editors();
    Editor *editors[] = {&all[0], &all[1]}; // the SQL editor and the plain one
    for (Editor *editor : editors) {
        editor->load(text);
        while (editor->busy())
            QCoreApplication::processEvents();
    }
    settle();
    // The first key at a place after opening moves the text's gap there (the first-key table shows
    // that key): one key deleted and typed again there first, unmeasured.
    for (Editor *editor : editors) {
        // Backspace then the letter leaves the text as it was, so measured rounds start from the
        // same text as the warm-up.
        placeCaret(*editor->edit, lineEnd);
        typeKey(*editor->edit, Qt::Key_Backspace, Repaint::Asked);
        typeKey(*editor->edit, Qt::Key_X, Repaint::Asked);
    }
    Samples samples[std::size(editors)];
    for (int r = 0; r < rounds; ++r) {
        for (size_t n = 0; n < std::size(editors); ++n) {
            // Round 0 runs the SQL editor first and round 1 the plain one, so each editor goes
            // first in every other round.
            const size_t e = (size_t(r) + n) % std::size(editors);
            round(*editors[e], lineEnd, &samples[e]);
        }
    }
    bool allMet = true;
    for (int k = 0; k < KeyCount; ++k) {
        const std::vector<double> &ours = samples[0].latencies[k], &plain = samples[1].latencies[k];
        // The goal is judged on the SQL editor alone: its worst key and its longest gap for that
        // key, both within a frame.
        const bool met = percentile(ours, 100) <= frameMs && samples[0].gap[k] <= frameMs;
        allMet = allMet && met;
        std::printf("| %s | %.3f / %.3f / %.3f | %.3f / %.3f / %.3f | %.2f | %.1f / %.1f | %s |\n",
                    keyNames[k], percentile(ours, 50), percentile(ours, 90), percentile(ours, 100),
                    percentile(plain, 50), percentile(plain, 90), percentile(plain, 100),
                    percentile(ours, 50) / percentile(plain, 50), samples[0].gap[k], samples[1].gap[k],
                    met ? "met" : "NOT met");
    }
    std::printf("\nall goals %s\n%s\n", allMet ? "met" : "NOT met", qPrintable(machineLoad()));
    // The exit status is 0 even when a goal is not met; the printed table is the only result.
    return 0;
}

} // namespace WidestLineKeys
