// The preferences window offscreen, over a store of its own: panes switch under a fixed top-left
// corner, every control shows and writes its key, the timestamp pattern derives the platform's,
// Restore Defaults rewrites the SQL editor group, and the refresh actions reach what shows the
// settings. Opened through the application's commands it is one window for the run.
#include "app/PreferencesController.h"
#include "WaitFor.h"
#include "app/PreferenceColorButton.h"
#include "app/VornDocumentController.h"
#include "kit/AdvancedWindow.h"
#include "kit/CommandRouter.h"
#include "platform/NotificationCenter.h"
#include "platform/PreferenceDefaults.h"
#include "platform/Preferences.h"
#include "platform/UserDefaults.h"
#include "tabs/Tab.h"
#include "tabs/Tabbar.h"
#include "tabs/TabbedDocument.h"
#include "tabs/TabbedWindowController.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>

#include <memory>

namespace
{

// Each test gets its own temporary folder holding a store seeded with the defaults, a controller
// over that store, and a count of the SQL-preference notifications posted while the test runs;
// tests read that count before and after a change to see whether the SQL panes were told.
class PreferencesControllerTest : public ::testing::Test
{
protected:
    // The store holds every default before the controller is made over it, so the panes open on a
    // full set of keys.
    void SetUp() override
    {
        // Without the folder the store has no file to write, so SetUp stops here and the test body
        // does not run.
        ASSERT_TRUE(folder.isValid());
        // The file lies inside the temporary folder, so each test writes its own Vorn.json and
        // nothing carries over between tests.
        store = std::make_unique<UserDefaults>(folder.filePath("Vorn.json"));
        PreferenceDefaults::setDefaultPreferences(*store);
        controller = std::make_unique<PreferencesController>(store.get());
        // The observer only counts. It goes to the shared default centre, so it must be removed
        // before the fixture, which the lambda captures through this, is destroyed.
        sqlUpdates = NotificationCenter::defaultCenter().addObserver(
            Preferences::sqlPreferenceUpdateNotification, nullptr,
            [this](const Notification &) { ++posted; });
    }

    // Removed here so the default centre never calls a lambda whose fixture is gone.
    void TearDown() override { NotificationCenter::defaultCenter().removeObserver(sqlUpdates); }

    AdvancedWindow *panel() const { return controller->panel(); }

    // A control is found by its object name, which is the preference key it shows, searched
    // through the whole pane. The result is null when the pane is unknown or no child of that type
    // has the name.
    template <typename Control> Control *control(const QString &pane, const QString &key) const
    {
        QWidget *view = controller->paneNamed(pane);
        return view ? view->findChild<Control *>(key) : nullptr;
    }

    QTemporaryDir folder;
    std::unique_ptr<UserDefaults> store;
    // Members are destroyed in reverse order, so the controller goes before the store it was given
    // as a raw pointer, and the store goes before its folder.
    std::unique_ptr<PreferencesController> controller;
    NotificationCenter::ObserverId sqlUpdates = 0;
    // Set back to 0 by tests that count only what follows.
    int posted = 0;
};

TEST_F(PreferencesControllerTest, PanesSwitchUnderAFixedTopLeftCornerAndNothingIsCutOff)
{
    // Text and object name are joined, so one comparison checks the labels, the identifiers and
    // their order.
    QStringList labels;
    for (QAction *item : controller->toolbar()->actions())
        labels << item->text() + " (" + item->objectName() + ")";
    EXPECT_EQ(labels,
              (QStringList{"General (general)", "Browser (browser)", "Tabs (tabs)", "Resultset (resultset)",
                           "SQL Editor (sql)", "Connections (connections)", "Printing (printing)"}));
    EXPECT_EQ(controller->toolbar()->objectName(), "preferencesToolbar");
    // Index 4 is the SQL Editor item in the list above.
    EXPECT_EQ(controller->toolbar()->actions().at(4)->toolTip(), "Open SQL Editor Preferences");
    // Every item carries an icon.
    for (QAction *item : controller->toolbar()->actions())
        EXPECT_FALSE(item->icon().isNull()) << item->text().toStdString();

    // The panel is shown and measured only after this call; before it, its size and place mean
    // nothing.
    controller->openPreferences();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel()));
    EXPECT_EQ(panel()->windowTitle(), "Vorn Preferences: General");
    // The corner is read back from pos() rather than taken as (120, 90), so the check compares
    // like with like whatever the window system does with the move.
    panel()->move(120, 90);
    const QPoint corner = panel()->pos();

    // From the tallest pane to the shortest and back, then through every pane.
    controller->openPreferenceViewNamed("tabs");
    const int tall = panel()->height();
    controller->openPreferenceViewNamed("printing");
    // Opening a shorter pane shrinks the window while its top-left corner stays put.
    EXPECT_LT(panel()->height(), tall) << "the panel fits the short pane";
    EXPECT_EQ(panel()->pos(), corner);
    EXPECT_EQ(panel()->windowTitle(), "Vorn Preferences: Printing");
    for (const QString &identifier : PreferencesController::toolbarItemIdentifiers()) {
        SCOPED_TRACE(identifier.toStdString());
        // Every identifier the toolbar names must open a pane.
        controller->openPreferenceViewNamed(identifier);
        QWidget *pane = controller->currentPane();
        ASSERT_EQ(pane, controller->paneNamed(identifier));
        EXPECT_EQ(panel()->pos(), corner);
        EXPECT_TRUE(pane->isVisible());
        // Exactly one toolbar item is checked: the one whose object name is the open pane's
        // identifier.
        for (QAction *item : controller->toolbar()->actions())
            EXPECT_EQ(item->isChecked(), item->objectName() == identifier);
        // Every control has room for what it shows, inside the pane.
        for (QWidget *child : pane->findChildren<QWidget *>()) {
            if (!child->isVisible() || child->sizeHint().isEmpty() || child->objectName().startsWith("qt_"))
                continue; // the inner parts of a control are its own business
            SCOPED_TRACE(child->objectName().toStdString() + " " + child->metaObject()->className());
            // A control narrower than its minimum size hint would cut off its text.
            EXPECT_GE(child->width(), child->minimumSizeHint().width());
            // The child's rectangle, mapped into the pane's coordinates, lies wholly inside the
            // pane.
            EXPECT_TRUE(pane->rect().contains(QRect(child->mapTo(pane, QPoint()), child->size())));
        }
    }

    // An unknown pane leaves the panel empty under the bare title.
    controller->openPreferenceViewNamed("nonsense");
    // No pane is current, and no toolbar item stays checked.
    EXPECT_EQ(controller->currentPane(), nullptr);
    EXPECT_EQ(panel()->windowTitle(), "Vorn Preferences");
    for (QAction *item : controller->toolbar()->actions())
        EXPECT_FALSE(item->isChecked());

    // A toolbar item shows its pane; the Tabs entry goes through General to Tabs; opening again
    // starts from General.
    controller->toolbar()->actions().at(3)->trigger();
    EXPECT_EQ(controller->currentPane(), controller->paneNamed("resultset"));
    // Tabs is reached even though General was not the open pane.
    controller->openTabPreferences();
    EXPECT_EQ(panel()->windowTitle(), "Vorn Preferences: Tabs");
    controller->openPreferences();
    EXPECT_EQ(controller->currentPane(), controller->paneNamed("general"));
}

TEST_F(PreferencesControllerTest, EveryControlShowsItsKeyAndWritesAChangeOfTheSameKind)
{
    // Each kind is driven through its own control: Flag a check box, Integer and Real a spin box,
    // Choice a combo box, Colour a colour button.
    enum Kind { Flag, Integer, Real, Choice, Colour };
    struct Case {
        const char *pane;
        // A reference to one of PreferenceKey's strings, which are also the object names of the
        // controls.
        const QString &key;
        Kind kind;
        // Only the SQL Editor rows set this, so those are the only changes expected to post the
        // SQL notification.
        bool notifiesSqlPanes = false;
    };
    const Case cases[] = {
        {"general", PreferenceKey::startWithBrowserPanel, Flag},
        {"general", PreferenceKey::startWithInfoPanel, Flag},
        {"general", PreferenceKey::recallCount, Real},
        {"general", PreferenceKey::activity_viewer_show_inactive, Flag},
        {"browser", PreferenceKey::browser_recent_enabled, Flag},
        {"browser", PreferenceKey::browser_recent_count, Integer},
        {"browser", PreferenceKey::browser_favourite_enabled, Flag},
        {"browser", PreferenceKey::browser_skip_favourite_keyboard_navigation, Flag},
        {"browser", PreferenceKey::recycleBinSupport, Flag},
        {"tabs", PreferenceKey::alwaysShowTabbar, Flag},
        {"tabs", PreferenceKey::collapseSingleTab, Flag},
        {"tabs", PreferenceKey::defaultTabTitle, Choice},
        {"tabs", PreferenceKey::showColorLabelTabs, Flag},
        {"tabs", PreferenceKey::showColorLabelTabsWide, Flag},
        {"tabs", PreferenceKey::selectCreatedTabs, Flag},
        {"tabs", PreferenceKey::openDocumentInTab, Flag},
        {"tabs", PreferenceKey::tabDuplicateSQL, Flag},
        {"sql", PreferenceKey::startWithSqlEditor, Flag, true},
        {"sql", PreferenceKey::syntaxFontSize, Integer, true},
        {"sql", PreferenceKey::performSyntaxColoring, Flag, true},
        {"sql", PreferenceKey::syntaxNormalColor, Colour, true},
        {"sql", PreferenceKey::syntaxReservedColor, Colour, true},
        {"sql", PreferenceKey::syntaxContextColor, Colour, true},
        {"sql", PreferenceKey::syntaxLiteralColor, Colour, true},
        {"sql", PreferenceKey::syntaxCommentColor, Colour, true},
        {"sql", PreferenceKey::syntaxParameterColor, Colour, true},
        {"sql", PreferenceKey::syntaxActiveHintColor, Colour, true},
        {"sql", PreferenceKey::syntaxFindBraces, Flag, true},
        {"sql", PreferenceKey::syntaxAutoComplete, Flag, true},
        {"resultset", PreferenceKey::timestampRoundMidnight, Flag},
        {"resultset", PreferenceKey::numberOfResultSetRows, Integer},
        {"resultset", PreferenceKey::resultSetScroll, Flag},
        {"resultset", PreferenceKey::quickFilterUseLike, Flag},
        {"resultset", PreferenceKey::quickFilterUseLikeMatchOnNumeric, Flag},
        {"connections", PreferenceKey::timeOutWhileConnecting, Flag},
        {"connections", PreferenceKey::keepConnectionAlive, Flag},
        {"connections", PreferenceKey::allowBackgroundConnections, Flag},
        {"connections", PreferenceKey::allowBackgroundConnectionsConnection, Flag},
        {"connections", PreferenceKey::allowBackgroundConnectionsInfoInspector, Flag},
        {"connections", PreferenceKey::oracleIndexHints, Flag},
        {"printing", PreferenceKey::print_header, Flag},
        {"printing", PreferenceKey::print_column_header, Flag},
        {"printing", PreferenceKey::print_footer, Flag},
        {"printing", PreferenceKey::print_alternaterows, Flag},
        {"printing", PreferenceKey::print_trunc_query, Flag},
    };
    // For each case the store is changed first and the pane opened afterwards, so the first check
    // covers a control taking up a value written behind its back; the second covers the control
    // writing back.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key.toStdString());
        const int before = posted;
        switch (c.kind) {
        case Flag: {
            // Flipping whatever the store holds makes the shown state differ from the check box's
            // previous state in every case.
            store->setObject(!store->boolForKey(c.key), c.key);
            controller->openPreferenceViewNamed(c.pane); // a change made elsewhere shows
            auto *box = control<QCheckBox>(c.pane, c.key);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->isChecked(), store->boolForKey(c.key));
            const bool was = store->boolForKey(c.key);
            box->click();
            // The stored value must be a bool of the opposite value, not merely something that
            // reads as true or false.
            EXPECT_EQ(store->objectForKey(c.key), QVariant(!was));
            break;
        }
        case Integer:
        case Real: {
            // 7 is stored as an integer for both kinds. After stepBy(5) the store reads 12, and
            // the stored type tells the kinds apart: recallCount, the only Real, is kept as a
            // double, the others as qint64.
            store->setObject(qint64(7), c.key);
            controller->openPreferenceViewNamed(c.pane);
            auto *box = control<QSpinBox>(c.pane, c.key);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->value(), 7);
            box->stepBy(5);
            EXPECT_EQ(store->integerForKey(c.key), 12);
            EXPECT_EQ(store->objectForKey(c.key).typeId(),
                      c.kind == Real ? QMetaType::Double : QMetaType::LongLong);
            break;
        }
        case Choice: {
            // Index 2 is stored so the control must move from where it was to show it.
            store->setObject(qint64(2), c.key);
            controller->openPreferenceViewNamed(c.pane);
            auto *box = control<QComboBox>(c.pane, c.key);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->currentIndex(), 2);
            box->setCurrentIndex(1);
            // Qt's setCurrentIndex does not emit activated, which is sent only for a user's
            // choice, so the test sends it by hand, as if the item had been picked.
            emit box->activated(1);
            EXPECT_EQ(store->objectForKey(c.key), QVariant(qint64(1)));
            break;
        }
        case Colour: {
            store->setObject(QString("#123456"), c.key);
            controller->openPreferenceViewNamed(c.pane);
            auto *button = control<PreferenceColorButton>(c.pane, c.key);
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->color(), QColor("#123456"));
            // Picked in the colour dialog the button opens.
            button->click();
            QColorDialog *dialog = nullptr;
            ASSERT_WAIT_FOR((dialog = panel()->findChild<QColorDialog *>()) && dialog->isVisible());
            // The channels 0xab, 0xcd and 0xef are written as the lower-case name "#abcdef", which
            // the store and the button must both hold.
            dialog->setCurrentColor(QColor(0xab, 0xcd, 0xef));
            dialog->accept();
            EXPECT_EQ(store->objectForKey(c.key), QVariant(QString("#abcdef")));
            EXPECT_EQ(button->color(), QColor("#abcdef"));
            // Waiting until the dialog is gone keeps the next colour case from finding this one.
            ASSERT_WAIT_FOR(!panel()->findChild<QColorDialog *>());
            break;
        }
        }
        // A change on the SQL Editor pane posts exactly one notification; a change on any other
        // pane posts none.
        EXPECT_EQ(posted - before, c.notifiesSqlPanes ? 1 : 0) << "SQL panes told to reread";
    }

    // What matters only under another setting is disabled while that one is off.
    store->setObject(false, PreferenceKey::allowBackgroundConnections);
    controller->openPreferenceViewNamed("connections");
    auto *checker = control<QCheckBox>("connections", PreferenceKey::allowBackgroundConnectionsConnection);
    // The background-connections check box was just stored off, so the option that depends on it
    // cannot be changed.
    EXPECT_FALSE(checker->isEnabled());
    // Turning the parent setting on through its own check box enables the dependent one at once,
    // without the pane being opened again.
    control<QCheckBox>("connections", PreferenceKey::allowBackgroundConnections)->click();
    EXPECT_TRUE(checker->isEnabled());
}

// No control may do nothing: a key that nothing reads has no control (a tab's own title is chosen in its
// menu; new tabs start with the default title). Where a change waits for new tabs, the next connection or
// the next start, the control says so.
TEST_F(PreferencesControllerTest, NoControlIsIdleAndThoseThatWaitSaySo)
{
    // None of these keys may name a widget on any pane.
    for (const QString *unread :
         {&PreferenceKey::checkForUpdatesAtStartup, &PreferenceKey::autoReconnectFromDocument,
          &PreferenceKey::tabTitleFormat}) {
        SCOPED_TRACE(unread->toStdString());
        for (const QString &pane : PreferencesController::toolbarItemIdentifiers())
            EXPECT_EQ(controller->paneNamed(pane)->findChild<QWidget *>(*unread), nullptr)
                << pane.toStdString();
    }

    // Notes are compared as whole strings, so a change of wording fails here.
    const QString newTabs = "Applies to new tabs", nextConnection = "Applies to the next connection";
    const struct {
        const char *pane;
        const QString &key;
        QString note; // empty: none
    } cases[] = {
        {"tabs", PreferenceKey::defaultTabTitle, newTabs},
        {"resultset", PreferenceKey::timestampRoundMidnight, newTabs},
        {"resultset", PreferenceKey::numberOfResultSetRows, newTabs},
        {"resultset", PreferenceKey::quickFilterUseLike, newTabs},
        {"resultset", PreferenceKey::quickFilterUseLikeMatchOnNumeric, newTabs},
        {"browser", PreferenceKey::browser_recent_enabled, nextConnection},
        {"browser", PreferenceKey::browser_favourite_enabled, nextConnection},
        {"connections", PreferenceKey::keepConnectionAlive, nextConnection},
        {"connections", PreferenceKey::oracleIndexHints, nextConnection},
        {"connections", PreferenceKey::allowBackgroundConnectionsConnection, "Applies when Vorn starts next"},
        {"tabs", PreferenceKey::showColorLabelTabs, {}},
        {"sql", PreferenceKey::syntaxFontSize, {}},
        {"connections", PreferenceKey::allowBackgroundConnectionsInfoInspector, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key.toStdString());
        QWidget *pane = controller->paneNamed(c.pane);
        QWidget *control = pane->findChild<QWidget *>(c.key);
        ASSERT_NE(control, nullptr);
        // The note stands beside the control, or beside the group it is part of.
        QString note;
        // The walk starts at the control's parent and climbs towards the pane, stopping at the
        // first holder with a direct child label named "note". A note belonging to the control's
        // own group is found before one further out. The pane itself is never searched, so a note
        // placed directly on the pane belongs to no control.
        for (QWidget *holder = control->parentWidget(); holder != pane && note.isEmpty();
             holder = holder->parentWidget()) {
            if (auto *label = holder->findChild<QLabel *>("note", Qt::FindDirectChildrenOnly))
                note = label->text();
        }
        // Cases with {} expect no note at all on the way up.
        EXPECT_EQ(note, c.note);
    }
}

// Without colouring every word has the text colour: the colours of the kinds of words cannot be chosen
// then, while the text, parameter and active-statement colours still can.
TEST_F(PreferencesControllerTest, SyntaxColoursAreDisabledWhileColouringIsOff)
{
    // followsColouring marks the swatches that colouring controls; the other three stay enabled
    // either way.
    const struct {
        const QString &key;
        bool followsColouring;
    } swatches[] = {
        {PreferenceKey::syntaxNormalColor, false},     {PreferenceKey::syntaxReservedColor, true},
        {PreferenceKey::syntaxContextColor, true},     {PreferenceKey::syntaxLiteralColor, true},
        {PreferenceKey::syntaxCommentColor, true},     {PreferenceKey::syntaxParameterColor, false},
        {PreferenceKey::syntaxActiveHintColor, false},
    };
    // Colouring is stored off before the pane opens, so the enabled states are those the pane
    // shows when it opens.
    store->setObject(false, PreferenceKey::performSyntaxColoring);
    controller->openPreferenceViewNamed("sql");
    const auto enabled = [&](const QString &key) {
        return control<PreferenceColorButton>("sql", key)->isEnabled();
    };
    for (const auto &swatch : swatches)
        EXPECT_EQ(enabled(swatch.key), !swatch.followsColouring) << swatch.key.toStdString();
    // The first click turns colouring on, which enables every swatch; the second turns it off
    // again.
    control<QCheckBox>("sql", PreferenceKey::performSyntaxColoring)->click();
    for (const auto &swatch : swatches)
        EXPECT_TRUE(enabled(swatch.key)) << swatch.key.toStdString();
    control<QCheckBox>("sql", PreferenceKey::performSyntaxColoring)->click();
    EXPECT_FALSE(enabled(PreferenceKey::syntaxReservedColor));
    // Restore Defaults sets performSyntaxColoring back to true, as the Restore Defaults test below
    // lists, so the reserved colour swatch is enabled again.
    controller->resetDefaultSqlPreferences();
    EXPECT_TRUE(enabled(PreferenceKey::syntaxReservedColor)) << "Restore Defaults colours again";
}

TEST_F(PreferencesControllerTest, TheTimestampPatternDerivesThePlatformsAndIsWrittenToTheFile)
{
    // chosen is the pattern the user sets; derived is the platform pattern expected to be written
    // beside it. The first three are picked from the list and lose the leading zero of month and
    // day. The typed pattern is not in the list, and its expected derived pattern does not follow
    // it.
    const struct {
        const char *chosen;
        const char *derived;
        bool typed;
    } cases[] = {
        {"MM/dd/yyyy HH:mm:ss.S", "M/d/yyyy HH:mm:ss.S", false},
        {"yyyy-MM-dd HH:mm:ss.S", "yyyy-M-d HH:mm:ss.S", false},
        {"dd-MM-yyyy HH:mm:ss.S", "d-M-yyyy HH:mm:ss.S", false},
        {"dd.MM.yyyy HH:mm", "yyyy/MM/d HH:mm:ss.S", true},
    };
    controller->openPreferenceViewNamed("resultset");
    auto *format = control<QComboBox>("resultset", PreferenceKey::timestampDataFormat);
    ASSERT_NE(format, nullptr);
    // The pane opens on the default pattern.
    EXPECT_EQ(format->currentText(), "dd-MM-yyyy HH:mm:ss.S");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.chosen);
        if (c.typed) {
            // QLineEdit::setText does not emit editingFinished, so the signal is sent by hand, as
            // if the user had left the field.
            format->lineEdit()->setText(c.chosen);
            emit format->lineEdit()->editingFinished();
        } else {
            format->setCurrentIndex(format->findText(c.chosen));
            // setCurrentIndex does not emit textActivated, so it is sent by hand, as for a user's
            // pick.
            emit format->textActivated(c.chosen);
        }
        EXPECT_EQ(store->stringForKey(PreferenceKey::timestampDataFormat), c.chosen);
        // A second UserDefaults over the same file reads what reached the disk, not only what the
        // controller's store holds in memory.
        EXPECT_EQ(UserDefaults(store->filePath()).stringForKey(PreferenceKey::cocoaTimestampDataFormat),
                  c.derived)
            << "derived and on disk";
    }

    // An emptied field is refused: the stored pattern stays and shows again.
    format->lineEdit()->setText("  ");
    // Only spaces count as empty.
    emit format->lineEdit()->editingFinished();
    // "dd.MM.yyyy HH:mm" is the last pattern the loop typed, so that is what must survive.
    EXPECT_EQ(store->stringForKey(PreferenceKey::timestampDataFormat), "dd.MM.yyyy HH:mm");
    EXPECT_EQ(format->currentText(), "dd.MM.yyyy HH:mm");
}

TEST_F(PreferencesControllerTest, RestoreDefaultsRewritesTheTwelveSqlEditorSettingsAndTellsTheSqlPanes)
{
    // changed is written before the restore; restored is what the defaults must give back.
    const struct {
        const QString &key;
        QVariant changed;
        QVariant restored;
    } group[] = {
        {PreferenceKey::startWithSqlEditor, true, false},
        {PreferenceKey::performSyntaxColoring, false, true},
        {PreferenceKey::syntaxNormalColor, "#111111", "#000000"},
        {PreferenceKey::syntaxReservedColor, "#111111", "#0000ff"},
        {PreferenceKey::syntaxContextColor, "#111111", "#996633"},
        {PreferenceKey::syntaxLiteralColor, "#111111", "#ff0000"},
        {PreferenceKey::syntaxCommentColor, "#111111", "#008000"},
        {PreferenceKey::syntaxActiveHintColor, "#111111", "#e6ffe6"},
        {PreferenceKey::syntaxFindBraces, false, true},
        {PreferenceKey::syntaxAutoComplete, false, true},
        {PreferenceKey::syntaxFontSize, qint64(18), qint64(11)},
        {PreferenceKey::syntaxParameterColor, "#111111", "#800080"},
    };
    // Every setting in the group moves away from its default.
    for (const auto &setting : group)
        store->setObject(setting.changed, setting.key);
    // Settings that already hold their default, or none at all, are written too.
    store->setObject(qint64(11), PreferenceKey::syntaxFontSize);
    // With the key removed, Restore Defaults must add it back rather than only overwrite it.
    store->removeObjectForKey(PreferenceKey::syntaxParameterColor);
    // A setting from the Tabs group, checked afterwards to see that the restore leaves it alone.
    store->setObject(qint64(2), PreferenceKey::tabTitleFormat);
    controller->openPreferenceViewNamed("sql");
    auto *size = control<QSpinBox>("sql", PreferenceKey::syntaxFontSize);
    ASSERT_NE(size, nullptr);
    // The spin box shows and writes 20, so afterwards it must be seen to move back to 11.
    size->setValue(20);
    // From here on only the restore's own notifications are counted.
    posted = 0;

    QPushButton *restore =
        controller->paneNamed("sql")->findChild<QPushButton *>("resetDefaultSqlPreferences");
    ASSERT_NE(restore, nullptr);
    EXPECT_EQ(restore->text(), "Restore Defaults");
    restore->click();

    for (const auto &setting : group) {
        SCOPED_TRACE(setting.key.toStdString());
        EXPECT_EQ(store->objectForKey(setting.key), setting.restored);
    }
    // The twelve settings are announced together, with one post.
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(store->integerForKey(PreferenceKey::tabTitleFormat), 2) << "other groups keep theirs";
    // The pane shows what was restored.
    EXPECT_EQ(size->value(), 11);
    EXPECT_TRUE(control<QCheckBox>("sql", PreferenceKey::syntaxAutoComplete)->isChecked());
    // Qt::blue is the "#0000ff" the table restores for reserved words.
    EXPECT_EQ(control<PreferenceColorButton>("sql", PreferenceKey::syntaxReservedColor)->color(),
              QColor(Qt::blue));
}

// Two tabbed windows count their paint events to show that changing a tab setting repaints each of
// them.
TEST_F(PreferencesControllerTest, TabSettingsRedrawEveryTabbedWindowAndCloseTabClosesThePanel)
{
    // Two open windows of tabs count their paints.
    struct PaintCounter : QObject {
        int paints = 0;
        // Returning false lets every event through, so the windows paint as usual while being
        // counted.
        bool eventFilter(QObject *, QEvent *event) override
        {
            paints += event->type() == QEvent::Paint;
            return false;
        }
    };
    PaintCounter counters[2];
    // Declared after the counters, so each window is destroyed before the filter installed on it.
    std::unique_ptr<TabbedWindowController> windows[2];
    for (int i = 0; i < 2; ++i) {
        windows[i] = std::make_unique<TabbedWindowController>();
        windows[i]->loadWindow();
        windows[i]->window()->resize(300, 200);
        windows[i]->window()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(windows[i]->window()));
        windows[i]->window()->installEventFilter(&counters[i]);
    }
    controller->openPreferenceViewNamed("tabs");
    auto *wide = control<QCheckBox>("tabs", PreferenceKey::showColorLabelTabsWide);
    ASSERT_NE(wide, nullptr);
    // Zeroed here so paints from showing the window or opening the pane do not count.
    for (PaintCounter &counter : counters)
        counter.paints = 0;
    wide->click();
    // No event loop runs between the click and this check, so only paints delivered during the
    // click itself are counted.
    for (PaintCounter &counter : counters)
        EXPECT_GT(counter.paints, 0) << "redrawn at once";
    // A setting that no tab shows redraws nothing.
    for (PaintCounter &counter : counters)
        counter.paints = 0;
    // A setting no tab draws, so its click must cause no paints at all.
    control<QCheckBox>("tabs", PreferenceKey::selectCreatedTabs)->click();
    for (PaintCounter &counter : counters)
        EXPECT_EQ(counter.paints, 0);

    controller->openPreferences();
    panel()->activateWindow();
    // The key is sent only once the panel is the active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(panel()));
    // Ctrl+W closes the panel, as it would close a window.
    QTest::keyClick(panel(), Qt::Key_W, Qt::ControlModifier);
    ASSERT_WAIT_FOR(!panel()->isVisible());
    // Closing only hides it: it opens again as it was.
    controller->openPreferences();
    // The same panel object is shown again, as a hidden window rather than a new one.
    EXPECT_TRUE(panel()->isVisible());
    // Escape closes it too, from a control that has the keyboard.
    controller->openPreferenceViewNamed("resultset");
    QWidget *rows = control<QSpinBox>("resultset", PreferenceKey::numberOfResultSetRows);
    rows->setFocus();
    // The key goes to the spin box, which has the focus, not to the panel.
    QTest::keyClick(rows, Qt::Key_Escape);
    ASSERT_WAIT_FOR(!panel()->isVisible());
}

// The tab bar settings take effect in the open windows as they are clicked: over the store the windows
// read, a window of one tab hides its bar and collapses its tab.
TEST(PreferencesTabBar, SettingsTakeEffectInTheOpenWindowsAtOnce)
{
    // The shared standard store is the one the tabbed windows read, so changes made through the
    // pane reach them.
    UserDefaults &store = UserDefaults::standard();
    PreferenceDefaults::setDefaultPreferences(store);
    // The bar starts always shown and single tabs uncollapsed, so the first click on each box
    // changes something visible.
    store.setObject(true, PreferenceKey::alwaysShowTabbar);
    store.setObject(false, PreferenceKey::collapseSingleTab);
    PreferencesController controller;
    TabbedWindowController window;
    window.loadWindow();
    window.window()->resize(800, 200);
    window.window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.window()));
    TabbedDocument document;
    window.addDocument(&document, false);
    window.activateDocument(&document);
    // A null result means the tab bar's widget is not a Tabbar, and the test stops.
    auto *bar = qobject_cast<Tabbar *>(window.tabbar()->widget());
    ASSERT_NE(bar, nullptr);
    // One tab, the case both settings apply to.
    ASSERT_EQ(bar->allTabs().size(), 1);
    ASSERT_FALSE(bar->isHidden());

    controller.openPreferenceViewNamed("tabs");
    QWidget *pane = controller.paneNamed("tabs");
    auto *always = pane->findChild<QCheckBox *>(PreferenceKey::alwaysShowTabbar);
    auto *collapse = pane->findChild<QCheckBox *>(PreferenceKey::collapseSingleTab);
    ASSERT_TRUE(always && collapse);
    // Turning "always show" off hides the bar of this one-tab window; turning it on again shows
    // it.
    always->click();
    EXPECT_TRUE(bar->isHidden());
    always->click();
    EXPECT_FALSE(bar->isHidden());

    // The width before collapsing, to compare with after it is undone.
    const int fullWidth = bar->allTabs().at(0)->width();
    collapse->click();
    // A collapsed single tab is exactly one pixel wider than the minimum tab width.
    EXPECT_EQ(bar->allTabs().at(0)->width(), Tabbar::minimumTabWidth + 1);
    collapse->click();
    EXPECT_EQ(bar->allTabs().at(0)->width(), fullWidth);
    // The document is declared after the window and destroyed first, so the window lets it go
    // before it is gone.
    window.removeDocument(&document);
}

TEST(PreferencesCommands, TheApplicationOpensOnePreferencesWindowForTheRun)
{
    // The commands of Edit's Preferences… and of the tab menu's Tab Preferences.
    VornDocumentController application({});
    // The shared router passes these actions on to the application.
    CommandRouter &router = CommandRouter::shared();
    // The controller is made by the first command, not with the application.
    EXPECT_EQ(application.preferencesController(), nullptr) << "made on first use";
    // sendAction returns true when something handled the action.
    ASSERT_TRUE(router.sendAction("runPreferences:", nullptr));
    PreferencesController *first = application.preferencesController();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->panel()->isVisible());
    EXPECT_EQ(first->panel()->windowTitle(), "Vorn Preferences: General");
    ASSERT_TRUE(router.sendAction("runTabPreferences:", nullptr));
    // The second command reuses the first controller and only switches its pane.
    EXPECT_EQ(application.preferencesController(), first);
    EXPECT_EQ(first->panel()->windowTitle(), "Vorn Preferences: Tabs");
    ASSERT_TRUE(router.sendAction("runPreferences:", nullptr));
    // A later Preferences… goes back to General rather than staying on Tabs.
    EXPECT_EQ(first->panel()->windowTitle(), "Vorn Preferences: General");
}

} // namespace
