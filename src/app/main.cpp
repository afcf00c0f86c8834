#include "app/HandedFiles.h"
#include "app/SingleInstance.h"
#include "app/SystemTimeZone.h"
#include "app/VornDocumentController.h"
#include "bridge/QoJavaBridge.h"
#include "connection/KeychainWaitDialog.h"
#include "document/VornDocument.h"
#include "kit/FileDialogStartFolder.h"
#include "platform/AppFolders.h"
#include "platform/Bundle.h"
#include "platform/Keychain.h"
#include "platform/PreferenceDefaults.h"
#include "platform/ProcessEnd.h"
#include "platform/UserDefaults.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace
{

int terminationPipe[2] = {-1, -1};

void requestTermination(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(terminationPipe[1], &byte, 1);
}

// A termination request of the session or of `kill` quits as the Quit command does, with the review
// of busy and unsaved documents, instead of ending the process under open connections.
void quitOnTerminationSignal(VornDocumentController &controller)
{
    if (::pipe(terminationPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(terminationPipe[0], QSocketNotifier::Read, &controller);
    QObject::connect(notifier, &QSocketNotifier::activated, &controller, [&controller] {
        char byte = 0;
        [[maybe_unused]] const ssize_t read = ::read(terminationPipe[0], &byte, 1);
        controller.terminate(nullptr);
    });
    struct sigaction action = {};
    action.sa_handler = requestTermination;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
}

// Files a later start handed over open as the command line's do; a start without files brings the
// program forward.
void takeHandedOverFiles(VornDocumentController &controller, const QStringList &files)
{
    if (controller.isStarting()) {
        controller.addFilesToOpen(files);
        return;
    }
    for (const QString &path : files)
        controller.openDocumentWithContentsOfURL(path);
    if (!files.isEmpty())
        return;
    if (TabbedWindowController *front = controller.currentTabbedWindowController()) {
        front->window()->raise();
        front->window()->activateWindow();
    } else {
        controller.openWelcomeScreen(nullptr);
    }
}

// An option may end the process while the command line is read (help, version, a mistake); a start
// with files alone, as the desktop makes it, runs the program.
bool onlyFiles(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] == '-')
            return false;
    }
    return true;
}

int runApplication(int argc, char **argv)
{
    // Before any thread or the Java VM reads the zone.
    SystemTimeZone::nameInEnvironment();
    const Bundle bundle = Bundle::mainBundle();
    const QVariantMap info = bundle.infoDictionary();
    // Before anything is restored or written: a program that runs already takes the files.
    SingleInstance instance(AppFolders::support());
    // The VM's start is the longest road to a connected document: a program that is sure to run
    // starts it before the application object and the windows are made, while they are.
    if (onlyFiles(argc, argv) && instance.claimAtOnce()) {
        QoJavaBridge::setSharedConfiguration(info, bundle.bundlePath());
        QoJavaBridge::startSharedAside();
    }

    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Vorn"));
    QApplication::setApplicationName(QStringLiteral("Vorn"));
    // Ties the windows to the installed desktop entry (its icon, its launcher count).
    QGuiApplication::setDesktopFileName(QStringLiteral("vorn"));
    QApplication::setApplicationVersion(info.value("CFBundleShortVersionString").toString());

    QCommandLineParser parser;
    parser.setApplicationDescription(QApplication::translate("main", "A desktop database client."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(
        QStringLiteral("files"),
        QApplication::translate("main", "SQL documents or connections backups to open."),
        QStringLiteral("[files...]"));
    parser.process(app);

    QStringList files;
    for (const QString &path : parser.positionalArguments())
        files.append(QFileInfo(path).absoluteFilePath());
    switch (instance.claimOrHandOver(files)) {
    case SingleInstance::Start::First:
        break;
    case SingleInstance::Start::HandedOver:
        return 0;
    case SingleInstance::Start::Unanswered:
        std::fprintf(stderr, "%s\n",
                     qPrintable(QApplication::translate(
                         "main", "Vorn is running already but did not answer; try again once it does.")));
        return 1;
    }
    // Unless it has already, the VM starts while the windows are built; the start-up controller waits
    // for it.
    QoJavaBridge::startSharedAside();
    // Start-up writes the preferences once, after the documents are shown.
    UserDefaults::standard().holdWrites();
    // Every reader finds every preference key, so the defaults go first.
    PreferenceDefaults::setDefaultPreferences(UserDefaults::standard());

    DocumentTabWindow::registerPanes();
    FileDialogStartFolder::install();
    // A keyring that is slow to answer shows it, and the user may stop waiting.
    Keychain::setWait(std::make_unique<KeychainWaitDialog>());
    VornDocumentController controller(info);
    controller.addFilesToOpen(files);
    HandedFiles handed([&controller](const QStringList &files) { takeHandedOverFiles(controller, files); });
    QObject::connect(&instance, &SingleInstance::filesHandedOver, &handed, &HandedFiles::hand,
                     Qt::QueuedConnection);
    quitOnTerminationSignal(controller);
    // Launching has finished once the run loop turns.
    QTimer::singleShot(0, &controller, &VornDocumentController::applicationDidFinishLaunching);
    const int status = app.exec();
    // A run ended before the VM was up: the process ends through it.
    QoJavaBridge::waitForStartAside();
    return status;
}

} // namespace

int main(int argc, char **argv)
{
    // The application and its windows are gone before the process ends.
    ProcessEnd::exitWith(runApplication(argc, argv));
}
