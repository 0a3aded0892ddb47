// The subscription screens as a real X server shows them inside the main
// window, light and dark: the page in both header modes as list and grid,
// the archived page, the editor (time-limited and permanent), the detail
// sheet of a renewing and of a stopped subscription, and the icon library.
// Each picture is kept under build/tests/screen for a person to look at.
#include "screen/appearance_screen_test.h"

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

// Stores five subscriptions as asset rows, points the HTTP layer at a fake server that answers the
// icon request, and has one test picture the subscription pages and sheets over them. SetUp keeps
// two of the rows, renewing_ and stopped_, for the detail sheets and the editor. The test switches
// view type and header mode on the one manager page, then opens the other pages and sheets from
// it, closing each with Escape before the next. The fake reply and the rows must be in place
// before the main window opens.
class SubscriptionScreenTest : public AppearanceScreenTest
{
protected:
    void SetUp() override
    {
        AppearanceScreenTest::SetUp();
        if (IsSkipped())
            return;
        // Set before anything is requested, so that the icon library is fetched from the fake
        // server and not from a real one.
        HttpController::instance().setBaseUrl(server.baseUrl());
        signInForTest(42);
        using Json = nlohmann::ordered_json;
        // Three icons in two categories, so the library has one category with two icons and one
        // with a single icon.
        server.replyEnvelope(QStringLiteral("GET"), QStringLiteral("/common/subscription_icons"), QStringLiteral("ok"),
                             Json::array({Json {{"name", "Video+"}, {"icon", ""}, {"category", "游戏&娱乐"}},
                                          Json {{"name", "Notes"}, {"icon", ""}, {"category", "生产力"}},
                                          Json {{"name", "Music"}, {"icon", ""}, {"category", "游戏&娱乐"}}}));
        // All dates are counted from the present moment, so a subscription due in three days is
        // still due in three days whenever the test runs.
        const QDateTime now = QDateTime::currentDateTime();
        const qint64 soon = now.addDays(3).toMSecsSinceEpoch();
        // Started five months ago, with auto set and no stopDate: this is the row shown as
        // renewing.
        renewing_ = store(QStringLiteral("Video+"), 25, now.addMonths(-5),
                          R"({"type":0,"recycle":3,"auto":true,"category":"游戏&娱乐"})", QStringLiteral("家庭共享"));
        // Has the same type, recycle and auto values as the renewing one, but also a stopDate 20
        // days back, written in milliseconds since the epoch. That date is what makes it the
        // stopped case.
        stopped_ = store(QStringLiteral("Cloud"), 6, now.addMonths(-8),
                         QStringLiteral(R"({"type":0,"recycle":3,"auto":true,"stopDate":%1,"category":"工具"})")
                             .arg(now.addDays(-20).toMSecsSinceEpoch()));
        // The time-limited case: it has an endDate three days ahead and no auto flag.
        store(QStringLiteral("Notes"), 98, now.addMonths(-2),
              QStringLiteral(R"({"type":0,"recycle":0,"endDate":%1,"category":"生产力"})").arg(soon));
        // Type 1 is the permanent kind, so there is no recycle and no end date to give.
        store(QStringLiteral("Editor"), 399, now.addYears(-1), R"({"type":1,"category":"生产力"})");
        // The last argument sets del to 1, which archives the row. It is therefore missing from
        // the four the manager page is expected to hold, and gives the archived page something to
        // show.
        store(QStringLiteral("Old"), 12, now.addYears(-2), R"({"type":1,"category":"工具"})", QString(), 1);
    }

    // Inserts one asset row and returns the bean with its new aid, so the caller can open the
    // stored row later. An empty remark leaves the field unset, and del stays unset unless a value
    // is passed.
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

    // Returns null when the rail entry cannot be opened, so the caller must check the result
    // before using it.
    SubscriptionManagerPage *openList()
    {
        if (!openMoreRailEntry(QStringLiteral("rail.subscriptionManager")))
            return nullptr;
        return waitForShown<SubscriptionManagerPage>();
    }

    // A member of the fixture, so it already exists when SetUp asks for its address, and the light
    // and the dark run each get their own.
    FakeServer server;
    AssetBean renewing_;
    AssetBean stopped_;
};

TEST_P(SubscriptionScreenTest, EverySubscriptionScreenShowsWhatItPaints)
{
    openMainWindow();
    // A fixed size, set before the page opens, gives both appearances the same layout to paint.
    app->resize(1300, 900);
    SubscriptionManagerPage *page = openList();
    ASSERT_NE(page, nullptr);
    // Five rows are stored and one is archived, which leaves four.
    processEventsUntil([&] { return page->controller().availables.get().size() == 4; });
    // View type 1 is the list and 0 the grid. It is set even for the first picture, so that one
    // does not depend on the type the page starts with.
    page->controller().viewType.set(1);
    drainEvents();
    expectPageShown(page, QStringLiteral("subscription-list-figures"));
    page->controller().viewType.set(0);
    drainEvents();
    // The page is asked for again after the switch, so the picture is taken of the one on screen
    // now.
    page = waitForShown<SubscriptionManagerPage>();
    expectPageShown(page, QStringLiteral("subscription-grid-figures"));
    // One click turns the header from figures to the pie. The mode outlasts the change of view
    // type, so the list picture that follows needs no second click.
    clickCentre(page->modeButton());
    drainEvents();
    page = waitForShown<SubscriptionManagerPage>();
    expectPageShown(page, QStringLiteral("subscription-grid-pie"));
    page->controller().viewType.set(1);
    drainEvents();
    page = waitForShown<SubscriptionManagerPage>();
    expectPageShown(page, QStringLiteral("subscription-list-pie"));

    // The task stays in a local while the test works on the page it opened; awaiting it here would
    // keep the closing Escape from being sent.
    QCoro::Task<> archived = page->openArchived();
    expectPageShown(waitForShown<ArchivedSubscriptionPage>(), QStringLiteral("subscription-archived"));
    closeWithEscape(waitForShown<ArchivedSubscriptionPage>());

    QCoro::Task<> detail = SubscriptionDetailSheet::show(page, renewing_);
    expectPageShown(waitForShown<SubscriptionDetailSheet>(), QStringLiteral("subscription-detail-renewing"));
    closeWithEscape(waitForShown<SubscriptionDetailSheet>());
    // The same sheet with the stopped row. The renewing sheet is closed first, so the wait by type
    // cannot find the earlier one.
    QCoro::Task<> stoppedDetail = SubscriptionDetailSheet::show(page, stopped_);
    expectPageShown(waitForShown<SubscriptionDetailSheet>(), QStringLiteral("subscription-detail-stopped"));
    closeWithEscape(waitForShown<SubscriptionDetailSheet>());

    QCoro::Task<> editing = SubscriptionEditPage::open(page, renewing_);
    SubscriptionEditPage *editor = waitForShown<SubscriptionEditPage>();
    expectPageShown(editor, QStringLiteral("subscription-editor-renewing"));
    ASSERT_NE(editor, nullptr);
    // Switches the open editor from type 0 to type 1, which changes the form to the permanent one.
    // The editor is then left with Escape, and no save is called.
    editor->controller()->setType(1);
    drainEvents();
    expectPageShown(editor, QStringLiteral("subscription-editor-permanent"));
    closeWithEscape(editor);

    QCoro::Task<> library = SubscriptionIconChooseSheet::show(page, {});
    auto *sheet = waitForShown<SubscriptionIconChooseSheet>();
    ASSERT_NE(sheet, nullptr);
    // The sheet can appear before the reply has come in, so the picture waits until the library
    // holds icons.
    processEventsUntil([&] { return !sheet->controller().library.get().isEmpty(); });
    expectPageShown(sheet, QStringLiteral("subscription-icon-library"));
    closeWithEscape(sheet);
    // With no subscription passed, the same page opens as the form for a new one.
    QCoro::Task<> blank = SubscriptionEditPage::open(page, std::nullopt);
    editor = waitForShown<SubscriptionEditPage>();
    expectPageShown(editor, QStringLiteral("subscription-editor-new"));
    closeWithEscape(editor);
}

// The parameter picks the appearance, and its name ends the test's name, so a failure tells which
// of the two runs it came from.
INSTANTIATE_TEST_SUITE_P(Appearance, SubscriptionScreenTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) { return info.param ? "dark" : "light"; });

} // namespace
