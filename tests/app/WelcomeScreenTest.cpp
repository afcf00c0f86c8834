// The welcome screen without a Java VM: its progress bar and its three states.
#include "app/WelcomeScreenController.h"
#include "app/WelcomeScreenProgress.h"
#include "connection/ConnectionViewController.h"
#include "connection/SavedConnections.h"
#include "platform/UserDefaults.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

namespace
{

QImage render(WelcomeScreenProgress &bar)
{
    QImage image(bar.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    bar.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

TEST(WelcomeScreenProgressTest, BarGrowsFromTheLeftAndBrightensTowardsItsMiddle)
{
    WelcomeScreenProgress bar;
    bar.resize(200, 12);
    bar.setProgress(0.0f);
    const QImage empty = render(bar);
    EXPECT_EQ(empty.pixelColor(0, 6).alpha(), 0) << "nothing drawn at 0";

    bar.setProgress(0.5f);
    EXPECT_EQ(bar.filledWidth(200), 100);
    const QImage half = render(bar);
    EXPECT_EQ(half.pixelColor(99, 6).alpha(), 255);
    EXPECT_EQ(half.pixelColor(100, 6).alpha(), 0);
    EXPECT_EQ(half.pixelColor(50, 0).alpha(), 0) << "the top row stays clear";
    EXPECT_LT(half.pixelColor(50, 1).red(), half.pixelColor(50, 6).red()) << "lighter in the middle";

    bar.setProgress(1.0f);
    EXPECT_EQ(render(bar).pixelColor(199, 6).alpha(), 255) << "full width at 1";
}

// How often a window was shown (or hidden) since this began to count.
class EventCount : public QObject
{
public:
    EventCount(QWidget *window, QEvent::Type type) : type_(type) { window->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == type_)
            ++count;
        return false;
    }

private:
    QEvent::Type type_;
};

class WelcomeScreenTest : public ::testing::Test
{
protected:
    WelcomeScreenController welcome{QVariantMap{{"CFBundleShortVersionString", "3.0.0"},
                                                {"BuildNumber", "42"},
                                                {"NSHumanReadableCopyright", "Copyright"}}};
};

TEST_F(WelcomeScreenTest, WaitScreenCannotBeClosedAndShowsTheVersion)
{
    welcome.orderOutWaitScreen();
    EXPECT_TRUE(welcome.window()->isVisible());
    EXPECT_EQ(welcome.window()->height(), WelcomeScreenController::WaitScreenHeight);
    EXPECT_FALSE(welcome.window()->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_EQ(welcome.versionField()->text(), "Version 3.0.0 (42)");
    EXPECT_FALSE(welcome.isShowingList());
    welcome.setStartupProgress(0.75f);
    EXPECT_FLOAT_EQ(welcome.progress()->progress(), 0.75f);
}

TEST_F(WelcomeScreenTest, ListGrowsTheWindowOnceAndEscapeClosesIt)
{
    welcome.orderOutWaitScreen();
    welcome.orderOut();
    EXPECT_TRUE(welcome.isShowingList());
    EXPECT_EQ(welcome.window()->height(), WelcomeScreenController::ListHeight);
    EXPECT_TRUE(welcome.window()->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    welcome.window()->resize(welcome.window()->width(), 600);
    welcome.orderOut();
    EXPECT_EQ(welcome.window()->height(), 600) << "a second showing keeps the frame";

    welcome.setEditMode(true);
    welcome.cancelOperation();
    EXPECT_TRUE(welcome.window()->isVisible()) << "Escape while editing stays";
    welcome.setEditMode(false);
    welcome.cancelOperation();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !welcome.window()->isVisible(); }, 5000));

    welcome.orderOut();
    EXPECT_TRUE(welcome.isShowingList()) << "shown again after closing";
    welcome.close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !welcome.window()->isVisible(); }, 5000));
}

// The wait screen turns into the list on screen: the window gains its close button in place, as a
// window hidden and made anew can be left unmapped by a window manager still busy with the old one.
TEST_F(WelcomeScreenTest, TheWaitScreenBecomesTheListWithoutLeavingTheScreen)
{
    welcome.orderOutWaitScreen();
    ASSERT_TRUE(welcome.window()->isVisible());
    const WId waitScreen = welcome.window()->winId();
    EventCount hides(welcome.window(), QEvent::Hide);
    welcome.orderOut();
    EXPECT_TRUE(welcome.isShowingList());
    EXPECT_EQ(hides.count, 0);
    EXPECT_EQ(welcome.window()->winId(), waitScreen) << "the same window on screen";
    EXPECT_TRUE(welcome.window()->windowHandle()->flags().testFlag(Qt::WindowCloseButtonHint))
        << "the window system was told of the close button";
}

// Closing the wait screen once start-up has shown the documents hides it for good: made closable
// on its way out, the window would be made anew and come back on screen for its fade.
TEST_F(WelcomeScreenTest, TheWaitScreenClosesWithoutShowingAgain)
{
    welcome.orderOutWaitScreen();
    ASSERT_TRUE(welcome.window()->isVisible());
    EventCount shows(welcome.window(), QEvent::Show);
    welcome.close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !welcome.window()->isVisible(); }, 5000));
    EXPECT_EQ(shows.count, 0);

    welcome.orderOut();
    EXPECT_TRUE(welcome.isShowingList());
    EXPECT_TRUE(welcome.window()->windowFlags().testFlag(Qt::WindowCloseButtonHint))
        << "the list may be closed";
    welcome.close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !welcome.window()->isVisible(); }, 5000));
    welcome.orderOutWaitScreen();
    EXPECT_FALSE(welcome.window()->windowFlags().testFlag(Qt::WindowCloseButtonHint))
        << "the wait screen again may not";
}

// Shown with saved connections, the welcome screen has the keyboard in the connection search; without
// any, in the new connection's name. Also where the desktop activates the window only once the list is
// in place, before the program has run anything it queued (a start under load).
TEST(WelcomeScreenKeyboardTest, TheKeyboardStartsInTheSearchOrInTheNewConnectionsName)
{
    UserDefaults &defaults = UserDefaults::standard();
    for (const bool saved : {true, false}) {
        for (const bool activatedLater : {false, true}) {
            SCOPED_TRACE(std::string(saved ? "saved connections" : "none saved") +
                         (activatedLater ? ", activated later" : ""));
            if (saved)
                defaults.setObject(QVariantList{QVariantMap{{"name", "Shop"},
                                                            {"databaseType", "SQLite"},
                                                            {"database", "/tmp/shop.db"}}},
                                   SavedConnections::allConnectionsKey);
            else
                defaults.removeObjectForKey(SavedConnections::allConnectionsKey);
            WelcomeScreenController welcome{QVariantMap{}};
            welcome.orderOutWaitScreen();
            QWidget other;
            if (activatedLater) {
                other.show();
                QApplication::setActiveWindow(&other);
            }
            welcome.orderOut();
            if (activatedLater)
                QApplication::setActiveWindow(welcome.window());
            ASSERT_TRUE(QTest::qWaitFor([&] { return welcome.window()->isActiveWindow(); }, 5000));
            ASSERT_NE(welcome.connectionViewController(), nullptr);
            const ConnectionViewController &connections = *welcome.connectionViewController();
            EXPECT_EQ(QApplication::focusWidget(), saved ? static_cast<QWidget *>(connections.searchField())
                                                         : connections.connectionNameField());
            welcome.close();
            ASSERT_TRUE(QTest::qWaitFor([&] { return !welcome.window()->isVisible(); }, 5000));
        }
    }
    defaults.removeObjectForKey(SavedConnections::allConnectionsKey);
}

} // namespace
