// The export assistant's window over a real root: every page lies whole in the window and takes the
// room the window gains at once, also while the page has only just been put in.
#include "ExportAssistantFixture.h"

#include "kit/AssistantWindowSubViewController.h"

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
class ExportAssistantRoomTest : public ExportAssistantFixture
{
protected:
    ExportAssistantRoomTest()
        : ExportAssistantFixture({"CREATE TABLE vxr_a (id INTEGER, name TEXT, note TEXT)"}, {"vxr_a"})
    {
    }
    void SetUp() override
    {
        ExportAssistantFixture::SetUp();
        if (HasFatalFailure())
            return;
        controller_->setSelectedBrowserElement(document_.elements.first());
    }
};
} // namespace

TEST_F(ExportAssistantRoomTest, EveryPageLiesWholeAndTakesTheRoomTheWindowGains)
{
    assistant_.showOnWindow(&window_);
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
