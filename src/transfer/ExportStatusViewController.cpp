/*
 * Runs the last page. It starts an export through the controller, reports its state and, when the
 * controller reaches the exported state, asks where the result goes before letting the export
 * finish. serveDestination either finishes a clipboard export at once or loops over a save dialog.
 * In that loop, agreeWithFormat checks the chosen name's extension against the format being
 * written and may rename the file, ask again, or re-run the export in the format the name implies.
 * The file is remembered for that re-run. destinationAsked_ limits each run to one question and is
 * cleared by beginExport and by a re-run.
 */
#include "transfer/ExportStatusViewController.h"

#include "transfer/ExportController.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace
{
QString tr(const char *text)
{
    return QCoreApplication::translate("export", text);
}

// The states of a run that is still going: until it has finished, been cancelled or failed.
constexpr qint64 RunningStates =
    ExportStatePreparing | ExportStateExporting | ExportStateExported | ExportStateFinishing;

// Empty when the user cancels or selects nothing; the default suffix adds the file type to a name
// typed without one.
QString askForDestination(QWidget *parent, const QString &fileType)
{
    QFileDialog dialog(parent, tr("Select Destination"));
    dialog.setLabelText(QFileDialog::LookIn, tr("Select where Vorn should store the exported data."));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(fileType);
    dialog.setNameFilter(ExportStatusViewController::nameFilter(fileType));
    dialog.selectFile(QStringLiteral("export.%1").arg(fileType));
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
               ? dialog.selectedFiles().first()
               : QString();
}

// Index of the chosen button in choices, or -1 for Cancel or a box closed without a choice, since
// that button is not in the list.
int askWhich(QWidget *parent, const QString &question, const QStringList &choices)
{
    QMessageBox box(QMessageBox::Question, tr("Select Destination"), question, QMessageBox::Cancel, parent);
    QList<QAbstractButton *> buttons;
    for (const QString &choice : choices)
        buttons.append(box.addButton(choice, QMessageBox::AcceptRole));
    // The first choice is the default button; value(0) gives null for an empty list.
    box.setDefaultButton(static_cast<QPushButton *>(buttons.value(0)));
    box.exec();
    return int(buttons.indexOf(box.clickedButton()));
}

// The formats the program writes, by the extension of their files.
const QStringList writtenFormats = {QStringLiteral("csv"), QStringLiteral("xlsx"), QStringLiteral("sql")};

} // namespace

QString ExportStatusViewController::nameFilter(const QString &fileType)
{
    // For example, 'csv' gives 'Comma Separated Values (*.csv)', and an unlisted type such as
    // 'json' gives 'JSON (*.json)'.
    const QString kind = fileType == QLatin1String("xlsx")  ? tr("Excel workbook")
                         : fileType == QLatin1String("csv") ? tr("Comma Separated Values")
                         : fileType == QLatin1String("sql") ? tr("SQL statements")
                                                            : fileType.toUpper();
    return QStringLiteral("%1 (*.%2)").arg(kind, fileType);
}

ExportStatusViewController::ExportStatusViewController()
    : chooseDestination_(askForDestination), askWhich_(askWhich)
{
    auto *view = new QWidget;
    auto *layout = new QVBoxLayout(view);
    statusMessage_ = new QLabel;
    statusMessage_->setWordWrap(true);
    statusMessage_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Room for the two lines of the outcome and a file name, so the page does not jump as it reports.
    statusMessage_->setMinimumSize(420, 3 * statusMessage_->fontMetrics().lineSpacing());
    progress_ = new QProgressBar;
    progress_->setTextVisible(false);
    cancelButton_ = new QPushButton(tr("Cancel Export"));
    layout->addWidget(statusMessage_);
    layout->addWidget(progress_);
    layout->addWidget(cancelButton_, 0, Qt::AlignRight);
    layout->addStretch();
    QObject::connect(cancelButton_, &QPushButton::clicked, view, [this] { cancelExport(); });
    setView(view);
}

void ExportStatusViewController::beginExport()
{
    // Cleared so that this run's exported state asks for a destination again.
    destinationAsked_ = false;
    exportController_->beginExport();
}

void ExportStatusViewController::exportStateChanged()
{
    // Only the exported state, where the data waits for a destination, triggers the question.
    if (exportController_->state() == ExportStateExported)
        serveDestination();
}

void ExportStatusViewController::updateInterface()
{
    ExportController &controller = *exportController_;
    const qint64 state = controller.state();
    const qint64 count = controller.exportedCount();
    switch (state) {
    case ExportStateIdle:
        statusMessage_->setText(tr("Idle"));
        break;
    case ExportStatePreparing:
        statusMessage_->setText(tr("Preparing export"));
        break;
    case ExportStateExporting:
        // Fewer than one record shows plain 'Exporting'.
        statusMessage_->setText(count >= 1 ? tr("Exporting, %1 records").arg(count) : tr("Exporting"));
        break;
    case ExportStateExported:
    case ExportStateFinishing:
        statusMessage_->setText(tr("Finishing export"));
        break;
    case ExportStateFinished: {
        // With nothing exported, there is no file name or clipboard line to report.
        if (count < 1) {
            statusMessage_->setText(tr("Finished"));
            break;
        }
        const QString where = controller.exportOptions().exportToClipboard
                                  ? tr("The results have been placed on the clipboard")
                                  : tr("The results have been stored in %1")
                                        .arg(QFileInfo(controller.selectedFileURL()).fileName());
        statusMessage_->setText(
            QStringLiteral("%1\n%2").arg(tr("Finished, exported %1 records").arg(count), where));
        break;
    }
    case ExportStateCancelled:
        statusMessage_->setText(tr("Export cancelled"));
        break;
    case ExportStateError:
        statusMessage_->setText(tr("Error: %1").arg(controller.errorMessage()));
        break;
    default:
        statusMessage_->setText(QStringLiteral("UNKNOWN STATUS %1").arg(state));
    }
    const qint64 current = controller.state();
    // States are bit flags, so one mask test covers all four running states.
    const bool busy = (current & RunningStates) != 0;
    // Full only beside a finished run: a failed or cancelled one must not read as done.
    progress_->setRange(0, busy ? 0 : 1);
    progress_->setValue(current == ExportStateFinished ? 1 : 0);
    // Cancelling is offered only while exporting or finishing, not while preparing or while the
    // destination is being asked.
    cancelButton_->setEnabled(current == ExportStateExporting || current == ExportStateFinishing);
}

void ExportStatusViewController::serveDestination()
{
    // Repeated exported notifications within one run ask only once.
    if (destinationAsked_)
        return;
    destinationAsked_ = true;
    ExportController &controller = *exportController_;
    // A clipboard export needs no file and finishes at once.
    if (controller.exportOptions().exportToClipboard) {
        controller.finishExport();
        return;
    }
    // A run written again in the format the user meant already knows where it goes.
    QString file = std::exchange(destinationOfRerun_, QString());
    while (file.isEmpty()) {
        // preferredFileType gives the dialog's suffix and filter, for example 'csv'.
        file = chooseDestination_(view(), controller.preferredFileType());
        if (file.isEmpty()) {
            // Cancelling the dialog cancels the export and passes the cancel on to the delegate,
            // if one is set.
            controller.cancelExport();
            if (delegate_)
                delegate_->exportSubViewControllerRequestCancel(this);
            return;
        }
        switch (agreeWithFormat(file)) {
        case NameAgreement::Agrees:
            break;
        case NameAgreement::AskAgain:
            // Empty again, so the loop shows the dialog once more.
            file.clear();
            break;
        case NameAgreement::Rerun:
            // Stored so that the re-run takes this file without a dialog when it reaches the
            // exported state; the flag is cleared so that state is served.
            destinationOfRerun_ = file;
            destinationAsked_ = false;
            controller.exportAgainAs(QFileInfo(file).suffix().toLower());
            return;
        }
    }
    controller.setSelectedFileURL(file);
    controller.finishExport();
}

ExportStatusViewController::NameAgreement ExportStatusViewController::agreeWithFormat(QString &file)
{
    // A name that ends in the extension of another format the program writes was meant for that
    // format, or was a slip: no file holds one format under the other's name.
    ExportController &controller = *exportController_;
    const QString written = controller.preferredFileType();
    const QFileInfo chosen(file);
    const QString named = chosen.suffix().toLower();
    // The same extension, or one that no written format uses (such as .txt or none), is accepted
    // as it is.
    if (named == written || !writtenFormats.contains(named))
        return NameAgreement::Agrees;
    // Same folder and base name with the written extension: 'data.xlsx' becomes 'data.csv' when
    // csv is being written.
    const QString renamed = chosen.dir().filePath(chosen.completeBaseName() + u'.' + written);
    // A re-run is offered only when the controller lists the named format among its supported
    // formats.
    const bool canRerun = controller.supportedFormats().contains(named);
    QStringList choices;
    if (canRerun)
        choices.append(tr("Export as %1").arg(named.toUpper()));
    choices.append(tr("Save as %1").arg(QFileInfo(renamed).fileName()));
    const int choice = askWhich_(view(),
                                 tr("“%1” is the name of a %2 file, but this export is written as %3. "
                                    "Which did you mean?")
                                     .arg(chosen.fileName(), named.toUpper(), written.toUpper()),
                                 choices);
    // Cancel goes back to the save dialog.
    if (choice < 0)
        return NameAgreement::AskAgain;
    // Without a re-run choice, index 0 is the rename.
    if (canRerun && choice == 0)
        return NameAgreement::Rerun;
    // The dialog asked about replacing the name typed, not this one.
    if (QFileInfo::exists(renamed) &&
        askWhich_(view(),
                  tr("“%1” already exists. Do you want to replace it?").arg(QFileInfo(renamed).fileName()),
                  {tr("Replace")}) != 0)
        return NameAgreement::AskAgain;
    file = renamed;
    return NameAgreement::Agrees;
}

bool ExportStatusViewController::canContinue() const
{
    const qint64 state = exportController_->state();
    // Any end state lets the user move on; a running export does not.
    return state == ExportStateFinished || state == ExportStateCancelled || state == ExportStateError;
}

void ExportStatusViewController::cancelExport()
{
    exportController_->cancelExport();
}
