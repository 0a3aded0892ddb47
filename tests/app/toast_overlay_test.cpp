#include "app/toast_overlay.h"

#include "support/test_environment.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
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
    showToast(QStringLiteral("短"));
    showLongToast(QStringLiteral("长"));
    const auto bars = window_.findChildren<QWidget *>(QStringLiteral("InfoBar"));
    ASSERT_EQ(bars.size(), 2);
    for (QWidget *bar : bars) {
        EXPECT_EQ(bar->geometry().bottom() + 1, window_.height() - 24);
        EXPECT_NEAR(bar->geometry().center().x(), window_.width() / 2, 1);
    }
    // 250 ms wait, 250 ms fade-in, the display time, 250 ms fade-out.
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(processEventsUntil([&] { return barTexts().size() == 1; }, std::chrono::milliseconds(4000)));
    EXPECT_GE(clock.elapsed(), 2600);
    EXPECT_EQ(barTexts(), QStringList {QStringLiteral("长")});
    ASSERT_TRUE(processEventsUntil([&] { return barTexts().isEmpty(); }, std::chrono::milliseconds(2000)));
    EXPECT_GE(clock.elapsed(), 3600);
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
