#include "features/settings/setting_security_panel.h"

#include "app/app_lock.h"
#include "app/data_center.h"
#include "app/profile/app_lock_code_store.h"
#include "common/file_logger.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "features/settings/lock/pin_code_page.h"
#include "platform/local_auth.h"
#include "platform/platform_registry.h"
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
    // Asked each time the panel is built; the rows stay out until the device answers.
    faceIdRow_ = SettingSheetRows::switchRow(translate(QStringLiteral("面部/指纹识别")), QString(), false,
                                             [this](bool on) {
                                                 QCoro::Task<> switching = onFaceIdSwtich(on);
                                                 Q_UNUSED(switching);
                                             },
                                             QStringLiteral("securityFaceId"), &faceIdSwitch_);
    faceIdRow_->hide();
    rows.append(faceIdRow_);
    fallbackRow_ = SettingSheetRows::switchRow(
        translate(QStringLiteral("允许设备密码解锁")), QString(), false,
        [](bool on) { securityPanelLock().setFaceIdAllowDevicePassword(on); }, QStringLiteral("securityFaceIdFallback"),
        &fallbackSwitch_);
    fallbackRow_->setContentsMargins(24, 0, 0, 0);
    fallbackRow_->hide();
    rows.append(fallbackRow_);
    rows.append(lockImmediatelyRow_);
    rows.append(SettingSheetRows::switchRow(
        translate(QStringLiteral("后台模糊")), translate(QStringLiteral("密码锁激活状态下，将强制开启后台模糊效果")),
        false, [](bool on) { securityPanelLock().setSecureBlur(on); }, QStringLiteral("securityBlur"), &blurSwitch_));
    column->addWidget(SettingSheetRows::card(rows));
    column->addStretch(1);

    DataCenter::instance().profile().listen(this, [this](const ProfileBean &) { refresh(); });
    securityPanelLock().faceIdEnable().listen(this, [this](bool) { refresh(); });
    securityPanelLock().faceIdAllowDevicePassword().listen(this, [this](bool) { refresh(); });
    refresh();
    QCoro::Task<> asking = askBiometrics();
    Q_UNUSED(asking);
}

QCoro::Task<> SettingSecurityPanel::askBiometrics()
{
    QPointer<SettingSecurityPanel> self(this);
    bool supported = false;
    if (auto *auth = PlatformRegistry::instance().find<LocalAuthentication>()) {
        try {
            supported = co_await auth->canCheckBiometrics();
        } catch (const std::exception &error) {
            logError(QStringLiteral("biometrics check"), error);
        }
    }
    if (!self)
        co_return;
    biometrics_ = supported;
    refresh();
}

QCoro::Task<> SettingSecurityPanel::onFaceIdSwtich(bool on)
{
    QPointer<SettingSecurityPanel> self(this);
    AppLock &lock = securityPanelLock();
    auto *auth = PlatformRegistry::instance().find<LocalAuthentication>();
    lock.securePause();
    bool confirmed = false;
    try {
        if (auth) {
            LocalAuthRequest request;
            request.reason = translate(QStringLiteral("面部/指纹识别"));
            request.title = translate(QStringLiteral("请验证面部/指纹"));
            request.cancelText = translate(QStringLiteral("取消"));
            request.confirmText = translate(QStringLiteral("取消"));
            request.biometricOnly = !lock.faceIdAllowDevicePassword().get();
            confirmed = co_await auth->authenticate(request);
            if (confirmed)
                lock.setFaceIdEnable(on);
            else
                showToast(translate(QStringLiteral("验证失败")));
        }
    } catch (const std::exception &error) {
        // No prompt could be shown: nothing changes, and no message.
        logError(QStringLiteral("onFaceIdSwtich"), error);
    }
    lock.secureUnpause();
    if (self)
        self->refresh();
}

void SettingSecurityPanel::refresh()
{
    AppLock &lock = securityPanelLock();
    const ProfileBean &profile = DataCenter::instance().profile().get();
    pinSwitch_->setValue(lock.lockCodes().hasPin());
    gestureSwitch_->setValue(lock.lockCodes().hasGesture());
    lockImmediatelySwitch_->setValue(profile.ext_setting.lockImmediately);
    blurSwitch_->setValue(profile.ext_setting.blur);
    lockImmediatelyRow_->setVisible(lock.hasSecure());
    faceIdRow_->setVisible(biometrics_);
    faceIdSwitch_->setValue(lock.faceIdEnable().get());
    fallbackRow_->setVisible(biometrics_ && lock.faceIdEnable().get());
    fallbackSwitch_->setValue(lock.faceIdAllowDevicePassword().get());
}

QCoro::Task<> SettingSecurityPanel::changeCode(bool gesture, bool on)
{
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
        if (code && !code->toString().isEmpty()) {
            if (gesture)
                lock.setGestureCode(code->toString());
            else
                lock.setPinCode(code->toString());
        }
    } else {
        bool removing = true;
        if (lock.hasSecure()) {
            options.verifier = [](bool byGesture, QString entered) {
                return securityPanelLock().verifyCode(byGesture, std::move(entered));
            };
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
    if (!self)
        co_return;
    busy_ = false;
    refresh();
}
