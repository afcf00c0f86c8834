/*
 * Builds the table assistant's identification page on top of the schema-object page, adding a
 * comment field and a note row beneath it that starts hidden. Each comment edit stores the typed
 * text under "comment" and reruns update. That refreshes "name" and "schema", asks the
 * controller's dialect whether it would refuse the comment, shows the note row only when it has
 * refusal text, and reports the change. canContinue holds the page while the note has text.
 */
#include "ddl/DDLTableIdentifierViewController.h"

#include "ddl/DDLController.h"
#include "ddl/DdlInput.h"
#include "kit/TypedText.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

DDLTableIdentifierViewController::DDLTableIdentifierViewController()
    : DDLSchemaObjectIdentifierViewController(QCoreApplication::translate(
          "ddl", "Enter the name of the new table, and select its schema or database. Only use alphanumeric "
                 "and underscore characters for the name.")),
      comment_(new QPlainTextEdit), commentNote_(new QLabel)
{
    name_->setPlaceholderText(QCoreApplication::translate("ddl", "Table name"));
    form()->addRow(QCoreApplication::translate("ddl", "Comment:"), comment_);
    commentNote_->setWordWrap(true);
    form()->addRow(QString(), commentNote_);
    form()->setRowVisible(commentNote_, false);
    // The connection uses view_ as its context object, so Qt drops this lambda, which captures
    // this, when the view is destroyed.
    QObject::connect(comment_, &QPlainTextEdit::textChanged, view_, [this] {
        setShared("comment", typedText(*comment_->document()));
        update();
    });
}

void DDLTableIdentifierViewController::setDdlController(DDLController *controller)
{
    // Without a controller the field stays enabled; only a dialect that says tables keep no
    // comments disables it and shows the placeholder.
    const bool keepsComments = !controller || controller->dialect().keepsTableComments();
    comment_->setEnabled(keepsComments);
    comment_->setPlaceholderText(
        keepsComments ? QString()
                      : QCoreApplication::translate("ddl", "Tables of this database have no comment"));
    DDLSchemaObjectIdentifierViewController::setDdlController(controller);
}

bool DDLTableIdentifierViewController::canContinue()
{
    // The note holds the dialect's refusal, so an empty note means the comment is accepted or
    // there is no controller yet.
    return DDLSchemaObjectIdentifierViewController::canContinue() && commentNote_->text().isEmpty();
}

void DDLTableIdentifierViewController::update()
{
    // An invalid name keeps the last valid one: the page cannot continue until it is mended.
    if (const std::optional<QString> name = DdlInput::identifier(name_->text()))
        setShared("name", *name);
    setShared("schema", schema_->currentText());
    const DDLController *controller = ddlController();
    commentNote_->setText(controller ? controller->dialect().commentRefusal(comment_->toPlainText())
                                     : QString());
    form()->setRowVisible(commentNote_, !commentNote_->text().isEmpty());
    tellUpdated();
}
