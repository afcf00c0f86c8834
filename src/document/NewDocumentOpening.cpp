/*
 * Queues the opening of an untitled document on the event loop, either in the given document's
 * window or in a new one.
 */
#include "document/NewDocumentOpening.h"

#include "platform/Preferences.h"
#include "tabs/TabbedDocument.h"
#include "tabs/TabbedDocumentController.h"
#include "tabs/TabbedWindowController.h"

#include <QPointer>

void openNewDocumentLater(TabbedDocument &document, const QVariantMap &initializationInfo, bool newWindow)
{
    // A guarded pointer: if the window is destroyed before the queued call runs, it reads null and
    // nothing opens.
    QPointer<TabbedWindowController> window = newWindow ? nullptr : document.windowController();
    QMetaObject::invokeMethod(
        &document,
        [info = initializationInfo, window, newWindow] {
            TabbedDocumentController *documents = TabbedDocumentController::sharedDocumentController();
            if (!documents || (!newWindow && !window))
                return;
            TabbedDocument *opened = documents->openUntitledDocumentAndDisplay(
                true, window, true, Preferences().flag(PreferenceKey::selectCreatedTabs), info, nullptr);
            // Only a loaded window is activated.
            if (opened && opened->windowController() && opened->windowController()->isWindowLoaded())
                opened->windowController()->window()->activateWindow();
        },
        Qt::QueuedConnection);
}
