// The session's news reaches those who listen, in order, and nobody after they stopped listening.
#include "document/SessionAnnouncement.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace
{

TEST(SessionAnnouncementTest, TellsEachListenerInTheOrderTheySubscribed)
{
    SessionAnnouncement<int> news;
    QStringList heard;
    // Each subscription is kept in a named variable, since dropping one ends its listening.
    const Subscription first = news.subscribe([&](int n) { heard << QStringLiteral("first %1").arg(n); });
    const Subscription second = news.subscribe([&](int n) { heard << QStringLiteral("second %1").arg(n); });
    news.announce(7);
    EXPECT_EQ(heard, (QStringList{"first 7", "second 7"}));
}

TEST(SessionAnnouncementTest, ADroppedSubscriptionHearsNothingMore)
{
    struct Case {
        const char *name;
        // What the first listener does to the second's subscription while it is told.
        bool dropsTheSecond;
        QStringList heard;
    };
    // Both cases end alike: once the second subscription is reset, before announce or by the first
    // listener during it, the second listener is not called.
    const Case cases[] = {
        {"dropped before", false, {"first"}},
        {"dropped by another listener while told", true, {"first"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SessionAnnouncement<> news;
        QStringList heard;
        // optional lets the first listener's lambda reset the subscription while the announcement
        // is under way.
        std::optional<Subscription> second;
        const Subscription first = news.subscribe([&] {
            heard << "first";
            if (c.dropsTheSecond)
                second.reset();
        });
        second = news.subscribe([&] { heard << "second"; });
        if (!c.dropsTheSecond)
            second.reset();
        news.announce();
        EXPECT_EQ(heard, c.heard);
    }
}

TEST(SessionAnnouncementTest, ASubscriptionMayOutliveItsAnnouncementAndMove)
{
    int heard = 0;
    Subscription kept;
    {
        auto news = std::make_unique<SessionAnnouncement<>>();
        Subscription taken = news->subscribe([&] { ++heard; });
        // The moved-to subscription still listens: the announcement keeps a listener and the call
        // is heard.
        kept = std::move(taken);
        news->announce();
        EXPECT_TRUE(news->hasListeners());
    }
    kept = Subscription(); // cancels against an announcement that has gone
    EXPECT_EQ(heard, 1);
}

TEST(SessionAnnouncementTest, ListenersShareTheAnswerToAQuestion)
{
    SessionAnnouncement<bool &> leaving;
    QList<bool> seen;
    // The argument is a reference, so each listener reads and may change the very bool the caller
    // passed.
    const Subscription keeper = leaving.subscribe([&](bool &mayLeave) {
        seen << mayLeave;
        mayLeave = false;
    });
    const Subscription later = leaving.subscribe([&](bool &mayLeave) { seen << mayLeave; });
    bool mayLeave = true;
    leaving.announce(mayLeave);
    EXPECT_FALSE(mayLeave);
    EXPECT_EQ(seen, (QList<bool>{true, false})) << "a later listener sees the earlier one's no";
}

} // namespace
