/*
 * Builds the identification page shared by the index and constraint assistants: a name field, the
 * browser's selected schema shown as a label, and a pop-up of that schema's tables. Setting the
 * controller fills the pop-up from the browser and reruns update. update copies whichever values
 * are currently valid into the shared "name", "table" and "schema" entries and reports the change.
 * canContinue separately requires all three to be non-empty.
 */
#include "ddl/DDLTableObjectIdentifierViewController.h"

#include "client/VornBrowserClient.h"
#include "ddl/DdlInput.h"
#include "ddl/DdlNameNote.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

DDLTableObjectIdentifierViewController::DDLTableObjectIdentifierViewController(const QString &description)
    : name_(new QLineEdit), schema_(new QLabel), table_(new QComboBox)
{
    const auto text = [](const char *source) { return QCoreApplication::translate("ddl", source); };
    auto *label = new QLabel(description);
    label->setWordWrap(true);
    layout_ = new QFormLayout(view_);
    layout_->setContentsMargins(18, 18, 18, 18);
    layout_->addRow(label);
    layout_->addRow(text("Name:"), name_);
    nameNote_ = DdlNameNote::addTo(layout_);
    layout_->addRow(text("Schema:"), schema_);
    layout_->addRow(text("Table:"), table_);
    // textEdited fires only for user edits, not for programmatic setText, so filling the field
    // from code does not rerun update.
    QObject::connect(name_, &QLineEdit::textEdited, view_, [this] { update(); });
    QObject::connect(table_, &QComboBox::currentIndexChanged, view_, [this] { update(); });
    view_->resize(480, 320);
}

void DDLTableObjectIdentifierViewController::setDdlController(DDLController *controller)
{
    DDLSubViewController::setDdlController(controller);
    DdlNameNote::update(layout_, nameNote_, controller);
    // The blocker keeps clear and addItems from firing currentIndexChanged once per change; update
    // then runs a single time at the end.
    const QSignalBlocker blocker(table_);
    table_->clear();
    const std::shared_ptr<VornBrowserClient> browser = this->browser();
    // The sheet keeps the browser still: its schema is the one for the whole run.
    schemaName_ = browser ? browser->selectedSchema() : QString();
    schema_->setText(schemaName_);
    if (browser && !schemaName_.isEmpty()) {
        // The tables come from the browser's cache, read here when the browser has not done so yet.
        browser->typesInSchema(schemaName_);
        table_->addItems(
            browser->elementsOfTypeInSchemaLike(QStringLiteral("TABLE"), schemaName_, QString()));
    }
    update();
}

void DDLTableObjectIdentifierViewController::update()
{
    if (const std::optional<QString> name = DdlInput::identifier(name_->text()))
        setShared("name", *name);
    // Empty values are not written, so an earlier shared value stays when the pop-up or schema is
    // empty; canContinue is what holds the page in that case.
    if (!table_->currentText().isEmpty())
        setShared("table", table_->currentText());
    if (!schemaName_.isEmpty())
        setShared("schema", schemaName_);
    tellUpdated();
}

bool DDLTableObjectIdentifierViewController::canContinue()
{
    const std::optional<QString> name = DdlInput::identifier(name_->text());
    return name && !name->isEmpty() && !table_->currentText().isEmpty() && !schemaName_.isEmpty();
}
