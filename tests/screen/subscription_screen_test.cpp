// The subscription screens as a real X server shows them inside the main
// window, light and dark: the page in both header modes as list and grid,
// the archived page, the editor (time-limited and permanent), the detail
// sheet of a renewing and of a stopped subscription, and the icon library.
// Each picture is kept under build/tests/screen for a person to look at.
#include "screen/screen_grab.h"

#include "app/pimo_app.h"
#include "common/clock.h"
#include "core/db/app_database.h"
#include "core/db/daos/asset_bean_dao.h"
#include "core/db/db.h"
#include "core/http/http_controller.h"
#include "features/functions/subscription/subscription_detail_sheet.h"
#include "features/functions/subscription/subscription_edit_page.h"
#include "features/functions/subscription/subscription_icon_sheet.h"
#include "features/functions/subscription/subscription_manager_controller.h"
#include "features/functions/subscription/subscription_manager_page.h"
#include "features/home/home_shell_controller.h"
#include "features/home/more/overview_more.h"
#include "support/fake_server.h"
#include "support/main_window_test.h"
#include "support/signed_in_user.h"
#include "support/test_environment.h"
#include "support/widget_actions.h"
#include "widgets/aside_scroll_area_item.h"
#include "widgets/zy_icon_button.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QTest>

#include <nlohmann/json.hpp>

namespace {

class SubscriptionScreenTest : public MainWindowTest, public ::testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        if (QGuiApplication::platformName() != QStringLiteral("xcb"))
            GTEST_SKIP() << "needs an X display (PIMO_TEST_PLATFORM=xcb, see scripts/test.sh)";
        useDarkProfile(GetParam());
        HttpController::instance().setBaseUrl(server.baseUrl());
        signInForTest(42);
        using Json = nlohmann::ordered_json;
        server.replyEnvelope(QStringLiteral("GET"), QStringLiteral("/common/subscription_icons"), QStringLiteral("ok"),
                             Json::array({Json {{"name", "Video+"}, {"icon", ""}, {"category", "游戏&娱乐"}},
                                          Json {{"name", "Notes"}, {"icon", ""}, {"category", "生产力"}},
                                          Json {{"name", "Music"}, {"icon", ""}, {"category", "游戏&娱乐"}}}));
        const QDateTime now = QDateTime::currentDateTime();
        const qint64 soon = now.addDays(3).toMSecsSinceEpoch();
        renewing_ = store(QStringLiteral("Video+"), 25, now.addMonths(-5),
                          R"({"type":0,"recycle":3,"auto":true,"category":"游戏&娱乐"})", QStringLiteral("家庭共享"));
        stopped_ = store(QStringLiteral("Cloud"), 6, now.addMonths(-8),
                         QStringLiteral(R"({"type":0,"recycle":3,"auto":true,"stopDate":%1,"category":"工具"})")
                             .arg(now.addDays(-20).toMSecsSinceEpoch()));
        store(QStringLiteral("Notes"), 98, now.addMonths(-2),
              QStringLiteral(R"({"type":0,"recycle":0,"endDate":%1,"category":"生产力"})").arg(soon));
        store(QStringLiteral("Editor"), 399, now.addYears(-1), R"({"type":1,"category":"生产力"})");
        store(QStringLiteral("Old"), 12, now.addYears(-2), R"({"type":1,"category":"工具"})", QString(), 1);
    }

    AssetBean store(const QString &name, double price, const QDateTime &date, const QString &extra,
                    const QString &remark = QString(), std::optional<qint64> del = std::nullopt)
    {
        AssetBean bean;
        bean.type = 3;
        bean.name = name;
        bean.unitPrice = price;
        bean.date = date;
        bean.extra = extra;
        bean.del = del;
        if (!remark.isEmpty())
            bean.remark = remark;
        bean.aid = dbInstance().dao<AssetBeanDao>().insertFn(bean);
        return bean;
    }

    QString pictureName(const QString &what) const
    {
        return QStringLiteral("subscription-") + what
            + (GetParam() ? QStringLiteral("-dark") : QStringLiteral("-light"));
    }

    void expectShown(QWidget *page, const QString &what)
    {
        ASSERT_NE(page, nullptr) << what.toStdString();
        ASSERT_TRUE(processEventsUntil([page] { return page->isVisible(); })) << what.toStdString();
        drainEvents();
        const QImage shown = grabShownWindow(app.get());
        keepPicture(shown, pictureName(what));
        const QImage painted = app->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRect area = deviceRect(shown, app.get(), QRect(page->mapTo(app.get(), QPoint(0, 0)), page->size()), 12);
        ASSERT_FALSE(area.isEmpty()) << what.toStdString();
        EXPECT_LT(differingShare(shown, painted, area), 0.02) << what.toStdString();
    }

    template<class Page> Page *waitFor() const
    {
        Page *found = nullptr;
        processEventsUntil([&] {
            for (Page *page : app->findChildren<Page *>()) {
                if (page->isVisible())
                    found = page;
            }
            return found != nullptr;
        });
        return found;
    }

    SubscriptionManagerPage *openList()
    {
        HomeShellController::find()->changeTab(Shell::AppPage::more);
        OverviewMore *more = nullptr;
        processEventsUntil([&] {
            more = app->findChild<OverviewMore *>(QStringLiteral("OverviewMore"));
            return more && more->isVisible();
        });
        if (!more)
            return nullptr;
        auto *entry = more->rail()->findChild<AsideScrollAreaItem *>(QStringLiteral("rail.subscriptionManager"));
        if (!entry)
            return nullptr;
        entry->setFocus(Qt::TabFocusReason);
        QTest::keyClick(entry, Qt::Key_Return);
        return waitFor<SubscriptionManagerPage>();
    }

    void closeWithEscape(QWidget *view)
    {
        if (view)
            QTest::keyClick(view, Qt::Key_Escape);
        drainEvents();
    }

    FakeServer server;
    AssetBean renewing_;
    AssetBean stopped_;
};

TEST_P(SubscriptionScreenTest, EverySubscriptionScreenShowsWhatItPaints)
{
    openMainWindow();
    app->resize(1300, 900);
    SubscriptionManagerPage *page = openList();
    ASSERT_NE(page, nullptr);
    processEventsUntil([&] { return page->controller().availables.get().size() == 4; });
    page->controller().viewType.set(1);
    drainEvents();
    expectShown(page, QStringLiteral("list-figures"));
    page->controller().viewType.set(0);
    drainEvents();
    page = waitFor<SubscriptionManagerPage>();
    expectShown(page, QStringLiteral("grid-figures"));
    clickCentre(page->modeButton());
    drainEvents();
    page = waitFor<SubscriptionManagerPage>();
    expectShown(page, QStringLiteral("grid-pie"));
    page->controller().viewType.set(1);
    drainEvents();
    page = waitFor<SubscriptionManagerPage>();
    expectShown(page, QStringLiteral("list-pie"));

    QCoro::Task<> archived = page->openArchived();
    expectShown(waitFor<ArchivedSubscriptionPage>(), QStringLiteral("archived"));
    closeWithEscape(waitFor<ArchivedSubscriptionPage>());

    QCoro::Task<> detail = SubscriptionDetailSheet::show(page, renewing_);
    expectShown(waitFor<SubscriptionDetailSheet>(), QStringLiteral("detail-renewing"));
    closeWithEscape(waitFor<SubscriptionDetailSheet>());
    QCoro::Task<> stoppedDetail = SubscriptionDetailSheet::show(page, stopped_);
    expectShown(waitFor<SubscriptionDetailSheet>(), QStringLiteral("detail-stopped"));
    closeWithEscape(waitFor<SubscriptionDetailSheet>());

    QCoro::Task<> editing = SubscriptionEditPage::open(page, renewing_);
    SubscriptionEditPage *editor = waitFor<SubscriptionEditPage>();
    expectShown(editor, QStringLiteral("editor-renewing"));
    ASSERT_NE(editor, nullptr);
    editor->controller()->setType(1);
    drainEvents();
    expectShown(editor, QStringLiteral("editor-permanent"));
    closeWithEscape(editor);

    QCoro::Task<> library = SubscriptionIconChooseSheet::show(page, {});
    auto *sheet = waitFor<SubscriptionIconChooseSheet>();
    ASSERT_NE(sheet, nullptr);
    processEventsUntil([&] { return !sheet->controller().library.get().isEmpty(); });
    expectShown(sheet, QStringLiteral("icon-library"));
    closeWithEscape(sheet);
    QCoro::Task<> blank = SubscriptionEditPage::open(page, std::nullopt);
    editor = waitFor<SubscriptionEditPage>();
    expectShown(editor, QStringLiteral("editor-new"));
    closeWithEscape(editor);
}

INSTANTIATE_TEST_SUITE_P(Appearance, SubscriptionScreenTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) { return info.param ? "dark" : "light"; });

} // namespace
