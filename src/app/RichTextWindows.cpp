#include "app/RichTextWindows.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTextBrowser>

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
    if (resource.open(QIODevice::ReadOnly))
        browser->setHtml(QString::fromUtf8(resource.readAll()));
    window->setCentralWidget(browser);
    if (QScreen *screen = QGuiApplication::primaryScreen())
        window->move(screen->availableGeometry().center() - window->rect().center());
    window->show();
    window->raise();
    window->activateWindow();
    latest_ = window.get();
    windows_.push_back(std::move(window));
    return latest_;
}
