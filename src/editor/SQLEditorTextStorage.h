#pragma once

#include "editor/ContentsEditRecord.h"
#include "editor/SQLCompletionSource.h"
#include "editor/SQLEditorTextColouring.h"
#include "editor/SyntaxColours.h"
#include "editor/WrittenLineBreaks.h"
#include "sql/SQLParser.h"
#include "sql/SQLParserComponent.h"
#include "sql/TextRange.h"

#include <QColor>
#include <QStringList>
#include <QTextDocument>
#include <QTextFormat>

#include <memory>
#include <optional>

class BackgroundScan;

// The text model behind every SQL text view. Each character edit goes to the incremental parser, which
// re-tokenises the touched stretch (an edit that changes the rest of a long text, only a screenful past
// it: the rest is scanned once typing pauses (BackgroundScan), or as far as a question or a view reaches
// first); that stretch is coloured at once, the rest of the text when a view is about to show it (its
// colouring part, SQLEditorTextColouring, keeps what is coloured from key to key), and what views learn of
// the change is recorded apart (ContentsEditRecord). It answers the editor's questions about the text in
// terms of parser components, and keeps the marks of the statement being run and of an error.
class SQLEditorTextStorage : public QTextDocument
{
    Q_OBJECT
public:
    // Set to true on the format of an `:name` parameter.
    static constexpr int InputParameterAttribute = QTextFormat::UserProperty + 1;
    // Bit of a block's user state: the line feed that ends the block lies in a blank-line gap.
    static constexpr int QueryBreakAttribute = 1;

    explicit SQLEditorTextStorage(QObject *parent = nullptr);
    ~SQLEditorTextStorage() override;

    // The characters, with "\n" between lines. As one string this costs a move of the characters after
    // the last edit; the text itself reads them where they are.
    const QString &string() const;
    const SQLTextBuffer &text() const { return parser_->text(); }
    qint64 length() const { return text().length(); }
    // Replaces a stretch as an undoable edit. Replacing a text of 101 characters or more by itself, or an
    // empty stretch by nothing, changes nothing.
    void replaceCharactersInRange(TextRange range, const QString &string);
    // Replaces the whole text (a loaded file, a restored document): line breaks unified, those written
    // otherwise than as a line feed remembered; not undoable.
    void replaceContents(const QString &string);
    // Every CR LF pair becomes one LF, every other CR an LF (so an LF CR pair is two line breaks).
    static QString generalizeLineBreaks(const QString &string);
    // The line breaks the loaded text wrote otherwise than as a line feed, where they stand now.
    const WrittenLineBreaks &writtenLineBreaks() const { return writtenBreaks_; }

    void setReservedWords(const QStringList &words);
    void setContextWords(const QStringList &words);
    const QStringList &contextWords() const { return colouring_->colours().contextWords(); }
    // The tokenizer dialect of the connection's database type ("MySQL", "PostgreSQL", "SQLite"); any other
    // type, or none, takes the default dialect. Whether a backslash escapes quotes, when given, counts
    // where the database lets the session choose (MySQL's sql_mode, PostgreSQL's
    // standard_conforming_strings).
    void setDialectForConnectionType(const QString &connectionType,
                                     std::optional<bool> backslashEscapes = std::nullopt);
    void setPerformSyntaxColoring(bool perform) { colouring_->setPerformSyntaxColoring(perform); }
    bool performSyntaxColoring() const { return colouring_->performSyntaxColoring(); }
    void setSyntaxNormalColor(const QColor &color) { colouring_->colours().normal = color; }
    void setSyntaxReservedColor(const QColor &color) { colouring_->colours().reserved = color; }
    void setSyntaxContextColor(const QColor &color) { colouring_->colours().context = color; }
    void setSyntaxLiteralColor(const QColor &color) { colouring_->colours().literal = color; }
    void setSyntaxCommentColor(const QColor &color) { colouring_->colours().comment = color; }
    // Re-reads font, colouring switch and colours from the preferences, then reparses everything.
    void sqlEditorDefaultsUpdated();
    // Queues one reparse of the whole text; requests before it runs collapse, an edit overtakes it.
    void doFullSyntaxReparse();
    bool fullSyntaxReparsePending() const { return syntaxUpdatedRange_.location == TextRange::NotFound; }

    // Colours a range unless it is coloured as the text now stands.
    void redrawSyntaxInRange(TextRange range) { colouring_->redrawSyntaxInRange(range); }
    // Colours a range from components in text order; startInFirst is the range start's offset into the
    // first component.
    void redrawSyntaxInRange(TextRange range, const SQLParserComponentList &components, qint64 startInFirst)
    {
        colouring_->redrawSyntaxInRange(range, components, startInFirst);
    }
    // The coloured stretch that holds the last one coloured ({0, 0} when none is).
    TextRange syntaxColouredRange() const { return colouring_->syntaxColouredRange(); }
    // Whether stretches coloured before an edit are still to be coloured again, or the text after an edit
    // still to be scanned, in the background.
    bool recolouringPending() const { return colouring_->recolouringPending() || scanPending(); }
    // Whether the text after an edit still waits to be scanned (until typing pauses).
    bool scanPending() const { return parser_->parsePending(); }

    qint64 lineCount() const { return blockCount(); }
    qint64 lineNumberForCharacterAtIndex(qint64 index) const;
    qint64 characterIndexForLineNumber(qint64 line) const;

    const SQLParserComponentList &parsedComponents() const;
    // The dialect's comment and quote characters; null before a dialect is set.
    const SQLParserParseProperties *parseProperties() const { return parser_->parseProperties(); }
    // The components touching a range; startInFirst receives the range start's offset into the first. The
    // extended range, when asked, leaves out blank-line gaps and neighbours that only touch the range.
    SQLParserComponentList parsedComponentsInRange(TextRange range, TextRange *extendedRange = nullptr,
                                                   qint64 *startInFirst = nullptr) const;
    // Where the component lies whose stretch holds the location past its first character (the location
    // is neither its start nor its end), and its type; nothing when the location lies between two. Reads
    // no text, so a caret inside a long comment costs no more than one in a short one.
    std::optional<SQLParser::ComponentSpan> componentAround(qint64 location) const;
    SQLParserComponentList parsedComponentsBetweenQueryBreaksAtLocation(qint64 location,
                                                                        TextRange *extendedRange = nullptr,
                                                                        bool snapNewline = true,
                                                                        bool *unclear = nullptr) const;
    SQLParserComponentList
    parsedComponentsBetweenQuerySeparatorsAroundLocation(qint64 location, TextRange *extendedRange = nullptr,
                                                         qint64 maximum = -1, bool *unclear = nullptr) const;
    bool queryBreakEndsStatementAt(qint64 location) const; // see SQLParser
    // How often the text was scanned anew (an edit, a whole reparse, a change of dialect), and the edits
    // of the last change of the contents (see ContentsEditRecord).
    quint64 scanCount() const { return edits_.scanCount(); }
    using ContentsEdit = ContentsEditRecord::Edit;
    const ContentsEdit &lastContentsEdit() const { return edits_.lastEdit(); }
    // Where an edit that scanned the stretch anew may have changed which blank lines end a statement
    // (see SQLParser); blank lines before or after it keep their roles. Scans on to the limit.
    TextRange queryBreakRolesReach(TextRange rescanned, qint64 limit) const;

    // The statement being run is shown with a background; the next edit or mark removes it.
    void markActiveRange(TextRange range);
    void clearActiveRange();
    TextRange lastMarkedActiveRange() const { return lastMarkedActiveRange_; }
    const QColor &activeHintColor() const { return activeHintColor_; }
    // Where a run's error lies (from the database's message); the next edit or run removes the mark.
    // Views that show the storage put their caret there.
    void markErrorRange(TextRange range);
    void clearErrorRange();
    std::optional<TextRange> lastMarkedErrorRange() const { return lastMarkedErrorRange_; }

    const QColor &syntaxNormalColor() const { return colouring_->colours().normal; }
    const QColor &syntaxReservedColor() const { return colouring_->colours().reserved; }
    const QColor &syntaxContextColor() const { return colouring_->colours().context; }
    const QColor &syntaxLiteralColor() const { return colouring_->colours().literal; }
    const QColor &syntaxCommentColor() const { return colouring_->colours().comment; }

    static bool blockIsInQueryBreak(const QTextBlock &block);

    // Where completion gets names (the connection document); without one only keywords are offered.
    void setAutoCompleteSource(std::weak_ptr<SQLCompletionSource> source)
    {
        autoCompleteSource_ = std::move(source);
    }
    std::shared_ptr<SQLCompletionSource> autoCompleteSource() const { return autoCompleteSource_.lock(); }

signals:
    // Colours or the active-statement mark changed without an edit: views repaint that stretch.
    void needsDisplay(TextRange range);
    // An error mark was set: views showing the storage move their caret to its start.
    void errorMarked(TextRange range);
    // Sent while the storage is still whole, so that views showing it can let go of it.
    void willBeDestroyed();

private:
    void contentsWillChange();
    void contentsDidChange(int position, int charsRemoved, int charsAdded);
    QString editedText(int position, qint64 length) const;
    void storageHasUpdatedRange(TextRange range, qint64 changeInLength, const QString &newString);
    std::optional<SQLParser::ComponentSpan> commentAround(TextRange range) const;
    bool commentKeptItsEnds(const SQLParser::ComponentSpan &before, qint64 change, TextRange reparsed) const;
    void recolourEditedLines();
    void recolourEditedLineBeforeLayout(const QTextBlock &line);
    void performFullSyntaxReparse();

    std::unique_ptr<SQLParser> parser_;
    SQLEditorTextColouring *colouring_ = nullptr;
    // The whole new text while replaceContents hands it to the document, so that it is not read back.
    const QString *replacingContents_ = nullptr;
    WrittenLineBreaks writtenBreaks_;
    QColor activeHintColor_;
    TextRange syntaxUpdatedRange_;
    bool editing_ = false;                 // an edit is being reported
    std::optional<TextRange> editedLines_; // reparsed by that edit, coloured once it is taken in
    ContentsEditRecord edits_;
    BackgroundScan *backgroundScan_ = nullptr;
    TextRange lastMarkedActiveRange_;
    std::optional<TextRange> lastMarkedErrorRange_;
    quint64 preferenceObserver_ = 0;
    std::weak_ptr<SQLCompletionSource> autoCompleteSource_;
};
