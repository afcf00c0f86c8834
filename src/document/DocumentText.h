#pragma once

#include "document/LineEnding.h"
#include "document/UntouchedText.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QVariantMap>

class DocumentSession;
class SQLEditorController;
class TabbedDocument;

// A document's SQL text: what the SQL editor holds, the tab's edited mark that typing sets and undoing
// back to the unedited text takes away, and the file it is saved to and read from (behind the
// stored-settings header, with the file's line breaks and the header's options kept). Main thread.
class DocumentText : public QObject
{
    Q_OBJECT
public:
    DocumentText(TabbedDocument &tab, DocumentSession &session, SQLEditorController &editor);

    QString contents() const;
    // Setting the text is not an edit; typing is.
    void setContents(const QString &contents);
    // The text is now what the document's file holds.
    void markSaved();
    // The stored-settings header's options, stamped when the text is saved.
    QVariantMap options() const { return options_; }

    // The file's bytes: the text behind the header with the connection, the statement parameters
    // and the options; what the user did not change as the file had it, what was typed in the file's
    // line breaks.
    QByteArray data() const;
    // An opened file: the text and its parameters go to the editor when it had a header, and to the
    // tab's initialisation info with the header's connection. Bytes that are not UTF-8 are refused
    // with the reason in error, never opened as an empty document.
    bool read(const QByteArray &data, QString *error);
    // Reads the file again: the text, its parameters and the header's connection, without connecting
    // or disconnecting.
    bool revert(const QString &path, QString *error);

private:
    // Sets or takes away the tab's edited mark after a change of the text.
    void followEdit();

    TabbedDocument &tab_;
    DocumentSession &session_;
    SQLEditorController &editor_;
    mutable QVariantMap options_;            // saving stamps them
    LineEnding lineEnding_ = LineEnding::Lf; // the file's, for the lines typed
    bool byteOrderMark_ = false;             // the file's, written again
    mutable UntouchedText fileText_;         // as last read or written
    bool settingContents_ = false;
    // Whether the editor's unmodified text (the one it held when last set or saved) is the unedited
    // one: not for text that came from elsewhere or from a temporary copy, which is unsaved work itself.
    bool unmodifiedIsUnedited_ = false;
};
