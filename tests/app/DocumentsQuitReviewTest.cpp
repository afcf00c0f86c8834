// The ordinary quit review over documents of the test's own that answer their closing question
// only when the test says so: one question at a time, in order; a refusal ends the review.
#include "app/DocumentsQuitReview.h"
#include "tabs/TabbedDocument.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace
{

// Records itself in the shared list when asked and keeps the callback until the test calls
// answer(); until then the review waits on this document.
class AskedDocument : public TabbedDocument
{
public:
    explicit AskedDocument(QList<AskedDocument *> &asked) : asked_(asked) {}
    void canCloseDocumentWithDelegate(CloseCallback shouldClose) override
    {
        asked_.append(this);
        pending_ = std::move(shouldClose);
    }
    // The stored callback is cleared before it is called, so isAsked() is false during and after
    // the call.
    void answer(bool shouldClose) { std::exchange(pending_, nullptr)(this, shouldClose); }
    bool isAsked() const { return pending_ != nullptr; }

private:
    // Refers to the fixture's list, which must outlive every document that holds it.
    QList<AskedDocument *> &asked_;
    CloseCallback pending_;
};

class DocumentsQuitReviewTest : public ::testing::Test
{
protected:
    DocumentsQuitReviewTest()
    {
        for (int i = 0; i < 3; ++i)
            documents.push_back(std::make_unique<AskedDocument>(asked));
    }
    QList<TabbedDocument *> all() const
    {
        QList<TabbedDocument *> list;
        for (const auto &document : documents)
            list.append(document.get());
        return list;
    }

    QList<AskedDocument *> asked;
    std::vector<std::unique_ptr<AskedDocument>> documents;
    int agreed = 0;
    // Declared last, so the review is created after the documents and destroyed before them; its
    // callback counts the quits that were agreed.
    std::unique_ptr<DocumentsQuitReview> review = std::make_unique<DocumentsQuitReview>([this] { ++agreed; });
};

TEST_F(DocumentsQuitReviewTest, EachDocumentIsAskedAfterThePreviousAgreedThenTheQuitGoesOn)
{
    review->review(all());
    // Before each answer only the documents so far have been asked, which shows the next one is
    // asked only after the previous one agreed.
    for (std::size_t i = 0; i < documents.size(); ++i) {
        EXPECT_EQ(asked.size(), qsizetype(i + 1)) << "one question at a time";
        EXPECT_EQ(asked.last(), documents[i].get());
        EXPECT_EQ(agreed, 0);
        documents[i]->answer(true);
    }
    EXPECT_EQ(agreed, 1);
}

TEST_F(DocumentsQuitReviewTest, ARefusalEndsTheReviewAndTheNextQuitAsksEveryDocumentAgain)
{
    review->review(all());
    documents[0]->answer(true);
    documents[1]->answer(false);
    EXPECT_EQ(asked.size(), 2) << "the third is not asked";
    EXPECT_FALSE(documents[2]->isAsked());
    EXPECT_EQ(agreed, 0);

    asked.clear();
    review->review(all());
    for (const auto &document : documents)
        document->answer(true);
    EXPECT_EQ(asked.size(), 3);
    EXPECT_EQ(agreed, 1);
}

TEST_F(DocumentsQuitReviewTest, ADocumentGoneWhileAnEarlierOneIsAskedIsSkipped)
{
    review->review(all());
    // The second document is deleted while the first is still waiting for its answer; the review
    // then goes on to the third.
    documents[1].reset();
    documents[0]->answer(true);
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked.last(), documents[2].get());
    documents[2]->answer(true);
    EXPECT_EQ(agreed, 1);
}

TEST_F(DocumentsQuitReviewTest, AnAnswerAfterTheReviewIsGoneQuitsNothing)
{
    review->review(all());
    // The review is destroyed while a question is open; answering afterwards still calls the
    // stored callback, but no quit is counted.
    review.reset();
    documents[0]->answer(true);
    EXPECT_EQ(asked.size(), 1);
    EXPECT_EQ(agreed, 0);
}

} // namespace
