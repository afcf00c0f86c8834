#pragma once

#include <initializer_list>

class QBoxLayout;
class QButtonGroup;
class QWidget;

// One choice on an import page: its radio buttons laid out one under the other, titled in the
// importer's translation context and numbered from 0 in the order given.
namespace ImportChoiceGroup
{
QButtonGroup *add(QWidget *owner, QBoxLayout *layout, std::initializer_list<const char *> titles);
} // namespace ImportChoiceGroup
