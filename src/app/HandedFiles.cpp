#include "app/HandedFiles.h"

#include "platform/Keychain.h"

#include <QGuiApplication>
#include <QWindow>

HandedFiles::HandedFiles(Take take, QObject *parent) : QObject(parent), take_(std::move(take))
{
    recheck_.setInterval(recheckMs);
    QObject::connect(&recheck_, &QTimer::timeout, this, [this] { takeWhenFree(); });
}

void HandedFiles::hand(const QStringList &files)
{
    waiting_.append(files);
    takeWhenFree();
    if (!waiting_.isEmpty())
        bringQuestionForward();
}

bool HandedFiles::questionOpen()
{
    if (Keychain::isWaiting())
        return true;
    return openQuestion() != nullptr;
}

// A sheet (the Connect sheet, a document's alert, an assistant) asks as much as an application-modal
// window: a backup's import would close it, a document's own sheet would stack on it.
QWindow *HandedFiles::openQuestion()
{
    const QWindowList windows = QGuiApplication::topLevelWindows();
    const auto open = std::find_if(windows.cbegin(), windows.cend(), [](const QWindow *window) {
        return window->isVisible() && window->modality() != Qt::NonModal;
    });
    return open == windows.cend() ? nullptr : *open;
}

// The user started the program again: the question the start waits for comes to the front, so that
// it is seen and answered.
void HandedFiles::bringQuestionForward()
{
    QWindow *question = openQuestion();
    if (!question)
        return;
    if (QWindow *owner = question->transientParent())
        owner->raise();
    question->raise();
    question->requestActivate();
}

void HandedFiles::takeWhenFree()
{
    if (taking_)
        return;
    while (!waiting_.isEmpty() && !questionOpen()) {
        taking_ = true;
        take_(waiting_.takeFirst());
        taking_ = false;
    }
    if (waiting_.isEmpty())
        recheck_.stop();
    else if (!recheck_.isActive())
        recheck_.start();
}
