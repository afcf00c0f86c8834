/*
 * Shared helpers for the document tests: connection parameters built from a database target, and a
 * backend bridge started once per process with the tests' own library added. Further helpers find
 * a visible message box, press one of its buttons by title, and read a document's log entries.
 */
#include "DocumentTestSupport.h"

#include "BackendTestSupport.h"
#include "WaitFor.h"
#include "bridge/QoJavaBridge.h"
#include "document/VornDocument.h"
#include "platform/Bundle.h"
#include "status/LoggerController.h"
#include "status/StatusManager.h"
#include "tabs/TabbedWindowController.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>

ConnectionParametersPtr parametersFor(const DatabaseTarget &target, quint64 autoCommit)
{
    auto parameters = std::make_shared<ConnectionParameters>();
    parameters->setConnectionName("Test " + target.type);
    parameters->setDatabaseType(target.type);
    parameters->setServer(target.server);
    parameters->setPort(target.port);
    parameters->setDatabase(target.database);
    parameters->setUserName(target.user);
    parameters->setPassword(target.password);
    parameters->setAutoCommit(autoCommit);
    return parameters;
}

QoJavaBridge *startedDocumentBackend(const QString &maxHeap)
{
    // The static is set up on the first call only, so maxHeap takes effect only then, and later
    // calls return the same bridge.
    static QoJavaBridge *bridge = [&maxHeap] {
        const Bundle build(qEnvironmentVariable("VORN_BUILD_DIR"));
        QVariantMap info = build.infoDictionary();
        QVariantMap settings = info.value("QoJavaBridge").toMap();
        QVariantList libraries = settings.value("Libraries").toList();
        libraries << QStringLiteral(VORN_DOCUMENT_TEST_JAR);
        settings.insert("Libraries", libraries);
        if (!maxHeap.isEmpty()) {
            QStringList options = settings.value("JavaOptions").toString().split(' ');
            // Each heap option keeps its four-character prefix and takes the new size, so with
            // maxHeap "512m" an option "-Xmx2g" becomes "-Xmx512m".
            for (QString &option : options)
                if (option.startsWith("-Xmx") || option.startsWith("-Xms"))
                    option = option.left(4) + maxHeap;
            settings.insert("JavaOptions", options.join(' '));
        }
        info.insert("QoJavaBridge", settings);
        QoJavaBridge::setSharedConfiguration(info, build.bundlePath());
        Bundle::setMainBundlePrefix(build.bundlePath());
        return QoJavaBridge::javaBridge();
    }();
    return bridge;
}

QMessageBox *waitForMessageBox()
{
    const auto visibleBox = [] {
        for (QWidget *widget : QApplication::allWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(widget);
            if (box && box->isVisible())
                return box;
        }
        return static_cast<QMessageBox *>(nullptr);
    };
    QMessageBox *box = nullptr;
    // Waits up to the 10000 limit; box stays null if no message box is shown in time.
    VORN_WAIT_UNTIL((box = visibleBox()) != nullptr, 10000);
    return box;
}

bool answerMessageBox(const QString &buttonTitle, QString *text)
{
    QMessageBox *box = waitForMessageBox();
    if (!box)
        return false;
    if (text)
        *text = box->text() + '\n' + box->informativeText();
    for (QAbstractButton *button : box->buttons()) {
        if (button->text() == buttonTitle) {
            button->click();
            return true;
        }
    }
    // Answers false when no button has that title, and the box is then left open.
    return false;
}

QStringList logEntries(const VornDocument &document)
{
    QStringList entries;
    for (const QString &entry : document.session().statusManager->loggerController()->latestEntries().entries)
        entries << entry.section(' ', 1);
    return entries;
}
