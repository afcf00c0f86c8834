#include "transfer/ImportPageRoom.h"

#include <QComboBox>
#include <QLabel>
#include <QScrollArea>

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

QWidget *ImportPageRoom::keptRoom(QLabel *note, int lines)
{
    auto *room = new QScrollArea;
    room->setFrameShape(QFrame::NoFrame);
    room->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    room->setWidgetResizable(true);
    room->setWidget(note);
    // The note reads as a label of the page, not as a box of its own.
    room->viewport()->setAutoFillBackground(false);
    note->setAutoFillBackground(false);
    note->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    room->setFixedHeight(lines * note->fontMetrics().lineSpacing());
    room->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    return room;
}

QWidget *ImportPageRoom::keptRoomOf(QLabel *note)
{
    for (QWidget *parent = note->parentWidget(); parent; parent = parent->parentWidget()) {
        if (auto *room = qobject_cast<QScrollArea *>(parent); room && room->widget() == note)
            return room;
    }
    return nullptr;
}
