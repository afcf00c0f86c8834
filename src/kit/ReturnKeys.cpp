#include "kit/ReturnKeys.h"

#include <QKeyEvent>
#include <QWidget>

ReturnKeys::ReturnKeys(QObject *parent, Answer answer) : QObject(parent), answer_(std::move(answer)) {}

void ReturnKeys::watch(QWidget *widget)
{
    widget->installEventFilter(this);
}

bool ReturnKeys::eventFilter(QObject *, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    const bool isReturn = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (!isReturn || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return false;
    // A filtered key that is not accepted goes on to the widget's parents, up to its window.
    if (answer_())
        key->accept();
    else
        key->ignore();
    return true;
}
