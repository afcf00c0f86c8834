// Opens a 10 MB SQL script in the SQL editor (colouring, line numbers, separator lines) and, as floors
// measured in the same run, in a plain QPlainTextEdit and in QPlainTextEdits with a regular-expression
// QSyntaxHighlighter and with one that carries strings and comments over line ends; then types keys in
// a word, at a line end, inside a block comment and inside a string in the middle of the text of each,
// and prints the times and their ratios. Typing a quote or a comment opener changes the colours of the
// text after it: for those it prints the keystroke beside the floors' (median and range of interleaved
// rounds), how long the editor takes to colour what was coloured before, and the longest it keeps the
// event loop busy meanwhile. All editors use the SQL editor's font and size. The editors take turns,
// opening after opening and key after key, so that other work on the machine weighs on all of them
// alike. Runs offscreen unless QT_QPA_PLATFORM says otherwise.
//
// With --dialects [name] it prints only the table per dialect (or for the one named: default,
// PostgreSQL, MariaDB or SQLite): a quote typed in the middle against the
// highlighters, and ordinary keys against the plain editor, in each dialect the SQL editor knows, painted
// as the editor asks and with the whole viewport painted again after each key; below it, for each, the
// same keys key by key with a second plain editor in the SQL editor's place of the turn (what that place
// alone costs a key), and what the SQL editor's keys at or above their 90th percentile in each place do
// (their time split into the key event, the viewport's paint and the work the key posted, and what ran
// in them: the timers that fired, queued calls, shown lines left for the paint to lay out), beside that
// place's p90 of the plain editor.
//
// With --instructions it counts, under valgrind's callgrind, the instructions one keystroke in each
// place costs in each editor (see KeystrokeInstructions): figures that do not move with the load. With
// --misses, the cache misses of a key in the SQL editor and the plain one (see KeystrokeMisses). With
// --after-opener, the keys typed after a quote that opens a string or name (see OpenerKeys). With
// --first-key, the first key typed in the middle right after the script was opened (see FirstKeys). With
// --widest-line, Backspace and letters at the end of the script's widest line (see WidestLineKeys).
#include "../support/EditorBenchApplication.h"
#include "../support/SqlScriptBench.h"
#include "FirstKeys.h"
#include "KeystrokeInstructions.h"
#include "KeystrokeMisses.h"
#include "OpenerKeys.h"
#include "TypingEditors.h"
#include "WidestLineKeys.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

using namespace SqlScriptBench;
using namespace TypingBench;

namespace
{
constexpr int warmOpenings = 3;
constexpr int keystrokesPerPlace = 40; // typed, then as many Backspaces

// Opening: the text goes in and the first screen is painted.
double timeOpening(Editor &editor, const QString &script)
{
    editor.edit->setPlainText(QString());
    settle();
    QElapsedTimer timer;
    timer.start();
    editor.load(script);
    editor.edit->viewport()->repaint();
    settle();
    return milliseconds(timer.nsecsElapsed());
}

// Each editor's first opening apart, then the editors open in turn, round after round.
std::vector<ColdAndWarm> timeOpenings(std::vector<Editor> &editors, const QString &script)
{
    std::vector<ColdAndWarm> openings(editors.size());
    std::vector<std::vector<double>> warm(editors.size());
    for (size_t e = 0; e < editors.size(); ++e)
        openings[e].cold = timeOpening(editors[e], script);
    for (int round = 0; round < warmOpenings; ++round) {
        for (size_t e = 0; e < editors.size(); ++e)
            warm[e].push_back(timeOpening(editors[e], script));
    }
    for (size_t e = 0; e < editors.size(); ++e)
        openings[e].warm = stats(warm[e]);
    return openings;
}

double timeKey(QPlainTextEdit &edit, Qt::Key key, Repaint repaint)
{
    QElapsedTimer timer;
    timer.start();
    typeKey(edit, key, repaint);
    return milliseconds(timer.nsecsElapsed());
}

// Letters typed at the position, then deleted again with Backspace, the editors taking turns in the
// order given (key after key unless said otherwise): the text is as before afterwards. The times of each
// editor's keys, in the order typed.
// With phases, what the coloured editor's keys went to, in the same order.
std::vector<std::vector<double>> typeAndDelete(std::vector<Editor> &editors, qint64 position, Repaint repaint,
                                               Order order = Order::KeyByKey,
                                               std::vector<KeyPhases> *phases = nullptr)
{
    for (Editor &editor : editors)
        placeCaret(*editor.edit, position);
    std::vector<std::vector<double>> times(editors.size(), std::vector<double>(2 * keystrokesPerPlace));
    std::optional<KeyWorkWatch> watch;
    if (phases) {
        phases->assign(2 * keystrokesPerPlace, {});
        watch.emplace();
    }
    for (const Turn &turn : typingTurns(editors.size(), 2 * keystrokesPerPlace, order)) {
        const Qt::Key key = turn.key < keystrokesPerPlace ? letter(turn.key) : Qt::Key_Backspace;
        if (phases && turn.editor == 0) {
            (*phases)[size_t(turn.key)] = typeKeyInPhases(*editors[0].edit, key, repaint, *watch);
            times[0][size_t(turn.key)] = (*phases)[size_t(turn.key)].total();
        } else {
            times[turn.editor][size_t(turn.key)] = timeKey(*editors[turn.editor].edit, key, repaint);
        }
    }
    return times;
}

// The median of the ratios of keys typed side by side.
double pairedRatio(const std::vector<double> &ours, const std::vector<double> &floor)
{
    std::vector<double> ratios;
    for (size_t k = 0; k < ours.size() && k < floor.size(); ++k)
        ratios.push_back(ours[k] / floor[k]);
    return stats(ratios).median;
}

struct Opener {
    double keystroke = 0;    // until painted
    double recoloured = 0;   // until nothing is left to colour again
    double longestStall = 0; // the longest single turn of the event loop meanwhile
};

// Types the opener and waits until its colours are settled, turning the event loop as a user's
// typing would; then deletes it the same way. Reports the worse of the two.
Opener timeOpener(Editor &editor, qint64 position, const QString &opener)
{
    placeCaret(*editor.edit, position);
    Opener worst;
    const auto measure = [&](const std::function<void()> &press) {
        Opener result;
        QElapsedTimer total;
        total.start();
        press();
        result.keystroke = milliseconds(total.nsecsElapsed());
        while (editor.busy()) {
            QElapsedTimer turn;
            turn.start();
            QCoreApplication::processEvents();
            result.longestStall = std::max(result.longestStall, milliseconds(turn.nsecsElapsed()));
        }
        result.recoloured = milliseconds(total.nsecsElapsed());
        worst.keystroke = std::max(worst.keystroke, result.keystroke);
        worst.recoloured = std::max(worst.recoloured, result.recoloured);
        worst.longestStall = std::max(worst.longestStall, result.longestStall);
    };
    measure([&] {
        QTest::keyClicks(editor.edit, opener);
        editor.edit->viewport()->repaint();
        QCoreApplication::processEvents();
    });
    measure([&] {
        for (qsizetype k = 0; k < opener.size(); ++k)
            QTest::keyClick(editor.edit, Qt::Key_Backspace);
        editor.edit->viewport()->repaint();
        QCoreApplication::processEvents();
    });
    return worst;
}

constexpr int openerRounds = 5;

// Each editor's openers, the editors taking turns round after round.
std::vector<std::vector<Opener>> timeOpeners(std::vector<Editor> &editors, qint64 position,
                                             const QString &text)
{
    std::vector<std::vector<Opener>> rounds(editors.size());
    for (int round = 0; round < openerRounds; ++round) {
        for (size_t e = 0; e < editors.size(); ++e)
            rounds[e].push_back(timeOpener(editors[e], position, text));
    }
    return rounds;
}

struct Range {
    double median = 0;
    double low = 0;
    double high = 0;
};

Range range(std::vector<double> samples)
{
    const auto [low, high] = std::minmax_element(samples.begin(), samples.end());
    return {stats(samples).median, *low, *high};
}

// Scrolls through the whole text once, so that all of it has been shown (and, where an editor colours
// what it shows, coloured).
void scrollThrough(QPlainTextEdit &edit)
{
    QScrollBar *bar = edit.verticalScrollBar();
    for (int value = bar->minimum(); value <= bar->maximum(); value += std::max(1, bar->pageStep())) {
        bar->setValue(value);
        edit.viewport()->repaint();
    }
    settle();
}

// A line of a ratio table; the ratios are given where keys were typed side by side (pairedRatio), and
// are those of the figures otherwise.
void printRatio(const char *what, double ours, double plain, double regex, double goal, double xPlain = 0,
                double xRegex = 0)
{
    xPlain = xPlain > 0 ? xPlain : ours / plain;
    xRegex = xRegex > 0 ? xRegex : ours / regex;
    std::printf("| %-34s | %9.3f | %9.3f | %9.3f | %6.2f | %6.2f | %s |\n", what, ours, plain, regex, xPlain,
                xRegex, goal > 0 ? (xPlain <= goal ? "met" : "NOT met") : "-");
}

// One line of an opener table: the keystroke of each editor (median and range of the rounds), the median
// of the ratios of the keys typed side by side, and how long the coloured editor takes to settle.
void printOpener(const char *what, const std::vector<std::vector<Opener>> &rounds)
{
    std::vector<Range> keystrokes;
    for (const std::vector<Opener> &editor : rounds) {
        std::vector<double> times;
        for (const Opener &o : editor)
            times.push_back(o.keystroke);
        keystrokes.push_back(range(times));
    }
    std::vector<double> ratios, settled, stalls;
    for (size_t k = 0; k < rounds[0].size(); ++k) {
        ratios.push_back(rounds[0][k].keystroke / rounds[1][k].keystroke);
        settled.push_back(rounds[0][k].recoloured);
        stalls.push_back(rounds[0][k].longestStall);
    }
    const double xPlain = stats(ratios).median;
    const Range settledRange = range(settled);
    std::printf(
        "| %s | %.3f (%.3f-%.3f) | %.3f (%.3f-%.3f) | %.3f | %.3f | %.2f | %.1f (%.1f-%.1f) | %.3f | %s |\n",
        what, keystrokes[0].median, keystrokes[0].low, keystrokes[0].high, keystrokes[1].median,
        keystrokes[1].low, keystrokes[1].high, keystrokes[2].median, keystrokes[3].median, xPlain,
        settledRange.median, settledRange.low, settledRange.high,
        *std::max_element(stalls.begin(), stalls.end()), xPlain <= keystrokeGoal ? "met" : "NOT met");
}
double percentile90(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return samples.empty() ? 0 : samples[std::min(samples.size() - 1, samples.size() * 9 / 10)];
}

constexpr int dialectRounds = 5;
constexpr Order keystrokeOrders[] = {Order::KeyByKey, Order::KeyByKeyShuffled, Order::InRuns};

// A key of the coloured editor: where it was typed and what its time went to.
struct PlacedKey {
    size_t place;
    KeyPhases phases;
    double plain; // the plain editor's same key
};

// Ordinary keys at every place against the plain editor, in one order of typing and one way of painting:
// per round the median of the paired ratios and the ratio of the 90th percentiles, and each editor's
// median time; every key of ours with its place and phases.
struct Keystrokes {
    Repaint repaint = Repaint::Asked;
    std::vector<double> medians, p90s, oursMs, plainMs;
    std::vector<PlacedKey> keys;

    void addRound(std::vector<Editor> &editors, const std::vector<Place> &places, Order order)
    {
        std::vector<double> ours, plain;
        for (size_t p = 0; p < places.size(); ++p) {
            std::vector<KeyPhases> phases;
            std::vector<std::vector<double>> times =
                typeAndDelete(editors, places[p].position, repaint, order, &phases);
            ours.insert(ours.end(), times[0].begin() + 1, times[0].end());
            plain.insert(plain.end(), times[1].begin() + 1, times[1].end());
            for (size_t k = 1; k < phases.size(); ++k)
                keys.push_back({p, phases[k], times[1][k]});
        }
        medians.push_back(pairedRatio(ours, plain));
        oursMs.push_back(stats(ours).median);
        plainMs.push_back(stats(plain).median);
        p90s.push_back(percentile90(ours) / percentile90(plain));
    }
    bool met() const
    {
        return range(medians).median <= keystrokeGoal && range(p90s).median <= 2 * keystrokeGoal;
    }
    void print() const
    {
        const Range km = range(medians), kp = range(p90s), om = range(oursMs), pm = range(plainMs);
        std::printf(" %.2f (%.2f-%.2f) | %.2f (%.2f-%.2f) | %.3f / %.3f |", km.median, km.low, km.high,
                    kp.median, kp.low, kp.high, om.median, pm.median);
    }
};

// What a set of keys ran besides their edits: how many fired each timer, how many ran queued calls, and
// the mean of the shown lines their key event left for the paint to lay out (lines it laid out itself
// show in its time).
std::string workOf(const std::vector<const PlacedKey *> &keys)
{
    std::map<std::string, int> timers, queued;
    double lines = 0;
    for (const PlacedKey *key : keys) {
        for (const auto &[name, count] : key->phases.work.timers)
            timers[name] += count > 0 ? 1 : 0;
        for (const auto &[name, count] : key->phases.work.queuedCalls)
            queued[name] += count > 0 ? 1 : 0;
        lines += key->phases.work.linesLaidOut;
    }
    const auto counts = [](const std::map<std::string, int> &byName) {
        std::string text;
        for (const auto &[name, count] : byName)
            text += (text.empty() ? "" : ", ") + std::to_string(count) + " (" + name + ")";
        return text.empty() ? std::string("none") : text;
    };
    char rest[96];
    std::snprintf(rest, sizeof rest, "; shown lines left for the paint to lay out, mean %.1f",
                  keys.empty() ? 0.0 : lines / double(keys.size()));
    return "timers fired in " + counts(timers) + "; queued calls to their receiver in " + counts(queued) +
           rest;
}

// Per place, the coloured editor's 90th percentile against the plain editor's, and what its keys at or
// above it do beside all its keys there: the mean time of each phase (see KeyPhases) and the work that
// ran in them (see KeyWork).
void printSlowKeys(const char *dialect, const Keystrokes (&orders)[std::size(keystrokeOrders)])
{
    const std::vector<const char *> placeNames = typingPlaceNames();
    for (size_t place = 0; place < placeNames.size(); ++place) {
        std::vector<const PlacedKey *> keys, slowKeys;
        std::vector<double> ours, plain;
        for (const Keystrokes &order : orders) {
            for (const PlacedKey &key : order.keys) {
                if (key.place != place)
                    continue;
                keys.push_back(&key);
                ours.push_back(key.phases.total());
                plain.push_back(key.plain);
            }
        }
        const double p90 = percentile90(ours);
        KeyPhases slow, all;
        for (const PlacedKey *key : keys) {
            all.key += key->phases.key / double(keys.size());
            all.paint += key->phases.paint / double(keys.size());
            all.posted += key->phases.posted / double(keys.size());
            if (key->phases.total() < p90)
                continue;
            slowKeys.push_back(key);
            slow.key += key->phases.key;
            slow.paint += key->phases.paint;
            slow.posted += key->phases.posted;
        }
        const double n = double(std::max<size_t>(1, slowKeys.size()));
        std::printf(
            "- %s, %s, %s: p90 %.3f ms against the plain editor's %.3f (x%.2f); the %zu keys at or above "
            "it, mean ms: key event %.3f, viewport paint %.3f, posted work %.3f (all %zu keys there: "
            "%.3f, %.3f, %.3f)\n  - what ran in the keys at or above it: %s\n  - in all keys there: %s\n",
            dialect, orders[0].repaint == Repaint::Viewport ? "whole viewport repainted" : "painted as asked",
            placeNames[place], p90, percentile90(plain), p90 / percentile90(plain), slowKeys.size(),
            slow.key / n, slow.paint / n, slow.posted / n, keys.size(), all.key, all.paint, all.posted,
            workOf(slowKeys).c_str(), workOf(keys).c_str());
    }
}

// A second plain editor's keys in the SQL editor's place of the turn against the plain editor's in its own.
void printPlaceAlone(const char *dialect, const Keystrokes &alone)
{
    std::printf("- %s, %s, key by key, a second plain editor in the SQL editor's place: x plain, median "
                "(range) | p90 (range) | ms, it / plain (median) |",
                dialect,
                alone.repaint == Repaint::Viewport ? "whole viewport repainted" : "painted as asked");
    alone.print();
    std::printf("\n");
}

// Per dialect: the quotes typed in the middle against the two highlighters (the worse of typing and
// deleting, as ratios of the same round's keystrokes), and ordinary keys at all places against the plain
// editor (median and 90th percentile of each round). Median and range of the rounds. Ordinary keys are
// typed in three orders: the editors taking turns key by key, so that every key meets caches the other
// editors' keys filled (a key after the desktop did other work), always in the same order (the plain
// editor then always follows ours and finds the Qt code both run warm) and in an order shuffled at every
// key (each editor then follows each of the others about as often); and run by run, as a user types a run of
// keys into one editor (a key right after the last). The quote's goal is measured against the multi-line
// highlighter: it colours what the quote turns into a string, as ours must; the regex one colours only the
// quote's own line, so its ratio is shown beside but sets no goal.
void printDialects(TypingEditors &typing, const QString &script, const char *only = nullptr)
{
    std::vector<Editor> &editors = typing.editors();
    const struct {
        const char *name;
        const char *connectionType;
    } dialects[] = {
        {"default", ""}, {"PostgreSQL", "PostgreSQL"}, {"MariaDB", "MySQL"}, {"SQLite", "SQLite"}};
    std::printf(
        "\n| dialect | quote \" ms (range) | x multi-line (range) | x regex (range) | quote ' ms (range) | "
        "x multi-line (range) | x regex (range) | keystroke x plain, median (range), key by key | keystroke "
        "x plain, p90 (range), key by key | keystroke ms, ours / plain (median), key by key | the same, in "
        "an order shuffled at every key: median | p90 | ms | the same, run by run: median | p90 | ms | "
        "goal x%.1f / x%.1f p90 |\n"
        "|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|\n",
        keystrokeGoal, 2 * keystrokeGoal);
    for (const auto &dialect : dialects) {
        if (only && std::strcmp(only, dialect.name) != 0)
            continue;
        const QString text = std::strcmp(dialect.name, "MariaDB") == 0 ? mariaDbScript(script) : script;
        typing.setColouredDialect(QString::fromLatin1(dialect.connectionType));
        for (Editor &editor : editors) {
            editor.load(text);
            while (editor.busy())
                QCoreApplication::processEvents();
        }
        std::vector<Editor> &standIn = typing.plainInColouredPlace();
        standIn[0].load(text);
        settle();
        const std::vector<Place> places = typingPlaces(text);
        std::vector<double> quoteMs[2], quoteRatios[2], regexRatios[2];
        const QString quotes[] = {QStringLiteral("\""), QStringLiteral("'")};
        for (int q = 0; q < 2; ++q) {
            const std::vector<std::vector<Opener>> rounds =
                timeOpeners(editors, places[0].position, quotes[q]);
            for (size_t k = 0; k < rounds[0].size(); ++k) {
                quoteMs[q].push_back(rounds[0][k].keystroke);
                quoteRatios[q].push_back(rounds[0][k].keystroke / rounds[3][k].keystroke);
                regexRatios[q].push_back(rounds[0][k].keystroke / rounds[2][k].keystroke);
            }
        }
        // Ordinary keys in every order, painted as the editor asks and with the whole viewport painted
        // again, the orders taking turns round after round. The keys' own times beside the ratios: what a
        // user waits for.
        // Beside them, key by key, a second plain editor in the SQL editor's place: the part of the ratio
        // that the place in the turn makes, whatever editor holds it.
        Keystrokes keystrokes[2][std::size(keystrokeOrders)], placeAlone[2];
        for (size_t o = 0; o < std::size(keystrokeOrders); ++o)
            keystrokes[1][o].repaint = Repaint::Viewport;
        placeAlone[1].repaint = Repaint::Viewport;
        for (int round = 0; round < dialectRounds; ++round) {
            for (size_t m = 0; m < std::size(keystrokes); ++m) {
                for (size_t o = 0; o < std::size(keystrokeOrders); ++o)
                    keystrokes[m][o].addRound(editors, places, keystrokeOrders[o]);
                placeAlone[m].addRound(standIn, places, Order::KeyByKey);
            }
        }
        const Range dq = range(quoteMs[0]), dr = range(quoteRatios[0]), dx = range(regexRatios[0]),
                    sq = range(quoteMs[1]), sr = range(quoteRatios[1]), sx = range(regexRatios[1]);
        const bool quotesMet = dr.median <= keystrokeGoal && sr.median <= keystrokeGoal;
        std::printf("| %s | %.3f (%.3f-%.3f) | %.3f (%.3f-%.3f) | %.2f (%.2f-%.2f) | %.3f (%.3f-%.3f) | %.3f "
                    "(%.3f-%.3f) | %.2f (%.2f-%.2f) |",
                    dialect.name, dq.median, dq.low, dq.high, dr.median, dr.low, dr.high, dx.median, dx.low,
                    dx.high, sq.median, sq.low, sq.high, sr.median, sr.low, sr.high, sx.median, sx.low,
                    sx.high);
        // The goal column: the quotes and this mode's keys on the first line, the keys alone on the second.
        for (const auto &mode : keystrokes) {
            const bool viewport = mode[0].repaint == Repaint::Viewport;
            if (viewport)
                std::printf("| %s, whole viewport repainted | | | | | | |", dialect.name);
            bool keysMet = true;
            for (const Keystrokes &order : mode) {
                order.print();
                keysMet = keysMet && order.met();
            }
            std::printf(" %s |\n", (viewport || quotesMet) && keysMet ? "met" : "NOT met");
        }
        for (const Keystrokes &alone : placeAlone)
            printPlaceAlone(dialect.name, alone);
        for (const auto &mode : keystrokes)
            printSlowKeys(dialect.name, mode);
        std::fflush(stdout);
    }
}
} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--instructions") == 0)
        return KeystrokeInstructions::run(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--misses") == 0)
        return KeystrokeMisses::run(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--after-opener") == 0)
        return OpenerKeys::run(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--first-key") == 0)
        return FirstKeys::run(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--widest-line") == 0)
        return WidestLineKeys::run(argc, argv);
    EditorBenchApplication application(argc, argv);
    std::printf("%s\n", qPrintable(machineLoad()));

    const QString script = realScript(scriptBytes);
    std::printf("script: %.2f MB of UTF-8, %lld characters, %lld lines\n\n", script.toUtf8().size() / 1e6,
                qlonglong(script.size()), qlonglong(script.count(u'\n') + 1));

    TypingEditors typing;
    std::vector<Editor> &editors = typing.editors();
    // With --dialects only the table per dialect.
    const bool dialectsOnly = argc > 1 && std::strcmp(argv[1], "--dialects") == 0;
    if (dialectsOnly) {
        printDialects(typing, script, argc > 2 ? argv[2] : nullptr);
        std::printf("\n%s\n", qPrintable(machineLoad()));
        return 0;
    }
    {
        // The process's first large allocations pay for memory it has not touched yet; one opening
        // nobody measures takes that, so that every editor's cold run is its own first opening.
        QPlainTextEdit warmUp;
        warmUp.setPlainText(script);
    }
    settle();

    const std::vector<ColdAndWarm> openings = timeOpenings(editors, script);
    std::printf("| open the 10 MB script, first screen painted | ms, cold | ms, warm median | ms, warm worst "
                "|\n|---|---|---|---|\n");
    for (size_t k = 0; k < editors.size(); ++k)
        std::printf("| %s | %.1f | %.1f | %.1f |\n", editors[k].name, openings[k].cold,
                    openings[k].warm.median, openings[k].warm.worst);

    const std::vector<Place> places = typingPlaces(script);
    for (const Repaint repaint : {Repaint::Viewport, Repaint::Asked}) {
        std::printf(
            "\n| keystroke in the middle (%d typed, %d Backspace), %s | coloured ms | plain ms | regex ms "
            "| x plain | x regex | goal x%.1f |\n|---|---|---|---|---|---|---|\n",
            keystrokesPerPlace, keystrokesPerPlace,
            repaint == Repaint::Viewport ? "whole viewport repainted" : "repainted as the editor asks",
            keystrokeGoal);
        std::vector<double> allOurs, allPlain, allRegex;
        for (const Place &place : places) {
            std::vector<std::vector<double>> times = typeAndDelete(editors, place.position, repaint);
            const double first[] = {times[0].front(), times[1].front(), times[2].front()};
            for (auto &t : times)
                t.erase(t.begin()); // the first key after moving the caret is shown apart
            allOurs.insert(allOurs.end(), times[0].begin(), times[0].end());
            allPlain.insert(allPlain.end(), times[1].begin(), times[1].end());
            allRegex.insert(allRegex.end(), times[2].begin(), times[2].end());
            const Stats ours = stats(times[0]), plainStats = stats(times[1]), regex = stats(times[2]);
            printRatio((QByteArray(place.name) + ", median").constData(), ours.median, plainStats.median,
                       regex.median, keystrokeGoal, pairedRatio(times[0], times[1]),
                       pairedRatio(times[0], times[2]));
            printRatio((QByteArray(place.name) + ", worst").constData(), ours.worst, plainStats.worst,
                       regex.worst, 0);
            printRatio((QByteArray(place.name) + ", first key").constData(), first[0], first[1], first[2], 0);
        }
        printRatio("all places, median", stats(allOurs).median, stats(allPlain).median,
                   stats(allRegex).median, keystrokeGoal, pairedRatio(allOurs, allPlain),
                   pairedRatio(allOurs, allRegex));
    }
    std::printf("\n| open | coloured ms | plain ms | regex ms | x plain | x regex | goal x1.5 |\n"
                "|---|---|---|---|---|---|---|\n");
    printRatio("open, warm median", openings[0].warm.median, openings[1].warm.median, openings[2].warm.median,
               1.5);
    printRatio("open, cold", openings[0].cold, openings[1].cold, openings[2].cold, 0);

    // The openers, once right after opening (little coloured yet) and once after the whole text has
    // been shown (all of it coloured, so all of it to colour again).
    for (const bool shownThrough : {false, true}) {
        if (shownThrough) {
            for (Editor &editor : editors)
                scrollThrough(*editor.edit);
        }
        std::printf(
            "\n| opener in the middle%s, %d rounds | coloured keystroke ms (range) | plain ms (range) | "
            "regex ms | multi-line ms | x plain | coloured settled ms | longest stall ms | goal x%.1f |\n"
            "|---|---|---|---|---|---|---|---|---|\n",
            shownThrough ? ", whole text shown before" : "", openerRounds, keystrokeGoal);
        const struct {
            const char *name;
            QString text;
        } openers[] = {
            {"quote \" (to the end of the text)", QStringLiteral("\"")},
            {"quote ' (to a later quote)", QStringLiteral("'")},
            {"comment opener /*", QStringLiteral("/*")},
        };
        for (const auto &opener : openers)
            printOpener(opener.name, timeOpeners(editors, places[0].position, opener.text));
    }
    printDialects(typing, script);
    std::printf("\n%s\n", qPrintable(machineLoad()));
    return 0;
}
