/*
 * Creates a button group owned by the owner and adds one radio button per title to the layout,
 * each translated in the importer context and given ids 0, 1, 2… in order.
 */
#include "transfer/ImportChoiceGroup.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCoreApplication>
#include <QRadioButton>

QButtonGroup *ImportChoiceGroup::add(QWidget *owner, QBoxLayout *layout,
                                     std::initializer_list<const char *> titles)
{
    auto *group = new QButtonGroup(owner);
    int id = 0;
    for (const char *title : titles) {
        auto *choice = new QRadioButton(QCoreApplication::translate("importer", title));
        group->addButton(choice, id++);
        layout->addWidget(choice);
    }
    return group;
}
