/*
 * Builds the sequence assistant: introduction, identification, advanced options, a script page
 * whose builder turns the shared data into statements, and the create page. The two step checks
 * override the base rule for the advanced and script steps. Those steps need both the
 * identification page and the advanced page to be able to continue; the other steps keep the base
 * rule. createStatements returns the statements of the script page's last built script.
 */
#include "ddl/DDLSequenceViewController.h"

#include "ddl/DDLController.h"
#include "ddl/DDLScriptViewController.h"
#include "ddl/DDLSequenceAdvancedViewController.h"
#include "ddl/DDLSequenceIdentifierViewController.h"
#include "ddl/DdlNaming.h"
#include "ddl/SequenceScript.h"

#include <QCoreApplication>

namespace
{

QString ddlText(const char *text)
{
    return QCoreApplication::translate("ddl", text);
}

} // namespace

void DDLSequenceViewController::setupViewControllers()
{
    addTextStep(
        "startScreen", ddlText("Introduction"), DdlPageRole::Start,
        ddlText("Welcome to the Sequence Assistant.\n\nIn the next few steps, you can define, customize "
                "and ultimately create a new sequence.\n\nUse the steps to the left to view the current "
                "progress.\n\nPlease note that not every field is required, as your database can "
                "provide many default settings itself. Vorn, however, offers the possibility to modify "
                "the script used to create the sequence."));
    addStep<DDLSequenceIdentifierViewController>("idScreen", ddlText("Sequence identification"),
                                                 DdlPageRole::Data);
    addStep<DDLSequenceAdvancedViewController>("advancedScreen", ddlText("Advanced options"),
                                               DdlPageRole::Data);
    addStep<DDLScriptViewController>(
        "scriptScreen", ddlText("SQL Script"), DdlPageRole::Script,
        [](const QVariantMap &shared, DDLController &controller) {
            const std::unique_ptr<DdlNaming> naming = controller.naming();
            // With no naming object the script is empty, and the create step gets no statements.
            return naming ? SequenceScript::build(shared, controller.dialect(), *naming) : DdlScript{};
        },
        ddlText("Below is the statement Vorn will use to create your sequence. Click Create to create it, or "
                "copy it or insert it into the SQL editor."));
    addTextStep("createScreen", ddlText("Creating Sequence"), DdlPageRole::Create,
                ddlText("Creating your new sequence, please stand by."));
}

bool DDLSequenceViewController::identifiedAndSet() const
{
    // Both pages are used as found, so this needs setupViewControllers to have added "idScreen"
    // and "advancedScreen". If either page cannot continue, the advanced and script steps both
    // report false.
    return page("idScreen")->canContinue() && page("advancedScreen")->canContinue();
}

bool DDLSequenceViewController::earlierPagesCanContinue(qsizetype step) const
{
    // The step is compared by its page rather than its index, so the rule follows the page
    // wherever its step sits.
    if (stepPage(step) == page("advancedScreen") || stepPage(step) == page("scriptScreen"))
        return identifiedAndSet();
    return DDLAssistantViewController::earlierPagesCanContinue(step);
}

bool DDLSequenceViewController::shownPageCanContinue(qsizetype step) const
{
    // Moving on from the advanced or script step needs the same two checks as reaching them.
    if (stepPage(step) == page("advancedScreen") || stepPage(step) == page("scriptScreen"))
        return identifiedAndSet();
    return DDLAssistantViewController::shownPageCanContinue(step);
}

QString DDLSequenceViewController::title() const
{
    return ddlText("Sequence Assistant");
}

DDLAssistantViewController::CreateRun DDLSequenceViewController::createRun() const
{
    return {
        ddlText("Creating Sequence"),
        QStringLiteral("CreateSEQUENCE Thread"),
        ddlText("Sequence"),
        ddlText("Successfully created a new sequence."),
        ddlText("There was an error creating the new sequence"),
        ddlText(
            "Use the navigation on the left or below to alter some of the new sequence's settings and try "
            "again.")};
}

QStringList DDLSequenceViewController::createStatements() const
{
    // The cast relies on "scriptScreen" being the DDLScriptViewController added above. When no
    // such page is found, the list is empty.
    const auto *script = static_cast<const DDLScriptViewController *>(page("scriptScreen"));
    return script ? script->script().statements : QStringList();
}
