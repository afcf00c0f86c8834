/*
 * Runs a one-time wizard that imports connections from the Vorn 2 preferences file into the saved
 * list. As the AssistantWindowController's delegate, the assistant hands out the four pages by
 * identifier. It also decides from the current step which moves are allowed and titles the forward
 * button. Reaching the finish page schedules goImport for the next event-loop pass. goImport
 * appends the chosen connections, moves their found passwords into the keyring items the
 * connections use now and sets completed_, after which forward closes the wizard. Cancelling
 * before that asks whether to continue, skip the import or quit the process.
 */
#include "connection/Vorn2UpgradeAssistant.h"

#include "connection/ConnectionHelper.h"
#include "connection/SavedConnections.h"
#include "connection/Vorn2UpgradeConnections.h"
#include "connection/Vorn2UpgradeFinish.h"
#include "connection/Vorn2UpgradeIntroduction.h"
#include "connection/Vorn2UpgradeTransfer.h"
#include "kit/AssistantWindowController.h"
#include "platform/Bundle.h"
#include "platform/Keychain.h"
#include "platform/PropertyList.h"
#include "platform/UserDefaults.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <cstdlib>

namespace
{

QString text(const char *source)
{
    return QCoreApplication::translate("vorn2upgrade", source);
}

// The order is the wizard's step order: currentIdentifier maps step 2 to "transfer".
const QStringList pageIds{"introduction", "connections", "transfer", "finish"};

} // namespace

QString Vorn2UpgradeAssistant::oldPreferencesPath()
{
    // The old file lies in the directory of the current preferences file, named after Domain with
    // a .plist suffix.
    return QFileInfo(UserDefaults::standard().filePath()).absolutePath() + "/" + Domain + ".plist";
}

std::optional<QVariantMap> Vorn2UpgradeAssistant::readOldPreferences()
{
    // A missing file is no error and logs nothing.
    if (!QFileInfo::exists(oldPreferencesPath()))
        return std::nullopt;
    QString error;
    const QVariant domain = PropertyList::readFile(oldPreferencesPath(), &error);
    // A top level other than a dictionary, a failed read included, counts as no preferences, and
    // the reader's error is logged.
    if (domain.typeId() != QMetaType::QVariantMap) {
        qWarning("Vorn 2 preferences unreadable: %s", qPrintable(error));
        return std::nullopt;
    }
    return domain.toMap();
}

Vorn2UpgradeAssistant::Vorn2UpgradeAssistant() : Vorn2UpgradeAssistant(Bundle::mainBundle().infoDictionary())
{
}

Vorn2UpgradeAssistant::Vorn2UpgradeAssistant(const QVariantMap &info)
    : introduction_(std::make_unique<Vorn2UpgradeIntroduction>(info)),
      connections_(std::make_unique<Vorn2UpgradeConnections>()),
      transfer_(std::make_unique<Vorn2UpgradeTransfer>()), finish_(std::make_unique<Vorn2UpgradeFinish>())
{
    // A missing or unreadable file gives the connections page an empty map.
    connections_->setVorn2prefs(readOldPreferences().value_or(QVariantMap()));
    wizard_ = std::make_unique<AssistantWindowController>();
    wizard_->setDelegate(this);
    wizard_->setWindowTitle(text("Welcome to Vorn"));
}

// The wizard goes first: it must give the pages' views back before the pages go.
Vorn2UpgradeAssistant::~Vorn2UpgradeAssistant()
{
    wizard_.reset();
}

void Vorn2UpgradeAssistant::run()
{
    wizard_->runAsModalWindow();
}

QString Vorn2UpgradeAssistant::summary() const
{
    const qsizetype count = connections_->connectionsToImport().size();
    // Three wordings by count: 0, 1, or for example 5 gives "Importing 5 connections".
    QString result = count == 0   ? text("Not importing any connections")
                     : count == 1 ? text("Importing 1 connection")
                                  : text("Importing %1 connections").arg(count);
    result += "\n";
    // The partial-selection warning follows after a blank line.
    if (!connections_->selectedAllConnections())
        result += "\n" + text("You have not selected every connection. It is not possible to import these "
                              "connections at a later point. If you are sure you wish to import only the "
                              "selected connections then Click 'Import'.");
    return result;
}

void Vorn2UpgradeAssistant::goImport()
{
    UserDefaults &defaults = UserDefaults::standard();
    // Starting from the stored list means imported connections are appended after the existing
    // ones instead of replacing them.
    QVariantList all = SavedConnections::storedList(&defaults);
    // The display order is applied first, so the connections are appended in the order the list
    // shows them.
    connections_->updateConnectionOrderToDisplayOrder();
    int unstoredPasswords = 0;
    for (const ConnectionParametersPtr &c : connections_->connectionsToImport()) {
        // The Vorn 2 keychain account is "server:port/database/user": server host, port 5432,
        // database app and user ann give "host:5432/app/ann".
        const QString account =
            QString("%1/%2/%3")
                .arg(QString("%1:%2").arg(c->server(), c->port()), c->database(), c->userName());
        // Only a password that was found moves over: storing an empty one would make later
        // connects use it instead of asking.
        if (const std::optional<QString> password = Keychain::shared().findPassword(Domain, account)) {
            c->setPassword(*password);
            // A failed store does not stop the import; the count goes to the finish page.
            if (!ConnectionHelper::storePasswordInKeychainType(c->databaseType(), c->server(), c->port(),
                                                               c->database(), c->userName(), *password))
                ++unstoredPasswords;
        }
        all.append(c->dictionary());
    }
    // The list is written and synchronized before the finish page is told the import stopped.
    defaults.setObject(all, SavedConnections::allConnectionsKey);
    defaults.synchronize();
    finish_->stop(unstoredPasswords);
    // completed_ enables forward on the finish page, makes forward close the wizard and lets
    // cancel pass unasked; reevaluateInterface applies that.
    completed_ = true;
    wizard_->reevaluateInterface();
}

QString Vorn2UpgradeAssistant::currentIdentifier() const
{
    // A step outside the four pages gives an empty identifier, which none of the checks match.
    return pageIds.value(int(wizard_->currentStep()));
}

QString Vorn2UpgradeAssistant::titleForAssistantWindowController(AssistantWindowController *)
{
    return text("Welcome to Vorn");
}

QStringList Vorn2UpgradeAssistant::pageIdentifiersForAssistantWindowController(AssistantWindowController *)
{
    return pageIds;
}

QString Vorn2UpgradeAssistant::nameForPageIdentifier(const QString &identifier, AssistantWindowController *)
{
    static const QHash<QString, const char *> names{
        {"introduction", QT_TRANSLATE_NOOP("vorn2upgrade", "Introduction")},
        {"connections", QT_TRANSLATE_NOOP("vorn2upgrade", "Connections")},
        {"transfer", QT_TRANSLATE_NOOP("vorn2upgrade", "Import")},
        {"finish", QT_TRANSLATE_NOOP("vorn2upgrade", "Finishing")},
    };
    // The table only marks the names for translation; each call translates them.
    return text(names.value(identifier));
}

AssistantWindowSubViewController *
Vorn2UpgradeAssistant::viewControllerForPageIdentifier(const QString &identifier, AssistantWindowController *)
{
    if (identifier == "introduction")
        return introduction_.get();
    if (identifier == "connections")
        return connections_.get();
    if (identifier == "transfer") {
        // The summary is rebuilt each time this page is asked for, so it follows the latest
        // selection.
        transfer_->setOptionsValue(summary());
        return transfer_.get();
    }
    if (identifier == "finish") {
        finish_->start();
        return finish_.get();
    }
    return nullptr;
}

bool Vorn2UpgradeAssistant::canNavigateToPageIdentifier(const QString &identifier,
                                                        AssistantWindowController *)
{
    // The finish page can never be picked directly, and once there no page can be picked; only the
    // forward button leads there.
    return identifier != "finish" && currentIdentifier() != "finish";
}

bool Vorn2UpgradeAssistant::canMoveForwardForAssistantWindowController(AssistantWindowController *)
{
    // On the finish page forward stays disabled until the import has completed.
    return currentIdentifier() != "finish" || completed_;
}

bool Vorn2UpgradeAssistant::canMoveBackwardForAssistantWindowController(AssistantWindowController *)
{
    const QString page = currentIdentifier();
    // Back is unavailable on the first page and on the finish page.
    return page != "introduction" && page != "finish";
}

bool Vorn2UpgradeAssistant::canCancelAssistantWindowController(AssistantWindowController *)
{
    return currentIdentifier() != "finish";
}

QString Vorn2UpgradeAssistant::titleForForwardButtonForAssistantWindowController(AssistantWindowController *)
{
    const QString page = currentIdentifier();
    if (page == "transfer")
        return text("Import");
    if (page == "finish")
        return text("Finish");
    return text("Next");
}

bool Vorn2UpgradeAssistant::forwardButtonCancelsAssistantWindowController(AssistantWindowController *)
{
    // After the import the forward button, titled Finish, closes the wizard instead of moving on.
    return completed_;
}

bool Vorn2UpgradeAssistant::cancelConfirmationForAssistantWindowController(AssistantWindowController *)
{
    // After the import, closing the wizard needs no confirmation.
    if (completed_)
        return true;
    switch (askToCancel()) {
    case CancelChoice::Continue:
        return false;
    case CancelChoice::DontImport:
        return true;
    case CancelChoice::QuitVorn:
        // quitVorn ends the process with exit status 0.
        quitVorn();
        return false;
    }
    // A value outside the three choices keeps the wizard open.
    return false;
}

Vorn2UpgradeAssistant::CancelChoice Vorn2UpgradeAssistant::askToCancel()
{
    QMessageBox alert(wizard_.get());
    // Window modality ties the alert to the wizard window.
    alert.setWindowModality(Qt::WindowModal);
    alert.setText(text("Are you sure you want to skip importing your Vorn 2 connections?"));
    alert.setInformativeText(text(
        "This is a one time import, necessary to use connections made earlier with Vorn 2. If you choose not "
        "to import, then these connections will not be available and you will need to recreate them in order "
        "to use them.\n\nNote that Vorn cannot offer this import again at a later point. Choose 'Quit Vorn' "
        "if you want to delay this choice and start using Vorn 3 at a later moment."));
    QPushButton *keepGoing = alert.addButton(text("Continue"), QMessageBox::AcceptRole);
    QPushButton *dontImport = alert.addButton(text("Don't import"), QMessageBox::DestructiveRole);
    alert.addButton(text("Quit Vorn"), QMessageBox::RejectRole);
    alert.setDefaultButton(keepGoing);
    // Escape must not quit the program.
    alert.setEscapeButton(keepGoing);
    alert.exec();
    if (alert.clickedButton() == keepGoing)
        return CancelChoice::Continue;
    // Any button other than the two checked above counts as quitting.
    return alert.clickedButton() == dontImport ? CancelChoice::DontImport : CancelChoice::QuitVorn;
}

void Vorn2UpgradeAssistant::quitVorn()
{
    std::exit(0);
}

void Vorn2UpgradeAssistant::assistantWindowController(AssistantWindowController *wizard,
                                                      AssistantWindowSubViewController *page)
{
    // Only arriving at the finish page starts the import.
    if (page != finish_.get())
        return;
    // Draw the finish page first; the import runs on the next pass of the event loop.
    wizard->repaint();
    // The guard skips the import when the wizard is gone before the timer fires.
    QPointer<AssistantWindowController> guard(wizard);
    QTimer::singleShot(0, wizard, [this, guard] {
        if (guard)
            goImport();
    });
}
