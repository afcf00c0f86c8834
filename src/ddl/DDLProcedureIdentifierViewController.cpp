/*
 * A wizard page that takes the name and schema of a new procedure, function or package and, for a
 * function, its return type and an optional size. Each edit runs update(), which copies the fields
 * into the shared data as "name", "schema", "returnType" and "returnSize", adjusts the texts to
 * the object type and notifies the assistant. setDdlController() fills the schema and type lists
 * from the connection before the first update, and canContinue() checks the name, the schema and a
 * size where the dialect and type need one.
 */
#include "ddl/DDLProcedureIdentifierViewController.h"

#include "client/VornAssistantClient.h"
#include "client/VornBrowserClient.h"
#include "ddl/DDLController.h"
#include "ddl/DdlInput.h"
#include "ddl/DdlNameNote.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

namespace
{

QString ddlText(const char *text)
{
    return QCoreApplication::translate("ddl", text);
}

} // namespace

DDLProcedureIdentifierViewController::DDLProcedureIdentifierViewController()
    : description_(new QLabel), name_(new QLineEdit), schema_(new QComboBox), functionView_(new QWidget),
      returnType_(new QComboBox), sizeLabel_(new QLabel(ddlText("Size:"))), size_(new QLineEdit)
{
    description_->setWordWrap(true);
    // The return type and size sit in their own sub-form inside functionView_, so one setVisible()
    // call shows or hides them for functions.
    auto *function = new QFormLayout(functionView_);
    function->setContentsMargins(0, 0, 0, 0);
    function->addRow(ddlText("Return type:"), returnType_);
    function->addRow(sizeLabel_, size_);
    layout_ = new QFormLayout(view_);
    layout_->setContentsMargins(18, 18, 18, 18);
    layout_->addRow(description_);
    layout_->addRow(ddlText("Name:"), name_);
    // DdlNameNote adds its row under the name field and is refreshed in setDdlController().
    nameNote_ = DdlNameNote::addTo(layout_);
    layout_->addRow(ddlText("Schema:"), schema_);
    layout_->addRow(functionView_);
    for (QLineEdit *field : {name_, size_})
        QObject::connect(field, &QLineEdit::textEdited, view_, [this] { update(); });
    for (QComboBox *popUp : {schema_, returnType_})
        QObject::connect(popUp, &QComboBox::currentIndexChanged, view_, [this] { update(); });
    view_->resize(480, 320);
}

void DDLProcedureIdentifierViewController::setDdlController(DDLController *controller)
{
    // The base class must store the controller first, because the code below reaches the database
    // through it.
    DDLSubViewController::setDdlController(controller);
    DdlNameNote::update(layout_, nameNote_, controller);
    // Both lists are filled with their signals blocked, so update() runs only once, after both are
    // complete.
    const QSignalBlocker blockSchema(schema_);
    const QSignalBlocker blockType(returnType_);
    schema_->clear();
    returnType_->clear();
    if (const std::shared_ptr<VornBrowserClient> browser = this->browser()) {
        schema_->addItems(browser->schemas());
        // findText() gives -1 when the selected schema is not listed, which leaves no schema
        // selected and blocks canContinue().
        schema_->setCurrentIndex(schema_->findText(browser->selectedSchema()));
    }
    if (const std::shared_ptr<VornAssistantClient> database = assistant()) {
        returnType_->addItems(database->types());
        returnType_->setCurrentIndex(returnType_->findText(database->defaultColumnType()));
    }
    update();
}

void DDLProcedureIdentifierViewController::updateInterface()
{
    const QString type = objectType();
    const QString kind = type == QLatin1String("FUNCTION")  ? ddlText("Function")
                         : type == QLatin1String("PACKAGE") ? ddlText("Package")
                                                            : ddlText("Procedure");
    name_->setPlaceholderText(type == QLatin1String("FUNCTION")  ? ddlText("Function name")
                              : type == QLatin1String("PACKAGE") ? ddlText("Package name")
                                                                 : ddlText("Procedure name"));
    functionView_->setVisible(type == QLatin1String("FUNCTION"));
    description_->setText(
        type == QLatin1String("FUNCTION")
            ? ddlText(
                  "Enter the name of the new %1, and select its schema or database. Thirdly select the "
                  "desired return type at the bottom.\nOnly use alphanumeric and underscore characters for "
                  "the name of the %1.")
                  .arg(kind)
            : ddlText(
                  "Enter the name of the new %1, and select its schema or database.\nOnly use alphanumeric "
                  "and underscore characters for the name of the %1.")
                  .arg(kind));
    // The size field is shown only when the controller's dialect requires sizes for procedure
    // parameters; without a controller it stays hidden.
    const bool sizes = ddlController() && ddlController()->dialect().requiresSizeForProcedureParameters();
    size_->setVisible(sizes);
    sizeLabel_->setVisible(sizes);
}

void DDLProcedureIdentifierViewController::update()
{
    // The name is stored only when DdlInput::identifier() accepts the text, so rejected input
    // leaves the earlier shared name in place.
    if (const std::optional<QString> name = DdlInput::identifier(name_->text()))
        setShared("name", *name);
    setShared("schema", schema_->currentText());
    setShared("returnType", returnType_->currentText());
    setShared("returnSize", size_->text().trimmed());
    updateInterface();
    tellUpdated();
}

// A size is needed only for a function whose dialect requires sizes and whose chosen return type
// the database says needs one.
bool DDLProcedureIdentifierViewController::needsSize() const
{
    if (objectType() != QLatin1String("FUNCTION") || !ddlController() ||
        !ddlController()->dialect().requiresSizeForProcedureParameters())
        return false;
    const std::shared_ptr<VornAssistantClient> database = assistant();
    return database && database->requireSize(returnType_->currentText());
}

bool DDLProcedureIdentifierViewController::canContinue()
{
    // The name is checked again here, because update() keeps the last accepted name in the shared
    // data.
    const std::optional<QString> name = DdlInput::identifier(name_->text());
    if (!name || name->isEmpty() || schema_->currentText().isEmpty())
        return false;
    // A size the type needs is a whole number; "0" counts, an empty field does not.
    return !needsSize() || DdlInput::integer(size_->text()).has_value();
}
