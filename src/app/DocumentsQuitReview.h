#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class TabbedDocument;

// The ordinary review before the program quits: each document in turn runs its own closing checks.
// A refusal ends the review and keeps every document as it was, so the next quit asks about each
// again. Once all have agreed, what the user chose not to save closes for good (its temporary copy
// goes and it is not restored), then `agreed` runs. Main thread.
class DocumentsQuitReview : public QObject
{
    Q_OBJECT
public:
    explicit DocumentsQuitReview(std::function<void()> agreed);

    void review(const QList<TabbedDocument *> &documents);

private:
    using Documents = QList<QPointer<TabbedDocument>>;
    void reviewNext(Documents remaining, Documents discarded);
    static void closeForGood(const Documents &discarded);

    std::function<void()> agreed_;
};
