/*
 * Documents and the controller write each hook they receive into a HookLog as "name.hook" or
 * "controller.hook"; the bar and the Window menu count redraws instead. A document asked for a
 * window makes a test controller and appends it to a list the test holds. It answers the close
 * question through closeAnswer, which may reply at once or keep the callback to reply later. A
 * controller's interface state is its first field's text, so an archive and a later decode show up
 * as that text returning.
 */
#pragma once

// A small document and window controller of the tests' own, a tab bar that only counts, and a
// Window menu that only counts: enough to watch the tab framework work without the application.
#include "tabs/TabbarView.h"
#include "tabs/TabbedDocument.h"
#include "tabs/TabbedWindowController.h"
#include "tabs/TabbedWindowMenu.h"

#include <QLineEdit>
#include <QStringList>
#include <QVBoxLayout>

#include <functional>
#include <ostream>

// Failures show texts as text.
inline void PrintTo(const QString &string, std::ostream *out)
{
    *out << '"' << string.toStdString() << '"';
}

struct HookLog {
    QStringList entries;
    void add(const QString &entry) { entries << entry; }
    // Returns the entries so far and empties the log, so successive takes see separate stretches
    // of hooks.
    QStringList take()
    {
        QStringList taken = entries;
        entries.clear();
        return taken;
    }
};

// Records what the controller asks of the bar: counts of whole-bar redraws and full-screen
// updates, the indices redrawn one by one, and the drag types registered. The delegate is only
// stored.
class CountingTabbar : public QWidget, public TabbarView
{
public:
    int reEvaluations = 0;
    QList<int> reEvaluatedTabs;
    int fullScreenUpdates = 0;
    QStringList externalTypes;
    TabbarDelegate *delegate_ = nullptr;

    QWidget *widget() override { return this; }
    TabbarDelegate *delegate() const override { return delegate_; }
    void setDelegate(TabbarDelegate *delegate) override { delegate_ = delegate; }
    void reEvaluateTabs() override { ++reEvaluations; }
    void reEvaluateTab(int index) override { reEvaluatedTabs << index; }
    void fullScreenStateUpdate() override { ++fullScreenUpdates; }
    void registerForExternalDragType(const QString &type) override { externalTypes << type; }
};

// Panes: two fields; the interface state is the text of the first.
class TestWindowController : public TabbedWindowController
{
public:
    explicit TestWindowController(HookLog *log = nullptr) : log_(log) {}

    QLineEdit *field = nullptr;
    QLineEdit *other = nullptr;
    CountingTabbar *bar = nullptr;

    // Tests of the real tab bar switch the counting one off.
    bool realTabbar = false;
    // Sets bar as it returns the counting bar; with realTabbar set, bar stays null.
    TabbarView *createTabbar() override
    {
        if (realTabbar)
            return TabbedWindowController::createTabbar();
        return bar = new CountingTabbar;
    }
    // The fields exist only once the window loads, so field and other are null until loadWindow
    // runs.
    void windowDidLoad() override
    {
        auto *layout = new QVBoxLayout(mainContent());
        layout->addWidget(field = new QLineEdit);
        layout->addWidget(other = new QLineEdit);
    }
    QToolBar *toolbar() override { return nullptr; }
    // Only the first field's text is archived; the other field's text is never kept.
    void encodeInferfaceState(QVariantMap &archive) override
    {
        log("encode");
        archive.insert("field", field->text());
    }
    void decodeInferfaceState(const QVariantMap &archive) override
    {
        log("decode");
        field->setText(archive.value("field").toString());
    }
    void setDefaultInterfaceState() override
    {
        log("default");
        // The null check lets the default be set while field is still unset.
        if (field)
            field->clear();
    }
    void activeDocumentUpdated(TabbedDocument *) override { log("activeDocumentUpdated"); }
    bool needToolbarUpdate() override { return false; }
    // Only logged; tests look for it when a window's last tab goes.
    void clearControllers() override { log("clearControllers"); }
    QStringList externalDrops;
    void tabBarReceivedExternalDrop(const QString &type, const QByteArray &data) override
    {
        // Each drop is kept as "type=data", with the data read as UTF-8.
        externalDrops << type + "=" + QString::fromUtf8(data);
    }

private:
    void log(const QString &entry)
    {
        if (log_)
            log_->add("controller." + entry);
    }
    // Null for controllers made without a log; log() then writes nothing.
    HookLog *log_;
};

class TestDocument : public TabbedDocument
{
public:
    explicit TestDocument(const QString &name, HookLog *log = nullptr) : name_(name), log_(log) {}

    TabbedDocumentState state = TabbedDocumentStateNone;
    // Answers the closing question; unset answers yes at once.
    std::function<void(CloseCallback)> closeAnswer;
    // Set by the fixture; each controller a document creates is appended here so that a test can
    // reach a torn-off window.
    QList<TestWindowController *> *madeControllers = nullptr;

    TabbedWindowController *createTabbedWindowController() override
    {
        auto *made = new TestWindowController(log_);
        if (madeControllers)
            *madeControllers << made;
        return made;
    }
    void loadDocumentInWindowController(TabbedWindowController *) override { log("load"); }
    void documentTabDidOrderFront() override { log("orderFront"); }
    void documentTabDidBecomeMain() override { log("becomeMain"); }
    void documentTabWillResignMain() override { log("resignMain"); }
    void documentTabWillOrderOut() override { log("orderOut"); }
    void restoreDocumentWithInfo(const std::optional<QVariantMap> &) override { log("restore"); }
    TabbedDocumentState documentState() const override { return state; }
    QString contextDisplayName() const override { return name_; }
    // The restorable info is the name alone.
    QVariantMap restorableDocumentInfo() const override { return {{"name", name_}}; }
    void documentRestorationComplete() override { log("restorationComplete"); }
    void destroyResources() override { log("destroyResources"); }
    void canCloseDocumentWithDelegate(CloseCallback shouldClose) override
    {
        log("askClose");
        // closeAnswer gets the callback and may answer at once or keep it to answer later. Unset,
        // the document answers yes itself.
        if (closeAnswer)
            closeAnswer(shouldClose);
        else
            shouldClose(this, true);
    }

private:
    void log(const QString &entry)
    {
        if (log_)
            log_->add(name_ + "." + entry);
    }
    QString name_;
    HookLog *log_;
};

class CountingWindowMenu : public TabbedWindowMenu
{
public:
    // Serves as the shared Window menu for as long as it exists, and clears the shared slot when
    // destroyed.
    CountingWindowMenu() { setShared(this); }
    ~CountingWindowMenu() override { setShared(nullptr); }
    int updates = 0;
    void updateWindowMenu() override { ++updates; }
};
