#pragma once

#include <QObject>

class QWidget;

// Start-up measurement: with PIMO_STARTUP_PROBE set, prints the time (ms
// since the epoch) at which the window first painted "/home", then quits.
// Used by the start-up benchmark; inert otherwise.
class FirstFrameProbe : public QObject
{
public:
    static void installIfRequested(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit FirstFrameProbe(QWidget *window);
    QWidget *window_;
    bool reported_ = false;
};
