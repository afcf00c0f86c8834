/*
 * Builds the connection form's widgets and keeps them in step with the ConnectionEditor's form.
 * User typing calls read, which copies every field into the editor's form, and then validate,
 * which enables Create/Save and Test only when the editor reports the form complete. write goes
 * the other way after the editor changes the form, and picks which option panel or explanation
 * shows. Button clicks and the Return and Ctrl+T keys go to the owner's Actions, so the form
 * itself never saves, tests or browses. The form holds a reference to the editor for its whole
 * life.
 */
#include "connection/ConnectionEditForm.h"

#include "connection/ConnectionEditor.h"
#include "connection/PaneButton.h"
#include "kit/LabelImages.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>

namespace
{

// Translated in the "connection" context, the same context ConnectionEditor's texts use.
QString connectionText(const char *text)
{
    return QCoreApplication::translate("connection", text);
}

// Radio buttons "Off", "On" and "Ask" whose ids are the auto-commit choice.
QButtonGroup *autocommitChoice(QWidget *parent, QHBoxLayout *row)
{
    // Each button's index 0 to 2 doubles as its id, so read stores checkedId as it is and
    // checkChoice finds the button by the stored value.
    auto *group = new QButtonGroup(parent);
    const char *titles[] = {"Off", "On", "Ask"};
    for (int choice = 0; choice < 3; ++choice) {
        auto *radio = new QRadioButton(connectionText(titles[choice]), parent);
        group->addButton(radio, choice);
        row->addWidget(radio);
    }
    row->addStretch();
    return group;
}

QComboBox *labelPopup(QWidget *parent)
{
    // The item index equals the label number: item 0 is "No label" and items 1 to 9 carry labels 1
    // to 9. That is why read stores currentIndex and write clamps to 9.
    auto *popup = new QComboBox(parent);
    popup->addItem(connectionText("No label"));
    for (quint64 label = 1; label <= 9; ++label)
        popup->addItem(LabelImages::markForLabel(unsigned(label)), ConnectionParameters::labelName(label));
    return popup;
}

void setText(QLineEdit *field, const QString &text)
{
    // Skipping an unchanged text keeps the field's cursor position and undo history, which
    // QLineEdit::setText would reset.
    if (field->text() != text)
        field->setText(text);
}

void checkChoice(QButtonGroup *group, quint64 choice)
{
    // A stored choice outside 0 to 2 has no button, so the previous check stays.
    if (QAbstractButton *radio = group->button(int(choice)))
        radio->setChecked(true);
}

} // namespace

ConnectionEditForm::ConnectionEditForm(ConnectionEditor &editor, Actions actions, QObject *parent)
    : QObject(parent), editor_(editor), actions_(std::move(actions))
{
    view_ = new QWidget;
    auto *layout = new QVBoxLayout(view_);

    auto *nameAndType = new QFormLayout;
    connectionName_ = new QLineEdit(view_);
    databaseType_ = new QComboBox(view_);
    // Item 0 is a placeholder with no data, and changeDatabaseType treats it as no type.
    databaseType_->addItem(connectionText("Choose a database type"));
    for (const QString &type : ConnectionParameters::databaseTypes())
        databaseType_->addItem(ConnectionParameters::databaseTypeTitle(type), type);
    nameAndType->addRow(connectionText("Name:"), connectionName_);
    nameAndType->addRow(connectionText("Type:"), databaseType_);
    layout->addLayout(nameAndType);
    // activated fires only on a user choice, so write's setCurrentIndex does not loop back into
    // changeDatabaseType.
    connect(databaseType_, &QComboBox::activated, this, &ConnectionEditForm::changeDatabaseType);

    descriptionInitialView_ = new QLabel(
        connectionText("Welcome to Vorn. Create your first connection: give it a name and choose the type "
                       "of database it connects to."),
        view_);
    descriptionView_ = new QLabel(
        connectionText("Give the connection a name and choose the type of database it connects to."), view_);
    for (QLabel *explanation : {descriptionInitialView_, descriptionView_}) {
        explanation->setWordWrap(true);
        layout->addWidget(explanation);
    }
    // Both panels are created unparented and become descendants of view_ once they are added to
    // its layout.
    regularDatabaseOptions_ = createRegularDatabaseOptions();
    fileDatabaseOptions_ = createFileDatabaseOptions();
    layout->addWidget(regularDatabaseOptions_);
    layout->addWidget(fileDatabaseOptions_);
    layout->addStretch();
    // Must run after both option panels are in the layout, because it finds their forms among
    // view_'s descendants.
    alignLabelColumns();

    auto *buttons = new QHBoxLayout;
    cancelCreationButton_ = paneButton(connectionText("Cancel"), view_);
    testConnectionButton_ = paneButton(connectionText("Test"), view_);
    createSaveButton_ = paneButton(connectionText("Create"), view_);
    buttons->addWidget(cancelCreationButton_);
    buttons->addStretch();
    buttons->addWidget(testConnectionButton_);
    buttons->addWidget(createSaveButton_);
    layout->addLayout(buttons);
    connect(cancelCreationButton_, &QPushButton::clicked, this, [this] { actions_.cancel(); });
    connect(testConnectionButton_, &QPushButton::clicked, this, [this] { actions_.test(); });
    connect(createSaveButton_, &QPushButton::clicked, this, [this] { actions_.save(); });
    // textEdited is emitted only for user typing, not for write's setText, so filling the fields
    // never reads them back or revalidates.
    for (QLineEdit *field :
         {connectionName_, server_, port_, database_, username_, password_, databaseLocal_})
        connect(field, &QLineEdit::textEdited, this, [this] {
            read();
            validate();
        });
    setUpShortcuts();
}

// Name and Type sit in a form of their own above the variants' forms: one width for every form's
// labels lines all the fields up.
void ConnectionEditForm::alignLabelColumns()
{
    QList<QWidget *> labels;
    int widest = 0;
    // findChildren is recursive, so it reaches the Name/Type form and the forms inside both option
    // panels. Every label is then widened to the widest label's sizeHint.
    for (QFormLayout *form : view_->findChildren<QFormLayout *>()) {
        for (int row = 0; row < form->rowCount(); ++row) {
            if (QLayoutItem *item = form->itemAt(row, QFormLayout::LabelRole); item && item->widget()) {
                labels << item->widget();
                widest = std::max(widest, item->widget()->sizeHint().width());
            }
        }
    }
    for (QWidget *label : labels)
        label->setMinimumWidth(widest);
}

QWidget *ConnectionEditForm::createRegularDatabaseOptions()
{
    auto *options = new QWidget;
    auto *form = new QFormLayout(options);
    form->setContentsMargins(0, 0, 0, 0);
    server_ = new QLineEdit(options);
    port_ = new QLineEdit(options);
    database_ = new QLineEdit(options);
    username_ = new QLineEdit(options);
    password_ = new QLineEdit(options);
    password_->setEchoMode(QLineEdit::Password);
    form->addRow(connectionText("Server:"), server_);
    form->addRow(connectionText("Port:"), port_);
    form->addRow(connectionText("Database:"), database_);
    form->addRow(connectionText("User name:"), username_);
    form->addRow(connectionText("Password:"), password_);
    auto *choices = new QHBoxLayout;
    autocommit_ = autocommitChoice(options, choices);
    form->addRow(connectionText("Auto-commit:"), choices);
    colorLabel_ = labelPopup(options);
    form->addRow(connectionText("Label:"), colorLabel_);
    // These choices only update the form: isComplete does not depend on them, so validate is not
    // called.
    connect(autocommit_, &QButtonGroup::idClicked, this, [this] { read(); });
    connect(colorLabel_, &QComboBox::activated, this, [this] { read(); });
    return options;
}

QWidget *ConnectionEditForm::createFileDatabaseOptions()
{
    auto *options = new QWidget;
    auto *form = new QFormLayout(options);
    form->setContentsMargins(0, 0, 0, 0);
    auto *fileRow = new QHBoxLayout;
    databaseLocal_ = new QLineEdit(options);
    auto *browse = paneButton(connectionText("Browse…"), options);
    connect(browse, &QPushButton::clicked, this, [this] { actions_.browse(); });
    fileRow->addWidget(databaseLocal_, 1);
    fileRow->addWidget(browse);
    form->addRow(connectionText("Database file:"), fileRow);
    auto *choices = new QHBoxLayout;
    autocommitLocal_ = autocommitChoice(options, choices);
    form->addRow(connectionText("Auto-commit:"), choices);
    colorLabelLocal_ = labelPopup(options);
    form->addRow(connectionText("Label:"), colorLabelLocal_);
    // As in the server panel, these choices feed read only.
    connect(autocommitLocal_, &QButtonGroup::idClicked, this, [this] { read(); });
    connect(colorLabelLocal_, &QComboBox::activated, this, [this] { read(); });
    return options;
}

void ConnectionEditForm::setUpShortcuts()
{
    auto *save = new QShortcut(QKeySequence(Qt::Key_Return), view_);
    // WidgetWithChildrenShortcut limits both keys to times when focus is inside the form. Each key
    // checks its button first, so a key cannot save or test an incomplete form.
    save->setContext(Qt::WidgetWithChildrenShortcut);
    connect(save, &QShortcut::activated, this, [this] {
        if (createSaveButton_->isEnabled())
            actions_.save();
    });
    auto *test = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_T), view_);
    test->setContext(Qt::WidgetWithChildrenShortcut);
    connect(test, &QShortcut::activated, this, [this] {
        if (testConnectionButton_->isEnabled())
            actions_.test();
    });
}

void ConnectionEditForm::validate()
{
    const bool complete = editor_.isComplete();
    createSaveButton_->setEnabled(complete);
    testConnectionButton_->setEnabled(complete);
}

void ConnectionEditForm::changeDatabaseType(int item)
{
    // Reading first keeps the typed name, which the editor's type change leaves alone, before
    // write replaces every field from the form.
    read();
    // Item 0, the placeholder, becomes an empty type, which hides both panels.
    editor_.changeDatabaseType(item > 0 ? databaseType_->itemData(item).toString() : QString());
    write();
    // With no type chosen (item 0) the focus stays where it is.
    if (editor_.isLocalFileType())
        databaseLocal_->setFocus();
    else if (item > 0)
        server_->setFocus();
    validate();
}

void ConnectionEditForm::setLocalFile(const QString &file)
{
    // setText emits no textEdited, so read is called here by hand; validate is not called.
    setText(databaseLocal_, file);
    read();
}

void ConnectionEditForm::read()
{
    // write sets writing_ while it fills the fields, so a read reached during it cannot copy
    // half-written fields back over the form.
    if (writing_)
        return;
    ConnectionForm &form = editor_.form();
    form.name = connectionName_->text();
    form.server = server_->text();
    form.port = port_->text();
    form.database = database_->text();
    form.userName = username_->text();
    form.password = password_->text();
    // checkedId is -1 with no button checked, and currentIndex is -1 for an empty popup; both
    // clamp to 0, which means Off and No label.
    form.autoCommit = quint64(std::max(0, autocommit_->checkedId()));
    form.label = quint64(std::max(0, colorLabel_->currentIndex()));
    form.localFile = databaseLocal_->text();
    form.autoCommitLocal = quint64(std::max(0, autocommitLocal_->checkedId()));
    form.labelLocal = quint64(std::max(0, colorLabelLocal_->currentIndex()));
}

void ConnectionEditForm::write()
{
    writing_ = true;
    const ConnectionForm &form = editor_.form();
    setText(connectionName_, form.name);
    // An empty type, or one missing from the popup, shows the placeholder: findData gives -1,
    // which is clamped to 0.
    const int typeItem = form.type.isEmpty() ? 0 : databaseType_->findData(form.type);
    databaseType_->setCurrentIndex(std::max(0, typeItem));
    setText(server_, form.server);
    setText(port_, form.port);
    setText(database_, form.database);
    setText(username_, form.userName);
    setText(password_, form.password);
    checkChoice(autocommit_, form.autoCommit);
    // A label above 9 has no item of its own and shows as label 9.
    colorLabel_->setCurrentIndex(int(std::min<quint64>(form.label, 9)));
    setText(databaseLocal_, form.localFile);
    checkChoice(autocommitLocal_, form.autoCommitLocal);
    colorLabelLocal_->setCurrentIndex(int(std::min<quint64>(form.labelLocal, 9)));
    createSaveButton_->setText(editor_.saveButtonTitle());
    showTypeVariant();
    writing_ = false;
}

void ConnectionEditForm::showTypeVariant()
{
    // Exactly one thing shows below the type. That is the server panel or the file panel, or with
    // no type either the first-run welcome (when hasConnections is false) or the ordinary
    // explanation.
    const bool typeChosen = !editor_.form().type.isEmpty();
    const bool local = editor_.isLocalFileType();
    regularDatabaseOptions_->setVisible(typeChosen && !local);
    fileDatabaseOptions_->setVisible(typeChosen && local);
    const bool hasConnections = actions_.hasConnections();
    descriptionInitialView_->setVisible(!typeChosen && !hasConnections);
    descriptionView_->setVisible(!typeChosen && hasConnections);
}
