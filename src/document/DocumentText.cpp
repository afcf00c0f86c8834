#include "document/DocumentText.h"

#include "document/DocumentSession.h"
#include "document/DocumentStartInfo.h"
#include "document/SqlDocumentFile.h"
#include "editor/SQLEditorController.h"
#include "editor/SQLEditorTextStorage.h"
#include "tabs/TabbedDocument.h"

#include <QFile>

using StartInfo = DocumentStartInfo;

DocumentText::DocumentText(TabbedDocument &tab, DocumentSession &session, SQLEditorController &editor)
    : tab_(tab), session_(session), editor_(editor)
{
    connect(editor.sqlEditorTextStorage(), &QTextDocument::contentsChanged, this, [this] { followEdit(); });
}

void DocumentText::followEdit()
{
    if (settingContents_)
        return;
    const bool wasEdited = tab_.isDocumentEdited();
    const bool modified = editor_.sqlEditorTextStorage()->isModified();
    // The first change of an unedited text: the editor's unmodified text is that unedited one.
    if (modified && !wasEdited)
        unmodifiedIsUnedited_ = true;
    const bool edited = modified || !unmodifiedIsUnedited_;
    // Every change of edited text is marked again, for its temporary copy to follow.
    if (edited || wasEdited)
        tab_.setDocumentEdited(edited);
    if (edited != wasEdited)
        tab_.documentStatusUpdated(); // the tab and the title show the mark, or no longer
}

void DocumentText::markSaved()
{
    editor_.sqlEditorTextStorage()->setModified(false);
    unmodifiedIsUnedited_ = true;
}

QString DocumentText::contents() const
{
    return editor_.contents();
}

void DocumentText::setContents(const QString &contents)
{
    settingContents_ = true;
    editor_.setContents(contents);
    settingContents_ = false;
    // Whoever set the text says whether it is unsaved work (the tab is marked edited then).
    editor_.sqlEditorTextStorage()->setModified(false);
    unmodifiedIsUnedited_ = false;
}

QByteArray DocumentText::data() const
{
    const QString text = fileText_.toWrite(contents(), lineEnding_);
    fileText_ = UntouchedText(text);
    return SqlDocumentFile::write(text, session_.connectionParameters().get(), editor_.getSqlParameterCache(),
                                  options_, lineEnding_, byteOrderMark_);
}

bool DocumentText::read(const QByteArray &data, QString *error)
{
    const std::optional<SqlDocumentFile> file = SqlDocumentFile::read(data, error);
    if (!file)
        return false;
    lineEnding_ = file->lineEnding;
    byteOrderMark_ = file->byteOrderMark;
    fileText_ = UntouchedText(file->textAsRead);
    QVariantMap info;
    // The editor gets the text as the file has it: it remembers line breaks written otherwise than as a
    // line feed, which a run sends as written.
    if (file->hasSettings) {
        setContents(file->textAsRead);
        if (file->arguments) {
            editor_.updateSqlParameterCache(*file->arguments);
            info.insert(StartInfo::sqlArgumentsKey, *file->arguments);
        }
        if (file->options)
            options_ = *file->options;
        if (file->parameters)
            info.insert(StartInfo::connectionParametersKey, QVariant::fromValue(file->parameters));
    }
    info.insert(StartInfo::sqlContentKey, file->textAsRead);
    tab_.setInitializationInfo(info);
    return true;
}

bool DocumentText::revert(const QString &path, QString *error)
{
    QFile stored(path);
    if (!stored.open(QIODevice::ReadOnly)) {
        if (error)
            *error = stored.errorString();
        return false;
    }
    const std::optional<SqlDocumentFile> file = SqlDocumentFile::read(stored.readAll(), error);
    if (!file)
        return false;
    lineEnding_ = file->lineEnding;
    byteOrderMark_ = file->byteOrderMark;
    fileText_ = UntouchedText(file->textAsRead);
    if (file->hasSettings) {
        if (file->options)
            options_ = *file->options;
        if (file->parameters)
            session_.setConnectionParameters(file->parameters);
        if (file->arguments)
            editor_.updateSqlParameterCache(*file->arguments);
    }
    setContents(file->textAsRead);
    return true;
}
