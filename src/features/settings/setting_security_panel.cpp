/*
 * Draws its switches from the lock and the profile, and sends each turn of a switch back to the
 * lock. The two code switches go through changeCode(), which opens a dialog first and stores
 * something only on success. refresh() then puts every switch back to the stored state, which is
 * how a cancelled dialog undoes the user's turn. It also runs when the profile or the biometric
 * setting changes.
 */
#include "features/settings/setting_security_panel.h"

#include "app/app_lock.h"
#include "app/data_center.h"
#include "app/profile/app_lock_code_store.h"
#include "common/translation_service.h"
#include "features/settings/lock/pin_code_page.h"
#include "widgets/my_list_tile.h"
#include "widgets/sheet/setting_sheet_rows.h"
#include "widgets/zy_card.h"
#include "widgets/zy_cupertino_switch.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace {

AppLock &securityPanelLock()
{
    return DataCenter::instance().lock();
}

} // namespace

SettingSecurityPanel::SettingSecurityPanel(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("settingSecurityPanel"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(8, 0, 8, 0);
    column->setSpacing(0);
    column->addWidget(SettingSheetRows::sectionTitle(translate(QStringLiteral("安全"))));

    // Makes the handler for one code switch; the captured flag is all that tells PIN from gesture.
    // The task runs on after its handle is dropped.
    const auto codeSwitch = [this](bool gesture) {
        return [this, gesture](bool on) {
            QCoro::Task<> changing = changeCode(gesture, on);
            Q_UNUSED(changing);
        };
    };
    QList<QWidget *> rows;
    rows.append(SettingSheetRows::switchRow(translate(QStringLiteral("数字密码")), QString(), false, codeSwitch(false),
                                            QStringLiteral("securityPin"), &pinSwitch_));
    rows.append(SettingSheetRows::switchRow(translate(QStringLiteral("手势解锁")), QString(), false, codeSwitch(true),
                                            QStringLiteral("securityGesture"), &gestureSwitch_));
    lockImmediatelyRow_ = SettingSheetRows::switchRow(
        translate(QStringLiteral("进入后台立即上锁")), translate(QStringLiteral("关闭时，1分钟内回到前台不会上锁")),
        false, [](bool on) { securityPanelLock().setLockImmediately(on); }, QStringLiteral("securityLockImmediately"),
        &lockImmediatelySwitch_);
    rows.append(lockImmediatelyRow_);
    rows.append(SettingSheetRows::switchRow(
        translate(QStringLiteral("后台模糊")), translate(QStringLiteral("密码锁激活状态下，将强制开启后台模糊效果")),
        false, [](bool on) { securityPanelLock().setSecureBlur(on); }, QStringLiteral("securityBlur"), &blurSwitch_));
    column->addWidget(SettingSheetRows::card(rows));
    column->addStretch(1);

    DataCenter::instance().profile().listen(this, [this](const ProfileBean &) { refresh(); });
    securityPanelLock().faceIdEnable().listen(this, [this](bool) { refresh(); });
    // The rows are created with false as a placeholder; this call sets the real values and needs
    // all the switch pointers filled in above.
    refresh();
}

void SettingSecurityPanel::refresh()
{
    AppLock &lock = securityPanelLock();
    const ProfileBean &profile = DataCenter::instance().profile().get();
    pinSwitch_->setValue(lock.lockCodes().hasPin());
    gestureSwitch_->setValue(lock.lockCodes().hasGesture());
    lockImmediatelySwitch_->setValue(profile.ext_setting.lockImmediately);
    blurSwitch_->setValue(profile.ext_setting.blur);
    // Without a lock there is nothing to put off, so the row shows only while one is set, and
    // appears or goes as codes change.
    lockImmediatelyRow_->setVisible(lock.hasSecure());
}

QCoro::Task<> SettingSecurityPanel::changeCode(bool gesture, bool on)
{
    // One code dialog at a time: a turn of either switch while one is open is ignored.
    if (busy_)
        co_return;
    QPointer<SettingSecurityPanel> self(this);
    busy_ = true;
    AppLock &lock = securityPanelLock();
    PinCodePageOptions options;
    options.isGesture = gesture;
    if (on) {
        options.isSetting = true;
        options.showClose = true;
        const std::optional<QVariant> code = co_await PinCodePage::show(this, std::move(options));
        // Closing the dialog gives nullopt. An empty code is refused as well, because passing an
        // empty string to the setter is how the other branch removes a code.
        if (code && !code->toString().isEmpty()) {
            if (gesture)
                lock.setGestureCode(code->toString());
            else
                lock.setPinCode(code->toString());
        }
    } else {
        // With no lock set there is no code to ask for, and removal goes ahead directly. Otherwise
        // it needs a verified result of true; a closed dialog gives nullopt and so keeps the code.
        bool removing = true;
        if (lock.hasSecure()) {
            options.verifier = [](bool byGesture, QString entered) {
                return securityPanelLock().verifyCode(byGesture, std::move(entered));
            };
            // Points at the lock's own attempts, not a copy, so what the page records there
            // outlasts the dialog.
            options.attempts = &lock.attempts();
            const std::optional<QVariant> verified = co_await PinCodePage::show(this, std::move(options));
            removing = verified && verified->toBool();
        }
        if (removing) {
            if (gesture)
                lock.setGestureCode(QString());
            else
                lock.setPinCode(QString());
        }
    }
    // The code has been stored by now through the lock, which is not part of the panel. Only the
    // flag and the switches need the panel to be alive.
    if (!self)
        co_return;
    busy_ = false;
    refresh();
}
