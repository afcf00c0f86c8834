#include "transfer/ImportPageRoom.h"

#include <QComboBox>
#include <QLabel>

namespace
{
// Characters a pop-up shows at the least: a column name or a date pattern of common length.
constexpr int shortEntry = 16;
} // namespace

void ImportPageRoom::givenWidth(QComboBox *popUp)
{
    popUp->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    popUp->setMinimumContentsLength(shortEntry);
    popUp->setSizePolicy(QSizePolicy::Expanding, popUp->sizePolicy().verticalPolicy());
    // On a small screen the window has less room than the pages ask for: the pop-up then gives way,
    // rather than the page widening the window past the screen.
    popUp->setMinimumWidth(popUp->minimumSizeHint().width() / 2);
}

void ImportPageRoom::givenWidth(QLabel *label)
{
    // Ignored: the layout neither asks the text's width of the page nor keeps it from shrinking.
    label->setSizePolicy(QSizePolicy::Ignored, label->sizePolicy().verticalPolicy());
}
