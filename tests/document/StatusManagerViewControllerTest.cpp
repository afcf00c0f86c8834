/*
 * Tests the status bar controller and its parts against a real StatusManager over a fake root
 * client, a fake clock and a fake document delegate. The fixture puts the bar's content view at
 * the bottom of an 800 by 60 window and attaches the manager once its delegate and clock are set.
 * Tests set the document's or root's state, call statusReset, statusTextUpdated or statusUpdated,
 * then read the parts' texts, positions, buttons and opacity; button clicks are checked through
 * the requests the fake document records. The static statusText formatting and a lone part's
 * sizing are tested without the fixture.
 */
#include "../status/StatusManagerFakes.h"
#include "FakeVornRootClient.h"
#include "WaitFor.h"

#include "document/StatusManagerButtonCell.h"
#include "document/StatusManagerViewController.h"
#include "document/StatusManagerViewPart.h"

#include <QAbstractButton>
#include <QDir>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace
{

class StatusBarTest : public ::testing::Test
{
protected:
    StatusBarTest()
    {
        manager.setDelegate(&document);
        // The manager reads time through the fake clock, so tests move time by setting clock.now.
        manager.setClock(clock.function());
        window.resize(800, 60);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addStretch();
        layout->addWidget(bar.contentStatusView());
        window.show();
        // Attached once its delegate and clock are set and the bar's view is shown.
        bar.setStatusManager(&manager);
    }

    qreal statusOpacity()
    {
        // The status part fades through a QGraphicsOpacityEffect, which this cast expects it to
        // carry.
        return static_cast<QGraphicsOpacityEffect *>(bar.statusView()->graphicsEffect())->opacity();
    }

    FakeClock clock;
    FakeNotifier notifier{clock};
    std::shared_ptr<FakeVornRootClient> root = std::make_shared<FakeVornRootClient>();
    FakeDocument document;
    // Built after the root and notifier it takes, as members are built in declaration order.
    StatusManager manager{root, notifier.notifier};
    QWidget window;
    StatusManagerViewController bar{&window};
};

} // namespace

TEST(StatusBarText, ElapsedTimes)
{
    const struct {
        double seconds;
        const char *text;
    } cases[] = {
        {2.0, "Run 2s…"},        {59.9, "Run 59s…"},    {60.0, "Run 1m0s…"},   {61.0, "Run 1m1s…"},
        {3599.0, "Run 59m59s…"}, {3600.0, "Run 1h0m…"}, {3725.0, "Run 1h2m…"}, {90061.0, "Run 25h1m…"},
    };
    // Under a minute seconds are truncated (59.9 gives 59s); from 60 s minutes and seconds; from
    // an hour hours and minutes, with hours not wrapped at a day: 90061 s is 25 h 1 m 1 s, shown
    // as 25h1m.
    for (const auto &c : cases)
        EXPECT_EQ(StatusManagerViewController::statusText("Run", c.seconds), c.text) << c.seconds;
}

// The running work's own text may end in the ellipsis already (a command waiting for it says so): the bar
// adds its mark only where the text has none.
TEST_F(StatusBarTest, BusyTextShowsTheElapsedTimeFromTwoSecondsOn)
{
    const struct {
        const char *status;
        double after;
        const char *text;
    } cases[] = {
        {"Executing SQL Statement", 0.0, "Executing SQL Statement…"},
        {"Executing SQL Statement", 1.99, "Executing SQL Statement…"},
        {"Executing SQL Statement", 59.0, "Executing SQL Statement 59s…"},
        {"Executing SQL Statement", 61.0, "Executing SQL Statement 1m1s…"},
        {"Executing SQL Statement", 3725.0, "Executing SQL Statement 1h2m…"},
        {"Waiting for the running work to finish…", 0.0, "Waiting for the running work to finish…"},
        {"Waiting for the running work to finish…", 5.0, "Waiting for the running work to finish 5s…"}};
    for (const auto &c : cases) {
        manager.setActiveConnectionStatus(c.status);
        // Time is set relative to the status's start, so after is the elapsed time; below 2 s
        // (1.99) no time shows.
        clock.now = manager.activeStatusStart() + c.after;
        bar.statusTextUpdated();
        // Text already ending in the ellipsis gets the time before it and no second ellipsis:
        // after 5 s, "finish 5s…".
        EXPECT_EQ(bar.statusView()->text().toStdString(), c.text) << c.after;
    }
}

TEST_F(StatusBarTest, StatusTextKeepsItsRightEdgeWhileItGrows)
{
    manager.setActiveConnectionStatus("Loading");
    bar.statusReset();
    // The right edge before the text grows; 3725 s later "1h2m" is added, so the part must widen
    // leftward.
    const int rightEdge = bar.statusView()->x() + bar.statusView()->width();
    clock.now += 3725;
    bar.statusTextUpdated();
    EXPECT_EQ(bar.statusView()->x() + bar.statusView()->width(), rightEdge);
}

TEST_F(StatusBarTest, RecordTexts)
{
    const struct {
        bool resultset;
        qint32 rows;
        bool fullyLoaded;
        const char *text;
    } cases[] = {
        {false, 0, false, nullptr},          {true, 1, true, "1 record"},
        {true, 0, true, "0 records"},        {true, 250, false, "Loaded 250 records"},
        {true, 1, false, "Loaded 1 record"}, {true, 7, true, "7 records"},
    };
    for (const auto &c : cases) {
        // Reset first so the case without a resultset has no state at all.
        root->resultsetStateValue.reset();
        if (c.resultset)
            root->resultsetStateValue = ResultsetState{c.rows, c.fullyLoaded, false, QString()};
        bar.statusReset();
        // Fully loaded shows the bare count, partly loaded adds "Loaded", and 1 takes the
        // singular; without a resultset the part is hidden past the bar's width.
        EXPECT_EQ(bar.recordsView()->isShown(), c.text != nullptr) << c.rows;
        if (c.text)
            EXPECT_EQ(bar.recordsView()->text(), c.text);
        else
            EXPECT_GE(bar.recordsView()->x(), bar.contentStatusView()->width()) << "slid out on the right";
    }

    // A page that failed to load ends the reading too, but the count is not the result's size.
    manager.setResultsetLoadFailed(true);
    for (const auto &[rows, text] : {std::pair{300, "Loaded 300 records, loading the rest failed"},
                                     std::pair{1, "Loaded 1 record, loading the rest failed"}}) {
        // Fully loaded is set here, yet with the load failure flag the text still says the rest
        // failed.
        root->resultsetStateValue = ResultsetState{rows, true, false, QString()};
        bar.statusReset();
        EXPECT_EQ(bar.recordsView()->text(), text);
    }
}

TEST_F(StatusBarTest, ConnectButtonFollowsTheConnectionState)
{
    const struct {
        qint64 state;
        const char *name;
        const char *tooltip;
        const char *request;
    } cases[] = {
        {0, nullptr, "Not connected, click to (re)connect", "reconnect"},
        {0, "Sales", "Not connected, click to (re)connect to Sales", "reconnect"},
        {1, nullptr, "Connecting", nullptr},
        {1, "Sales", "Connecting to Sales", nullptr},
        {2, nullptr, "Connected, click to disconnect", "disconnect"},
        {2, "Sales", "Connected to Sales, click to disconnect", "disconnect"},
    };
    // Each case clears the recorded requests, so a click while connecting must add none.
    for (const auto &c : cases) {
        document.connectionState = c.state;
        document.connectionName = c.name ? QString(c.name) : QString();
        document.requests.clear();
        bar.statusReset();
        QAbstractButton *button = bar.connectView()->buttonField();
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->toolTip(), c.tooltip);
        button->click();
        EXPECT_EQ(document.requests, c.request ? QStringList{c.request} : QStringList()) << c.tooltip;
    }
}

TEST_F(StatusBarTest, SchemaAndSelectedElement)
{
    document.connectionState = 0;
    document.schema = "public";
    FakeElement element("customers");
    document.element = &element;
    // Not connected: the database part says so and the selection part is hidden, slid off to the
    // left.
    bar.statusReset();
    EXPECT_EQ(bar.databaseView()->text(), "Not connected");
    EXPECT_FALSE(bar.selectionView()->isShown());
    EXPECT_LT(bar.selectionView()->x(), 0);

    document.connectionState = 2;
    bar.statusReset();
    EXPECT_EQ(bar.databaseView()->text(), "public");
    EXPECT_TRUE(bar.selectionView()->isShown());
    EXPECT_EQ(bar.selectionView()->text(), "customers");
    ASSERT_NE(bar.selectionView()->iconField(), nullptr);
    // The selection part starts at the database part's right edge, allowing 3 pixels of overlap.
    EXPECT_GE(bar.selectionView()->x(), bar.databaseView()->x() + bar.databaseView()->width() - 3);

    document.element = nullptr;
    document.schema.clear();
    // With no element and an empty schema the database text is empty and the selection hidden
    // again.
    bar.statusReset();
    EXPECT_EQ(bar.databaseView()->text(), "");
    EXPECT_FALSE(bar.selectionView()->isShown());
}

TEST_F(StatusBarTest, FinalStatusOfTheEditorStaysOthersFadeOut)
{
    // canCancel gives the busy editor status a cancel button whose click asks the document to
    // cancel.
    document.canCancel = true;
    manager.setActiveConnectionStatus("Executing SQL Statement", StatusManager::SqlEditor);
    bar.statusReset();
    EXPECT_EQ(statusOpacity(), 1.0);
    ASSERT_NE(bar.statusView()->buttonField(), nullptr);
    EXPECT_FALSE(bar.statusView()->buttonField()->isHidden());
    bar.statusView()->buttonField()->click();
    EXPECT_EQ(document.requests, QStringList{"cancel"});

    manager.setConnectionStatus("3 rows selected", QString(), StatusManager::SqlEditor);
    bar.statusUpdated();
    // An editor's final status stays at full opacity with its cancel button hidden.
    ASSERT_WAIT_FOR_EQ(statusOpacity(), 1.0);
    EXPECT_EQ(bar.statusView()->text(), "3 rows selected");
    EXPECT_TRUE(bar.statusView()->buttonField()->isHidden());

    manager.setActiveConnectionStatus("Refreshing");
    manager.setConnectionStatus("Refreshed");
    bar.statusUpdated();
    // A final status from outside the editor hides the part at once and fades it to 0.
    EXPECT_FALSE(bar.statusView()->isShown());
    ASSERT_WAIT_FOR_EQ(statusOpacity(), 0.0);
}

TEST_F(StatusBarTest, ReadOnlyMarkerExplainsItself)
{
    bar.statusReset();
    EXPECT_FALSE(bar.readOnlyView()->isShown());
    // A default state with read-only set and reason VIEW; both the tooltip and the sheet explain
    // that reason.
    root->resultsetStateValue = ResultsetState{};
    root->resultsetStateValue->readOnly = true;
    root->resultsetStateValue->readOnlyReason = "VIEW";
    bar.statusReset();
    ASSERT_TRUE(bar.readOnlyView()->isShown());
    EXPECT_EQ(bar.readOnlyView()->buttonField()->toolTip(), "A view cannot be edited");
    bar.readOnlyView()->buttonField()->click();
    QMessageBox *sheet = nullptr;
    // The sheet appears as a QMessageBox child of the window, and its first button closes it.
    ASSERT_WAIT_FOR((sheet = window.findChild<QMessageBox *>()) && sheet->isVisible());
    EXPECT_EQ(sheet->text(), "A view cannot be edited");
    EXPECT_TRUE(sheet->informativeText().startsWith("With Vorn you cannot edit the results of a view."));
    sheet->buttons().first()->click();
    ASSERT_WAIT_FOR(!window.findChild<QMessageBox *>());
}

namespace
{
// Where a part's text lies in the bar, left and right.
std::pair<int, int> textSpan(const StatusManagerViewPart *part)
{
    const QLabel *label = part->textField();
    // The text starts at the part's x plus the label's x and its contents' left margin, and runs
    // for the text's advance width.
    const int left = part->x() + label->x() + label->contentsRect().left();
    return {left, left + label->fontMetrics().horizontalAdvance(label->text())};
}

// Where a part shows in the bar: its tab (drawn shifted away from the neighbour in front, for parts
// with a background), within the part, less what the parts in front of it cover on either side.
std::pair<int, int> visibleSpan(const StatusManagerViewPart *part, const StatusManagerViewPart *frontLeft,
                                const StatusManagerViewPart *frontRight)
{
    int left = part->x();
    int right = part->x() + part->width();
    // A part with heightend gives up 2 pixels on one side: the left when right-aligned, otherwise
    // the right.
    if (part->heightend() && part->rightAligned())
        left += 2;
    else if (part->heightend())
        right -= 2;
    // Neighbours in front clip the span: it starts past frontLeft's right edge and ends before
    // frontRight's left edge.
    if (frontLeft)
        left = std::max(left, frontLeft->x() + frontLeft->width());
    if (frontRight)
        right = std::min(right, frontRight->x());
    return {left, right};
}
} // namespace

TEST_F(StatusBarTest, EveryTextHasRoomClearOfItsEdges)
{
    document.connectionState = 2;
    document.schema = "main";
    FakeElement element("customers");
    document.element = &element;
    root->resultsetStateValue = ResultsetState{};
    root->resultsetStateValue->rowCount = 10;
    root->resultsetStateValue->fullyLoaded = true;
    root->resultsetStateValue->readOnly = true;
    document.canCancel = true;
    const struct {
        const char *name;
        bool busy;
    } states[] = {{"final status", false}, {"busy with its cancel button", true}};
    for (const auto &state : states) {
        // The editor's status is either busy, with its cancel button, or final; both layouts must
        // leave room.
        if (state.busy)
            manager.setActiveConnectionStatus("Executing SQL Statement", StatusManager::SqlEditor);
        else
            manager.setConnectionStatus("SQL statement executed successfully", QString(),
                                        StatusManager::SqlEditor);
        bar.statusReset();
        // Each part with the neighbours drawn over it: the connect part over the schema, the
        // schema over the selection, records over status, read-only over records.
        const struct {
            const char *name;
            StatusManagerViewPart *part;
            StatusManagerViewPart *frontLeft;
            StatusManagerViewPart *frontRight;
        } parts[] = {
            {"schema", bar.databaseView(), bar.connectView(), nullptr},
            {"selection", bar.selectionView(), bar.databaseView(), nullptr},
            {"status", bar.statusView(), nullptr, bar.recordsView()},
            {"records", bar.recordsView(), nullptr, bar.readOnlyView()},
        };
        for (const auto &p : parts) {
            SCOPED_TRACE(std::string(state.name) + ", " + p.name);
            ASSERT_TRUE(p.part->isShown());
            ASSERT_NE(p.part->textField(), nullptr);
            const auto [textLeft, textRight] = textSpan(p.part);
            const auto [left, right] = visibleSpan(p.part, p.frontLeft, p.frontRight);
            // At least 3 pixels between the text and each visible edge: a visible span of 100 to
            // 200 lets text lie only within 103 to 197.
            EXPECT_GE(textLeft, left + 3);
            EXPECT_LE(textRight, right - 3);
            const QLabel *label = p.part->textField();
            // The label must also fit inside the part's height.
            EXPECT_GE(label->y(), 0);
            EXPECT_LE(label->y() + label->height(), p.part->height());
        }
    }
}

TEST_F(StatusBarTest, RightHandPartsStayAtTheRightEdge)
{
    root->resultsetStateValue = ResultsetState{};
    root->resultsetStateValue->rowCount = 12;
    root->resultsetStateValue->readOnly = true;
    manager.setConnectionStatus("Done", QString(), StatusManager::SqlEditor);
    bar.statusReset();
    // Wider, narrower, then wider again; the read-only part ends 1 pixel short of the right edge
    // (499 at width 500), and records and status each overlap the part to their right by 2 pixels.
    for (int width : {800, 500, 1200}) {
        window.resize(width, 60);
        ASSERT_WAIT_FOR_EQ(bar.contentStatusView()->width(), width);
        EXPECT_EQ(bar.readOnlyView()->x() + bar.readOnlyView()->width(), width - 1) << width;
        EXPECT_EQ(bar.recordsView()->x() + bar.recordsView()->width(), bar.readOnlyView()->x() + 2) << width;
        EXPECT_EQ(bar.statusView()->x() + bar.statusView()->width(), bar.recordsView()->x() + 2) << width;
    }
}

TEST_F(StatusBarTest, LooksRight)
{
    document.connectionState = 2;
    document.connectionName = "Sales";
    document.schema = "public";
    FakeElement element("customers");
    document.element = &element;
    root->resultsetStateValue = ResultsetState{};
    root->resultsetStateValue->rowCount = 250;
    root->resultsetStateValue->readOnly = true;
    manager.setActiveConnectionStatus("Executing SQL Statement", StatusManager::SqlEditor);
    // 61 s into the run, so the status shows 1m1s.
    clock.now += 61;
    document.canCancel = true;
    bar.statusReset();
    const QString path =
        QDir(qEnvironmentVariable("VORN_BUILD_DIR", QDir::tempPath())).filePath("status-bar.png");
    ASSERT_TRUE(window.grab().save(path));
}

TEST(StatusBarPart, SizesItselfToItsContent)
{
    QWidget bar;
    bar.resize(600, 23);
    const struct {
        const char *name;
        bool rightAligned;
        bool icon;
        bool busy;
        bool button;
        int extraWidth; // beyond the label's own width
        int labelX;
    } cases[] = {
        {"left text", false, false, false, false, 8, 4},
        {"right text", true, false, false, false, 8, 6},
        {"left with icon", false, true, false, false, 24, 20},
        {"busy", true, false, true, false, 28, 6},
        {"with button", true, false, false, true, 28, 26},
        {"busy with button", true, false, true, true, 48, 26},
    };
    // A fresh part for each case in a 600 by 23 bar, given a 50 by 21 rectangle at x 100; setting
    // the text then resizes it to the label plus the extra its trimmings need.
    for (const auto &c : cases) {
        StatusManagerViewPart part(&bar);
        part.setRightAligned(c.rightAligned);
        part.setGeometry(100, 1, 50, 21);
        if (c.icon)
            part.setIcon(QPixmap(14, 14));
        part.setBusy(c.busy);
        if (c.button)
            part.setButton(
                "CancelAction", "Cancel", [] {}, QKeySequence());
        part.setText("Executing SQL Statement");
        const int labelWidth = part.textField()->width();
        // A left text with a 150-pixel label is thus 158 wide, and with an icon 174.
        EXPECT_EQ(part.width(), labelWidth + c.extraWidth) << c.name;
        EXPECT_EQ(part.height(), 21) << c.name;
        EXPECT_EQ(part.textField()->x(), c.labelX) << c.name;
        // A right-aligned part keeps its left edge at 100; a left-aligned one keeps its right edge
        // at 150, the 100 + 50 it was given.
        if (c.rightAligned)
            EXPECT_EQ(part.x(), 100) << c.name;
        else
            EXPECT_EQ(part.x() + part.width(), 150) << c.name;
        // A progress field exists only while busy and goes when busy is cleared.
        EXPECT_EQ(part.progressField() != nullptr, c.busy) << c.name;
        part.setBusy(false);
        EXPECT_EQ(part.progressField(), nullptr) << c.name;
    }
}
