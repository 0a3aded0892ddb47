#pragma once

#include <QCoro/QCoroTask>
#include <QWidget>

class MyListTile;
class ZyCupertinoSwitch;

// The security part of the settings: a caption "安全" above one card with the
// PIN and gesture switches, the biometric rows (only where the device has
// biometrics, which a Linux desktop does not offer), "进入后台立即上锁" (only while a lock is set) and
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
    MyListTile *faceIdRow() const { return faceIdRow_; }
    MyListTile *faceIdFallbackRow() const { return fallbackRow_; }
    ZyCupertinoSwitch *faceIdSwitch() const { return faceIdSwitch_; }
    ZyCupertinoSwitch *faceIdFallbackSwitch() const { return fallbackSwitch_; }
    // True while a code dialog of this panel is open.
    bool isBusy() const { return busy_; }

    // The PIN (or gesture) switch was turned to `on`.
    QCoro::Task<> changeCode(bool gesture, bool on);
    // The biometric switch was turned to `on`: stored only after the device
    // confirmed who is there ("验证失败" otherwise).
    QCoro::Task<> onFaceIdSwtich(bool on);

private:
    void refresh();
    QCoro::Task<> askBiometrics();

    bool biometrics_ = false;
    MyListTile *faceIdRow_ = nullptr;
    MyListTile *fallbackRow_ = nullptr;
    ZyCupertinoSwitch *faceIdSwitch_ = nullptr;
    ZyCupertinoSwitch *fallbackSwitch_ = nullptr;

    bool busy_ = false;
    ZyCupertinoSwitch *pinSwitch_ = nullptr;
    ZyCupertinoSwitch *gestureSwitch_ = nullptr;
    ZyCupertinoSwitch *lockImmediatelySwitch_ = nullptr;
    ZyCupertinoSwitch *blurSwitch_ = nullptr;
    MyListTile *lockImmediatelyRow_ = nullptr;
};
