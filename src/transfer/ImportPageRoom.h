#pragma once

class QComboBox;
class QLabel;
class QWidget;

// What the import assistant's pages show of the file and the table (file, column and sheet names,
// formats) never widens a page: the window keeps one size from step to step, so that its buttons stay
// where they are, and such a control takes the width its page gives it.
namespace ImportPageRoom
{
// A pop-up that asks for the room of a short entry, takes as much as the page gives, and makes do with
// half of it where the page has less.
void givenWidth(QComboBox *popUp);
// A label as wide as the page lets it be; a longer text is cut off at its end.
void givenWidth(QLabel *label);
// The room of a note that comes and goes with what the user chooses, to put in the page's layout in
// its place: as tall as the given lines whether the note shows or not, so that the page's size never
// follows it; a longer note scrolls within it.
QWidget *keptRoom(QLabel *note, int lines);
// The room keptRoom made for the note.
QWidget *keptRoomOf(QLabel *note);
} // namespace ImportPageRoom
