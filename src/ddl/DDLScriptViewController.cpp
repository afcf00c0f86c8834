/*
 * Shows, read-only, the SQL that the builder makes from the shared data, with buttons to copy it
 * or insert it into the editor. updateInterface rebuilds the script on every call and keeps it in
 * script_. copy, insert and the assistants' createStatements all read script_. Both buttons then
 * ask the delegate to close.
 */
#include "ddl/DDLScriptViewController.h"

#include "client/VornRootClient.h"
#include "ddl/DDLController.h"
#include "ddl/DDLSubViewControllerDelegate.h"
#include "editor/SQLEditorTextStorage.h"
#include "editor/SQLTextView.h"
#include "kit/ReturnKeys.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

DDLScriptViewController::DDLScriptViewController(Builder builder, const QString &description)
    : builder_(std::move(builder)), description_(new QLabel(description)), textView_(new SQLTextView)
{
    description_->setWordWrap(true);
    textView_->setReadOnly(true);
    auto *copyButton = new QPushButton(QCoreApplication::translate("ddl", "Copy"));
    auto *insertButton = new QPushButton(QCoreApplication::translate("ddl", "Insert into editor"));
    // Not auto-default, so a focused button doesn't become the default and take over Return.
    for (QPushButton *button : {copyButton, insertButton})
        button->setAutoDefault(false);
    QObject::connect(copyButton, &QPushButton::clicked, view_, [this] { copy(); });
    QObject::connect(insertButton, &QPushButton::clicked, view_, [this] { insert(); });
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(copyButton);
    buttons->addWidget(insertButton);
    auto *layout = new QVBoxLayout(view_);
    layout->setContentsMargins(18, 18, 18, 18);
    layout->addWidget(description_);
    layout->addWidget(textView_, 1);
    layout->addLayout(buttons);
    // The script is read here, not typed: Return is the window's, for its default button (Create).
    (new ReturnKeys(view_, [] { return false; }))->watch(textView_);
    view_->resize(560, 360);
}

void DDLScriptViewController::updateInterface()
{
    // Without a controller or shared data, the previous script, possibly an empty one, stays
    // shown.
    if (!ddlController() || !sharedData())
        return;
    script_ = builder_(*sharedData(), *ddlController());
    SQLEditorTextStorage *storage = textView_->textStorage();
    // The root client's word lists go to the storage before the new text replaces the old one.
    storage->setReservedWords(ddlController()->vornRoot()->reservedWords());
    storage->setContextWords(ddlController()->vornRoot()->contextWords());
    storage->replaceContents(script_.text);
}

void DDLScriptViewController::copy()
{
    QApplication::clipboard()->setText(script_.text);
    // The clipboard is written either way; closing happens only when a delegate is set.
    if (delegate())
        delegate()->DDLSubViewControllerWantsToClose(this);
}

void DDLScriptViewController::insert()
{
    // Without a delegate nothing happens, not even closing.
    if (!delegate())
        return;
    delegate()->DDLSubViewControllerWantsToInsertCodeIntoEditor(this, script_.text);
    delegate()->DDLSubViewControllerWantsToClose(this);
}
