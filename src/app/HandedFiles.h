#pragma once

#include <QList>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <functional>

class QWindow;

// What later starts hand over (their files, or none to bring the program forward), taken one start at a
// time, in order. While a question is open (a modal window: application-modal, or a sheet such as the
// Connect sheet; or the keyring's wait) they wait until it is answered, and the question comes to the
// front: taken then, a file would stack its own question on top, a backup's import would close the
// sheets beneath, and the keyring's wait would stay open past its bound. Main thread.
class HandedFiles : public QObject
{
public:
    using Take = std::function<void(const QStringList &files)>;

    static constexpr int recheckMs = 100;

    explicit HandedFiles(Take take, QObject *parent = nullptr);

    void hand(const QStringList &files);
    // Handed over starts not taken yet.
    qsizetype waiting() const { return waiting_.size(); }
    // A modal window shows (application- or window-modal), or a keyring call waits for its answer.
    static bool questionOpen();

private:
    static QWindow *openQuestion();
    static void bringQuestionForward();
    void takeWhenFree();

    Take take_;
    QList<QStringList> waiting_;
    // A start's files are being opened: what they ask may run the events, and the next start waits.
    bool taking_ = false;
    // Looks again while starts wait: a question ends in many ways (answered, cancelled, timed out).
    QTimer recheck_;
};
