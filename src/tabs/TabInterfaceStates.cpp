#include "tabs/TabInterfaceStates.h"

#include "kit/CommandRouter.h"

#include <QAbstractItemView>
#include <QDataStream>
#include <QIODevice>

namespace
{

constexpr quint32 stateMagic = 0x56495354; // "VIST"
constexpr quint32 stateVersion = 1;

// The widget that had the focus, as the tab should get it back: an item view rather than its
// cell editor, which is gone once editing has ended.
QWidget *responderFor(QWidget *focus)
{
    for (QWidget *widget = focus; widget; widget = widget->parentWidget()) {
        if (widget->isWindow())
            break;
        if (auto *view = qobject_cast<QAbstractItemView *>(widget); view && view != focus)
            return view;
    }
    return focus;
}

} // namespace

QByteArray TabInterfaceStates::capture() const
{
    QVariantMap state;
    panes_.encode(state);
    return archive(state);
}

void TabInterfaceStates::sendBack(quint64 document, QWidget *window, bool store)
{
    if (store)
        setState(document, capture());
    if (!window)
        return;
    QWidget *focus = window->focusWidget();
    // The menu bar holds the keyboard only for a while (Escape out of a menu): the tab gets back the
    // widget its commands start from.
    if (store)
        rememberFocus(document, CommandRouter::shared().firstResponder(window));
    if (focus)
        focus->clearFocus();
}

void TabInterfaceStates::bringForward(quint64 document, QWidget *window)
{
    const std::optional<QVariantMap> state = unarchive(states_.value(document));
    if (!state) {
        panes_.setDefault();
        return;
    }
    panes_.decode(*state);
    if (QWidget *responder = focusIn(document, window))
        responder->setFocus(Qt::OtherFocusReason);
    else if (window && window->focusWidget())
        window->focusWidget()->clearFocus();
}

void TabInterfaceStates::rememberFocus(quint64 document, QWidget *focus)
{
    focus_.insert(document, responderFor(focus));
}

QWidget *TabInterfaceStates::focusIn(quint64 document, const QWidget *window) const
{
    QWidget *responder = focus_.value(document);
    return responder && responder->window() == window ? responder : nullptr;
}

QByteArray TabInterfaceStates::archive(const QVariantMap &state)
{
    QByteArray data;
    data.reserve(100);
    QDataStream stream(&data, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_6_0);
    stream << stateMagic << stateVersion << state;
    return data;
}

std::optional<QVariantMap> TabInterfaceStates::unarchive(const QByteArray &data)
{
    if (data.isEmpty())
        return std::nullopt;
    QDataStream stream(data);
    stream.setVersion(QDataStream::Qt_6_0);
    quint32 magic = 0;
    quint32 version = 0;
    QVariantMap state;
    stream >> magic >> version;
    if (stream.status() != QDataStream::Ok || magic != stateMagic || version != stateVersion)
        return std::nullopt;
    stream >> state;
    if (stream.status() != QDataStream::Ok)
        return std::nullopt;
    return state;
}
