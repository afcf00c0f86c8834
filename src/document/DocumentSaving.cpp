/*
 * Saves a document's text to its file or to a path the user picks, and asks before reading the
 * saved file back over unsaved edits. Save falls through to Save As when the tab has no path. Save
 * As and Revert each keep at most one modal panel or question open, held in a guarded pointer that
 * the answer clears, and report through the completion callback or the session's status manager. A
 * successful write joins the recent documents; the reload itself is left to the injected revert
 * callback, after which the tab is marked unedited.
 */
#include "document/DocumentSaving.h"

#include "document/DocumentSession.h"
#include "document/DocumentWindow.h"
#include "status/StatusManager.h"
#include "tabs/RecentDocuments.h"
#include "tabs/TabbedDocument.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>

namespace
{

// Looks the text up in the "document" translation context; text without a translation comes back
// as given.
QString documentText(const char *text)
{
    return QCoreApplication::translate("document", text);
}

} // namespace

DocumentSaving::DocumentSaving(TabbedDocument &tab, DocumentSession &session, DocumentWindow &window,
                               Revert revert)
    : tab_(tab), session_(session), window_(window), revert_(std::move(revert))
{
}

// Removes a panel or question still open when the roles end; a QPointer reads null once Qt has
// deleted its object on close, so nothing is deleted twice.
DocumentSaving::~DocumentSaving()
{
    delete savePanel_;
    delete revertQuestion_;
}

void DocumentSaving::save(Done done)
{
    // An untitled document has no path, so Save becomes Save As and the callback gets that panel's
    // answer instead.
    if (tab_.filePath().isEmpty()) {
        saveAs(std::move(done));
        return;
    }
    const bool saved = writeTo(tab_.filePath());
    // Here the callback runs at once, with false when writeTo failed and has already shown the
    // alert.
    if (done)
        done(saved);
}

void DocumentSaving::saveAs(Done done)
{
    // A second Save As while the panel is up answers false at once; the open panel still calls its
    // own callback later.
    if (savePanel_) { // one question at a time; the open panel still answers
        if (done)
            done(false);
        return;
    }
    QWidget *window = window_.sheetParent();
    auto *panel = new QFileDialog(window, documentText("Save"));
    panel->setAcceptMode(QFileDialog::AcceptSave);
    panel->setNameFilter(documentText("SQL documents (*.sql)"));
    panel->setDefaultSuffix(QStringLiteral("sql"));
    // An untitled document starts at a free name in the documents folder, a titled one at its own
    // file: /docs/a.sql opens in /docs with a.sql preselected.
    const QString suggested = tab_.filePath().isEmpty() ? suggestedPathForDocument() : tab_.filePath();
    panel->setDirectory(QFileInfo(suggested).absolutePath());
    panel->selectFile(QFileInfo(suggested).fileName());
    // With no window to hang a sheet on, the panel blocks the whole application instead.
    panel->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    // Qt deletes the panel after it closes, and savePanel_ then reads null.
    panel->setAttribute(Qt::WA_DeleteOnClose);
    savePanel_ = panel;
    connect(panel, &QFileDialog::finished, this, [this, panel, done = std::move(done)](int result) {
        // Cleared before done runs, so a Save As started from within done is not refused.
        savePanel_ = nullptr; // answered; it goes away with the next turn of the event loop
        const QStringList chosen = panel->selectedFiles();
        // Cancel, an empty selection or a failed write all give false; writeTo runs only for an
        // accepted panel with a file.
        const bool saved = result == QDialog::Accepted && !chosen.isEmpty() && writeTo(chosen.first());
        if (done)
            done(saved);
    });
    panel->open();
}

bool DocumentSaving::canRevert() const
{
    // Revert needs a file to read, edits to lose and an open tab; the answer handler asks again,
    // since any of these may change while the question is up.
    return !tab_.filePath().isEmpty() && tab_.isDocumentEdited() && !tab_.isClosed();
}

void DocumentSaving::revertToSaved()
{
    // Nothing to revert, or a question already open, makes this a no-op.
    if (!canRevert() || revertQuestion_)
        return;
    QWidget *window = window_.sheetParent();
    auto *question = new QMessageBox(
        QMessageBox::Warning, QStringLiteral("Vorn"),
        documentText("Do you want to revert to the most recently saved version of the document “%1”?")
            .arg(tab_.displayName()),
        QMessageBox::NoButton, window);
    question->setInformativeText(documentText("Your current changes will be lost."));
    // Revert is made the default button below, so Return confirms it; it carries the destructive
    // role.
    QPushButton *revert = question->addButton(documentText("Revert"), QMessageBox::DestructiveRole);
    question->addButton(documentText("Cancel"), QMessageBox::RejectRole);
    question->setDefaultButton(revert);
    question->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    question->setAttribute(Qt::WA_DeleteOnClose);
    revertQuestion_ = question;
    connect(question, &QMessageBox::finished, this, [this, question, revert] {
        revertQuestion_ = nullptr;
        // Any answer but Revert leaves the document alone, as does a change while the question was
        // open that rules out reverting.
        if (question->clickedButton() != revert || !canRevert())
            return;
        QString error;
        if (!revert_(tab_.filePath(), &error)) {
            session_.statusManager->runErrorWithTitle(documentText("The document could not be reverted."),
                                                      error);
            return;
        }
        // The tab is marked clean and updated only after the reload succeeded; on failure it stays
        // edited.
        tab_.setDocumentEdited(false);
        tab_.documentUpdated();
    });
    question->open();
}

bool DocumentSaving::writeTo(const QString &path)
{
    QString error;
    // On failure the alert names the path in native form and the reason, and the document keeps
    // its file and edited state.
    if (!tab_.saveToFile(path, &error)) {
        session_.statusManager->runErrorWithTitle(
            documentText("The document could not be saved."),
            QStringLiteral("%1\n\n%2").arg(QDir::toNativeSeparators(path), error));
        return false;
    }
    // Only a successful write joins the recent documents.
    RecentDocuments().noteDocument(path);
    return true;
}

QString DocumentSaving::suggestedPathForDocument() const
{
    // The base is the connection's name with slashes turned to hyphens so it cannot name a
    // subfolder: "prod/main" becomes "prod-main".
    const ConnectionParametersPtr parameters = session_.connectionParameters();
    QString base = parameters ? parameters->connectionName() : QString();
    base.replace(u'/', u'-');
    // A missing or blank connection name falls back to the tab's display name.
    if (base.trimmed().isEmpty())
        base = tab_.displayName();
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) // no documents folder: home, not where we run
        folder = QDir::homePath();
    return suggestedPath(folder, base);
}

QString DocumentSaving::suggestedPath(const QString &folder, const QString &baseName)
{
    const QDir dir(folder);
    QString path = dir.filePath(baseName + QStringLiteral(".sql"));
    // Counts up from 2 until the name is free: with a.sql and "a 2.sql" present, the result is "a
    // 3.sql". Existence is checked only now, not again at the save.
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = dir.filePath(QStringLiteral("%1 %2.sql").arg(baseName).arg(n));
    return path;
}
