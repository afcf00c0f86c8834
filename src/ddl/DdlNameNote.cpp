/*
 * Adds a note row under a page's name field that starts hidden. Once the controller is known, the
 * row is shown only where the dialect keeps capitals only when quoted; without a controller it
 * stays hidden.
 */
#include "ddl/DdlNameNote.h"

#include "ddl/DDLController.h"

#include <QCoreApplication>
#include <QFormLayout>
#include <QLabel>

QLabel *DdlNameNote::addTo(QFormLayout *form)
{
    auto *note = new QLabel(
        QCoreApplication::translate("ddl", "Names with capitals are case-sensitive in PostgreSQL"));
    form->addRow(QString(), note);
    form->setRowVisible(note, false);
    return note;
}

void DdlNameNote::update(QFormLayout *form, QLabel *note, const DDLController *controller)
{
    form->setRowVisible(note, controller && controller->dialect().keepsCapitalsOnlyQuoted());
}
