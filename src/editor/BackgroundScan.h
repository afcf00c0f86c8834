#pragma once

#include <QObject>

class QTimer;
class SQLParser;

// Scans the text an edit left unscanned (the rest of a long script after a quote typed in it) once
// typing pauses, in slices short enough not to hold up a key typed meanwhile: a slice ends on the
// clock, looked at after every step of a few thousand characters.
class BackgroundScan : public QObject
{
public:
    BackgroundScan(SQLParser &parser, QObject *parent);

    // An edit left text unscanned: scanning waits until typing pauses again.
    void waitForPause();

private:
    void scanNextSlice();

    SQLParser &parser_;
    QTimer *timer_ = nullptr;
};
