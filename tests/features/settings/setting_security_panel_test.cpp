// The security settings: a code is set by entering it twice, removed only
// with the stored code, and kept when either dialog is closed.
#include "features/settings/setting_security_panel.h"

#include "app/app_lock.h"
#include "app/data_center.h"
#include "app/profile/app_lock_attempts.h"
#include "app/profile/app_lock_code_store.h"
#include "features/settings/lock/pin_code_page.h"
#include "platform/key_value_store.h"
#include "platform/standard_directories.h"
#include "support/dialog_test_window.h"
#include "support/settings_database_test.h"
#include "widgets/my_list_tile.h"
#include "widgets/zy_cupertino_switch.h"

#include "platform/local_auth.h"
#include "platform/platform_registry.h"
#include "support/await_task.h"
#include <QScopeGuard>
#include <QLayout>

namespace {

// Gives each test a panel in a test window with no code stored. The helpers take a gesture flag,
// so the same steps can run for the PIN and for the pattern.
class SettingSecurityPanelTest : public SettingsDatabaseTest
{
protected:
    void SetUp() override
    {
        SettingsDatabaseTest::SetUp();
        // The order counts: the store is opened before the codes are cleared, and the panel is
        // built after that, so its switches start out off.
        KeyValueStore::instance().open(applicationFolderPath());
        clearLock();
        panel = new SettingSecurityPanel;
        window.get()->layout()->addWidget(panel);
        QApplication::processEvents();
    }
    void TearDown() override
    {
        // Open dialogs have to be gone before the codes are cleared and the base class takes its
        // own parts down.
        window.waitUntilClear();
        clearLock();
        SettingsDatabaseTest::TearDown();
    }
    static AppLock &lock() { return DataCenter::instance().lock(); }
    // An empty string removes a code. A success is recorded as well, so wrong codes entered in one
    // test are followed by a success before the next begins.
    static void clearLock()
    {
        lock().setPinCode(QString());
        lock().setGestureCode(QString());
        lock().attempts().recordSuccess();
    }
    // Asks the code store and not the switch, so a switch that shows the wrong state can't hide
    // what is really kept.
    static bool stored(bool gesture) { return gesture ? lock().lockCodes().hasGesture() : lock().lockCodes().hasPin(); }
    ZyCupertinoSwitch *codeSwitch(bool gesture) const { return gesture ? panel->gestureSwitch() : panel->pinSwitch(); }

    // Turns a code switch over from the keyboard; the code page it opens.
    PinCodePage *toggle(bool gesture)
    {
        codeSwitch(gesture)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(codeSwitch(gesture), Qt::Key_Space);
        // Waits for the page to settle. The callers assert the result, since a switch that opened
        // nothing has no page to give.
        return window.settledView<PinCodePage>();
    }
    // A PIN typed on the keyboard, or a pattern "[0, 1, 2, 5]"-style drawn.
    static void enter(PinCodePage *page, bool gesture, const QList<int> &code)
    {
        // A pattern is handed over whole, as if the drawing had just ended, while a PIN goes in
        // key by key.
        if (gesture) {
            page->onInputFinish(code);
            return;
        }
        // Each number must be from 0 to 9, as it is added to the character 0: 3 becomes the key 3.
        for (const int digit : code)
            QTest::keyClick(page, char('0' + digit));
    }
    // The dialog can be gone while the panel still works on its result, so the tests wait here
    // before they read the store or the switches. The outcome of the wait is not checked; a panel
    // that stays busy shows up in the expectations that follow.
    void waitForPanel() const
    {
        processEventsUntil([this] { return !panel->isBusy(); });
    }

    DialogTestWindow window;
    // Belongs to the window once SetUp has added it to the layout, so the fixture does not delete
    // it.
    SettingSecurityPanel *panel = nullptr;
};

TEST_F(SettingSecurityPanelTest, ACodeIsSetTwiceAndRemovedOnlyWithTheStoredCode)
{
    // Both kinds run on the same panel. Each pass ends with its code removed, which the next one
    // needs, since it begins by expecting no lock at all.
    for (const bool gesture : {false, true}) {
        SCOPED_TRACE(gesture ? "gesture" : "PIN");
        const QList<int> code = gesture ? QList<int> {0, 1, 2, 5} : QList<int> {1, 2, 3, 4};
        // The wrong codes are as long as the right ones, so they are refused for their content and
        // not for their length.
        const QList<int> wrong = gesture ? QList<int> {6, 7, 8, 5} : QList<int> {4, 3, 2, 1};
        EXPECT_FALSE(panel->lockImmediatelyRow()->isVisibleTo(window.get())) << "no lock: no lock-at-once row";

        PinCodePage *setting = toggle(gesture);
        ASSERT_TRUE(setting);
        EXPECT_EQ(setting->isGestureMode(), gesture);
        enter(setting, gesture, code);
        // The same page takes both entries. The second must wait until the page asks for the
        // confirmation, or its first digits would still count towards the first entry.
        ASSERT_TRUE(processEventsUntil([&] { return setting->isConfirm(); }));
        enter(setting, gesture, code);
        window.waitUntilClear();
        waitForPanel();
        EXPECT_TRUE(stored(gesture));
        EXPECT_TRUE(codeSwitch(gesture)->value());
        EXPECT_TRUE(panel->lockImmediatelyRow()->isVisibleTo(window.get()));

        // Escape on the check keeps the code.
        ASSERT_TRUE(toggle(gesture));
        window.pressEscape();
        window.waitUntilClear();
        waitForPanel();
        EXPECT_TRUE(stored(gesture));
        EXPECT_TRUE(codeSwitch(gesture)->value()) << "the switch goes back on";

        // A wrong code keeps it and the dialog; the stored one removes it.
        PinCodePage *verifying = toggle(gesture);
        ASSERT_TRUE(verifying);
        enter(verifying, gesture, wrong);
        // The message comes first and the input is emptied after it, so there are two waits before
        // the next try.
        ASSERT_TRUE(processEventsUntil([&] { return !verifying->tipMessage().isEmpty(); }));
        EXPECT_EQ(verifying->tipMessage(), QStringLiteral("密码错误，解锁失败"));
        EXPECT_TRUE(stored(gesture));
        // The right code may go in only when the field is empty; digits typed earlier would join
        // the rest of the wrong code.
        ASSERT_TRUE(processEventsUntil([&] { return verifying->inputCode().isEmpty(); }));
        // top() is null when no dialog is open. The condition turns that case into a failed
        // comparison instead of a crash.
        ASSERT_EQ(window.top() ? window.top()->content() : nullptr, verifying) << "the check stays open";
        enter(verifying, gesture, code);
        window.waitUntilClear();
        waitForPanel();
        // The stored code was entered, so the code, the switch and the lock-at-once row must all
        // go together.
        EXPECT_FALSE(stored(gesture));
        EXPECT_FALSE(codeSwitch(gesture)->value());
        EXPECT_FALSE(panel->lockImmediatelyRow()->isVisibleTo(window.get()));
    }
}

TEST_F(SettingSecurityPanelTest, ClosingTheNewCodeDialogStoresNothing)
{
    PinCodePage *setting = toggle(false);
    ASSERT_TRUE(setting);
    // The code is entered once only. The page then waits for the confirmation, and closing it at
    // that point must not keep the half-finished code.
    enter(setting, false, {1, 2, 3, 4});
    ASSERT_TRUE(processEventsUntil([&] { return setting->isConfirm(); }));
    window.pressEscape();
    window.waitUntilClear();
    waitForPanel();
    EXPECT_FALSE(stored(false));
    EXPECT_FALSE(panel->pinSwitch()->value());
}

TEST_F(SettingSecurityPanelTest, TheBackgroundSwitchesWriteTheProfileAndFollowIt)
{
    // The code is set behind the panel's back, so only a panel built afterwards can show it by
    // reading the store.
    lock().setPinCode(QStringLiteral("2580"));
    auto *again = new SettingSecurityPanel;
    window.get()->layout()->addWidget(again);
    QApplication::processEvents();
    EXPECT_TRUE(again->pinSwitch()->value()) << "drawn from the stored code";
    ASSERT_TRUE(again->lockImmediatelyRow()->isVisibleTo(window.get()));

    // This is a copy, so it keeps the old values while the switches change the profile. The
    // expectations are relative to it and hold whichever way the settings start.
    const ProfileBean before = DataCenter::instance().profile().get();
    QTest::keyClick(again->lockImmediatelySwitch(), Qt::Key_Space);
    EXPECT_EQ(DataCenter::instance().profile().get().ext_setting.lockImmediately, !before.ext_setting.lockImmediately);
    EXPECT_EQ(again->lockImmediatelySwitch()->value(), !before.ext_setting.lockImmediately);
    // This is the panel from SetUp, which nobody touched; it can only have followed the profile.
    EXPECT_EQ(panel->lockImmediatelySwitch()->value(), !before.ext_setting.lockImmediately) << "every panel redraws";
    QTest::keyClick(again->blurSwitch(), Qt::Key_Space);
    EXPECT_EQ(DataCenter::instance().profile().get().ext_setting.blur, !before.ext_setting.blur);
    EXPECT_EQ(again->blurSwitch()->value(), !before.ext_setting.blur);

    // Switching back tests the other direction and leaves the profile as it was found.
    QTest::keyClick(again->lockImmediatelySwitch(), Qt::Key_Space);
    QTest::keyClick(again->blurSwitch(), Qt::Key_Space);
    EXPECT_EQ(DataCenter::instance().profile().get().ext_setting.lockImmediately, before.ext_setting.lockImmediately);
    EXPECT_EQ(DataCenter::instance().profile().get().ext_setting.blur, before.ext_setting.blur);
}

// A device with biometrics, answering as the case says.
class ScriptedBiometrics : public LocalAuthentication
{
public:
    QCoro::Task<bool> canCheckBiometrics() override { co_return supported; }
    QCoro::Task<bool> isDeviceSupported() override { co_return supported; }
    QCoro::Task<bool> authenticate(LocalAuthRequest request) override
    {
        // The request is noted before the failure or the answer, so a try that throws is counted
        // as well.
        requests.append(request);
        if (fails)
            throw LocalAuthError(LocalAuthErrorCode::notAvailable, QStringLiteral("no prompt"));
        co_return answer;
    }
    // By default the device has biometrics but refuses, so the first try below is a refusal
    // without further setup.
    bool supported = true;
    bool answer = false;
    bool fails = false;
    QList<LocalAuthRequest> requests;
};

TEST_F(SettingSecurityPanelTest, TheBiometricRowsShowOnlyWithBiometricsAndChangeOnlyAfterTheDeviceConfirms)
{
    // This desktop has none: the rows stay out.
    EXPECT_FALSE(panel->faceIdRow()->isVisibleTo(panel));
    EXPECT_FALSE(panel->faceIdFallbackRow()->isVisibleTo(panel));

    auto device = std::make_shared<ScriptedBiometrics>();
    PlatformRegistry::instance().registerPlugin(device);
    // The guard puts the unavailable version back even when an ASSERT leaves the test early, so
    // later tests don't meet this device.
    const auto restore = qScopeGuard(
        [] { PlatformRegistry::instance().registerPlugin(std::make_shared<UnavailableLocalAuthentication>()); });
    // Both values are fixed before the new panel is built: biometrics off, and the device password
    // allowed for when they are on.
    lock().setFaceIdEnable(false);
    lock().setFaceIdAllowDevicePassword(true);
    auto *withBiometrics = new SettingSecurityPanel;
    window.get()->layout()->addWidget(withBiometrics);
    // The device answers through coroutines, so the row appears some time after the panel is
    // built.
    ASSERT_TRUE(processEventsUntil([&] { return withBiometrics->faceIdRow()->isVisibleTo(withBiometrics); }));
    // The fallback row needs more than a device with biometrics: it stays out until they are
    // switched on.
    EXPECT_FALSE(withBiometrics->faceIdFallbackRow()->isVisibleTo(withBiometrics));

    awaitTask(withBiometrics->onFaceIdSwtich(true));
    EXPECT_FALSE(lock().faceIdEnable().get());
    // After a refusal the switch has to show off again, in line with the stored value.
    EXPECT_FALSE(withBiometrics->faceIdSwitch()->value());
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("验证失败"));
    ASSERT_EQ(device->requests.size(), 1);
    EXPECT_EQ(device->requests.first().title, QStringLiteral("请验证面部/指纹"));
    EXPECT_FALSE(device->requests.first().biometricOnly) << "the device password is allowed";

    device->fails = true;
    // The count is taken before the try, because the last message alone could not tell silence
    // from the same text shown twice.
    const qsizetype shown = toasts.messages.size();
    awaitTask(withBiometrics->onFaceIdSwtich(true));
    EXPECT_FALSE(lock().faceIdEnable().get());
    EXPECT_EQ(toasts.messages.size(), shown) << "an error says nothing";

    device->fails = false;
    device->answer = true;
    awaitTask(withBiometrics->onFaceIdSwtich(true));
    EXPECT_TRUE(lock().faceIdEnable().get());
    EXPECT_TRUE(withBiometrics->faceIdSwitch()->value());
    EXPECT_TRUE(withBiometrics->faceIdFallbackRow()->isVisibleTo(withBiometrics));
    // Turns the device password off, which makes the next request biometric only.
    QTest::keyClick(withBiometrics->faceIdFallbackSwitch(), Qt::Key_Space);
    EXPECT_FALSE(lock().faceIdAllowDevicePassword().get());
    awaitTask(withBiometrics->onFaceIdSwtich(false));
    // Switching off asks the device too. This request shows the new fallback choice: with the
    // password disallowed biometricOnly is true, where the first request had false.
    EXPECT_TRUE(device->requests.last().biometricOnly);
    EXPECT_FALSE(lock().faceIdEnable().get());
    // Puts back the value set at the start of the test, since the switch above changed it.
    lock().setFaceIdAllowDevicePassword(true);
}

} // namespace
