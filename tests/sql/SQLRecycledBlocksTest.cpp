#include "sql/SQLRecycledBlocks.h"
#include "sql/SQLInterpreter.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

namespace
{

using C = SQLParserComponent;

// A size no other code of the test program uses, so the blocks kept are the test's own.
using Blocks = SQLRecycledBlocks<200>;

TEST(SQLRecycledBlocks, GivesFreedBlocksOutAgainOnTheSameThread)
{
    std::vector<void *> first;
    for (int k = 0; k < 100; ++k)
        first.push_back(Blocks::take());
    const std::set<void *> freed(first.begin(), first.end());
    for (void *block : first)
        Blocks::giveBack(block);
    std::vector<void *> second;
    for (int k = 0; k < 100; ++k)
        second.push_back(Blocks::take());
    EXPECT_EQ(std::set<void *>(second.begin(), second.end()), freed);
    for (void *block : second)
        Blocks::giveBack(block);
}

// Statements read on one thread and dropped on another, as a worker's components are when the main
// thread lets go of them last: every component keeps its own text while both threads make and free
// others, and components outlive the thread that made them.
TEST(SQLRecycledBlocks, ComponentsMadeOnOneThreadAndFreedOnAnotherStayIntact)
{
    const auto makeStatement = [](int round) {
        SQLParserComponentList components;
        for (int k = 0; k < 300; ++k)
            components.append(
                C::componentWithType(C::Identifier, QStringLiteral("name_%1_%2").arg(round).arg(k)));
        return components;
    };
    const auto intact = [](const SQLParserComponentList &components, int round) {
        for (qsizetype k = 0; k < components.size(); ++k) {
            if (components.at(k)->string() != QStringLiteral("name_%1_%2").arg(round).arg(k))
                return false;
        }
        return true;
    };
    std::vector<SQLParserComponentList> fromWorker(20);
    std::vector<SQLInterpreterComponentList> interpretedOnWorker(20);
    std::thread worker([&] {
        for (int round = 0; round < 20; ++round) {
            fromWorker[round] = makeStatement(round);
            interpretedOnWorker[round] = SQLInterpreter().interpreteComponents(fromWorker[round]);
        }
    });
    // The main thread makes and frees its own meanwhile.
    for (int round = 0; round < 200; ++round) {
        const SQLParserComponentList own = makeStatement(round);
        ASSERT_TRUE(intact(own, round));
        SQLInterpreter().interpreteComponents(own);
    }
    worker.join();
    for (int round = 0; round < 20; ++round) {
        ASSERT_TRUE(intact(fromWorker[round], round)) << round;
        ASSERT_EQ(interpretedOnWorker[round].size(), 300);
        EXPECT_EQ(interpretedOnWorker[round].front()->parserComponent(), fromWorker[round].front());
    }
    interpretedOnWorker.clear();
    fromWorker.clear(); // freed on this thread, after the thread that made them ended
    const SQLParserComponentList again = makeStatement(7);
    EXPECT_TRUE(intact(again, 7));
}

} // namespace
