/*
 * Checks when the wrapper around the application's content blurs, locks and returns, and what its
 * lock screen and help layer offer. The tests pass window and lifecycle events to a
 * SecureApplication and read the effect from the SecureApplicationController they share with it.
 * The fixed clock dates unlocks and absences, while the manual timers run the delays, so each test
 * moves the one its rule depends on. The codes belong to a process-wide lock, which the fixture
 * empties before and after each test.
 */
#include "features/settings/lock/secure_application.h"

#include "app/app_lock.h"
#include "app/data_center.h"
#include "app/secure_application_controller.h"
#include "app/version_check.h"
#include "common/clock.h"
#include "common/toast.h"
#include "core/beans/app_config.h"
#include "features/settings/lock/pin_code_page.h"
#include "platform/key_value_store.h"
#include "platform/platform_registry.h"
#include "platform/standard_directories.h"
#include "platform/url_launcher.h"
#include "support/manual_timer_source.h"
#include "support/recording_toasts.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace {

// The clock starts here, and the times in the tests are given as offsets from it.
const QDateTime kWrapperStart(QDate(2026, 6, 1), QTime(10, 0));

// Takes the place of the real launcher and opens nothing. An address is recorded before the answer
// is given, so opened also holds those whose launch was made to fail through answer.
class RecordingUrlLauncher : public UrlLauncher
{
public:
    bool isAvailable() const override { return true; }
    bool launchUrl(const QUrl &url) override
    {
        opened.append(url);
        return answer;
    }
    QList<QUrl> opened;
    bool answer = true;
};

class SecureApplicationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        KeyValueStore::instance().open(applicationFolderPath());
        setToastPresenter(&toasts);
        // An empty code means that none is set; a test that needs one sets it before its lock
        // screen appears.
        lock().setPinCode(QString());
        lock().setGestureCode(QString());
        lock().setFaceIdEnable(false);
    }
    void TearDown() override
    {
        // The wrapper goes first, while the codes and the toast presenter it may still use are in
        // place.
        wrapper.reset();
        lock().setPinCode(QString());
        lock().setGestureCode(QString());
        setToastPresenter(nullptr);
        // One test registers a recording launcher. Putting the Qt one back here works even if that
        // test ended early.
        PlatformRegistry::instance().registerPlugin(std::make_shared<QtUrlLauncher>());
    }
    static AppLock &lock() { return DataCenter::instance().lock(); }

    // Called by the tests and not by SetUp, so that a test can first bring the controller and the
    // codes into the state it needs.
    void makeWrapper()
    {
        auto *content = new QWidget;
        field = new QLineEdit(content);
        wrapper = std::make_unique<SecureApplication>(content, controller);
        wrapper->resize(800, 600);
        wrapper->show();
    }

    // The order of the members matters: they are destroyed from the last to the first, so the
    // wrapper goes before the controller it was given, and both go before the clock and the
    // timers.
    ScopedFixedClock clock {kWrapperStart};
    ScopedManualTimers timers;
    RecordingToasts toasts;
    SecureApplicationController controller;
    std::unique_ptr<SecureApplication> wrapper;
    QLineEdit *field = nullptr;
};

// The controller is secured and its blur setting is on, so every event below would have an effect
// if it were not paused.
TEST_F(SecureApplicationTest, NothingHappensWhilePaused)
{
    controller.secure();
    controller.setSecureBlur(true);
    makeWrapper();
    controller.pause();
    wrapper->onWindowMinimize();
    wrapper->onWindowBlur();
    wrapper->onWindowFocus();
    for (const auto state : {SecureApplication::Lifecycle::inactive, SecureApplication::Lifecycle::hidden,
                             SecureApplication::Lifecycle::paused, SecureApplication::Lifecycle::resumed})
        wrapper->onLifecycleChanged(state);
    // Two minutes is longer than the blur delay and the background minute, so nothing was merely
    // put off.
    timers.advance(120'000);
    EXPECT_FALSE(controller.locked());
    EXPECT_FALSE(controller.blured());
    EXPECT_EQ(controller.pausedAt(), 0);
}

TEST_F(SecureApplicationTest, LosingTheFocusBlursAfterAQuarterSecondOnlyWithTheSettingOrALock)
{
    struct Case
    {
        const char *what;
        bool secured;
        bool secureBlur;
        bool blurs;
    };
    const Case cases[] = {
        {"neither", false, false, false},
        {"the blur setting", false, true, true},
        {"a lock", true, false, true},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.what);
        SecureApplicationController local;
        if (test.secured)
            local.secure();
        local.setSecureBlur(test.secureBlur);
        auto *content = new QWidget;
        SecureApplication view(content, local);
        view.onWindowBlur();
        // 249 ms and then one more pins the delay to exactly 250 ms.
        timers.advance(249);
        EXPECT_FALSE(local.blured());
        timers.advance(1);
        EXPECT_EQ(local.blured(), test.blurs);
        EXPECT_FALSE(local.locked()) << "losing the focus never locks";
        // The veil is taken away so that the inactive event starts from a clear state and has to
        // blur by itself.
        local.closeBlur();
        view.onLifecycleChanged(SecureApplication::Lifecycle::inactive);
        EXPECT_EQ(local.blured(), test.blurs) << "inactive blurs at once";
        local.closeBlur();
    }
}

TEST_F(SecureApplicationTest, MinimisingRecordsOneAbsenceAndLocksByTheGraceRules)
{
    // Locking and unlocking sets the moment of the unlock to the start of the clock. Minimising
    // ten seconds later falls within the grace minute, so the window stays open and a background
    // timer takes over.
    controller.secure();
    controller.lock(true);
    controller.unlock(); // unlocked at the start
    makeWrapper();
    clock.set(kWrapperStart.addSecs(10));
    wrapper->onWindowMinimize();
    EXPECT_FALSE(controller.locked()) << "within the grace minute";
    EXPECT_EQ(controller.pausedAt(), kWrapperStart.addSecs(10).toMSecsSinceEpoch());
    EXPECT_TRUE(controller.unlockedAtPause());
    EXPECT_TRUE(controller.hasBackgroundLockTimer());
    clock.set(kWrapperStart.addSecs(20));
    wrapper->onWindowMinimize();
    EXPECT_EQ(controller.pausedAt(), kWrapperStart.addSecs(10).toMSecsSinceEpoch()) << "one record per absence";
    // Only the timers move here. The clock still stands at twenty seconds, so it is the background
    // timer that locks, not a new look at the time.
    timers.advance(60'000);
    EXPECT_TRUE(controller.locked()) << "the background minute ran out";
    EXPECT_TRUE(wrapper->showLocked());
    EXPECT_FALSE(wrapper->content()->isEnabled()) << "the content takes no input while locked";

    // Back again: it stays locked and the resume runs once, 32 ms after the
    // last of the focus events.
    wrapper->onWindowFocus();
    timers.advance(20);
    wrapper->onLifecycleChanged(SecureApplication::Lifecycle::resumed);
    timers.advance(20);
    wrapper->onWindowFocus();
    // Every focus event starts the 32 ms again. The events come at 0, 20 and 40 ms, which makes
    // the resume due at 72: nothing at 71, done at 72. Counted from the first event it would have
    // run at 32.
    timers.advance(31);
    EXPECT_NE(controller.pausedAt(), 0) << "no resume yet";
    timers.advance(1);
    // Zero stands for no absence on record, so the next minimising can write a new one.
    EXPECT_EQ(controller.pausedAt(), 0);
    EXPECT_TRUE(controller.locked()) << "coming back never unlocks";
    EXPECT_FALSE(controller.blured()) << "the resume lifts the veil; the lock screen stays";
}

// A record of an absence whose return went unseen must not keep the next
// minimised window open.
TEST_F(SecureApplicationTest, AnOldAbsenceRecordDoesNotStopALockAtOnce)
{
    controller.secure();
    controller.lock(true);
    controller.unlock();
    makeWrapper();
    // Leaves a record as if an earlier absence had never been closed, dated five seconds before
    // the clock's start.
    controller.setPausedAt(kWrapperStart.addSecs(-5).toMSecsSinceEpoch());
    // With this set the grace minute does not apply, although the unlock has only just happened.
    controller.setLockImmediately(true);
    wrapper->onWindowMinimize();
    EXPECT_TRUE(controller.locked());
    EXPECT_EQ(controller.pausedAt(), kWrapperStart.addSecs(-5).toMSecsSinceEpoch()) << "still one record";
}

TEST_F(SecureApplicationTest, TheVeilIsFullAtOnceAndFadesInFourHundredMilliseconds)
{
    controller.secure();
    makeWrapper();
    controller.lock(true);
    EXPECT_DOUBLE_EQ(wrapper->blurValue(), 1.0);
    controller.unlock();
    // Half of the fade. The checks only ask for a value between the ends, so the shape of the
    // curve stays free.
    timers.advance(200);
    EXPECT_GT(wrapper->blurValue(), 0.0);
    EXPECT_LT(wrapper->blurValue(), 1.0);
    timers.advance(200);
    EXPECT_DOUBLE_EQ(wrapper->blurValue(), 0.0);
    EXPECT_FALSE(wrapper->showLocked());
    EXPECT_TRUE(wrapper->content()->isEnabled());
}

// With both codes set the gesture pad comes first and can be switched to the PIN. With neither
// there is no code page, and the biometrics button stands alone; that follows from the missing
// codes, since the fixture has face recognition turned off.
TEST_F(SecureApplicationTest, TheLockScreenTakesTheFormOfTheCodesSet)
{
    struct Case
    {
        const char *what;
        bool pin;
        bool gesture;
        bool biometricsButton;
        bool startsWithGesture;
        bool canSwitch;
    };
    const Case cases[] = {
        {"PIN only", true, false, false, false, false},
        {"gesture only", false, true, false, true, false},
        {"both", true, true, false, true, true},
        {"biometrics only", false, false, true, false, false},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.what);
        lock().setPinCode(test.pin ? QStringLiteral("1234") : QString());
        lock().setGestureCode(test.gesture ? QStringLiteral("[0, 1, 2, 5]") : QString());
        // A new controller for each row, so that every lock screen is built for the codes just
        // set.
        SecureApplicationController local;
        local.secure();
        SecureApplication view(new QWidget, local);
        local.lock(true);
        ASSERT_TRUE(view.lockScreen());
        auto *page = view.lockScreen()->findChild<PinCodePage *>();
        auto *biometrics = view.lockScreen()->findChild<QPushButton *>(QStringLiteral("secureLockBiometrics"));
        EXPECT_EQ(biometrics != nullptr, test.biometricsButton);
        EXPECT_EQ(page != nullptr, !test.biometricsButton);
        if (page) {
            EXPECT_EQ(page->isGestureMode(), test.startsWithGesture);
            EXPECT_EQ(page->findChild<QPushButton *>(QStringLiteral("pinSwitch")) != nullptr, test.canSwitch);
        }
        // The way to the help has to be there in every form, with or without a code page.
        EXPECT_TRUE(view.lockScreen()->findChild<QPushButton *>(QStringLiteral("secureLockForgot")));
    }
}

TEST_F(SecureApplicationTest, ARightPinUnlocksAndGivesTheFocusBack)
{
    lock().setPinCode(QStringLiteral("2580"));
    controller.secure();
    makeWrapper();
    field->setFocus();
    QApplication::setActiveWindow(wrapper.get());
    controller.lock(true);
    auto *page = wrapper->lockScreen()->findChild<PinCodePage *>();
    ASSERT_TRUE(page);
    for (const int digit : {2, 5, 8, 0})
        page->onCodeTap(digit);
    // The check need not be finished when the last tap returns, so the event loop runs until the
    // lock opens.
    QTRY_VERIFY(!controller.locked());
    EXPECT_FALSE(wrapper->showLocked());
    EXPECT_TRUE(field->isEnabled());
}

TEST_F(SecureApplicationTest, TheHelpLayerCopiesTheSupportTextAndOpensOnlyWebAddresses)
{
    lock().setPinCode(QStringLiteral("1234"));
    controller.secure();
    makeWrapper();
    controller.lock(true);
    wrapper->toggleHelp();
    ASSERT_TRUE(wrapper->helpLayer());
    wrapper->helpLayer()->copySupportText();
    // The copied text has to name this installation by its uuid and must not give away the PIN set
    // above.
    const QString support = QGuiApplication::clipboard()->text();
    EXPECT_TRUE(support.contains(DataCenter::instance().localUuid()));
    EXPECT_FALSE(support.contains(QStringLiteral("1234")));
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("已复制加密信息到剪贴板"));

    controller.unlock();
    EXPECT_TRUE(wrapper->showHelp()) << "an unlock leaves the help layer until it is closed";
    wrapper->toggleHelp();
    EXPECT_FALSE(wrapper->showHelp());

    const struct
    {
        const char *configured;
        const char *opened;
    } cases[] = {{"", nullptr},          {"abc", nullptr},       {"ftp://x", nullptr},
                 {"https://", nullptr},  {" https://x ", "https://x"}, {"http://kf.example/a?b=1", "http://kf.example/a?b=1"}};
    for (const auto &test : cases) {
        SCOPED_TRACE(test.configured);
        const std::optional<QUrl> url = ForgetHelpWidget::wechatServiceUrl(QString::fromUtf8(test.configured));
        EXPECT_EQ(url.has_value(), test.opened != nullptr);
        if (test.opened)
            EXPECT_EQ(url->toString(), QString::fromUtf8(test.opened));
    }

    auto launcher = std::make_shared<RecordingUrlLauncher>();
    PlatformRegistry::instance().registerPlugin(launcher);
    Observable<std::optional<AppConfig>> &config = DataCenter::instance().versionCheck().appConfig();
    // The configuration is shared by the whole process, so the value found here is put back at the
    // end.
    const std::optional<AppConfig> before = config.get();
    // Made once, before the configuration changes, so each call below has to read the address
    // afresh.
    ForgetHelpWidget help({});
    config.replace(AppConfig::fromJson(nlohmann::ordered_json {{"wechat_service", "ftp://x"}}));
    help.openWechatService();
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("桌面端无法唤起微信，请使用手机应用联系客服"));
    config.replace(AppConfig::fromJson(nlohmann::ordered_json {{"wechat_service", "https://kf.example/chat"}}));
    help.openWechatService();
    // A single entry, which also shows that the ftp address was turned down before it reached the
    // launcher.
    EXPECT_EQ(launcher->opened, QList<QUrl> {QUrl(QStringLiteral("https://kf.example/chat"))});
    // Now the address is good but the launch fails, which has a message of its own.
    launcher->answer = false;
    help.openWechatService();
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("无法打开客服链接"));
    config.replace(before);
}

TEST_F(SecureApplicationTest, AHiddenWindowCountsAsTheApplicationHidden)
{
    controller.secure();
    controller.lock(true);
    controller.unlock(); // unlocked at the start
    QWidget top;
    // The view is a child of the window, and it is the window that gets hidden, so the wrapper has
    // to notice what happens to the window around it.
    auto *view = new SecureApplication(new QWidget, controller, &top);
    top.resize(400, 300);
    view->resize(400, 300);
    top.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&top));
    // Ninety seconds after the unlock the grace minute is over, so hiding locks at once, without
    // any timer being advanced.
    clock.set(kWrapperStart.addSecs(90));
    top.hide();
    EXPECT_TRUE(controller.locked()) << "hidden a minute and a half after the unlock";
    EXPECT_EQ(controller.pausedAt(), kWrapperStart.addSecs(90).toMSecsSinceEpoch());
}

} // namespace
