/*
 * Turns the Java bridge's two error callbacks into modal alerts. An unexpected error shows a
 * critical alert whose default button opens a prefilled crash mail, built from the bridge's last
 * error log and the stored info map. Afterwards it turns the bridge's error reporting back on. A
 * configuration error shows its description, then calls the exit handler, which leaves the process
 * unless it has been replaced.
 */
#include "app/BridgeErrorAlerts.h"

#include "app/ReportMail.h"
#include "bridge/QoJavaBridge.h"
#include "platform/ProcessEnd.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QPushButton>

namespace
{
QString text(const char *key)
{
    return QCoreApplication::translate("javabridge", key);
}
} // namespace

// By default the exit handler ends the process through ProcessEnd with the status it is given.
BridgeErrorAlerts::BridgeErrorAlerts(const QVariantMap &info)
    : info_(info), exitHandler_([](int status) { ProcessEnd::exitWith(status); })
{
}

void BridgeErrorAlerts::javaBridgeEncounteredUnexpectedError(QoJavaBridge *bridge)
{
    QMessageBox alert(QMessageBox::Critical, QStringLiteral("Vorn"),
                      text("Vorn encountered an unexpected error while using the Java Virtual "
                           "Machine and may become unstable"));
    alert.setInformativeText(
        text("It is advised to save your documents and restart Vorn as soon as possible.") + "\n\n" +
        text("An error has been logged to the console.") + "\n\n" +
        text("Press 'Send report' to send an e-mail containing logging and crash information "
             "to Ostrel Apps (you will see the contents before it will be sent)."));
    QPushButton *send = alert.addButton(text("Send report"), QMessageBox::AcceptRole);
    alert.addButton(text("Cancel"), QMessageBox::RejectRole);
    alert.setDefaultButton(send);
    alert.exec();
    // Any button other than send leaves clickedButton unequal to send, so no mail opens.
    if (alert.clickedButton() == send)
        sendCrashReport(bridge->lastErrorLog());
    // One report per error: armed again for the next.
    bridge->setReportErrors(true);
}

void BridgeErrorAlerts::javaBridgeEncounteredConfigError(QoJavaBridge *, const QString &,
                                                         const QString &description)
{
    QMessageBox alert(QMessageBox::Critical, QStringLiteral("Vorn"),
                      text("Vorn encountered a configuration error while trying to use the "
                           "Java Virtual Machine and cannot continue"));
    alert.setInformativeText(description);
    alert.addButton(text("OK"), QMessageBox::AcceptRole);
    alert.exec();
    // Runs only after the alert is dismissed; the status -1 reaches the handler unchanged.
    exitHandler_(-1);
}

void BridgeErrorAlerts::sendCrashReport(const QString &logText)
{
    // The log and the info map go into a mail link built by ReportMail; opening it hands the mail
    // to the desktop's mail program.
    QDesktopServices::openUrl(ReportMail::crashReportUrl(info_, logText));
}
