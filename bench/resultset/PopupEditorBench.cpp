// Opens the grid's popup editor on a 1 MiB text, as F2 on a long cell does: from handing it the text to
// its first screen painted. Three shapes of text: one line of one letter, one line of words, and lines of
// 80 characters. The floor, measured in the same run and turn by turn with the popup, is a plain
// QPlainTextEdit of the same size given the same text without wrapping lines, shown and painted. Prints
// the cold opening, the median of the warm ones and the ratio of the medians to the floor.
// Runs offscreen unless QT_QPA_PLATFORM says otherwise; an argument runs only the shapes whose name holds it.
#include "../support/EditorBenchApplication.h"
#include "../support/SqlScriptBench.h"
#include "resultset/CellEditorControllerViewController.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QTableView>

#include <cstdio>
#include <functional>
#include <vector>

using namespace SqlScriptBench;

namespace
{
constexpr int warmOpenings = 5;
constexpr qsizetype textSize = 1 << 20;

QString oneLetter()
{
    return QString(textSize, u'y');
}

QString words()
{
    QString text;
    while (text.size() < textSize)
        text += QStringLiteral("lorem ipsum dolor sit amet ");
    return text.left(textSize);
}

QString lines()
{
    QString text;
    while (text.size() < textSize)
        text += QString(79, u'z') + u'\n';
    return text.left(textSize);
}

void settle()
{
    QApplication::processEvents();
    QApplication::processEvents();
}

double timed(const std::function<void()> &open, QWidget *shown, QWidget *painted)
{
    QElapsedTimer timer;
    timer.start();
    open();
    shown->show();
    painted->repaint();
    settle();
    return milliseconds(timer.nsecsElapsed());
}
} // namespace

int main(int argc, char **argv)
{
    EditorBenchApplication application(argc, argv);
    QStandardItemModel cells(4, 4);
    QTableView table;
    table.setModel(&cells);
    table.resize(800, 400);
    table.show();
    settle();
    CellEditorControllerViewController popup(&table);
    QPlainTextEdit floor;
    floor.setLineWrapMode(QPlainTextEdit::NoWrap);
    floor.resize(popup.size());

    std::printf("Popup editor on a 1 MiB text, first screen painted (%s)\n", qPrintable(machineLoad()));
    std::printf("%-22s %10s %10s %10s %10s %8s\n", "text", "cold ms", "warm ms", "floor cold", "floor warm",
                "ratio");
    const struct {
        const char *name;
        QString text;
    } shapes[] = {
        {"one letter, one line", oneLetter()}, {"words, one line", words()}, {"80-character lines", lines()}};
    // An argument runs only the shapes whose name holds it (for a profiler).
    const QString only = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    for (const auto &shape : shapes) {
        if (!QString::fromLatin1(shape.name).contains(only))
            continue;
        const auto openPopup = [&] {
            popup.hide();
            floor.hide();
            settle();
            return timed(
                [&] {
                    popup.setStringValue(shape.text);
                    popup.runForTableView(&table, 0, 0, QStringLiteral("note"));
                },
                &popup, popup.textView()->viewport());
        };
        const auto openFloor = [&] {
            popup.hide();
            floor.hide();
            settle();
            return timed([&] { floor.setPlainText(shape.text); }, &floor, floor.viewport());
        };
        const double popupCold = openPopup();
        const double floorCold = openFloor();
        std::vector<double> popupWarm;
        std::vector<double> floorWarm;
        for (int k = 0; k < warmOpenings; ++k) {
            popupWarm.push_back(openPopup());
            floorWarm.push_back(openFloor());
        }
        const Stats popupStats = stats(popupWarm);
        const Stats floorStats = stats(floorWarm);
        std::printf("%-22s %10.1f %10.1f %10.1f %10.1f %8.2f\n", shape.name, popupCold, popupStats.median,
                    floorCold, floorStats.median, popupStats.median / floorStats.median);
    }
    return 0;
}
