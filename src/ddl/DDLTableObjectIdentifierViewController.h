#pragma once

#include "ddl/DDLSubViewController.h"

class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;

// The identification page of the index and constraint assistants: the new object's name and the table
// of the browser's selected schema it belongs to ("name", "table", "schema").
class DDLTableObjectIdentifierViewController : public DDLSubViewController
{
public:
    explicit DDLTableObjectIdentifierViewController(const QString &description);

    void setDdlController(DDLController *controller) override;
    bool canContinue() override;

    QLineEdit *nameField() const { return name_; }
    QComboBox *tablePopUp() const { return table_; }
    QLabel *nameNote() const { return nameNote_; }

private:
    void update();

    QString schemaName_;
    QFormLayout *layout_;
    QLineEdit *name_;
    QLabel *nameNote_;
    QLabel *schema_;
    QComboBox *table_;
};
