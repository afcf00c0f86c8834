#pragma once

class DDLController;
class QFormLayout;
class QLabel;

// The line under an identification page's name field on databases where a name with capitals is a name
// of its own: the scripts keep the name as typed and quote it, and the user learns why it must then be
// written that way.
namespace DdlNameNote
{
// Adds the note to the page's form, below what is there; hidden until the page knows its database.
QLabel *addTo(QFormLayout *form);
// Shows the note where the controller's database reads names that way.
void update(QFormLayout *form, QLabel *note, const DDLController *controller);
} // namespace DdlNameNote
