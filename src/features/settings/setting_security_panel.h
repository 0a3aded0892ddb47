#pragma once

#include <QCoro/QCoroTask>
#include <QWidget>

class MyListTile;
class ZyCupertinoSwitch;

// The security part of the settings: a caption "安全" above one card with the
// PIN and gesture switches, "进入后台立即上锁" (only while a lock is set) and
// "后台模糊". A code is set by entering it twice and removed only after the
// stored one is entered; closing either dialog keeps everything as it was.
// Every switch is drawn from the stored values.
class SettingSecurityPanel : public QWidget
{
    Q_OBJECT
public:
    explicit SettingSecurityPanel(QWidget *parent = nullptr);

    ZyCupertinoSwitch *pinSwitch() const { return pinSwitch_; }
    ZyCupertinoSwitch *gestureSwitch() const { return gestureSwitch_; }
    ZyCupertinoSwitch *lockImmediatelySwitch() const { return lockImmediatelySwitch_; }
    ZyCupertinoSwitch *blurSwitch() const { return blurSwitch_; }
    MyListTile *lockImmediatelyRow() const { return lockImmediatelyRow_; }
    // True while a code dialog of this panel is open.
    bool isBusy() const { return busy_; }

    // The PIN (or gesture) switch was turned to `on`.
    QCoro::Task<> changeCode(bool gesture, bool on);

private:
    void refresh();

    bool busy_ = false;
    ZyCupertinoSwitch *pinSwitch_ = nullptr;
    ZyCupertinoSwitch *gestureSwitch_ = nullptr;
    ZyCupertinoSwitch *lockImmediatelySwitch_ = nullptr;
    ZyCupertinoSwitch *blurSwitch_ = nullptr;
    MyListTile *lockImmediatelyRow_ = nullptr;
};
