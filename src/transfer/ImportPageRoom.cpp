#include "transfer/ImportPageRoom.h"

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QScrollArea>

namespace
{
// Characters a pop-up shows at the least: a column name or a date pattern of common length.
constexpr int shortEntry = 16;
// Lines a note's room grows to at the most, where the page has the room.
constexpr int mostNoteLines = 12;

// Asks for its given lines only, and may grow as tall as its note, up to the most lines.
class NoteRoom : public QScrollArea
{
public:
    NoteRoom(QLabel *note, int lines) : lines_(lines)
    {
        setWidget(note);
        setMinimumHeight(lineHeight() * lines_);
        fit();
    }

    QSize sizeHint() const override { return {0, lineHeight() * lines_}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const bool handled = QScrollArea::eventFilter(watched, event);
        if (watched == widget() && (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show ||
                                    event->type() == QEvent::Hide))
            fit();
        return handled;
    }
    void resizeEvent(QResizeEvent *event) override
    {
        QScrollArea::resizeEvent(event);
        fit();
    }

private:
    int lineHeight() const
    {
        return widget() ? widget()->fontMetrics().lineSpacing() : fontMetrics().lineSpacing();
    }
    // The note's whole height at the room's width, within the given and the most lines; the room's
    // smallest and preferred height never change.
    void fit()
    {
        // At the room's whole width: no scroll bar stands beside a note that shows whole.
        const QWidget *note = widget();
        const int wanted = note && !note->isHidden() ? note->heightForWidth(width() - 2 * frameWidth()) : 0;
        const int most =
            qBound(lineHeight() * lines_, wanted + 2 * frameWidth(), lineHeight() * mostNoteLines);
        if (maximumHeight() != most)
            setMaximumHeight(most);
    }

    int lines_;
};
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
    note->setAutoFillBackground(false);
    note->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto *room = new NoteRoom(note, lines);
    room->setFrameShape(QFrame::NoFrame);
    room->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    room->setWidgetResizable(true);
    // The note reads as a label of the page, not as a box of its own.
    room->viewport()->setAutoFillBackground(false);
    room->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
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
