/*
 * Base page for naming a new schema object. The constructor lays out the description, name, name
 * note and schema, and edits to either field call the subclass's update. setDdlController refills
 * the schemas from the browser and then calls update once. canContinue only checks the two fields
 * and leaves the shared data to the subclass.
 */
#include "ddl/DDLSchemaObjectIdentifierViewController.h"

#include "client/VornBrowserClient.h"
#include "ddl/DdlInput.h"
#include "ddl/DdlNameNote.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

DDLSchemaObjectIdentifierViewController::DDLSchemaObjectIdentifierViewController(const QString &description)
    : name_(new QLineEdit), schema_(new QComboBox), form_(new QFormLayout(view_))
{
    auto *label = new QLabel(description);
    label->setWordWrap(true);
    form_->setContentsMargins(18, 18, 18, 18);
    form_->addRow(label);
    form_->addRow(QCoreApplication::translate("ddl", "Name:"), name_);
    nameNote_ = DdlNameNote::addTo(form_);
    form_->addRow(QCoreApplication::translate("ddl", "Schema:"), schema_);
    // Through the virtual update, which is the page's own once it is built.
    QObject::connect(name_, &QLineEdit::textEdited, view_, [this] { update(); });
    QObject::connect(schema_, &QComboBox::currentIndexChanged, view_, [this] { update(); });
    view_->resize(480, 320);
}

void DDLSchemaObjectIdentifierViewController::setDdlController(DDLController *controller)
{
    DDLSubViewController::setDdlController(controller);
    DdlNameNote::update(form_, nameNote_, controller);
    // Blocked so that filling the list triggers no update per item; the single update comes at the
    // end.
    const QSignalBlocker blocker(schema_);
    schema_->clear();
    if (const std::shared_ptr<VornBrowserClient> browser = this->browser()) {
        schema_->addItems(browser->schemas());
        // When the selected schema isn't in the list, findText gives -1 and nothing is chosen.
        // canContinue then stays false until the user picks a schema.
        schema_->setCurrentIndex(schema_->findText(browser->selectedSchema()));
    }
    update();
}

bool DDLSchemaObjectIdentifierViewController::canContinue()
{
    // An invalid name gives no value and an empty one gives an empty string; both block
    // continuing.
    const std::optional<QString> name = DdlInput::identifier(name_->text());
    return name && !name->isEmpty() && !schema_->currentText().isEmpty();
}
