// The theme demos: the accounts head counts as the accounts page does, the
// user centre names the user, the saving card never shows an amount, and a
// demo at half the scale is the same picture at half the size. The user head
// view's badge follows the server configuration and its avatar leads to the
// login or the account page.
#include "features/functions/theme_share/theme_demo_views.h"
#include "features/functions/theme_share/user_head_view.h"

#include "app/app_navigator.h"
#include "app/app_pages.h"
#include "app/app_theme.h"
#include "app/data_center.h"
#include "app/version_check.h"
#include "app/zy_context_extensions.h"
#include "common/color_ext.h"
#include "common/num_extension.h"
#include "core/managers/cash_manager.h"
#include "core/managers/kv_manager.h"
#include "features/settings/account/user_page_openers.h"
#include "support/await_task.h"
#include "support/fake_server.h"
#include "support/manager_test_support.h"
#include "support/manual_timer_source.h"
#include "support/signed_in_user.h"
#include "support/test_environment.h"
#include "widgets/image_loader.h"

#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

namespace {

CashStatistics seededStatistics()
{
    CashStatistics statistics;
    statistics.posAmount = 1000;
    statistics.negAmount = 100;
    statistics.installmentAmount = 50;
    statistics.bnplAmount = 20;
    statistics.loanIn = 30;
    statistics.loanOut = 200;
    statistics.unreimbursed = 40;
    return statistics;
}

// How far two pictures of one size differ, as the mean distance of their
// pixels' channels (0 to 255).
double meanDifference(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return 255;
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y);
            const QColor q = b.pixelColor(x, y);
            sum += std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) + std::abs(p.blue() - q.blue());
        }
    return sum / (3.0 * a.width() * a.height());
}

class ThemeDemoViewsTest : public ManagerDatabaseTest
{
protected:
    void SetUp() override
    {
        ManagerDatabaseTest::SetUp();
        awaitTask(KVManager::instance().init());
        awaitTask(CashManager::instance().init());
        drainEvents();
    }
    void TearDown() override
    {
        userPageOpeners().profile = {};
        DataCenter::instance().versionCheck().appConfig().set(std::nullopt);
        ManagerDatabaseTest::TearDown();
    }
};

TEST_F(ThemeDemoViewsTest, TheAccountsHeadCountsTheUnreimbursedAsTheAccountsPageDoes)
{
    ScopedManualTimers timers;
    CashManager &manager = CashManager::instance();
    // Nothing stored: the accounts count the unreimbursed amount, so does the
    // preview (it used to read the absent switch as off).
    ASSERT_FALSE(KVManager::instance().contain(QStringLiteral("kv_unbaoxiao_reckon_to_cash")));
    ASSERT_TRUE(manager.unbaoxiaoReckonToCash().get());
    manager.statistics().set(seededStatistics());
    const struct
    {
        std::optional<bool> stored;
        double net, assets, debts;
    } cases[] = {
        // 1000 − (100 + 50 + 20) + 200 − 30 (+ 40)
        {std::nullopt, 1040, 1240, 200},
        {true, 1040, 1240, 200},
        {false, 1000, 1200, 200},
    };
    for (const auto &row : cases) {
        if (row.stored)
            awaitTask(KVManager::instance().write(QStringLiteral("kv_unbaoxiao_reckon_to_cash"), *row.stored));
        processEventsUntil([&] { return manager.unbaoxiaoReckonToCash().get() == row.stored.value_or(true); });
        manager.statistics().set(seededStatistics());
        const CashDemo::Figures figures = CashDemo::figures();
        EXPECT_DOUBLE_EQ(figures.net, row.net) << row.stored.value_or(-1);
        EXPECT_DOUBLE_EQ(figures.assets, row.assets);
        EXPECT_DOUBLE_EQ(figures.debts, row.debts);
        CashDemo shown(std::nullopt, std::nullopt, false, 1);
        EXPECT_EQ(shown.netText(), NumExtension::numCurrencyWithCode(row.net));
        EXPECT_EQ(shown.totalAssetsText(), NumExtension::numCurrencyWithCode(row.assets));
        CashDemo hidden(std::nullopt, std::nullopt, true, 1);
        for (const QString &text : {hidden.netText(), hidden.totalAssetsText(), hidden.totalDebtsText()})
            EXPECT_EQ(text, QStringLiteral("＊＊＊＊"));
    }

    // Without its own colour and cover the demo takes the accounts page's.
    CashDemo plain(std::nullopt, std::nullopt, false, 1);
    EXPECT_EQ(plain.textColor(), DataCenter::instance().cashColor());
    EXPECT_EQ(plain.cover(), std::nullopt);
    CashDemo themed(QStringLiteral("https://pics.example/cash.png"), QColor(Qt::yellow), false, 1);
    EXPECT_EQ(themed.textColor(), QColor(Qt::yellow));
    EXPECT_EQ(themed.cover(), std::optional<QString>(QStringLiteral("https://pics.example/cash.png")));
    // A theme's cover is a web picture or nothing.
    CashDemo local(QStringLiteral("file:cash.png"), std::nullopt, false, 1);
    EXPECT_EQ(local.cover(), std::nullopt);
}

TEST_F(ThemeDemoViewsTest, AtHalfTheScaleADemoIsTheSamePictureAtHalfTheSize)
{
    ScopedManualTimers timers;
    CashManager::instance().statistics().set(seededStatistics());
    const auto render = [](DemoBase &demo, int width) {
        demo.resize(width, demo.heightForWidth(width));
        return demo.grab().toImage().convertToFormat(QImage::Format_RGB32);
    };
    CashDemo full(std::nullopt, QColor(Qt::white), false, 1.0);
    CashDemo half(std::nullopt, QColor(Qt::white), false, 0.5);
    EXPECT_EQ(full.heightForWidth(600), 200) << "three times as wide as high";
    const QImage big = render(full, 600);
    const QImage small = render(half, 300);
    EXPECT_EQ(half.contentSize(), QSize(600, 200)) << "laid out as on the full page";
    EXPECT_EQ(small.size(), QSize(300, 100));
    const QImage shrunk = big.scaled(small.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    EXPECT_LT(meanDifference(shrunk, small), 12.0);
    // And it is not just the background: the text is there at both sizes.
    CashDemo bare(std::nullopt, QColor(Qt::white), true, 0.5);
    EXPECT_GT(meanDifference(render(bare, 300), small), 0.05);

    SavingDemo saving(std::nullopt, 0.5);
    EXPECT_EQ(saving.heightForWidth(300), 100);
    EXPECT_EQ(saving.cover(), std::nullopt);
    SavingDemo themedSaving(QStringLiteral("https://pics.example/s.png"), 0.5);
    EXPECT_EQ(themedSaving.cover(), std::optional<QString>(QStringLiteral("https://pics.example/s.png")));
}

TEST_F(ThemeDemoViewsTest, ACoverThatCannotBeHadShowsTheBrokenPictureMark)
{
    // An https address whose host answers no TLS: the load fails for good.
    FakeServer server;
    const QString cover
        = server.baseUrl().replace(QStringLiteral("http://"), QStringLiteral("https://")) + QStringLiteral("/gone.png");
    ImageLoader::instance().clear();
    const auto painted = [](DemoBase &demo) {
        demo.resize(360, demo.heightForWidth(360));
        return demo.grab().toImage().convertToFormat(QImage::Format_RGB32);
    };
    SavingDemo plain(std::nullopt, 1);
    SavingDemo broken(cover, 1);
    ASSERT_EQ(broken.cover(), std::optional<QString>(cover));
    painted(broken);
    const ImageSource source = AppNetworkImageProvider::source(cover, 3);
    ASSERT_TRUE(processEventsUntil([&] { return ImageLoader::instance().state(source) == ImageLoadState::failed; }));
    QImage mark(360, 120, QImage::Format_RGB32);
    mark.fill(Qt::white);
    {
        QPainter painter(&mark);
        ImageLoader::instance().paint(painter, QRectF(mark.rect()),
                                      {ImageSource::Kind::asset, QStringLiteral("assets/images/picture_break.png")},
                                      ImageFit::cover);
    }
    const QImage shown = painted(broken);
    EXPECT_LT(meanDifference(shown, mark), meanDifference(painted(plain), mark) / 2)
        << "the broken mark, not the settings background";

    UserCenterDemo user(cover, 1);
    user.resize(360, 180);
    user.grab();
    ASSERT_TRUE(user.head()->values().coverImage.has_value());
    EXPECT_EQ(user.head()->values().coverImage->location, cover);
    ImageLoader::instance().clear();
}

TEST_F(ThemeDemoViewsTest, TheUserCentreNamesTheUserOrTheProduct)
{
    signInForTest(0);
    EXPECT_EQ(UserCenterDemo::nameText(), QStringLiteral("栗朵记账"));
    {
        UserCenterDemo demo(std::nullopt, 1);
        demo.resize(360, 180);
        demo.grab();
        EXPECT_EQ(demo.head()->values().avatarImage.location, QStringLiteral("assets/images/icon.png"));
        EXPECT_FALSE(demo.head()->values().coverImage.has_value());
    }
    signInForTest(77);
    ProfileBean profile = DataCenter::instance().profile().get();
    profile.nickname = QString();
    DataCenter::instance().profile().set(profile);
    EXPECT_EQ(UserCenterDemo::nameText(), QStringLiteral("昵称未设置"));
    profile.nickname = QStringLiteral("小栗");
    profile.avatar = QStringLiteral("https://pics.example/me.png");
    DataCenter::instance().profile().set(profile);
    UserCenterDemo demo(QStringLiteral("https://pics.example/cover.png"), 0.5);
    demo.resize(180, 90);
    demo.grab();
    const UserHeadView::Values &values = demo.head()->values();
    EXPECT_EQ(values.name, QStringLiteral("小栗"));
    EXPECT_EQ(values.avatarImage.location, QStringLiteral("https://pics.example/me.png"));
    ASSERT_TRUE(values.coverImage.has_value());
    EXPECT_EQ(values.coverImage->location, QStringLiteral("https://pics.example/cover.png"));
    EXPECT_EQ(values.textColor, QColor(Qt::white)) << "white over a cover";
    signInForTest(0);
}

TEST_F(ThemeDemoViewsTest, TheHeadsBadgeFollowsTheConfigurationAndItsGradientTheAppearance)
{
    UserHeadView head(UserHeadView::Values {{}, std::nullopt, QStringLiteral("小栗"), 12, Qt::white});
    EXPECT_EQ(UserHeadView::announceCount(), 0) << "no configuration yet";
    EXPECT_EQ(head.daysText(), QStringLiteral("记账第12天"));
    AppConfig config;
    config.announce = 3;
    DataCenter::instance().versionCheck().appConfig().set(config);
    EXPECT_EQ(UserHeadView::announceCount(), 3);
    config.announce = 0;
    DataCenter::instance().versionCheck().appConfig().set(config);
    EXPECT_EQ(UserHeadView::announceCount(), 0);

    ZyContextExtensions::setPlaceDark(&head, true);
    EXPECT_EQ(head.gradientTop(), ZyContextExtensions::pageBackgroundColor());
    EXPECT_EQ(head.gradientBottom(), ColorExt::withSafeOpacity(ZyContextExtensions::pageBackgroundColor(), 0.7));
    ZyContextExtensions::setPlaceDark(&head, false);
    EXPECT_EQ(head.gradientTop(), AppTheme::instance().tintColor());
}

TEST_F(ThemeDemoViewsTest, TheAvatarLeadsToTheLoginOrTheAccountPage)
{
    int opened = 0;
    QList<AppRoute> routes {{AppPages::kHome, [] { return new QWidget; }, {}},
                            {AppPages::kLogin, [] { return new QWidget; }, {}}};
    AppNavigator navigator(routes);
    AppNavigator::setGlobal(&navigator);
    navigator.offAllNamed(AppPages::kHome);
    UserHeadView head(UserHeadView::Values {{}, std::nullopt, QStringLiteral("小栗"), 1, Qt::white});
    head.resize(360, UserHeadView::kHeight);
    head.show();

    signInForTest(0);
    QTest::mouseClick(&head, Qt::LeftButton, {}, head.avatarRect().center().toPoint());
    EXPECT_EQ(navigator.currentRoute(), AppPages::kLogin);
    // On the login page already: nothing more is pushed.
    QTest::mouseClick(&head, Qt::LeftButton, {}, head.avatarRect().center().toPoint());
    EXPECT_EQ(navigator.routeStack().size(), 2);

    // Signed in: the account page through its opener; without one a tap
    // changes nothing.
    signInForTest(77);
    head.setFocus(Qt::TabFocusReason);
    QTest::keyClick(&head, Qt::Key_Return);
    EXPECT_EQ(navigator.routeStack().size(), 2);
    userPageOpeners().profile = [&opened](QWidget *) -> QCoro::Task<> {
        ++opened;
        co_return;
    };
    QTest::mouseClick(&head, Qt::LeftButton, {}, head.avatarRect().center().toPoint());
    EXPECT_EQ(opened, 1);
    // The corner buttons are pictures only.
    QTest::mouseClick(&head, Qt::LeftButton, {}, head.messageButtonRect().center().toPoint());
    QTest::mouseClick(&head, Qt::LeftButton, {}, head.settingButtonRect().center().toPoint());
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(navigator.routeStack().size(), 2);
    signInForTest(0);
    AppNavigator::setGlobal(nullptr);
}

} // namespace
