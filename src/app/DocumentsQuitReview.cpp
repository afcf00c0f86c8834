/*
 * Asks each document in turn whether the program may quit, one answer at a time through callbacks
 * that carry the documents still to ask and those to discard. A refusal drops the chain, so
 * nothing closes and agreed never runs. After the last yes, the discarded documents close and then
 * agreed runs.
 */
#include "app/DocumentsQuitReview.h"

#include "document/VornDocument.h"
#include "tabs/TabbedWindowController.h"

DocumentsQuitReview::DocumentsQuitReview(std::function<void()> agreed) : agreed_(std::move(agreed)) {}

void DocumentsQuitReview::review(const QList<TabbedDocument *> &documents)
{
    Documents remaining;
    // Held as QPointer from here on, so a document destroyed while an earlier one is being asked
    // becomes null and is skipped.
    for (TabbedDocument *document : documents)
        remaining.append(document);
    reviewNext(remaining, {});
}

void DocumentsQuitReview::reviewNext(Documents remaining, Documents discarded)
{
    while (!remaining.isEmpty() && !remaining.first())
        remaining.removeFirst();
    if (remaining.isEmpty()) {
        closeForGood(discarded);
        agreed_();
        return;
    }
    TabbedDocument *next = remaining.takeFirst();
    // The answer may arrive after this object is gone; the guarded pointer then ends the chain
    // quietly.
    QPointer<DocumentsQuitReview> self(this);
    auto answered = [self, remaining, discarded](TabbedDocument *document, bool shouldQuit,
                                                 bool discard) mutable {
        if (!self || !shouldQuit)
            return;
        if (discard)
            discarded.append(document);
        self->reviewNext(remaining, discarded);
    };
    if (auto *connection = qobject_cast<VornDocument *>(next))
        connection->canQuitDocumentWithDelegate(answered);
    else
        next->canCloseDocumentWithDelegate([answered](TabbedDocument *document, bool shouldQuit) mutable {
            answered(document, shouldQuit, false);
        });
}

void DocumentsQuitReview::closeForGood(const Documents &discarded)
{
    for (const QPointer<TabbedDocument> &document : discarded) {
        if (!document)
            continue;
        if (TabbedWindowController *window = document->sharedWindowController()) {
            window->doCloseDoc(document, true);
        } else {
            document->destroyResources();
            document->close();
        }
    }
}
