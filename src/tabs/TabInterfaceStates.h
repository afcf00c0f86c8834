#pragma once

#include <QByteArray>
#include <QHash>
#include <QPointer>
#include <QVariantMap>
#include <QWidget>

#include <functional>
#include <optional>

// The interface states of a window's tabs while they wait at the back: for each document (by its
// id) the archived state of the window's panes and the widget that had the keyboard, so that the
// tab comes back as it was left. Main thread only.
class TabInterfaceStates
{
public:
    // The window's panes put their state into an archive, take it back, or take their default.
    struct Panes {
        std::function<void(QVariantMap &)> encode;
        std::function<void(const QVariantMap &)> decode;
        std::function<void()> setDefault;
    };

    explicit TabInterfaceStates(Panes panes) : panes_(std::move(panes)) {}

    // The panes' state now, archived.
    QByteArray capture() const;
    // The document goes to the back of window (null while there is none): with store, its state and
    // where the keyboard was are kept for it. The focus leaves, which ends an edit in progress (a
    // field or a cell editor commits when it loses the focus).
    void sendBack(quint64 document, QWidget *window, bool store);
    // The document comes to the front: its state and focus come back, or the default state when it
    // has none.
    void bringForward(quint64 document, QWidget *window);

    void setState(quint64 document, const QByteArray &state) { states_.insert(document, state); }
    QByteArray state(quint64 document) const { return states_.value(document); }
    void removeState(quint64 document) { states_.remove(document); }
    const QHash<quint64, QByteArray> &states() const { return states_; }

    // Remembers where the keyboard was, as the tab should get it back.
    void rememberFocus(quint64 document, QWidget *focus);
    // The widget remembered for the document, while it is still in window.
    QWidget *focusIn(quint64 document, const QWidget *window) const;
    void removeFocus(quint64 document) { focus_.remove(document); }
    const QHash<quint64, QPointer<QWidget>> &focus() const { return focus_; }

    static QByteArray archive(const QVariantMap &state);
    // Nothing for data that is not an archive of ours.
    static std::optional<QVariantMap> unarchive(const QByteArray &data);

private:
    Panes panes_;
    QHash<quint64, QByteArray> states_;
    QHash<quint64, QPointer<QWidget>> focus_;
};
