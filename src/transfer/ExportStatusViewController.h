#pragma once

#include "transfer/ExportSubViewController.h"

#include <QString>
#include <QStringList>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

// The last page: starts the export when the assistant brings it up, shows its progress, asks where the file
// goes once the rows are written (unless they go to the clipboard), sees that the name agrees with the
// format, and tells the outcome.
class ExportStatusViewController : public ExportSubViewController
{
public:
    // Asks the user for the destination file of a type; an empty answer declines.
    using DestinationChooser = std::function<QString(QWidget *parent, const QString &fileType)>;
    // Asks the user to pick one of the choices: its index, or -1 when the user declines them all.
    using ChoiceQuestion =
        std::function<int(QWidget *parent, const QString &question, const QStringList &choices)>;

    // The save dialog's filter for a format's files: the format by name, and its extension.
    static QString nameFilter(const QString &fileType);

    ExportStatusViewController();

    // Starts the export; the assistant calls it once, as its Export button brings this page up.
    void beginExport();
    // The run moved on: once its rows are written, asks where the file goes (unless they go to the
    // clipboard) and has the controller finish the export, or cancels it when the user declines.
    void exportStateChanged();
    // Shows the run's state; starts nothing.
    void updateInterface() override;
    // The run has ended: finished, cancelled or failed.
    bool canContinue() const override;
    void cancelExport();
    void setDestinationChooser(DestinationChooser chooser) { chooseDestination_ = std::move(chooser); }
    void setChoiceQuestion(ChoiceQuestion question) { askWhich_ = std::move(question); }

    QLabel *statusMessage() const { return statusMessage_; }
    QProgressBar *progress() const { return progress_; }
    QPushButton *cancelButton() const { return cancelButton_; }

private:
    enum class NameAgreement { Agrees, AskAgain, Rerun };

    void serveDestination();
    // Whether the file's name agrees with the format written; where its extension is another format's,
    // asks which the user meant: that format (a run again), the name with this format's extension (the
    // file changed to it), or neither (the destination asked again).
    NameAgreement agreeWithFormat(QString &file);

    QLabel *statusMessage_ = nullptr;
    QProgressBar *progress_ = nullptr;
    QPushButton *cancelButton_ = nullptr;
    DestinationChooser chooseDestination_;
    ChoiceQuestion askWhich_;
    // Where the run started again in another format goes, once its rows are written.
    QString destinationOfRerun_;
    // The destination of a run is asked for once, however many updates arrive meanwhile.
    bool destinationAsked_ = false;
};
