// The temporary drop store, selection routing, names and requests, the restorable state and management
// mode.
#include "browser/BrowserController.h"

#include "browser/BrowserControllerDelegate.h"
#include "browser/BrowserSettingKey.h"
#include "client/VornBrowserClient.h"

#include <QLoggingCategory>

namespace
{

Q_LOGGING_CATEGORY(browserLog, "vorn.browser")

QStringList identifiersOf(const QVariant &value)
{
    return value.toStringList();
}

} // namespace

// The temporary drop store.

void BrowserController::setTemporaryStoreConstraintedElement(const BrowserElementPtr &source,
                                                             const QString &column)
{
    const BrowserElementStore *base = browserElementStore();
    // Returns without notifying when there is no source, no store, or showTargetsFor fails; only a
    // target store that was built triggers a redraw.
    if (!source || !base || !drops_.showTargetsFor(*source, column, *base))
        return;
    if (BrowserControllerDelegate *delegate = browserDelegate())
        delegate->browserHasBeenUpdated();
}

void BrowserController::clearTemporaryStore()
{
    // The delegate is asked to redraw even if no targets were shown.
    drops_.hideTargets();
    if (BrowserControllerDelegate *delegate = browserDelegate())
        delegate->browserHasBeenUpdated();
}

void BrowserController::setActiveElementStoreSelection(const BrowserElementPtr &element,
                                                       const BrowserElementSection *section)
{
    // While a drop-target store exists, selection changes are not routed to the data or management
    // store.
    if (drops_.targetStore())
        return;
    BrowserElementStore *active = browserElementStore();
    // When the active store is not the management store, the other store is the management store;
    // otherwise it is the data store.
    BrowserElementStore *other = active == managementStore_.get() ? dataStore_.get() : managementStore_.get();
    if (active) {
        active->setSelectedElement(element);
        // Section type 0 stands for no section; the other store is reset with the same value.
        active->setSelectedElementSectionType(section ? section->type() : 0);
    }
    if (other) {
        // Clearing the other store leaves at most one of the two stores with a selection.
        other->setSelectedElement(nullptr);
        other->setSelectedElementSectionType(0);
    }
}

// Names and requests.

QString BrowserController::qualifiedNameOfBrowserElement(const BrowserElement &element) const
{
    const std::shared_ptr<VornBrowserClient> browser = backendBrowser();
    // Gives an empty QString when there is no backend browser.
    return browser ? browser->qualifiedTableNameOfElement(element.type(), element.schema(), element.name())
                   : QString();
}

QString BrowserController::fullyQualifiedNameOfBrowserElement(const BrowserElement &element) const
{
    const std::shared_ptr<VornBrowserClient> browser = backendBrowser();
    return browser
               ? browser->fullyQualifiedTableNameOfElement(element.type(), element.schema(), element.name())
               : QString();
}

void BrowserController::shouldSelectElementInNewTab(const BrowserElementPtr &element, bool newWindow)
{
    // Forwarded whenever there is a delegate, even for a null element, unlike the info request
    // below.
    if (BrowserControllerDelegate *delegate = browserDelegate())
        delegate->browserRequestsNewDocumentFor(element, nullptr, newWindow);
}

void BrowserController::shouldOpenInfoOfElement(const BrowserElementPtr &element)
{
    BrowserControllerDelegate *delegate = browserDelegate();
    if (element && delegate)
        delegate->browserWantsInfoOfElement(element);
}

DDLController *BrowserController::ddlController() const
{
    BrowserControllerDelegate *delegate = browserDelegate();
    // Null when there is no delegate.
    return delegate ? delegate->browserWantsDDLController() : nullptr;
}

void BrowserController::loadSettingsIfNecessary()
{
    // Only a warning; the settings still load.
    if (!delegate())
        qCWarning(browserLog) << "BrowserController has no delegate (self" << this << ")";
    ConnectedController::loadSettingsIfNecessary();
}

// Restorable state.

QVariantMap BrowserController::restorableDocumentInfo() const
{
    // Only values that are set get written; restoreWithInfo reads a missing key as empty or false.
    QVariantMap info;
    if (const BrowserElementStore *store = browserElementStore(); store && !store->selectedSchema().isNull())
        info.insert(QStringLiteral("selectedSchema"), store->selectedSchema());
    if (sharedRecentItems_) {
        QStringList recents;
        for (const BrowserElementPtr &element : sharedRecentItems_->elements())
            recents.prepend(element->serializableIdentifier());
        info.insert(QStringLiteral("recents"), recents);
    }
    if (managementMode_)
        info.insert(QStringLiteral("managementMode"), true);
    return info;
}

void BrowserController::restoreWithInfo(const QVariantMap &info)
{
    // Read first, because in management mode neither the schema nor the recent items are restored.
    managementMode_ = info.value(QStringLiteral("managementMode")).toBool();
    if (!managementMode_) {
        const QString schema = info.value(QStringLiteral("selectedSchema")).toString();
        BrowserElementStore *store = browserElementStore();
        // The saved schema is applied only if the store still lists it and
        // browserShouldChangeSchemaSelection agrees; browserDidChangeSchemaSelection follows the
        // change.
        if (store && !schema.isEmpty() && store->schemas().contains(schema) &&
            browserShouldChangeSchemaSelection(schema)) {
            store->setSelectedSchema(schema);
            browserDidChangeSchemaSelection(schema);
        }
        for (const QString &identifier : identifiersOf(info.value(QStringLiteral("recents")))) {
            const BrowserElementPtr element = BrowserElement::elementForIdentifier(identifier);
            // Identifiers whose element is no longer found in the store are skipped; without a
            // store, none are added.
            if (element && store && store->findElementInStore(*element))
                addItemToRecentHistory(element);
        }
    }
    // A redraw is requested in both modes.
    if (BrowserControllerDelegate *delegate = browserDelegate())
        delegate->browserHasBeenUpdated();
}

bool BrowserController::canToggleManagementMode() const
{
    return vornRoot()->hasConnection();
}

void BrowserController::toggleManagementMode(bool followsElement)
{
    managementMode_ = !managementMode_;
    modeFollowsElement_ = followsElement;
    // Both calls go out, the redraw first and then the mode update.
    if (BrowserControllerDelegate *delegate = browserDelegate()) {
        delegate->browserHasBeenUpdated();
        delegate->browserUpdatedManagementMode();
    }
}
