// A document's editor colours the standard SQL words as soon as it is built, while the VM may still
// be starting: a root in the making answers them without the VM.
#include "bridge/JavaVirtualMachineLauncher.h"
#include "client/VornRootClient.h"

#include <QSet>
#include <gtest/gtest.h>

TEST(StandardReservedWordsTest, ARootInTheMakingAnswersThemWithoutTheVm)
{
    const VornRootClientPtr root = VornRootClient::toBeMade(QString::fromLatin1(VornRootClient::className));
    const QStringList words = root->defaultReservedWords();
    for (const char *word : {"select", "from", "where", "zone"})
        EXPECT_TRUE(words.contains(QLatin1String(word))) << word;
    EXPECT_EQ(words.size(), QSet<QString>(words.cbegin(), words.cend()).size()) << "no word twice";
    EXPECT_EQ(JavaVirtualMachineLauncher::currentEnvironment(), nullptr)
        << "answering started (or waited for) the VM";
}
