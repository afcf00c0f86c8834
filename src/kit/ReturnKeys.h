#pragma once

#include <QObject>

#include <functional>

class QWidget;

// Return and keypad Enter, without Ctrl, Alt or Meta, in the widgets it watches, answered in code before
// the widget sees them. The answer says whether it took the key; a key not taken goes past the widget to
// its window, whose default button takes it, even where the widget would have kept it (a read-only text
// view). Lives as long as its parent.
class ReturnKeys : public QObject
{
public:
    using Answer = std::function<bool()>;

    ReturnKeys(QObject *parent, Answer answer);

    void watch(QWidget *widget);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Answer answer_;
};
