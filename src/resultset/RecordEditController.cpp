/*
 * RecordEditController fills the input panel with one field per column and routes the large-object
 * buttons. On OK it applies the staged Clears and Imports one after another, waiting on the
 * delegate's callback after each Import, and then hands the collected values to the action.
 */
#include "resultset/RecordEditController.h"

#include "resultset/BlobButton.h"
#include "resultset/RecordEditControllerDelegate.h"
#include "resultset/ResultsetCellDelegate.h"

#include <QCoreApplication>
#include <QFileDialog>

namespace
{
QString text(const char *key)
{
    return QCoreApplication::translate("recordeditcontroller", key);
}

// The value shown in a large-object field that holds data.
const QString presentBlob = QStringLiteral("BIN");

// The default chooser is a modal dialog. It answers an empty string when it is cancelled or no
// file is chosen.
QString chooseWithDialog(const QString &title, const QString &message, bool save)
{
    QFileDialog dialog(nullptr, title);
    dialog.setLabelText(QFileDialog::LookIn, message);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}
} // namespace

RecordEditController::RecordEditController()
    : inputPanelController_(std::make_unique<InputPanelController>()), chooseFile_(chooseWithDialog)
{
    InputPanelController &panel = *inputPanelController_;
    panel.setDefaultButtonTitle(text("OK"));
    panel.setDefaultButtonAction([this](InputPanelController *) { recordInputComplete(); });
    panel.setCancelButtonTitle(text("Cancel"));
    panel.setCancelButtonAction([this](InputPanelController *) { recordInputCancel(); });
    panel.setTitle(text("Record editor"));
    panel.setSubtitle(text("Below you can edit all values of the selected record."));
}

RecordEditController::~RecordEditController() = default;

void RecordEditController::setReadOnly(bool readOnly)
{
    readOnly_ = readOnly;
    inputPanelController_->setReadOnly(readOnly);
}

void RecordEditController::runForColumns(const QStringList &columns, QWidget *window,
                                         const QVariantMap &userInfo, Action action,
                                         const QVariantMap &values)
{
    Q_ASSERT_X(delegate_, "RecordEditController", "The record editor needs its delegate");
    InputPanelController &panel = *inputPanelController_;
    // The subtitle is set again on every run, since the read-only state can change between runs.
    panel.setSubtitle(readOnly_
                          ? text("Below you can view and copy all values of the selected record. You cannot "
                                 "modify the values, as this is a read-only result set.")
                          : text("Below you can edit all values of the selected record."));
    action_ = std::move(action);
    userInfo_ = userInfo;
    staged_.clear();
    panel.removeFields();
    for (const QString &column : columns) {
        // A missing column gets an empty string, not a null value, so it still appears in the
        // result.
        const QVariant value = values.contains(column) ? values.value(column) : QVariant(QString());
        const bool largeText = delegate_->recordEditorColumnIsClobOrLargeString(column);
        // A column that is both is treated as large text.
        const bool blob = !largeText && delegate_->recordEditorColumnIsBlob(column);
        // A value longer than a line or of several lines is shown as the grid's popup shows it: a line
        // would join its lines and cut it short.
        const bool multiLine =
            largeText || (!blob && ResultsetCellDelegate::needsPopupEditor(value.toString()));
        const qint64 type = multiLine ? InputPanelControllerField::LargeText
                            : blob    ? InputPanelControllerField::Blob
                                      : InputPanelControllerField::Text;
        InputPanelControllerFieldPtr field = InputPanelControllerField::fieldWithName(column, type, value);
        if (blob) {
            // An empty large object gets a null value, so recordInputComplete leaves it out of the
            // result unless it changes.
            if (delegate_->recordEditorColumnIsBlobEmpty(column))
                field->setValue(QVariant());
            field->setButtonAction([this](BlobButton *sender) { blobAction(sender); });
        }
        panel.addField(field);
    }
    panel.runPanelOnWindow(window);
}

void RecordEditController::blobAction(BlobButton *sender)
{
    const QString column = sender->columnName();
    switch (sender->tag()) {
    // Cancelling the chooser keeps any earlier staging. A second Import or a later Clear replaces
    // the column's staged entry.
    case BlobButton::Import: {
        const QString path =
            chooseFile_(text("Import BLOB value"),
                        text("Select the file to load in the '%1' column.").arg(column), false);
        if (path.isEmpty())
            return;
        staged_.insert(column, StagedBlob{Staged::Import, path});
        reloadBlob(column, true);
        return;
    }
    case BlobButton::Export: {
        const QString path =
            chooseFile_(text("Export BLOB value"),
                        text("Select the file into which to store the '%1' column.").arg(column), true);
        if (path.isEmpty())
            return;
        // An export is not staged; the delegate writes the file at once, even if the sheet is
        // later cancelled.
        delegate_->recordEditorSaveBlobFor(column, path);
        return;
    }
    case BlobButton::Clear:
        staged_.insert(column, StagedBlob{Staged::Clear, QString()});
        reloadBlob(column, false);
        return;
    default:
        return;
    }
}

void RecordEditController::reloadBlob(const QString &column, bool present)
{
    inputPanelController_->reloadWithUpdatedColumn(column, present ? QVariant(presentBlob) : QVariant());
}

void RecordEditController::recordInputComplete()
{
    // A read-only sheet drops its staged operations. The rest run in hash order, not in the order
    // they were clicked.
    QList<std::pair<QString, StagedBlob>> staged;
    if (!readOnly_) {
        for (auto blob = staged_.cbegin(); blob != staged_.cend(); ++blob)
            staged.append({blob.key(), blob.value()});
    }
    staged_.clear();
    QStringList columns;
    QVariantMap values;
    for (const InputPanelControllerFieldPtr &field : inputPanelController_->getFields()) {
        // Null values are left out, so "columns" lists only the fields that have a value.
        if (field->value().isNull())
            continue;
        columns << field->name();
        values.insert(field->name(), field->value());
    }
    // The large objects change first; the values are handed on once they have.
    changeLargeObjects(
        std::move(staged),
        [this, result = QVariantMap{{"userInfo", userInfo_}, {"columns", columns}, {"values", values}}] {
            if (action_)
                action_(result);
        });
}

void RecordEditController::changeLargeObjects(QList<std::pair<QString, StagedBlob>> staged,
                                              std::function<void()> then)
{
    // Clears run at once; an Import hands the remaining list to its callback and returns. For
    // example, Clear a, Import b and Clear c clear a, load b, clear c from b's callback, and only
    // then run the action.
    while (!staged.isEmpty()) {
        const auto [column, blob] = staged.takeFirst();
        if (blob.operation == Staged::Import) {
            // The file loads on a worker; the rest follows once it has.
            delegate_->recordEditorLoadBlobFor(column, blob.path,
                                               [this, staged = std::move(staged), then = std::move(then)] {
                                                   changeLargeObjects(staged, then);
                                               });
            return;
        }
        delegate_->recordEditorClearBlobFor(column);
    }
    then();
}

void RecordEditController::recordInputCancel()
{
    // Staged operations are dropped without being applied, and the action gets an empty map.
    staged_.clear();
    if (action_)
        action_(QVariantMap());
}
