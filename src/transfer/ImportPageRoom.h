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
// its place: it asks for the given lines whether the note shows or not, so that the page's size never
// follows it. Where the page has room to spare (added with a stretch) it grows to show a longer note
// whole, up to a dozen lines; a note longer than the room it has scrolls within it.
QWidget *keptRoom(QLabel *note, int lines);
// The stretch to add a kept room with so that it takes the page's spare room before the preview does.
constexpr int noteStretch = 10;
// The room keptRoom made for the note.
QWidget *keptRoomOf(QLabel *note);
} // namespace ImportPageRoom
