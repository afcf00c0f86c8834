#include "KeystrokeMisses.h"

#include "../support/Callgrind.h"
#include "../support/EditorBenchApplication.h"
#include "../support/SqlScriptBench.h"
#include "TypingEditors.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <valgrind/callgrind.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace KeystrokeMisses
{

namespace
{
using namespace TypingBench;

constexpr int countedKeysPerPlace = 2 * runLength; // typed, then as many Backspaces
constexpr Order orders[] = {Order::KeyByKey, Order::KeyByKeyShuffled, Order::InRuns};
// The SQL editor and the plain editor: the two whose keys are counted.
constexpr int measuredEditors = 2;

QString dumpName(const Place &place, Order order)
{
    return QString("%1|%2").arg(place.name, orderName(order));
}

// In each place the editors type in the order given; only the keys of the measured editor are counted
// (none when it is past the last), dumped under "<place>|<order>".
void typeAtPlaces(std::vector<Editor> &editors, const QString &script, Order order, size_t measured)
{
    for (const Place &place : typingPlaces(script)) {
        for (Editor &editor : editors) {
            placeCaret(*editor.edit, place.position);
            typeKey(*editor.edit, letter(0), Repaint::Asked);
        }
        const int letters = countedKeysPerPlace / 2;
        for (const Turn &turn : typingTurns(editors.size(), countedKeysPerPlace, order)) {
            const Qt::Key key = turn.key < letters ? letter(turn.key + 1) : Qt::Key_Backspace;
            const bool counted = turn.editor == measured;
            if (counted)
                CALLGRIND_TOGGLE_COLLECT;
            typeKey(*editors[turn.editor].edit, key, Repaint::Asked);
            if (counted)
                CALLGRIND_TOGGLE_COLLECT;
        }
        if (measured < editors.size()) {
            const QByteArray name = dumpName(place, order).toUtf8();
            CALLGRIND_DUMP_STATS_AT(name.constData());
        }
        for (Editor &editor : editors)
            typeKey(*editor.edit, Qt::Key_Backspace, Repaint::Asked);
    }
}

// All editors open the script and type at the places in each order.
int child(int argc, char **argv, size_t measured, const QString &connectionType)
{
    EditorBenchApplication application(argc, argv);
    // A blinking caret repaints on a timer, which a slow run under callgrind meets more often.
    QApplication::setCursorFlashTime(0);
    const QString script = typingScript(connectionType);
    TypingEditors typing;
    typing.setColouredDialect(connectionType);
    std::vector<Editor> &editors = typing.editors();
    for (Editor &editor : editors) {
        editor.load(script);
        while (editor.busy())
            QCoreApplication::processEvents();
        editor.edit->viewport()->repaint();
    }
    settle();
    CALLGRIND_START_INSTRUMENTATION;
    // A first pass uncounted: what a place costs only the first time it is typed in (the completion's
    // first interpretation of a statement, lines coloured for the first time) would fall to the first
    // order.
    typeAtPlaces(editors, script, Order::KeyByKey, editors.size());
    for (const Order order : orders)
        typeAtPlaces(editors, script, order, measured);
    return 0;
}

struct PerKey {
    double instructions = 0;
    double firstLevel = 0;  // instruction and data misses of the first level
    double secondLevel = 0; // misses of the second level
};

PerKey perKey(const QMap<QString, double> &events)
{
    const double keys = countedKeysPerPlace;
    return {events.value("Ir") / keys,
            (events.value("I1mr") + events.value("D1mr") + events.value("D1mw")) / keys,
            (events.value("ILmr") + events.value("DLmr") + events.value("DLmw")) / keys};
}

void printRow(const QString &what, const PerKey &ours, const PerKey &plain)
{
    std::printf("| %-34s | %8.0f / %8.0f | %5.2f | %7.0f / %7.0f | %5.2f | %6.0f / %6.0f | %5.2f |\n",
                qPrintable(what), ours.instructions / 1000, plain.instructions / 1000,
                ours.instructions / plain.instructions, ours.firstLevel, plain.firstLevel,
                ours.firstLevel / plain.firstLevel, ours.secondLevel, plain.secondLevel,
                ours.secondLevel / plain.secondLevel);
}

int parent(int argc, char **argv, const QString &connectionType)
{
    QCoreApplication application(argc, argv);
    std::printf("%s (callgrind simulates the caches; the load does not change the counts)\n",
                qPrintable(SqlScriptBench::machineLoad()));
    std::printf("SQL editor's dialect: %s\n",
                connectionType.isEmpty() ? "default" : qPrintable(connectionType));
    std::fflush(stdout);
    QTemporaryDir folder;
    const QDir runs(folder.path());
    if (!runEditorsUnderCallgrind(
            runs, {"--cache-sim=yes", "--I1=32768,8,64", "--D1=49152,12,64", "--LL=524288,8,64"},
            measuredEditors, "--misses", connectionType))
        return 1;
    std::vector<QMap<QString, QMap<QString, double>>> events;
    for (int e = 0; e < measuredEditors; ++e)
        events.push_back(callgrindEventsByTrigger(runs, QString("editor%1.out*").arg(e)));

    const QString script = typingScript(connectionType);
    for (const Order order : orders) {
        std::printf("\n| per key (%d typed, %d Backspace), %s | k instr, ours / plain | x | first-level "
                    "misses, ours / plain | x | second-level misses, ours / plain | x |\n"
                    "|---|---|---|---|---|---|---|\n",
                    countedKeysPerPlace / 2, countedKeysPerPlace / 2, orderName(order));
        PerKey all[measuredEditors];
        for (const Place &place : typingPlaces(script)) {
            const QString name = dumpName(place, order);
            PerKey counts[measuredEditors];
            for (int e = 0; e < measuredEditors; ++e) {
                if (!events[size_t(e)].contains(name)) {
                    std::fprintf(stderr, "No count of %s for editor %d\n", qPrintable(name), e);
                    return 1;
                }
                counts[e] = perKey(events[size_t(e)].value(name));
                const double places = double(typingPlaceNames().size());
                all[e].instructions += counts[e].instructions / places;
                all[e].firstLevel += counts[e].firstLevel / places;
                all[e].secondLevel += counts[e].secondLevel / places;
            }
            printRow(place.name, counts[0], counts[1]);
        }
        printRow("all places, mean per key", all[0], all[1]);
    }
    return 0;
}
} // namespace

int run(int argc, char **argv)
{
    if (argc > 3 && std::strcmp(argv[2], "child") == 0)
        return child(argc, argv, size_t(std::atoi(argv[3])),
                     argc > 4 ? QString::fromLocal8Bit(argv[4]) : QString());
    return parent(argc, argv, argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString());
}

} // namespace KeystrokeMisses
