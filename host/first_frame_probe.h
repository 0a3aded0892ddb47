#pragma once

#include <QObject>

class QWidget;

// Start-up measurement: with PIMO_STARTUP_PROBE set, waits until the window
// has painted the overview, the main window's start-up sequence has started
// every manager and the first balance pass has published its totals, then
// prints the time of the last of these (ms since the epoch) and the resident
// memory at that moment (KiB), and quits. Used by the start-up benchmark;
// inert otherwise.
class FirstFrameProbe : public QObject
{
public:
    static void installIfRequested(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit FirstFrameProbe(QWidget *window);
    void watchStartUp();
    void reportWhenReady();

    QWidget *window_;
    bool painted_ = false;
    bool started_ = false;
    bool balances_ = false;
    bool reported_ = false;
};
