#include "app/toast_overlay.h"
#include "common/toast.h"

#include "support/manual_timer_source.h"
#include "support/test_environment.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

class ToastTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window_.resize(800, 600);
        button_ = new QPushButton(QStringLiteral("记一笔"), &window_);
        button_->setGeometry(350, 280, 100, 40);
        window_.show();
        setOverlayHost(&window_);
        drainEvents();
    }
    void TearDown() override { setOverlayHost(nullptr); }

    QStringList barTexts() const
    {
        QStringList texts;
        for (auto *label : window_.findChildren<QLabel *>(QStringLiteral("InfoBarMessage")))
            texts.append(label->text());
        return texts;
    }

    // Every bar has faded in fully and none has begun to leave.
    bool barsAtRest() const
    {
        for (auto *bar : window_.findChildren<QWidget *>(QStringLiteral("InfoBar"))) {
            const auto *opacity = qobject_cast<QGraphicsOpacityEffect *>(bar->graphicsEffect());
            if (!opacity || opacity->opacity() != 1.0)
                return false;
        }
        return true;
    }

    QWidget window_;
    QPushButton *button_ = nullptr;
};

} // namespace

TEST_F(ToastTest, EmptyMessageShowsNothingButStillClosesTheOverlay)
{
    showLoading(QStringLiteral("同步中"));
    EXPECT_TRUE(isLoadingShown());
    showToast(QString(), true);
    EXPECT_TRUE(barTexts().isEmpty());
    EXPECT_FALSE(isLoadingShown());

    showToast(QStringLiteral("保存成功"), true);
    showSuccessToast(QStringLiteral("已同步"));
    EXPECT_EQ(barTexts(), (QStringList {QStringLiteral("保存成功"), QStringLiteral("已同步")}));
}

TEST_F(ToastTest, BarsStackAtTheBottomCentreAndLeaveAfterTheirOwnTime)
{
    ScopedManualTimers timers;
    showToast(QStringLiteral("短"));
    showLongToast(QStringLiteral("长"));
    const auto bars = window_.findChildren<QWidget *>(QStringLiteral("InfoBar"));
    ASSERT_EQ(bars.size(), 2);
    for (QWidget *bar : bars) {
        EXPECT_EQ(bar->geometry().bottom() + 1, window_.height() - 24);
        EXPECT_NEAR(bar->geometry().center().x(), window_.width() / 2, 1);
    }
    // A 250 ms wait, then the fade-in (250 ms) and the display time, then
    // the fade-out. Just before its time is up a bar still rests fully shown.
    const QStringList both {QStringLiteral("短"), QStringLiteral("长")};
    timers.advance(250 + 250 + 2000 - 1);
    ASSERT_TRUE(processEventsUntil([&] { return barsAtRest(); }));
    EXPECT_EQ(barTexts(), both);
    timers.advance(1);
    ASSERT_TRUE(processEventsUntil([&] { return barTexts().size() == 1; }));
    EXPECT_EQ(barTexts(), QStringList {QStringLiteral("长")});
    timers.advance(1000 - 1);
    ASSERT_TRUE(processEventsUntil([&] { return barsAtRest(); }));
    EXPECT_EQ(barTexts(), QStringList {QStringLiteral("长")});
    timers.advance(1);
    ASSERT_TRUE(processEventsUntil([&] { return barTexts().isEmpty(); }));
}

TEST_F(ToastTest, LoadingOverlayBlocksClicksUntilHidden)
{
    QSignalSpy clicks(button_, &QPushButton::clicked);
    showLoading();
    showLoading(QStringLiteral("上传中"));
    QTest::mouseClick(window_.windowHandle(), Qt::LeftButton, {}, QPoint(400, 300));
    EXPECT_EQ(clicks.count(), 0);

    hideLoading();
    ASSERT_TRUE(processEventsUntil([] { return !isLoadingShown(); }));
    drainEvents();
    ASSERT_TRUE(processEventsUntil([&] {
        auto *overlay = window_.findChild<QWidget *>(QStringLiteral("LoadingOverlay"));
        return overlay && !overlay->isVisible();
    }));
    QTest::mouseClick(window_.windowHandle(), Qt::LeftButton, {}, QPoint(400, 300));
    EXPECT_EQ(clicks.count(), 1);
}

TEST_F(ToastTest, TheOverlaysCancelCallsTheWorksWayOutOnceAndHidingDropsIt)
{
    int cancelled = 0;
    // Without a way out Escape does nothing.
    showLoading(QStringLiteral("正在恢复数据"));
    auto *overlay = window_.findChild<QWidget *>(QStringLiteral("LoadingOverlay"));
    ASSERT_NE(overlay, nullptr);
    QTest::keyClick(overlay, Qt::Key_Escape);
    EXPECT_TRUE(isLoadingShown());

    setLoadingCancel([&] { ++cancelled; });
    EXPECT_TRUE(isLoadingCancellable());
    QTest::keyClick(overlay, Qt::Key_Escape);
    QTest::keyClick(overlay, Qt::Key_Escape);
    EXPECT_EQ(cancelled, 1);

    // The button sits at the foot of the box in the middle of the window.
    setLoadingCancel([&] { ++cancelled; });
    bool clicked = false;
    for (int y = 300; y < 420 && !clicked; y += 4) {
        QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(400, y));
        clicked = cancelled == 2;
    }
    EXPECT_TRUE(clicked);

    setLoadingCancel([&] { ++cancelled; });
    hideLoading();
    EXPECT_FALSE(isLoadingCancellable());
    cancelLoading();
    EXPECT_EQ(cancelled, 2);
}

TEST_F(ToastTest, AnOverlayShownAgainWhileItFadesOutStillHidesAndLetsClicksThrough)
{
    QSignalSpy clicks(button_, &QPushButton::clicked);
    auto *overlay = [&] {
        // One step hides it and the next shows it at once, as a page's
        // capture and then its upload do; the fade-out is still running.
        const LoadingGuard capturing;
        return window_.findChild<QWidget *>(QStringLiteral("LoadingOverlay"));
    }();
    ASSERT_NE(overlay, nullptr);
    {
        LoadingGuard uploading(QStringLiteral("上传中"));
        EXPECT_TRUE(isLoadingShown());
        // A failure ends it early; the end of the scope hides nothing more.
        uploading.hide();
        EXPECT_FALSE(uploading.isShowing());
    }
    ASSERT_TRUE(processEventsUntil([&] { return !overlay->isVisible(); }));
    EXPECT_FALSE(isLoadingShown());
    QTest::mouseClick(window_.windowHandle(), Qt::LeftButton, {}, QPoint(400, 300));
    EXPECT_EQ(clicks.count(), 1);

    // A coroutine that throws past its guard leaves no overlay either.
    try {
        const LoadingGuard failing;
        throw std::runtime_error("the upload failed");
    } catch (const std::runtime_error &) {
    }
    ASSERT_TRUE(processEventsUntil([&] { return !overlay->isVisible(); }));
}

TEST_F(ToastTest, ANoticeWithAButtonRunsItOnceAndCloses)
{
    int pressed = 0;
    showSuccessToast(QStringLiteral("已保存到: /home/a.xlsx"),
                     ToastAction {QStringLiteral("打开所在文件夹"), [&] { ++pressed; }});
    EXPECT_EQ(barTexts(), QStringList {QStringLiteral("已保存到: /home/a.xlsx")});
    auto *button = window_.findChild<QToolButton *>(QStringLiteral("InfoBarAction"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QStringLiteral("打开所在文件夹"));
    // Pressed once the notice is fully shown, as a person reads it first.
    ASSERT_TRUE(processEventsUntil([&] { return barsAtRest(); }));
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(pressed, 1);
    ASSERT_TRUE(processEventsUntil([&] { return barTexts().isEmpty(); }));
}
