// The schema browser of the real program on a private X desktop, driven with real keys and a real
// pointer drag: the search field and the arrow keys choose objects, and an object dragged into the
// SQL editor drops its name, or with Shift held its SELECT statement. What the program holds is read
// from the outside: the window's title, which names the loaded object, and the autosaved copy of the
// editor's text. The screen of the connected document with its browser is saved in the build folder
// as "artifacts/browser-pane.png", and after the drops as "artifacts/browser-pane-dropped.png".
#include "ProgramHome.h"
#include "SelectedRow.h"
#include "WaitFor.h"
#include "XvfbDesktop.h"

#include <QDir>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace
{

constexpr int startMs = 90000;

class BrowserPaneUnderXTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(desktop.error().isEmpty()) << desktop.error().toStdString();
        if (QStandardPaths::findExecutable("sqlite3").isEmpty())
            GTEST_SKIP() << "sqlite3 is needed to make the database";
        const QString made = home.make("shop", "Shop",
                                       "create table customers (id integer, name text);"
                                       "create table orders (id integer, customer integer);"
                                       "create table products (id integer, title text);",
                                       R"("browser_skip_favourite_keyboard_navigation": true)");
        ASSERT_TRUE(made.isEmpty()) << made.toStdString();
    }

    // Made first, removed last: the desktop ends the program before its home goes.
    ProgramHome home;
    XvfbDesktop desktop;
};

TEST_F(BrowserPaneUnderXTest, KeysWalkTheOutlineAndDraggedObjectsDropTheirText)
{
    desktop.startVorn(home.path(), {home.documentPath()});
    const quint64 window = desktop.waitForWindow("shop\\.sql", startMs);
    ASSERT_NE(window, 0u) << "no document window";
    ASSERT_WAIT_FOR_MS(home.logsHold("Connected with shop.db"), startMs);
    ASSERT_TRUE(desktop.focus(window));
    const QRect frame = desktop.windowGeometry(window);

    // Search, then the down arrow from the search field: the one object found is loaded.
    const auto search = [&](const QString &text) {
        ASSERT_TRUE(desktop.key("ctrl+alt+b"));
        ASSERT_TRUE(desktop.type(text));
        ASSERT_TRUE(desktop.key("Down"));
    };
    search("ord");
    ASSERT_WAIT_FOR_MS(desktop.windowName(window).startsWith("orders "), 30000);

    // The up arrow passes the folded recent items to the search field, which takes the next search.
    ASSERT_TRUE(desktop.key("Up"));
    ASSERT_TRUE(desktop.key("ctrl+a BackSpace"));
    ASSERT_TRUE(desktop.type("prod"));
    ASSERT_TRUE(desktop.key("Down"));
    ASSERT_WAIT_FOR_MS(desktop.windowName(window).startsWith("products "), 30000);

    // The loaded object, selected on the screen, dragged into the editor: its name, then with Shift its
    // SELECT statement. The search folds the recent items, and they unfold a few seconds after its
    // last key, the loaded object now on top: rows move, and a drag that met them would carry another
    // object. So a drag waits until the outline shows the recent items beside the search's one object
    // and the selected row has stopped moving.
    const QRect browserArea(frame.left(), frame.top() + 60, 180, frame.height() - 120);
    const QPoint editor(frame.left() + frame.width() / 2, frame.top() + frame.height() / 4);
    QDir().mkpath(qEnvironmentVariable("VORN_BUILD_DIR") + "/artifacts");
    const auto dragSelected = [&](const QString &heldKey, const QString &dropped) {
        ASSERT_TRUE(desktop.handledEvents(window));
        QPoint row;
        QPoint lastSeen;
        int sameInARow = 0;
        VORN_WAIT_UNTIL(([&] {
                            const SelectedRow seen = desktop.handledEvents(window)
                                                         ? SelectedRow::in(desktop.screenshot(), browserArea)
                                                         : SelectedRow();
                            const bool unfolded = seen.iconRows >= 2 && !seen.middle.isNull();
                            sameInARow = unfolded && seen.middle == lastSeen ? sameInARow + 1 : 0;
                            lastSeen = seen.middle;
                            row = sameInARow >= 3 ? seen.middle : QPoint();
                            return !row.isNull();
                        }()),
                        20000);
        desktop.screenshot().save(qEnvironmentVariable("VORN_BUILD_DIR") + "/artifacts/browser-pane.png");
        ASSERT_FALSE(row.isNull()) << "no settled selected row in the browser";
        ASSERT_TRUE(desktop.drag(window, row, editor, heldKey));
        VORN_WAIT_UNTIL(home.autosaveHolds(dropped), 20000);
        ASSERT_TRUE(home.autosaveHolds(dropped)) << dropped.toStdString();
    };
    ASSERT_NO_FATAL_FAILURE(dragSelected({}, "products"));
    ASSERT_TRUE(desktop.key("ctrl+alt+b ctrl+a BackSpace"));
    ASSERT_NO_FATAL_FAILURE(search("ord"));
    ASSERT_WAIT_FOR_MS(desktop.windowName(window).contains("orders ("), 30000);
    ASSERT_NO_FATAL_FAILURE(dragSelected("shift", "SELECT\n\t*\nFROM\n\torders"));
    desktop.screenshot().save(qEnvironmentVariable("VORN_BUILD_DIR") + "/artifacts/browser-pane-dropped.png");
}

} // namespace
