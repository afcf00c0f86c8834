// Where the real program's assistants and auxiliary windows stand, on a private X desktop with openbox,
// driven with real keys only, each pressed once: the Import Assistant, opened from the File menu on a
// tab that shows a table, has that table chosen and keeps its size and its buttons' places from page to
// page, forward and back; the Query History opens beside a first window that leaves no room beside it
// without hiding the window's toolbar or its info column. Screens are saved in the build folder as
// "tests/AuxiliaryWindows-*.png".
#include "ProgramHome.h"
#include "WaitFor.h"
#include "XvfbDesktop.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include <ostream>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QRect &rect, std::ostream *out)
{
    *out << rect.width() << "x" << rect.height() << " at " << rect.x() << "," << rect.y();
}
QT_END_NAMESPACE

namespace
{

constexpr int startMs = 90000;

class AuxiliaryWindowsUnderXTest : public ::testing::Test
{
protected:
    explicit AuxiliaryWindowsUnderXTest(QSize screen = QSize(1920, 1080)) : desktop({true, screen}) {}

    void SetUp() override { ASSERT_TRUE(desktop.error().isEmpty()) << desktop.error().toStdString(); }
    void TearDown() override { save("last"); }

    // Starts the program on the home's document and waits for its window and its connection.
    quint64 startConnected()
    {
        vorn = desktop.startVorn(home.path(), {home.documentPath()});
        const quint64 window = desktop.waitForWindow("demo\\.sql", startMs);
        VORN_WAIT_UNTIL(home.logsHold("Connected with demo.db"), startMs);
        EXPECT_TRUE(home.logsHold("Connected with demo.db")) << "not connected";
        return window;
    }

    quint64 waitForOwnWindow(const QString &title, int timeoutMs = 30000) const
    {
        return desktop.waitForWindowOf(vorn->processId(), title, timeoutMs);
    }

    QImage shot(const QRect &area) const { return desktop.screenshot().copy(area); }

    void save(const QString &name) const
    {
        desktop.screenshot().save(qEnvironmentVariable("VORN_BUILD_DIR") + "/tests/AuxiliaryWindows-" + name +
                                  ".png");
    }

    // Made first, removed last: the desktop ends the program before its home goes.
    ProgramHome home;
    XvfbDesktop desktop;
    QProcess *vorn = nullptr;
};

// A small screen, narrower than the Import Assistant would like to be.
class AuxiliaryWindowsOnASmallScreenUnderXTest : public AuxiliaryWindowsUnderXTest
{
protected:
    AuxiliaryWindowsOnASmallScreenUnderXTest() : AuxiliaryWindowsUnderXTest(QSize(1024, 768)) {}
};

} // namespace

// A timetable of bus stops, as a transport authority publishes it, as a CSV and as a workbook saved by
// openpyxl: long column and sheet names, and dates and times that the mapping page offers several
// formats for. The table it goes into is open in the tab. The screen leaves the window less room than
// its pages ask for.
TEST_F(AuxiliaryWindowsOnASmallScreenUnderXTest, TheImportAssistantKeepsOneSizeAndTakesTheTableOfTheTab)
{
    ASSERT_TRUE(home.make("demo", "Demo",
                          "create table bus_stop_departures (stop_identifier integer, "
                          "stop_name_as_shown_on_the_timetable text, "
                          "first_scheduled_departure_timestamp_in_local_time_of_the_stop text, "
                          "municipality_of_the_stop text);")
                    .isEmpty());
    const QString csv = home.filePath("bus_stop_departures_2024_autumn_timetable.csv");
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("stop_identifier,stop_name_as_shown_on_the_timetable,first_scheduled_departure_timestamp_in_"
               "local_time_of_the_stop,"
               "municipality_of_the_stop\r\n"
               "1001,Central Station Platform 4,2024-09-02 05:47:00,Utrecht\r\n"
               "1002,\"Jaarbeursplein, east side\",2024-09-02 05:52:30,Utrecht\r\n"
               "1003,Papendorp Business Park,2024-09-02 06:04:15,Utrecht\r\n");
    file.close();
    const QString workbook = home.filePath("bus_stop_departures_2024_autumn_timetable.xlsx");
    QProcess python;
    python.start("/usr/bin/python3", {"-c", R"py(
import datetime, sys, openpyxl
book = openpyxl.Workbook()
sheet = book.active
sheet.title = "Autumn timetable (weekdays)"
sheet.append(["stop_identifier", "stop_name_as_shown_on_the_timetable",
              "first_scheduled_departure_timestamp_in_local_time_of_the_stop", "municipality_of_the_stop"])
sheet.append([1001, "Central Station Platform 4", datetime.datetime(2024, 9, 2, 5, 47), "Utrecht"])
sheet.append([1002, "Jaarbeursplein, east side", datetime.datetime(2024, 9, 2, 5, 52, 30), "Utrecht"])
book.create_sheet("Saturdays, Sundays and public holidays")
book.save(sys.argv[1])
)py",
                                      workbook});
    ASSERT_TRUE(python.waitForFinished(60000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();

    const quint64 window = startConnected();
    ASSERT_NE(window, 0u);
    // The table opened from the browser: its name becomes the tab's.
    ASSERT_TRUE(desktop.focus(window));
    ASSERT_TRUE(desktop.key("ctrl+alt+b"));
    ASSERT_TRUE(desktop.type("bus"));
    ASSERT_TRUE(desktop.key("Down"));
    ASSERT_WAIT_FOR_MS(desktop.windowName(window).startsWith("bus_stop_departures "), 30000);

    const struct {
        const char *kind;
        QString path;
    } files[] = {{"csv", csv}, {"xlsx", workbook}};
    for (const auto &source : files) {
        SCOPED_TRACE(source.kind);
        // File > Import…
        ASSERT_TRUE(desktop.focus(window));
        ASSERT_TRUE(desktop.key("alt+f"));
        ASSERT_TRUE(desktop.handledEvents(window));
        ASSERT_TRUE(desktop.key("i"));
        const quint64 assistant = waitForOwnWindow("Import Assistant");
        ASSERT_NE(assistant, 0u) << "no Import Assistant";
        ASSERT_TRUE(desktop.waitForFocus(assistant));
        const QRect opened = desktop.windowGeometry(assistant);
        // The forward button at the window's bottom right, disabled while no file is chosen.
        const QRect forward(opened.right() - 110, opened.bottom() - 42, 108, 40);
        const QImage disabledForward = shot(forward);

        // Select File… has the keyboard; the file is named in the dialog's field.
        ASSERT_TRUE(desktop.key("space"));
        const quint64 dialog = waitForOwnWindow("Select file to import");
        ASSERT_NE(dialog, 0u) << "no file dialog";
        ASSERT_TRUE(desktop.waitForFocus(dialog));
        ASSERT_TRUE(desktop.type(source.path));
        ASSERT_TRUE(desktop.key("Return"));
        ASSERT_TRUE(desktop.waitForFocus(assistant));
        // With the file read and the tab's table chosen, Next may be used.
        ASSERT_WAIT_FOR_MS(shot(forward) != disabledForward, 30000);
        ASSERT_TRUE(desktop.handledEvents(assistant));
        save(QString("import-source-") + source.kind);
        const QRect first = desktop.windowGeometry(assistant);
        EXPECT_GE(first.width(), opened.width()) << "the window never shrinks";
        EXPECT_GE(first.height(), opened.height()) << "the window never shrinks";
        // From Select File… to the table's pop-up, where Return goes to the window's Next.
        ASSERT_TRUE(desktop.key("Tab"));

        // Forward to the overview with Return, back to the first page with Ctrl+Left.
        const struct {
            const char *name;
            const char *key;
        } steps[] = {{"file-format", "Return"},
                     {"column-mapping", "Return"},
                     {"options", "Return"},
                     {"overview", "Return"},
                     {"options-again", "ctrl+Left"},
                     {"column-mapping-again", "ctrl+Left"},
                     {"file-format-again", "ctrl+Left"},
                     {"source-again", "ctrl+Left"}};
        for (const auto &step : steps) {
            SCOPED_TRACE(step.name);
            const QImage before = shot(first);
            ASSERT_TRUE(desktop.key(step.key));
            ASSERT_WAIT_FOR(shot(desktop.windowGeometry(assistant)) != before);
            // The page has read what it shows once Next no longer looks disabled where it was (its look
            // as the default button differs from page to page).
            ASSERT_WAIT_FOR_MS(shot(forward) != disabledForward || desktop.windowGeometry(assistant) != first,
                               30000);
            ASSERT_TRUE(desktop.handledEvents(assistant));
            save(QString("import-%1-%2").arg(source.kind, step.name));
            EXPECT_EQ(desktop.windowGeometry(assistant), first) << "one size, the buttons where they were";
        }
        ASSERT_TRUE(desktop.key("Escape"));
        ASSERT_TRUE(desktop.waitForFocus(window));
    }
}

// The first window of a fresh account fills three quarters of a large screen's width, centred: no room
// beside it for the Query History, which then covers the window's lower left corner and leaves its
// toolbar, its tabs and its info column free.
TEST_F(AuxiliaryWindowsUnderXTest, QueryHistoryLeavesTheToolbarAndTheInfoColumnFree)
{
    ASSERT_TRUE(
        home.make("demo", "Demo", "create table people (id integer primary key, name text);").isEmpty());
    const quint64 window = startConnected();
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(desktop.focus(window));
    const QRect frame = desktop.windowGeometry(window);
    ASSERT_GT(frame.width(), 1920 / 2) << "a first window of a large screen";

    ASSERT_TRUE(desktop.key("ctrl+shift+h"));
    const quint64 history = waitForOwnWindow("Query History");
    ASSERT_NE(history, 0u) << "no Query History";
    ASSERT_TRUE(desktop.waitForFocus(history));
    const QRect placed = desktop.windowGeometry(history);
    save("history-first-window");
    EXPECT_LT(placed.right(), frame.left() + frame.width() / 2) << "the info column at the right stays free";
    EXPECT_GT(placed.top(), frame.top() + 150) << "the toolbar and the tabs stay free";
    EXPECT_LE(placed.bottom(), frame.bottom() + 40) << "within the window's height";
}
