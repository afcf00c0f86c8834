/*
 * Places the one shared preview controller's view into a page's layout and sets what it shows:
 * target columns, target formats, only the imported columns, a message above it and the receiver
 * of column clicks. The three show functions differ only in those flags, message and delegate;
 * each calls embed, which moves the view into the given page. The reader-notes label is made
 * hidden and is filled from the controller's preview error and warnings.
 */
#include "transfer/ImportEmbeddedPreview.h"

#include "transfer/ImportController.h"
#include "transfer/ImportPreviewViewController.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QLabel>
#include <QWidget>

namespace
{
// Looks the key up in the "importer" translation context; with no translation the key itself comes
// back.
QString text(const char *key)
{
    return QCoreApplication::translate("importer", key);
}

// What the preview shows beside the source columns; every flag is false by default, so {} gives
// the source columns alone.
struct Shown {
    bool targetColumns = false;
    bool targetFormats = false;
    bool onlyImportedColumns = false;
};

// The page's layout must be a QBoxLayout, as the cast is not checked; the stretch factor 1 gives
// the preview the page's spare room.
void embed(ImportPreviewViewController *preview, QWidget *page, Shown shown, const QString &message,
           ImportPreviewViewControllerDelegate *delegate)
{
    // Into the new page first: what this page shows never changes the size of the one still on screen.
    static_cast<QBoxLayout *>(page->layout())->addWidget(preview->view(), 1);
    preview->setDisplayTargetColumns(shown.targetColumns);
    preview->setDisplayTargetFormatSupported(shown.targetFormats);
    preview->setHideUnusedSourceColumns(shown.onlyImportedColumns);
    preview->setSourceMessage(message);
    preview->view()->show();
    preview->setDelegate(delegate);
}
} // namespace

void ImportEmbeddedPreview::showSourceColumns(ImportPreviewViewController *preview, QWidget *page,
                                              ImportPreviewViewControllerDelegate *delegate)
{
    embed(preview, page, {},
          text("Below is the source data as read by Vorn. If this is incorrect then try to adjust options "
               "above."),
          delegate);
}

void ImportEmbeddedPreview::showMappedColumns(ImportPreviewViewController *preview, QWidget *page,
                                              ImportPreviewViewControllerDelegate *delegate)
{
    // Designated initializers leave onlyImportedColumns false, so every source column stays in
    // view.
    embed(preview, page, {.targetColumns = true, .targetFormats = true},
          text("Below is the data interpreted by Vorn. The first row contains the mapped table column, which "
               "can be changed above."),
          delegate);
}

void ImportEmbeddedPreview::showImportedColumns(ImportPreviewViewController *preview, QWidget *page)
{
    // A null delegate: nothing receives the preview's column clicks on these pages.
    embed(preview, page, {.targetColumns = true, .targetFormats = true, .onlyImportedColumns = true},
          text("Below are all the columns that will be imported by Vorn."), nullptr);
}

// Starts hidden; showReaderNotes shows it only when it has text, and the text can be selected with
// the mouse to copy it.
QLabel *ImportEmbeddedPreview::newReaderNotes()
{
    auto *notes = new QLabel;
    notes->setWordWrap(true);
    notes->setTextInteractionFlags(Qt::TextSelectableByMouse);
    notes->hide();
    return notes;
}

void ImportEmbeddedPreview::showReaderNotes(QLabel *notes, const ImportController &controller)
{
    // Every note: the readers tell each kind of thing once, however many lines or cells it concerns.
    QStringList lines;
    // The error comes first, then the warnings; with neither, the joined text is empty and the
    // label is hidden.
    if (!controller.previewError().isEmpty())
        lines.append(controller.previewError());
    lines.append(controller.previewWarnings());
    notes->setText(lines.join(u'\n'));
    notes->setVisible(!lines.isEmpty());
}
