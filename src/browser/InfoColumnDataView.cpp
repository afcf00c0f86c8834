/*
 * Lays out one row of the info column: a mouse-selectable name label and value label, optionally
 * with a follow-link button or a favourite checkbox. The setters store the name, the full value,
 * the arrangement bits, the shared name width and the delegate. sizeToFitWidth then reads all of
 * these to place the labels for a given width, moves the value under the name when it needs its
 * own line, and elides a one-line value that does not fit. Because of that, the setters must run
 * before sizeToFitWidth. Button and checkbox clicks go to the refer target, which receives the
 * stored element, action or checked state. Spacer rows skip all of this and only take a fixed
 * height.
 */
#include "browser/InfoColumnDataView.h"

#include "browser/InfoColumnDataViewDelegate.h"
#include "browser/InfoText.h"

#include <QCheckBox>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

#include <cmath>

namespace
{
// Side in pixels of the refer button and of its icon.
constexpr int ReferButtonSize = 12;
// Smallest height that a wrapped value must exceed before it counts as more than one line.
constexpr int WrapThreshold = 20;
// Opacity of the refer button while the pointer is outside the row; enterEvent raises it to 1.
constexpr double RestingOpacity = 0.3;

// The follow-link mark: an arrow in a circle, drawn in the text colour.
QIcon followLinkIcon(const QColor &colour)
{
    // Drawn at 24 by 24 and shown at ReferButtonSize. The circle is inset by 2 so the 2-pixel pen
    // stays inside the pixmap.
    QPixmap pixmap(24, 24);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour, 2));
    painter.drawEllipse(QRectF(2, 2, 20, 20));
    // The shaft runs from x 8 to 16 at y 12. The head is a separate subpath from (12.5, 8) through
    // the tip at (16.5, 12) to (12.5, 16).
    QPainterPath arrow;
    arrow.moveTo(8, 12);
    arrow.lineTo(16, 12);
    arrow.moveTo(12.5, 8);
    arrow.lineTo(16.5, 12);
    arrow.lineTo(12.5, 16);
    painter.drawPath(arrow);
    return QIcon(pixmap);
}

// Plain text, so markup characters in a value show as typed. Wrapping stays off until
// setArrangement turns it on.
QLabel *makeCell(QWidget *parent)
{
    auto *cell = new QLabel(parent);
    cell->setTextInteractionFlags(Qt::TextSelectableByMouse);
    cell->setTextFormat(Qt::PlainText);
    cell->setWordWrap(false);
    return cell;
}

int lineHeightOf(const QFont &font)
{
    // One line of text plus 2 pixels; used for both name and value heights.
    return QFontMetrics(font).height() + 2;
}
} // namespace

InfoColumnDataView *InfoColumnDataView::infoColumnDataView(QWidget *parent)
{
    return new InfoColumnDataView(parent);
}

InfoColumnDataView *InfoColumnDataView::infoColumnDataViewSpacer(double height, QWidget *parent)
{
    // A spacer has no name or value; sizeToFitWidth returns early with the stored height.
    // Fractions are cut toward zero, so 4.9 becomes 4. The 40 width holds only until the
    // controller sizes the row.
    auto *view = new InfoColumnDataView(parent);
    view->spacer_ = true;
    view->spacerHeight_ = qint64(std::trunc(height));
    view->sizeToFitWidth(40);
    return view;
}

InfoColumnDataView::InfoColumnDataView(QWidget *parent)
    : QWidget(parent), nameCell_(makeCell(this)), valueCell_(makeCell(this))
{
    setObjectName(QStringLiteral("InfoColumnDataView"));
    // Placeholder size until sizeToFitWidth sets the real one.
    resize(10, 10);
}

QString InfoColumnDataView::name() const
{
    return nameCell_->text();
}

void InfoColumnDataView::setName(const QString &name)
{
    // A null name is stored as an empty string, which the isEmpty checks in the layout treat as no
    // name.
    nameCell_->setText(name.isNull() ? QString(QLatin1String("")) : name);
}

void InfoColumnDataView::setValue(const QString &value)
{
    // value_ keeps the full text because sizeToFitWidth may later put an elided copy into the
    // label; each re-layout elides again from value_.
    value_ = value.isNull() ? QString(QLatin1String("")) : value;
    valueCell_->setText(value_);
    // The tooltip carries the whole value only when arrangement bit 8 is off, so setArrangement
    // must come first for the rule to apply.
    valueCell_->setToolTip((arrangement_ & 8) ? QString() : value);
}

void InfoColumnDataView::setBold(bool bold)
{
    bold_ = bold;
    QFont font = nameCell_->font();
    font.setBold(bold);
    nameCell_->setFont(font);
}

void InfoColumnDataView::setArrangement(qint64 arrangement)
{
    // Kept for sizeToFitWidth, which reads bits 2 and 8 again on every layout.
    arrangement_ = arrangement;
    // Bit 1 or bit 2 right-aligns the value at the top of its cell.
    if (arrangement & (1 | 2))
        valueCell_->setAlignment(Qt::AlignRight | Qt::AlignTop);
    // Bit 16 makes the name bold and dark gray.
    if (arrangement & 16) {
        setBold(true);
        QPalette palette = nameCell_->palette();
        palette.setColor(QPalette::WindowText, Qt::darkGray);
        nameCell_->setPalette(palette);
    }
    // Bit 8 lets the value wrap and drops its tooltip, since the layout never elides a wrapping
    // value.
    if (arrangement & 8) {
        valueCell_->setWordWrap(true);
        valueCell_->setToolTip(QString());
    }
}

void InfoColumnDataView::setReferingObject(const BrowserElementPtr &element)
{
    // Stores the element that referButtonPressed sends to the delegate, then adds the button.
    referingObject_ = element;
    addReferButton();
}

void InfoColumnDataView::setReferingAction(const QVariant &action)
{
    // Stores the action that referButtonPressed sends to the delegate, then adds the button.
    referingAction_ = action;
    addReferButton();
}

void InfoColumnDataView::addReferButton()
{
    // Starts 20 pixels from the current right edge; sizeToFitWidth later moves it beside the
    // value, or beside the name when there is no value.
    auto *button = new QToolButton(this);
    button->setObjectName(QStringLiteral("InfoColumnReferButton"));
    button->setGeometry(width() - 20, 2, ReferButtonSize, ReferButtonSize);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::ArrowCursor);
    // The icon takes the row's text colour as it is at this moment.
    button->setIcon(followLinkIcon(palette().color(QPalette::WindowText)));
    button->setIconSize(QSize(ReferButtonSize, ReferButtonSize));
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0; }"));
    // Starts at the resting opacity; enterEvent and leaveEvent change this effect.
    auto *opacity = new QGraphicsOpacityEffect(button);
    opacity->setOpacity(RestingOpacity);
    button->setGraphicsEffect(opacity);
    connect(button, &QToolButton::clicked, this, &InfoColumnDataView::referButtonPressed);
    // The name stops taking mouse text selection once the row has a button.
    nameCell_->setTextInteractionFlags(Qt::NoTextInteraction);
    referButton_ = button;
    button->show();
}

void InfoColumnDataView::setReferButtonOpacity(double opacity)
{
    // Rows without a button ignore hover. The cast gives null if the button's effect was replaced
    // by another kind.
    if (!referButton_)
        return;
    if (auto *effect = qobject_cast<QGraphicsOpacityEffect *>(referButton_->graphicsEffect()))
        effect->setOpacity(opacity);
}

void InfoColumnDataView::enterEvent(QEnterEvent *)
{
    setReferButtonOpacity(1.0); // the whole row is the button's hover area
}

void InfoColumnDataView::leaveEvent(QEvent *)
{
    // Back to the resting opacity when the pointer leaves the row.
    setReferButtonOpacity(RestingOpacity);
}

void InfoColumnDataView::setFavouriteStatus(bool favourite)
{
    favouriteStatus_ = favourite;
    // adjustSize gives the box its real size, which sizeToFitWidth reads for the name column and
    // the row height.
    auto *box = new QCheckBox(infoText("Favourite"), this);
    box->setObjectName(QStringLiteral("favouriteButton"));
    QFont small = box->font();
    // The label is drawn at 90% of the default point size.
    small.setPointSizeF(small.pointSizeF() * 0.9);
    box->setFont(small);
    box->setChecked(favourite);
    box->setFocusPolicy(Qt::ClickFocus);
    box->adjustSize();
    // Connected to clicked, which Qt emits for user clicks but not for setChecked, so updates from
    // the controller are not sent back.
    connect(box, &QCheckBox::clicked, this, &InfoColumnDataView::favouriteButtonPressed);
    favouriteButton_ = box;
    box->show();
}

void InfoColumnDataView::referButtonPressed()
{
    // Without a target nothing happens. When both an element and an action are set, one click
    // forwards both.
    if (referTarget_ && referingObject_)
        referTarget_->shouldReferTo(referingObject_);
    if (referTarget_ && referingAction_.isValid())
        referTarget_->shouldReferToAction(referingAction_);
}

void InfoColumnDataView::favouriteButtonPressed()
{
    // Sends the state the click has just given the box.
    if (referTarget_ && favouriteButton_)
        referTarget_->shouldChangeFavouriteStatusTo(favouriteButton_->isChecked());
}

qint64 InfoColumnDataView::minimumNameWidth() const
{
    // The text advance plus 4 pixels, or 0 for an empty name. For example, a name 46 pixels wide
    // gives 50.
    return name().isEmpty() ? 0 : QFontMetrics(nameCell_->font()).horizontalAdvance(name()) + 4;
}

// Without wrapping, the value is one line: its advance plus 4 wide, one line high. With wrapping,
// it is measured in a box width-4 wide (at least 1) and 4096 tall, and is never shorter than one
// line.
QSize InfoColumnDataView::naturalValueSize(int width, bool wrapping) const
{
    const QFontMetrics metrics(valueCell_->font());
    if (!wrapping)
        return {metrics.horizontalAdvance(value_) + 4, lineHeightOf(valueCell_->font())};
    const QRect bounds =
        metrics.boundingRect(QRect(0, 0, std::max(1, width - 4), 4096), Qt::TextWordWrap, value_);
    return {bounds.width() + 4, std::max(bounds.height() + 2, lineHeightOf(valueCell_->font()))};
}

void InfoColumnDataView::sizeToFitWidth(double width)
{
    // The width is cut to an integer. Spacers take it as is with their fixed height.
    const int w = int(width);
    if (spacer_) {
        resize(w, int(spacerHeight_));
        return;
    }
    const bool nameEmpty = name().isEmpty();
    const bool valueEmpty = value_.isEmpty();
    // Margins: 10 before a name; 10 after a value; 2 between them, or 10 when there is no name; 10
    // padding when there is no value. With both name and value, the reserve is 10+10+0+2 = 22.
    int lead = nameEmpty ? 0 : 10;
    const int trail = valueEmpty ? 0 : 10;
    int gap = valueEmpty ? 0 : (nameEmpty ? 10 : 2);
    int pad = valueEmpty ? 10 : 0;

    const int naturalName = int(minimumNameWidth());
    int lineHeight = lineHeightOf(nameCell_->font());
    const int nameTextWidth = nameEmpty ? 0 : naturalName;
    // With bit 2 the name column is the row's own name width. Otherwise it is the group's shared
    // nameWidth_ when that is wider, so the values of a group line up.
    int nameColumn = nameEmpty            ? 0
                     : (arrangement_ & 2) ? naturalName
                                          : std::max<int>(naturalName, int(nameWidth_));
    int reserve;
    // In a favourite row the checkbox sits at (10, 0) and takes the place of the name column. It
    // reserves trail+12, and the row is at least 24 pixels or the box's height tall.
    if (favouriteButton_) {
        nameColumn = favouriteButton_->width();
        favouriteButton_->move(10, 0);
        lead = 10;
        pad = 0;
        gap = 2;
        reserve = trail + 12;
        lineHeight = std::max(24, favouriteButton_->height());
    } else {
        reserve = trail + lead + pad + gap;
    }

    const bool wraps = arrangement_ & 8;
    // The room left for the value, never negative. For example, width 240, name column 80 and
    // reserve 22 leave 138.
    const int available = std::max(0, w - nameColumn - reserve);
    const QSize natural = naturalValueSize(available, wraps);
    // With bit 2 the value takes the whole row after the name text, whatever its natural width.
    // Otherwise it takes its natural width capped at the room left.
    int valueWidth = (arrangement_ & 2) ? w - nameTextWidth - reserve : std::min(natural.width(), available);
    // With the example above, the value starts at 2+80+10+0 = 92.
    int valueX = gap + nameColumn + lead + pad;
    int valueY = 0;
    int nameY = 0;
    int valueHeight = natural.height();
    // A value counts as one line up to the larger of 20 and the value font's line height.
    const int oneLine = std::max(WrapThreshold, lineHeightOf(valueCell_->font()));
    // A one-line value that finds no room beside its name, but room on a line of its own, goes under
    // the name rather than be cut away (a long name in a narrow column).
    const bool underName = !wraps && !(arrangement_ & 2) && !favouriteButton_ && !nameEmpty && !valueEmpty &&
                           natural.width() > available && natural.width() <= w - 20;
    // A stacked value starts at x 10, is w-20 wide and sits 5 plus one line below the top, or at
    // the top when there is no name. A wrapped value is measured again at that width, and 10 is
    // added to its height.
    if ((wraps && natural.height() > oneLine) || underName) {
        valueWidth = w - 20;
        valueHeight = (underName ? natural.height() : naturalValueSize(valueWidth, true).height()) + 10;
        valueY = nameEmpty ? 0 : 5 + lineHeight;
        nameY = 5;
        valueX = 10;
    }
    // The row is as tall as one line or the bottom of the value, whichever is lower.
    const int rowHeight = std::max(lineHeight, valueY + valueHeight);
    resize(w, rowHeight);
    nameCell_->setGeometry(lead, nameY, nameTextWidth, lineHeight);
    valueCell_->setGeometry(valueX, valueY, std::max(0, valueWidth), valueHeight);
    // One-line values too long for the row are cut in the middle, but numbers and dates, read from
    // the left, at their end; the tooltip has the whole value.
    const QFontMetrics valueMetrics(valueCell_->font());
    // A wrapping value is never elided. Otherwise it fits when its advance plus 4 is within the
    // cell width.
    const bool fits = wraps || valueMetrics.horizontalAdvance(value_) + 4 <= valueWidth;
    const Qt::TextElideMode cut =
        !value_.isEmpty() && value_.front().isDigit() ? Qt::ElideRight : Qt::ElideMiddle;
    // The elided copy is 4 pixels narrower than the cell; value_ keeps the original.
    valueCell_->setText(fits ? value_ : valueMetrics.elidedText(value_, cut, std::max(0, valueWidth - 4)));
    // Empty labels are hidden, so a title row shows only its name.
    valueCell_->setVisible(!valueEmpty);
    nameCell_->setVisible(!nameEmpty);
    // The button goes 2 pixels right of the value cell, or of the name cell when there is no
    // value, at that cell's top.
    if (referButton_) {
        const QRect anchor = valueEmpty ? nameCell_->geometry() : valueCell_->geometry();
        referButton_->move(anchor.x() + anchor.width() + 2, valueEmpty ? nameY : valueY);
    }
}
