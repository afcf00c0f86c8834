#pragma once

// What the typing benchmarks share: the coloured SQL editor and its floors (a plain QPlainTextEdit, one
// with a regular-expression QSyntaxHighlighter that colours each line on its own, and one whose
// QSyntaxHighlighter carries strings and comments over line ends as a colourer must) with the same font
// and size, the places in the middle of the script where keys are typed, and how a key is typed and timed.
#include "editor/SQLTextView.h"

#include <QPlainTextEdit>
#include <QString>
#include <QSyntaxHighlighter>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace TypingBench
{

constexpr qint64 scriptBytes = 10 * 1000 * 1000;
// A keystroke anywhere in a large script may cost at most this many times a plain editor's.
constexpr double keystrokeGoal = 1.5;

struct Editor {
    const char *name;
    QPlainTextEdit *edit;
    std::function<void(const QString &)> load;
    std::function<bool()> busy; // still colouring in the background
};

// The four editors, shown at 900 x 700 without line wrapping: the coloured SQL editor first, then the
// plain floor, the regex one and the multi-line one.
class TypingEditors
{
public:
    TypingEditors();
    ~TypingEditors();

    std::vector<Editor> &editors() { return editors_; }
    // The same editors with a second plain QPlainTextEdit in the coloured editor's place: typed in the
    // same order, it shows what that place alone costs a key, against the plain editor in its own.
    std::vector<Editor> &plainInColouredPlace() { return plainInColouredPlace_; }
    // The coloured editor's dialect, as a connection of that database type sets it ("" for the default).
    void setColouredDialect(const QString &connectionType);

private:
    SQLTextView coloured_;
    QPlainTextEdit plain_;
    QPlainTextEdit secondPlain_;
    QPlainTextEdit highlighted_;
    QPlainTextEdit multiLine_;
    std::unique_ptr<QSyntaxHighlighter> highlighter_;
    std::unique_ptr<QSyntaxHighlighter> multiLineHighlighter_;
    std::vector<Editor> editors_;
    std::vector<Editor> plainInColouredPlace_;
};

// A place in the middle of the script where keys are typed.
struct Place {
    const char *name;
    qint64 position;
};
// In a word, at a line end, inside a block comment and inside a string.
std::vector<Place> typingPlaces(const QString &script);
// The script as a MariaDB user writes it: procedures between DELIMITER lines, SET sql_mode switching
// backslash escaping off and on again, and escaped quotes, spread through the text.
QString mariaDbScript(const QString &script);
// The script typed in the dialect of a connection type ("" for the default one): the MariaDB script
// for MySQL, the plain one otherwise.
QString typingScript(const QString &connectionType);
// Their names, in the same order.
std::vector<const char *> typingPlaceNames();

// Lets the events posted so far run.
void settle();
// Puts the caret at the position, shows it in the middle of the view and paints.
void placeCaret(QPlainTextEdit &edit, qint64 position);

// How a key is painted: the whole viewport again (the most a key can cost), or only what the editor
// asks to repaint (what typing costs).
enum class Repaint { Viewport, Asked };
// One key, until the view has painted it and every event it caused has run.
void typeKey(QPlainTextEdit &edit, Qt::Key key, Repaint repaint);
// What a key's time went to: the key event (the edit, its scan and the colours of its lines), the
// viewport painted again (none when only what the editor asks is painted), and the work the key posted
// (queued calls, zero timers, and the paint the editor asked for).
// What ran in a key besides the edit itself: the timers that fired (by their object's name, or the class
// of what owns them), the calls queued to run after it (by the class of their receiver), and the shown
// lines the key left to be laid out again by the paint.
struct KeyWork {
    std::map<std::string, int> timers;
    std::map<std::string, int> queuedCalls;
    int linesLaidOut = 0;
};
struct KeyPhases {
    double key = 0;
    double paint = 0;
    double posted = 0;
    KeyWork work;
    double total() const { return key + paint + posted; }
};
// Sees the timers and queued calls of every editor's keys while it lives, so that all of them pay for
// the watching alike.
class KeyWorkWatch : public QObject
{
public:
    KeyWorkWatch();
    ~KeyWorkWatch() override;
    // What was seen since the last take.
    KeyWork take();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    KeyWork seen_;
};
KeyPhases typeKeyInPhases(QPlainTextEdit &edit, Qt::Key key, Repaint repaint, KeyWorkWatch &watch);
// Runs what the last key posted, and what that posted in turn, until nothing is left.
void settleKey();
// The letter typed as the k-th key at a place.
Qt::Key letter(int k);

// The order in which the editors take their keys at a place: key by key (each editor one key in turn,
// so that every key finds the caches filled by the other editors' work), always in the same order (in
// which the plain editor always follows ours and finds the code they share warm) or in an order
// shuffled at every key (so that each editor follows each of the others about as often, and never
// itself); or in runs of keys into one editor as a user types them, the editors taking turns run after
// run and each going first in turn.
enum class Order { KeyByKey, KeyByKeyShuffled, InRuns };
constexpr int runLength = 10;
const char *orderName(Order order);
struct Turn {
    size_t editor;
    int key; // the k-th key at the place
};
std::vector<Turn> typingTurns(size_t editorCount, int keyCount, Order order);

} // namespace TypingBench
