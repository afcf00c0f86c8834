/*
 * Keeps the application's list of open tab documents, opens new and existing ones into windows,
 * builds the Window menu from the window controllers, and saves and rebuilds the window layout
 * between runs. Documents enter through addDocument, which parents them to the controller and
 * routes their closed and restorable-state signals back here. Restorable changes, window
 * activation, window moves and resizes, and menu updates all go through scheduleRestorationWrite.
 * Its single-shot timer ends in writeRestorationFile, which writes JSON. At start,
 * readRestorationFile fills restorationConfiguration_; restoreDocuments then rebuilds the windows,
 * recovers leftover temporary files into one extra window, and drops the configuration.
 */
#include "tabs/TabbedDocumentController.h"

#include "platform/AppFolders.h"
#include "platform/OwnerOnlyFile.h"
#include "platform/Preferences.h"
#include "tabs/TabTitles.h"

#include "kit/UserNotifier.h"
#include "platform/UserDefaults.h"
#include "tabs/MenuTitle.h"
#include "tabs/TabbedDocument.h"
#include "tabs/TabbedWindowController.h"
#include "tabs/TabsLog.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QRegularExpression>
#include <QUrl>
#include <QWindow>

namespace
{

// The controller constructed last. The destructor clears it only while it still points at that
// instance.
TabbedDocumentController *sharedController = nullptr;
// Used only in a debug log line when a file is opened.
const QString documentType = QStringLiteral("com.ostrelapps.vorn.sqlsource");

// Turns a local path into file URL text for the restoration file. An empty path stays empty.
QString urlText(const QString &path)
{
    return path.isEmpty() ? QString() : QUrl::fromLocalFile(path).toString();
}

QString pathFromUrl(const QVariant &value)
{
    const QString text = value.toString();
    if (text.isEmpty())
        return {};
    const QUrl url(text);
    return url.isLocalFile() ? url.toLocalFile() : QString();
}

// A window-modal dialog (a sheet) open on the window.
bool showsSheet(const QWidget *window)
{
    // Checks every top-level widget: a sheet is one that is visible, window-modal, and has a
    // parent whose window is the given one.
    for (const QWidget *top : QApplication::topLevelWidgets()) {
        if (top->isVisible() && top->windowModality() == Qt::WindowModal && top->parentWidget() &&
            top->parentWidget()->window() == window)
            return true;
    }
    return false;
}

} // namespace

// Registers as the shared controller and gives the notifier a way to read the document states for
// the badge. The single-shot timer folds a burst of changes into one write.
TabbedDocumentController::TabbedDocumentController(QObject *parent) : QObject(parent)
{
    sharedController = this;
    setShared(this);
    UserNotifier::instance().setDocumentStatesProvider([this] { return documentStates(); });
    restorationTimer_.setSingleShot(true);
    restorationTimer_.setInterval(restorationDelayMs);
    connect(&restorationTimer_, &QTimer::timeout, this, [this] { writeRestorationFile(); });
    // Each time a tab window gains focus it moves to the head of activationOrder_. A null window
    // (focus left the application) changes nothing.
    connect(qApp, &QApplication::focusWindowChanged, this, [this](QWindow *window) {
        for (TabbedWindowController *controller : TabbedWindowController::allWindowControllers()) {
            if (window && controller->isWindowLoaded() && controller->window()->windowHandle() == window) {
                activationOrder_.removeAll(controller);
                activationOrder_.prepend(controller);
                scheduleRestorationWrite();
            }
        }
    });
    // Window frames are part of the layout: moving or resizing one is seen here.
    qApp->installEventFilter(this);
}

// Unregisters only while still registered, so destroying an older controller leaves a newer one in
// place.
TabbedDocumentController::~TabbedDocumentController()
{
    if (shared() == this)
        setShared(nullptr);
    if (sharedController == this) {
        sharedController = nullptr;
        UserNotifier::instance().setDocumentStatesProvider(nullptr);
    }
}

TabbedDocumentController *TabbedDocumentController::sharedDocumentController()
{
    return sharedController;
}

// --- Documents ---------------------------------------------------------------------------------------

void TabbedDocumentController::addDocument(TabbedDocument *document)
{
    // Null and duplicate documents are ignored. As the document's parent, the controller deletes
    // any document still open when it is destroyed itself.
    if (!document || documents_.contains(document))
        return;
    document->setParent(this);
    documents_.append(document);
    connect(document, &TabbedDocument::documentClosed, this, &TabbedDocumentController::documentClosed);
    connect(document, &TabbedDocument::restorableStateChanged, this,
            &TabbedDocumentController::scheduleRestorationWrite);
    scheduleRestorationWrite();
}

// One value per document, in the order of documents_. The notifier counts the Alert and Success
// states among them for the badge.
QList<int> TabbedDocumentController::documentStates() const
{
    QList<int> states;
    for (const TabbedDocument *document : documents_)
        states.append(document->documentState());
    return states;
}

// Runs from the document's own documentClosed signal, so the object is deleted later instead of
// now.
void TabbedDocumentController::documentClosed(TabbedDocument *document)
{
    documents_.removeAll(document);
    document->deleteLater();
    // With the last document closed the program ends as its window closes, before a delayed write: the
    // next run must not bring back what the user closed.
    if (documents_.isEmpty() && !hasPendingRestoration())
        writeRestorationFile();
    else
        scheduleRestorationWrite();
    // A closed document no longer wants attention.
    UserNotifier::instance().updateApplicationAlertCount();
}

// Compares absolute paths, so a relative path finds a document opened by its full path. Untitled
// documents never match.
TabbedDocument *TabbedDocumentController::documentForPath(const QString &path) const
{
    const QString wanted = QFileInfo(path).absoluteFilePath();
    for (TabbedDocument *document : documents_) {
        if (!document->filePath().isEmpty() && QFileInfo(document->filePath()).absoluteFilePath() == wanted)
            return document;
    }
    return nullptr;
}

// The base can make no document. A subclass overrides this, and every open, restore and recovery
// path relies on it.
TabbedDocument *TabbedDocumentController::makeUntitledDocument(QString *error)
{
    qCWarning(lcTabs, "TabbedDocumentController::makeUntitledDocument() is not overridden");
    if (error)
        *error = tr("No document of this type can be made.");
    return nullptr;
}

TabbedWindowController *TabbedDocumentController::createEmptyWindowController()
{
    qCWarning(lcTabs, "TabbedDocumentController::createEmptyWindowController() is not overridden");
    return nullptr;
}

// Reads the contents from contentsPath but gives the document path as its file. The two differ
// when unsaved work comes from a temporary file. For recovery, path is empty and the document
// stays untitled.
TabbedDocument *TabbedDocumentController::makeDocumentForPath(const QString &path,
                                                              const QString &contentsPath, QString *error)
{
    QFile file(contentsPath);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return nullptr;
    }
    TabbedDocument *document = makeUntitledDocument(error);
    if (!document)
        return nullptr;
    if (!document->readFromData(file.readAll(), error)) {
        // Not added to the controller yet, so it is deleted directly.
        delete document;
        return nullptr;
    }
    document->setFilePath(path);
    // Unsaved work from a temporary file stays in that file. It is not written again now: the document
    // has not taken its settings (its connection) from what it read yet.
    if (contentsPath != path)
        document->adoptAutosavedContents(contentsPath);
    return document;
}

// --- Opening -------------------------------------------------------------------------------------------

TabbedDocument *TabbedDocumentController::openUntitledDocumentAndDisplay(
    bool display, TabbedWindowController *windowController, bool nextToActive, bool activateWhenSecundary,
    const QVariantMap &initializationInfo, QString *error)
{
    // Only logged: the document opens anyway.
    if (hasPendingRestoration()) {
        qCWarning(lcTabs, "a new document opens while window restoration information is still pending");
    }
    // Taken before the new document exists, so that the previous tab can be put back in front. The
    // QPointer turns null if that document goes away in the meantime.
    QPointer<TabbedDocument> current = currentDocument();
    TabbedDocument *document = makeUntitledDocument(error);
    if (!document)
        return nullptr;
    document->setInitializationInfo(initializationInfo);
    addDocument(document);
    if (display) {
        document->makeWindowControllers(windowController, nextToActive);
        document->showWindows();
        // This applies only when a window was given. A document in a new window is always left in
        // front.
        if (windowController && !activateWhenSecundary && current)
            windowController->activateDocument(current); // opened in the background
    }
    return document;
}

// A new document in a window of its own, activated.
TabbedDocument *TabbedDocumentController::openUntitledDocumentAndDisplay(bool display, QString *error)
{
    return openUntitledDocumentAndDisplay(display, nullptr, true, true, {}, error);
}

void TabbedDocumentController::newDocument(QObject *)
{
    openUntitledDocumentAndDisplay(true, nullptr);
}

// No new tab while the current window shows a sheet.
bool TabbedDocumentController::canOpenNewTab() const
{
    TabbedWindowController *current = currentTabbedWindowController();
    return !(current && showsSheet(current->window()));
}

void TabbedDocumentController::newTab(QObject *)
{
    if (!canOpenNewTab())
        return;
    // Added to the current window. With no tab window current, the null controller makes a new
    // window.
    openUntitledDocumentAndDisplay(true, currentTabbedWindowController(), false, true, {}, nullptr);
}

void TabbedDocumentController::newTabFromBar(QObject *sender)
{
    newTab(sender);
}

void TabbedDocumentController::openDocumentWithContentsOfURL(const QString &path, bool display,
                                                             const OpenCompletion &completion)
{
    // An open file is not read again. The completion's second argument reports that it was open
    // already.
    if (TabbedDocument *open = documentForPath(path)) {
        if (display) {
            open->showWindows();
            bringToFront(open);
        }
        completion(open, true, {});
        return;
    }
    qCDebug(lcTabs, "opening %s as %s", qPrintable(path), qPrintable(documentType));
    QString error;
    // The file is its own contents path, so no temporary file is adopted.
    TabbedDocument *document = makeDocumentForPath(path, path, &error);
    qCDebug(lcTabs, "made document %p", static_cast<void *>(document));
    if (document) {
        addDocument(document);
        if (display)
            displayOpenedDocument(document);
    }
    qCDebug(lcTabs, "calling the completion handler for document %p", static_cast<void *>(document));
    // Also called on failure, with a null document and the error text.
    completion(document, false, error);
}

// As a tab of the current document window, or of the frontmost one while another window (the
// welcome screen) is current, when the preference asks for tabs; else in a window of its own.
void TabbedDocumentController::displayOpenedDocument(TabbedDocument *document)
{
    // Without the preference, target stays null and the document gets a new window. The fallback
    // scans from the front: with windows [A, B, C] back to front, C is tried first, and the first
    // loaded, visible window that holds documents wins.
    TabbedWindowController *target = nullptr;
    if (UserDefaults::standard().boolForKey(PreferenceKey::openDocumentInTab)) {
        target = currentTabbedWindowController();
        const QList<TabbedWindowController *> windows = windowControllersBackToFront();
        for (auto it = windows.crbegin(); !target && it != windows.crend(); ++it) {
            if ((*it)->isWindowLoaded() && (*it)->window()->isVisible() && !(*it)->documents().isEmpty())
                target = *it;
        }
    }
    document->makeWindowControllers(target, false);
    document->showWindows();
    bringToFront(document);
}

void TabbedDocumentController::bringToFront(TabbedDocument *document)
{
    // Only a document that is the active tab has a window controller, so nothing is raised for a
    // background tab.
    if (TabbedWindowController *controller = document->windowController()) {
        AdvancedWindow *window = controller->window();
        window->show();
        window->raise();
        window->activateWindow();
    }
}

TabbedWindowController *TabbedDocumentController::currentTabbedWindowController() const
{
    // Null when the active window is not a tab window, for example a dialog or the welcome screen.
    const QWidget *key = QApplication::activeWindow();
    if (!key)
        return nullptr;
    for (TabbedWindowController *controller : TabbedWindowController::allWindowControllers()) {
        if (controller->isWindowLoaded() && controller->window() == key)
            return controller;
    }
    return nullptr;
}

TabbedDocument *TabbedDocumentController::currentDocument() const
{
    TabbedWindowController *controller = currentTabbedWindowController();
    return controller ? controller->activeDocument() : nullptr;
}

// --- Window menu ---------------------------------------------------------------------------------------

void TabbedDocumentController::setWindowMenu(QMenu *menu)
{
    // The menu is rebuilt each time it is about to show, so the window entries reflect the state
    // at that moment.
    windowMenu_ = menu;
    if (menu)
        connect(menu, &QMenu::aboutToShow, this, [this, menu] { menuNeedsUpdate(menu); });
}

// Also schedules a write, since the menu changes along with the tabs and windows it lists.
void TabbedDocumentController::updateWindowMenu()
{
    if (windowMenu_)
        menuNeedsUpdate(windowMenu_);
    scheduleRestorationWrite();
}

// Everything before the third separator stays. The third separator and all actions after it are
// removed, and those the menu owns (made by addAction) are deleted. Example: [a, sep, b, sep, c,
// sep, w1, sep, w2] becomes [a, sep, b, sep, c], then the window entries are added again.
void TabbedDocumentController::menuNeedsUpdate(QMenu *menu)
{
    int separators = 0;
    const QList<QAction *> items = menu->actions();
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (items.at(i)->isSeparator() && ++separators == 3) {
            for (qsizetype j = i; j < items.size(); ++j) {
                menu->removeAction(items.at(j));
                if (items.at(j)->parent() == menu)
                    delete items.at(j);
            }
            break;
        }
    }
    extendMenuWithWindows(menu);
}

void TabbedDocumentController::extendMenuWithWindows(QMenu *menu)
{
    // The current window comes first, then the others in allWindowControllers order, each once.
    QList<TabbedWindowController *> listed;
    if (TabbedWindowController *main = currentTabbedWindowController())
        listed << main;
    for (TabbedWindowController *controller : TabbedWindowController::allWindowControllers()) {
        if (!listed.contains(controller))
            listed << controller;
    }
    for (TabbedWindowController *controller : std::as_const(listed))
        addWindowController(controller, menu);
}

// Each window's section starts with a separator. The entries hold QPointers: a window closed after
// the menu was built makes its entry do nothing, and a vanished document only raises its window.
void TabbedDocumentController::addWindowController(TabbedWindowController *windowController, QMenu *menu)
{
    menu->addSeparator();
    const bool isMain = windowController == currentTabbedWindowController();
    auto entry = [&](const QString &title, TabbedDocument *document) {
        QAction *item = menu->addAction(title);
        QPointer<TabbedWindowController> controller(windowController);
        QPointer<TabbedDocument> target(document);
        connect(item, &QAction::triggered, this, [this, controller, target] {
            if (controller)
                activateDocument(controller, target);
        });
        return item;
    };
    const QList<TabbedDocument *> &tabs = windowController->documents();
    // A window with one tab (or none) gets a single entry, ticked when it is the current window. A
    // window without an active document leaves only its separator.
    if (tabs.size() < 2) {
        if (TabbedDocument *active = windowController->activeDocument()) {
            QAction *item = entry(menuTitleForName(nameForDocument(active)), active);
            item->setCheckable(true);
            item->setChecked(isMain);
        }
        return;
    }
    // A header entry that brings back the window's active tab, followed by one entry per tab.
    entry(QCoreApplication::translate("windowcontroller", "Window with %1 tabs").arg(tabs.size()),
          windowController->activeDocument());
    for (int i = 0; i < tabs.size(); ++i) {
        TabbedDocument *document = tabs.at(i);
        const bool checked = isMain && document == windowController->activeDocument();
        // Indented one level; a tab that wants attention is marked with a dash.
        const bool marked = !checked && document->documentState() != 0;
        QString title = (marked ? QStringLiteral("  – ") : QStringLiteral("    ")) +
                        menuTitleForName(nameForDocument(document));
        // (i + 1) % 10 gives Ctrl+1 to Ctrl+9 for the first nine tabs, Ctrl+0 for the tenth, and
        // Ctrl+1 again for the eleventh.
        if (isMain) // shown only: Ctrl+digit belongs to the tabs themselves
            title +=
                QStringLiteral("\t") +
                QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_0 + (i + 1) % 10)).toString(QKeySequence::NativeText);
        QAction *item = entry(title, document);
        // Only the active tab of the current window can be ticked.
        item->setCheckable(checked);
        item->setChecked(checked);
    }
}

// The distinct context name alone when the context or display name is empty or both are equal.
// Otherwise the display name follows it in brackets, for example "Prod (query.sql)".
QString TabbedDocumentController::nameForDocument(const TabbedDocument *document)
{
    const QString display = document->displayName();
    const QString context = document->contextDisplayName();
    const QString named = TabTitles::distinctContext(*document);
    if (context.isEmpty() || display.isEmpty() || display == context)
        return named;
    return QStringLiteral("%1 (%2)").arg(named, display);
}

void TabbedDocumentController::activateDocument(TabbedWindowController *windowController,
                                                TabbedDocument *document)
{
    // The window is always raised. While a sheet is open on it, its tab is left as it is.
    AdvancedWindow *window = windowController->window();
    window->show();
    window->raise();
    window->activateWindow();
    if (document && !showsSheet(window))
        windowController->activateDocument(document);
}

// --- Restoration -----------------------------------------------------------------------------------------

QString TabbedDocumentController::restorationFilePath()
{
    return AppFolders::restorationFile();
}

// QRect(10, 20, 800, 600) gives "{{10, 20}, {800, 600}}".
QString TabbedDocumentController::stringFromRect(const QRect &rect)
{
    return QStringLiteral("{{%1, %2}, {%3, %4}}")
        .arg(rect.x())
        .arg(rect.y())
        .arg(rect.width())
        .arg(rect.height());
}

QRect TabbedDocumentController::rectFromString(const QString &text)
{
    // Takes any four numbers in order, dropping fractions: "{{10.5, -4}, {800, 600}}" gives
    // QRect(10, -4, 800, 600). Any other count gives a null rect, which fails isValid, so
    // restoreDocuments leaves the geometry alone.
    static const QRegularExpression numbers(QStringLiteral("-?\\d+(?:\\.\\d+)?"));
    QList<double> values;
    for (auto it = numbers.globalMatch(text); it.hasNext();)
        values << it.next().captured().toDouble();
    if (values.size() != 4)
        return {};
    return QRect(int(values[0]), int(values[1]), int(values[2]), int(values[3]));
}

// Filters every object in the application, but only moves and resizes of loaded tab windows
// schedule a write. No event is consumed.
bool TabbedDocumentController::eventFilter(QObject *watched, QEvent *event)
{
    if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) && watched->isWidgetType() &&
        static_cast<QWidget *>(watched)->isWindow()) {
        for (TabbedWindowController *controller : TabbedWindowController::allWindowControllers()) {
            if (controller->isWindowLoaded() && controller->window() == watched)
                scheduleRestorationWrite();
        }
    }
    return QObject::eventFilter(watched, event);
}

// Windows never activated come first, in allWindowControllers order, then activated ones from
// least to most recent. With activationOrder_ [C, A] and all windows [A, B, C], the result is [B,
// A, C]. Deleted controllers drop out through their null QPointers.
QList<TabbedWindowController *> TabbedDocumentController::windowControllersBackToFront() const
{
    QList<TabbedWindowController *> front;
    for (const QPointer<TabbedWindowController> &controller : activationOrder_) {
        if (controller)
            front << controller;
    }
    // Windows never activated lie behind those that were, oldest at the back.
    QList<TabbedWindowController *> order;
    for (TabbedWindowController *controller : TabbedWindowController::allWindowControllers()) {
        if (!front.contains(controller))
            order << controller;
    }
    for (auto it = front.crbegin(); it != front.crend(); ++it)
        order << *it;
    return order;
}

// Every document is autosaved before its entry is built, so the temporary-file URL written here
// names current contents. A window state is stored as Base64 together with the version it was made
// under.
QVariantMap TabbedDocumentController::windowConfiguration(TabbedWindowController *controller)
{
    controller->prepareForAppRestoration();
    QVariantList documents;
    for (TabbedDocument *document : controller->documents()) {
        document->autosave(); // unsaved work comes back from its temporary file
        QVariantMap entry;
        if (!document->filePath().isEmpty())
            entry.insert("fileURL", urlText(document->filePath()));
        if (!document->autosavedContentsFilePath().isEmpty())
            entry.insert("autosavedContentsFileURL", urlText(document->autosavedContentsFilePath()));
        entry.insert("tabLabel", document->tabLabel());
        entry.insert("restorableDocumentInfo", document->restorableDocumentInfo());
        const QByteArray state = controller->windowStatesForDocument(document);
        if (!state.isEmpty()) {
            entry.insert("windowState", QString::fromLatin1(state.toBase64()));
            entry.insert("windowState_version", restorationVersion);
        }
        documents << entry;
    }
    const bool fullScreen =
        controller->isWindowLoaded() && AdvancedWindow::isFullScreen(controller->window());
    // A full-screen window stores its normal geometry. An unloaded one stores "{{0, 0}, {0, 0}}",
    // which reads back as an invalid rect.
    QRect frame = controller->isWindowLoaded() ? controller->window()->geometry() : QRect();
    if (controller->isWindowLoaded() && fullScreen)
        frame = controller->window()->normalGeometry();
    return {{"documents", documents},
            {"activeTab", controller->activeTab()},
            {"isFullScreen", fullScreen},
            {"windowRect", stringFromRect(frame)}};
}

// Windows without documents are left out. The list runs back to front, so its last entry is the
// window restoreDocuments brings forward.
QVariantList TabbedDocumentController::tabbedWindowConfiguration()
{
    QVariantList windows;
    for (TabbedWindowController *controller : windowControllersBackToFront()) {
        if (controller->documents().isEmpty()) {
            qCDebug(lcTabs, "skipping an empty window");
            continue;
        }
        windows << windowConfiguration(controller);
    }
    return windows;
}

// Starting the timer while it runs restarts it, so a series of changes gives one write
// restorationDelayMs after the last of them.
void TabbedDocumentController::scheduleRestorationWrite()
{
    // Nothing is written while the previous run's layout waits to be rebuilt: it would be lost.
    if (!hasPendingRestoration())
        restorationTimer_.start();
}

// Building the configuration autosaves every document in every window with documents, so a write
// can touch many temporary files.
bool TabbedDocumentController::writeRestorationFile(QString *error)
{
    const QVariantMap root{{"tabbedWindowConfiguration", tabbedWindowConfiguration()}};
    // Autosaves made just now for the layout are in it already.
    restorationTimer_.stop();
    return writeOwnerOnlyFile(restorationFilePath(), QJsonDocument::fromVariant(root).toJson(), error);
}

// False when the file cannot be read or holds no JSON object; a missing key gives an empty list. A
// failure leaves any earlier configuration as it was.
bool TabbedDocumentController::readRestorationFile()
{
    QFile file(restorationFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QJsonDocument json = QJsonDocument::fromJson(file.readAll());
    if (!json.isObject())
        return false;
    restorationConfiguration_ = json.object().toVariantMap().value("tabbedWindowConfiguration").toList();
    return true;
}

// Tries in order: the temporary file (only one inside the autosave folder), then the document's
// own file, then a new untitled document. The result is null only when no untitled document can be
// made.
TabbedDocument *TabbedDocumentController::restoreDocument(const QVariantMap &entry)
{
    const QString path = pathFromUrl(entry.value("fileURL"));
    QString autosaved = pathFromUrl(entry.value("autosavedContentsFileURL"));
    if (!autosaved.isEmpty() && !TabbedDocument::isOwnAutosaveFile(autosaved)) {
        qCWarning(lcTabs) << "ignoring a restored temporary file outside the autosave folder:" << autosaved;
        autosaved.clear();
    }
    TabbedDocument *document = nullptr;
    // A file with unsaved changes comes back as the file with those changes.
    if (!autosaved.isEmpty())
        document = makeDocumentForPath(path, autosaved, nullptr);
    // Without the temporary file (saved or closed since the layout was written) the file itself.
    if (!document && !path.isEmpty())
        document = makeDocumentForPath(path, path, nullptr);
    if (!document)
        document = makeUntitledDocument(nullptr);
    return document;
}

// The window comes first, then the restored info, then registration and showing, so the document
// has its state before it appears.
void TabbedDocumentController::placeRestoredDocument(TabbedDocument *document,
                                                     TabbedWindowController *windowController,
                                                     const std::optional<QVariantMap> &info)
{
    document->makeWindowControllers(windowController, false);
    document->restoreDocumentWithInfo(info);
    addDocument(document);
    document->showWindows();
}

// restored keeps one slot per stored window, null ones included, so the second loop can find each
// window's entry by index. A stored window without documents is closed at once.
void TabbedDocumentController::restoreDocuments()
{
    const QVariantList windows = restorationConfiguration_;
    QList<QPointer<TabbedWindowController>> restored;
    for (const QVariant &windowEntry : windows) {
        const QVariantMap window = windowEntry.toMap();
        TabbedWindowController *controller = createEmptyWindowController();
        restored << controller;
        if (!controller)
            continue;
        controller->loadWindow();
        const QVariantList entries = window.value("documents").toList();
        if (entries.isEmpty()) {
            controller->closeAllTabs();
            continue;
        }
        for (const QVariant &value : entries) {
            const QVariantMap entry = value.toMap();
            QByteArray state = QByteArray::fromBase64(entry.value("windowState").toString().toLatin1());
            // States from an older format, or with no version at all (read as 0), are dropped
            // instead of applied.
            if (!state.isEmpty() && entry.value("windowState_version", 0).toInt() < restorationVersion) {
                qCInfo(lcTabs, "dropping window states of an older version");
                state.clear();
            }
            TabbedDocument *document = restoreDocument(entry);
            if (!document)
                continue;
            // The window states go in before the document is placed in the window.
            if (!state.isEmpty())
                controller->setWindowStates(state, document);
            placeRestoredDocument(document, controller, entry.value("restorableDocumentInfo").toMap());
        }
    }
    // Runs after the stored documents are open, so recovery skips their files and temporary files.
    recover();
    for (qsizetype i = 0; i < restored.size(); ++i) {
        TabbedWindowController *controller = restored.at(i);
        if (!controller || controller->documents().isEmpty())
            continue;
        const QVariantMap window = windows.at(i).toMap();
        // A stored index past the tabs that came back points at the last one.
        const int tabs = int(controller->documents().size());
        controller->activateTab(std::clamp(window.value("activeTab").toInt(), 0, tabs - 1));
        const QRect frame = rectFromString(window.value("windowRect").toString());
        // The frame is set only when the entry says the window is not full screen and the rect is
        // valid. A window stored as full screen goes full screen again, and one without the key
        // keeps its default geometry.
        if (window.contains("isFullScreen") && !window.value("isFullScreen").toBool() && frame.isValid())
            controller->window()->setGeometry(frame);
        else if (window.value("isFullScreen").toBool())
            controller->window()->showFullScreen();
        // The last window in the list was frontmost when saved, so it is raised and activated
        // last.
        if (i == restored.size() - 1) {
            controller->window()->raise();
            controller->window()->activateWindow();
        }
    }
    // The stored layout is used once and then dropped before the documents hear that restoration
    // is over.
    restorationConfiguration_.clear();
    for (TabbedDocument *document : std::as_const(documents_))
        document->documentRestorationComplete();
    scheduleRestorationWrite();
}

// Every file in the autosave folder that no open document uses as its file or temporary file is
// recovered. Files come in name order, and all of them become tabs of one new window, made when
// the first of them has been read.
void TabbedDocumentController::recover()
{
    QStringList inUse;
    for (TabbedDocument *document : std::as_const(documents_))
        inUse << QFileInfo(document->filePath()).absoluteFilePath()
              << QFileInfo(document->autosavedContentsFilePath()).absoluteFilePath();
    const QDir folder(TabbedDocument::autosaveFolder());
    TabbedWindowController *window = nullptr;
    for (const QFileInfo &item : folder.entryInfoList(QDir::Files, QDir::Name)) {
        if (inUse.contains(item.absoluteFilePath()))
            continue;
        if (!TabbedDocument::isOwnAutosaveFile(item.filePath())) {
            qCWarning(lcTabs) << "not recovering" << item.filePath() << "(not a plain .sql file)";
            continue;
        }
        // An empty path makes the recovered work untitled, and the file it came from becomes its
        // temporary file.
        TabbedDocument *document = makeDocumentForPath(QString(), item.absoluteFilePath(), nullptr);
        if (!document)
            continue;
        if (!window) {
            window = createEmptyWindowController();
            if (!window) {
                // Without a window the recovery stops, and the remaining files stay in the folder
                // for a later run.
                delete document;
                return;
            }
            window->loadWindow();
        }
        placeRestoredDocument(document, window, std::nullopt);
    }
}
