/*
 * Base for a document shown as one tab of a shared window controller, with saving to a file and a
 * timed autosave copy. It keeps the controller whose tab it is, but reports that controller
 * through windowControllers() and windowController() only while it is that controller's active
 * document. Edits start a single-shot timer; autosave writes the document's bytes to a randomly
 * named owner-only file in the autosave folder, and saving, reverting or closing deletes that
 * copy. Status changes go to the controller and make the documents of the old and new title
 * retitle themselves. Methods meant for subclasses log a warning and return empty defaults.
 */
#include "tabs/TabbedDocument.h"

#include "platform/AppFolders.h"
#include "platform/OwnerOnlyFile.h"
#include "tabs/TabTitles.h"

#include "kit/AdvancedWindow.h"
#include "tabs/TabbedWindowController.h"
#include "tabs/TabsLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>

#include <atomic>

namespace
{
quint64 nextDocumentId()
{
    // Shared by all documents and starting at 1; the post-increment hands each document the
    // current value, so ids do not repeat within a process.
    static std::atomic<quint64> next{1};
    return next++;
}
} // namespace

TabbedDocument::TabbedDocument(QObject *parent) : QObject(parent), documentId_(nextDocumentId())
{
    setTabLabel(0);
    autosaveTimer_.setSingleShot(true);
    autosaveTimer_.setInterval(autosaveDelayMs);
    // Runs autosave() with no error output.
    connect(&autosaveTimer_, &QTimer::timeout, this, [this] { autosave(); });
}

TabbedDocument::~TabbedDocument() = default;

void TabbedDocument::setTabLabel(unsigned label)
{
    tabLabel_ = label;
}

void TabbedDocument::setSharedWindowController(TabbedWindowController *controller)
{
    sharedWindowController_ = controller;
}

void TabbedDocument::makeWindowControllers()
{
    makeWindowControllers(nullptr, true);
}

void TabbedDocument::makeWindowControllers(TabbedWindowController *windowController, bool nextToActive)
{
    // A document that is already the active one in a controller is left alone.
    if (this->windowController())
        return;
    if (!windowController) {
        // Needs a subclass that creates controllers; the base returns none, and then nothing is
        // shown.
        windowController = createTabbedWindowController();
        if (!windowController)
            return;
        windowController->loadWindow();
    }
    addWindowController(windowController);
    windowController->addDocument(this, nextToActive);
    windowController->activateDocument(this);
}

void TabbedDocument::addWindowController(TabbedWindowController *windowController)
{
    setSharedWindowController(windowController);
}

void TabbedDocument::removeWindowController(TabbedWindowController *)
{
    // While this is the active tab the shared controller still names it, so the reference stays; a
    // second removal, after another tab became active, lets go of it.
    if (windowControllers().isEmpty())
        setSharedWindowController(nullptr);
}

bool TabbedDocument::isVisible() const
{
    // Visible means being its controller's active document, not whether the window is shown.
    return sharedWindowController_ && sharedWindowController_->activeDocument() == this;
}

QList<TabbedWindowController *> TabbedDocument::windowControllers() const
{
    if (isVisible())
        return {sharedWindowController_.data()};
    return {};
}

TabbedWindowController *TabbedDocument::windowController() const
{
    return isVisible() ? sharedWindowController_.data() : nullptr;
}

void TabbedDocument::showWindows()
{
    if (sharedWindowController_)
        sharedWindowController_->activateDocument(this);
    if (TabbedWindowController *controller = windowController()) {
        AdvancedWindow *window = controller->window();
        // A hidden window is shown and then lowered behind the others.
        if (!window->isVisible()) {
            window->show();
            window->lower();
        }
    }
}

void TabbedDocument::showThisDocument()
{
    if (sharedWindowController_)
        sharedWindowController_->activateDocument(this);
}

void TabbedDocument::documentUpdated()
{
    documentStatusUpdated();
    emit restorableStateChanged(this);
}

void TabbedDocument::documentStatusUpdated()
{
    if (!sharedWindowController_)
        return;
    sharedWindowController_->documentStatusUpdated(this);
    // The documents named as this one was, or now is, may tell themselves apart differently.
    const QString title = TabTitles::plainTitle(*this);
    // exchange stores the new title and returns the old one. On a rename from a.sql to b.sql, the
    // documents named a.sql may drop their distinctions and those named b.sql may need one.
    if (const QString was = std::exchange(shownTitle_, title); was != title) {
        TabTitles::refreshAlike(was, this);
        TabTitles::refreshAlike(title, this);
    }
}

QString TabbedDocument::displayName() const
{
    if (filePath_.isEmpty())
        return tr("Untitled");
    return QFileInfo(filePath_).fileName();
}

QByteArray TabbedDocument::dataOfType() const
{
    qCWarning(lcTabs, "TabbedDocument::dataOfType() is not overridden");
    return {};
}

bool TabbedDocument::readFromData(const QByteArray &, QString *error)
{
    if (error)
        *error = tr("This kind of document cannot be read.");
    return false;
}

namespace
{
bool writeFile(const QString &path, const QByteArray &data, QString *error)
{
    // Creates missing folders. QSaveFile replaces the target only on commit, so a failed write
    // leaves the old file as it was.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    // A short write counts as a failure.
    if (file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.commit())
        return true;
    if (error)
        *error = file.errorString();
    return false;
}
} // namespace

bool TabbedDocument::saveToFile(const QString &path, QString *error)
{
    // On failure nothing changes: the path, the edit flags and the autosave copy stay.
    if (!writeFile(path, dataOfType(), error))
        return false;
    filePath_ = path;
    edited_ = false;
    unautosaved_ = false;
    autosaveTimer_.stop();
    removeAutosavedContents(); // the work is in its file now
    documentSaved();
    documentUpdated();
    return true;
}

void TabbedDocument::setDocumentEdited(bool edited)
{
    edited_ = edited;
    unautosaved_ = edited;
    if (edited) {
        autosaveTimer_.start();
        return;
    }
    // Reverted or discarded: a copy left behind would bring the dropped edits back after a crash.
    autosaveTimer_.stop();
    if (autosavedContentsFilePath_.isEmpty())
        return;
    removeAutosavedContents();
    // The restoration must forget the deleted copy.
    emit restorableStateChanged(this);
}

void TabbedDocument::adoptAutosavedContents(const QString &path)
{
    autosaveTimer_.stop();
    autosavedContentsFilePath_ = path;
    // A restored copy counts as unsaved work, but as already autosaved, so nothing is written
    // until the next edit.
    edited_ = true;
    unautosaved_ = false;
}

bool TabbedDocument::autosave(QString *error)
{
    autosaveTimer_.stop();
    // A closed document, or one with nothing new, reports success without writing.
    if (closed_ || !unautosaved_)
        return true;
    const bool firstCopy = autosavedContentsFilePath_.isEmpty();
    // The path is chosen once and reused by later autosaves until the copy is removed.
    if (firstCopy)
        autosavedContentsFilePath_ = newTemporaryFilePath();
    if (!writeOwnerOnlyFile(autosavedContentsFilePath_, dataOfType(), error)) {
        if (firstCopy)
            autosavedContentsFilePath_.clear(); // no copy to point the restoration at
        return false;
    }
    unautosaved_ = false;
    // Until the restoration knows the copy, a crash would bring the work back apart from its tab.
    if (firstCopy)
        emit restorableStateChanged(this);
    return true;
}

QString TabbedDocument::autosaveFolder()
{
    return AppFolders::autosave();
}

QString TabbedDocument::newTemporaryFilePath()
{
    const QDir folder(autosaveFolder());
    QString path;
    do {
        // Draws a number from 1 to INT_MAX - 1 and retries until the name is unused in the folder.
        path = folder.filePath(
            QStringLiteral("Vorn Temp %1.sql").arg(QRandomGenerator::global()->bounded(1, INT_MAX)));
    } while (QFileInfo::exists(path));
    return path;
}

bool TabbedDocument::isOwnAutosaveFile(const QString &path)
{
    // Only a plain file in the autosave folder with the .sql suffix counts as the app's own copy.
    return AppFolders::holdsPlainFile(autosaveFolder(), path) && path.endsWith(QLatin1String(".sql"));
}

void TabbedDocument::removeAutosavedContents()
{
    if (autosavedContentsFilePath_.isEmpty())
        return;
    // The path is cleared even if removing the file fails.
    QFile::remove(autosavedContentsFilePath_);
    autosavedContentsFilePath_.clear();
}

void TabbedDocument::canCloseDocumentWithDelegate(CloseCallback shouldClose)
{
    // The base lets the document close at once.
    shouldClose(this, true);
}

void TabbedDocument::close()
{
    // A second close does nothing, so documentClosed is emitted once.
    if (closed_)
        return;
    closed_ = true;
    autosaveTimer_.stop();
    removeAutosavedContents();
    emit documentClosed(this);
}

TabbedWindowController *TabbedDocument::createTabbedWindowController()
{
    qCWarning(lcTabs, "TabbedDocument::createTabbedWindowController() is not overridden");
    return nullptr;
}

void TabbedDocument::loadDocumentInWindowController(TabbedWindowController *)
{
    qCWarning(lcTabs, "TabbedDocument::loadDocumentInWindowController() is not overridden");
}

void TabbedDocument::restoreDocumentWithInfo(const std::optional<QVariantMap> &)
{
    qCWarning(lcTabs, "TabbedDocument::restoreDocumentWithInfo() is not overridden");
}

TabbedDocumentState TabbedDocument::documentState() const
{
    qCWarning(lcTabs, "TabbedDocument::documentState() is not overridden");
    return TabbedDocumentStateNone;
}

QString TabbedDocument::contextDisplayName() const
{
    qCWarning(lcTabs, "TabbedDocument::contextDisplayName() is not overridden");
    return QStringLiteral("contextDisplayName");
}

QVariantMap TabbedDocument::restorableDocumentInfo() const
{
    qCWarning(lcTabs, "TabbedDocument::restorableDocumentInfo() is not overridden");
    return {};
}

void TabbedDocument::documentRestorationComplete()
{
    qCWarning(lcTabs, "TabbedDocument::documentRestorationComplete() is not overridden");
}

TabbedWindowController *TabbedDocument::sharedWindowController() const
{
    return sharedWindowController_;
}
