// Opens the grid's popup editor on a 1 MiB text, as F2 on a long cell does, three shapes of text: one line
// of one letter, one line of words with emoji, and lines of 80 characters with mixed line ends. Three
// figures per opening: the window shown with its first screen painted, the whole value in the editor and
// painted, and the longest the event loop was held meanwhile (what the user feels as a frozen window).
// The floor, measured in the same run and turn by turn with the popup, is a plain QPlainTextEdit of the
// same size given the same text, shown and painted: it shows nothing before it has laid out everything.
// Prints the cold opening and the median and range of the warm ones beside the floor's, and the ratios.
// Runs offscreen unless QT_QPA_PLATFORM says otherwise; an argument runs only the shapes whose name holds it.
#include "../support/EditorBenchApplication.h"
#include "../support/SqlScriptBench.h"
#include "resultset/CellEditorControllerViewController.h"
#include "resultset/ValueTextEdit.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <vector>

using namespace SqlScriptBench;

namespace
{
constexpr int warmOpenings = 7;
constexpr qsizetype textSize = 1 << 20;

QString oneLetter()
{
    return QString(textSize, u'y');
}

QString words()
{
    QString text;
    while (text.size() < textSize)
        text += QStringLiteral("lorem ipsum dolor \U0001F600 sit amet ");
    return text.left(textSize);
}

QString lines()
{
    static const QString ends[] = {"\n", "\r\n", "\r"};
    QString text;
    for (int k = 0; text.size() < textSize; ++k)
        text += QString(78, u'z') + ends[k % 3];
    return text.left(textSize);
}

void settle()
{
    QApplication::processEvents();
    QApplication::processEvents();
}

// The longest time between two turns of the event loop since begin(), the work done before the first
// turn included.
class StallWatch
{
public:
    StallWatch()
    {
        ticks_.setInterval(0);
        QObject::connect(&ticks_, &QTimer::timeout, [this] { tick(); });
    }
    void begin()
    {
        longest_ = 0;
        clock_.start();
        last_ = 0;
        ticks_.start();
    }
    double end()
    {
        tick();
        ticks_.stop();
        return milliseconds(longest_);
    }

private:
    void tick()
    {
        const qint64 now = clock_.nsecsElapsed();
        longest_ = std::max(longest_, now - last_);
        last_ = now;
    }

    QTimer ticks_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 longest_ = 0;
};

struct Opening {
    double shown = 0;
    double whole = 0;
    double stall = 0;
};

struct Figures {
    std::vector<double> shown, whole, stall;
    void add(const Opening &opening)
    {
        shown.push_back(opening.shown);
        whole.push_back(opening.whole);
        stall.push_back(opening.stall);
    }
};

QString medianAndRange(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return QString::asprintf("%.1f (%.1f-%.1f)", samples[samples.size() / 2], samples.front(),
                             samples.back());
}

double median(std::vector<double> samples)
{
    return stats(std::move(samples)).median;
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
    // Without wrapping: wrapping one line of a million letters at words takes minutes.
    floor.setLineWrapMode(QPlainTextEdit::NoWrap);
    floor.resize(popup.size());
    StallWatch watch;

    const auto openPopup = [&](const QString &text) {
        popup.hide();
        floor.hide();
        settle();
        Opening opening;
        QElapsedTimer clock;
        clock.start();
        watch.begin();
        popup.setStringValue(text);
        popup.runForTableView(&table, 0, 0, QStringLiteral("note"));
        popup.textView()->viewport()->repaint();
        opening.shown = milliseconds(clock.nsecsElapsed());
        while (popup.textView()->isFilling())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        popup.textView()->viewport()->repaint();
        settle();
        opening.whole = milliseconds(clock.nsecsElapsed());
        opening.stall = watch.end();
        return opening;
    };
    const auto openFloor = [&](const QString &text) {
        popup.hide();
        floor.hide();
        settle();
        Opening opening;
        QElapsedTimer clock;
        clock.start();
        watch.begin();
        floor.setPlainText(text);
        floor.show();
        floor.viewport()->repaint();
        settle();
        opening.shown = opening.whole = milliseconds(clock.nsecsElapsed());
        opening.stall = watch.end();
        return opening;
    };

    std::printf("Popup editor on a 1 MiB text: median (range) of %d warm openings, ms (%s)\n", warmOpenings,
                qPrintable(machineLoad()));
    std::printf("%-22s %-7s %10s %22s %22s %22s\n", "text", "editor", "cold shown", "shown", "whole",
                "longest stall");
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
        const Opening popupCold = openPopup(shape.text);
        const Opening floorCold = openFloor(shape.text);
        Figures popupWarm;
        Figures floorWarm;
        for (int k = 0; k < warmOpenings; ++k) {
            popupWarm.add(openPopup(shape.text));
            floorWarm.add(openFloor(shape.text));
        }
        std::printf("%-22s %-7s %10.1f %22s %22s %22s\n", shape.name, "popup", popupCold.shown,
                    qPrintable(medianAndRange(popupWarm.shown)), qPrintable(medianAndRange(popupWarm.whole)),
                    qPrintable(medianAndRange(popupWarm.stall)));
        std::printf("%-22s %-7s %10.1f %22s %22s %22s\n", "", "floor", floorCold.shown,
                    qPrintable(medianAndRange(floorWarm.shown)), qPrintable(medianAndRange(floorWarm.whole)),
                    qPrintable(medianAndRange(floorWarm.stall)));
        std::printf("%-22s %-7s %10s %22.2f %22.2f %22.2f\n", "", "ratio", "",
                    median(popupWarm.shown) / median(floorWarm.shown),
                    median(popupWarm.whole) / median(floorWarm.whole),
                    median(popupWarm.stall) / median(floorWarm.stall));
    }
    return 0;
}
