#pragma once

class QComboBox;
class QLabel;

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
} // namespace ImportPageRoom
