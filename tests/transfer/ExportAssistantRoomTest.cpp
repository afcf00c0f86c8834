// The export assistant's window over a real root: every page lies whole in the window and takes the
// room the window gains at once, also while the page has only just been put in.
#include "ExportTestSupport.h"
#include "WaitFor.h"

#include "bridge/ThreadController.h"
#include "kit/AssistantWindowController.h"
#include "kit/AssistantWindowSubViewController.h"
#include "transfer/ExportController.h"
#include "transfer/ExportViewController.h"

#include <ostream>

using namespace ExportTestSupport;

QT_BEGIN_NAMESPACE
inline void PrintTo(const QSize &size, std::ostream *out)
{
    *out << size.width() << "x" << size.height();
}
QT_END_NAMESPACE

namespace
{
class ExportAssistantRoomTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root_ = connectedRoot(sqliteTarget(folder_));
        ASSERT_TRUE(root_);
        ASSERT_TRUE(run(*root_, "CREATE TABLE vxr_a (id INTEGER, name TEXT, note TEXT)"));
        document_.root = root_;
        document_.elements = {
            std::make_shared<BrowserElement>("vxr_a", QString(), "TABLE", BrowserElement::Table)};
        controller_ = std::make_unique<ExportController>(root_);
        controller_->setDelegate(&document_);
        controller_->setExportDelegate(&document_);
        controller_->setThreadController(threads_);
        controller_->reset();
        controller_->setSelectedBrowserElement(document_.elements.first());
        assistant_.setExportController(controller_.get());
        document_.assistant = &assistant_;
        window_.resize(800, 600);
        window_.show();
    }
    void TearDown() override { ASSERT_WAIT_FOR_MS(threads_->numberOfRegisteredThreads(true) == 0, 10000); }

    AssistantWindowController &wizard() { return *assistant_.assistantWindowController(); }

    QTemporaryDir folder_;
    VornRootClientPtr root_ = nullptr;
    ExportDocument document_;
    std::shared_ptr<ThreadController> threads_ = std::make_shared<ThreadController>(startedBackend());
    std::unique_ptr<ExportController> controller_;
    ExportViewController assistant_;
    QWidget window_;
};
} // namespace

TEST_F(ExportAssistantRoomTest, EveryPageLiesWholeAndTakesTheRoomTheWindowGains)
{
    assistant_.startupImportOnWindow(&window_);
    const QSize gained(20, 10);
    for (int step = 0; step < 4; ++step) {
        SCOPED_TRACE(step);
        if (step > 0)
            wizard().next();
        ASSERT_EQ(wizard().currentStep(), step);
        const QWidget *page = wizard().currentViewController()->view();
        EXPECT_TRUE(page->parentWidget()->contentsRect().contains(page->geometry()));
        EXPECT_EQ(page->size(), page->size().expandedTo(page->minimumSizeHint()));
        const QSize before = page->size();
        wizard().resize(wizard().size() + gained);
        EXPECT_EQ(page->size(), before + gained);
    }
}
