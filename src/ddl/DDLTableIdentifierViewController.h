#pragma once

#include "ddl/DDLSchemaObjectIdentifierViewController.h"

class QLabel;
class QPlainTextEdit;

// The table assistant's identification page: the new table's name, schema and comment. A comment the
// database would not store as typed is named below it, and the page waits until it is mended; where
// tables have no comments, the field is off and says so.
class DDLTableIdentifierViewController : public DDLSchemaObjectIdentifierViewController
{
public:
    DDLTableIdentifierViewController();

    void setDdlController(DDLController *controller) override;
    bool canContinue() override;

    QPlainTextEdit *commentView() const { return comment_; }
    QLabel *commentNote() const { return commentNote_; }

private:
    void update() override;

    QPlainTextEdit *comment_;
    QLabel *commentNote_;
};
