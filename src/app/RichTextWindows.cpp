/*
 * Opens windows that show an HTML resource in a text browser; each is owned by this object and
 * watched by its event filter. When a modal window takes the focus from one of them, that modal
 * window is watched as well. Once it hides, the window it covered is raised and activated again.
 */
#include "app/RichTextWindows.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QShortcut>
#include <QTextBrowser>
#include <QTimer>

#include <utility>

AdvancedWindow *RichTextWindows::open(const QString &name, const QString &title)
{
    auto window = std::make_unique<AdvancedWindow>();
    window->setWindowTitle(title);
    window->resize(600, 400);
    window->setMinimumSize(600, 400);
    window->setEnableCloseTabOverride(true);
    window->setEnableCloseByCancel(true);
    auto *browser = new QTextBrowser;
    browser->setOpenExternalLinks(true);
    QFile resource(QStringLiteral(":/app/%1.html").arg(name));
    // A resource that cannot be opened leaves the browser empty; the window still opens.
    if (resource.open(QIODevice::ReadOnly))
        browser->setHtml(QString::fromUtf8(resource.readAll()));
    window->setCentralWidget(browser);
    // The window has no menu bar whose Close Tab would reach it: the desktop's Close keys close it here.
    auto *close = new QShortcut(QKeySequence::Close, window.get());
    QObject::connect(close, &QShortcut::activated, window.get(), &AdvancedWindow::performCloseTab);
    if (QScreen *screen = QGuiApplication::primaryScreen())
        window->move(screen->availableGeometry().center() - window->rect().center());
    window->installEventFilter(this);
    window->show();
    window->raise();
    window->activateWindow();
    latest_ = window.get();
    windows_.push_back(std::move(window));
    return latest_;
}

bool RichTextWindows::eventFilter(QObject *watched, QEvent *event)
{
    // The watched question's own deactivation is ignored; a new modal window replaces any question
    // still being watched.
    if (event->type() == QEvent::WindowDeactivate && watched != question_) {
        QWidget *taker = QApplication::activeWindow();
        if (taker && taker->windowModality() != Qt::NonModal) {
            if (question_)
                question_->removeEventFilter(this);
            question_ = taker;
            covered_ = static_cast<AdvancedWindow *>(watched);
            taker->installEventFilter(this);
        }
    } else if (event->type() == QEvent::Hide && watched == question_) {
        question_->removeEventFilter(this);
        question_.clear();
        // After the sheet has gone and its window has taken the keyboard back.
        QTimer::singleShot(0, this, [window = std::exchange(covered_, nullptr)] {
            if (window && window->isVisible() && !QApplication::activeModalWidget()) {
                window->raise();
                window->activateWindow();
            }
        });
    }
    return QObject::eventFilter(watched, event);
}
