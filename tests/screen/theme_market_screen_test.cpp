// The theme market as a real X server shows it inside the main window,
// light and dark: the market with its tabs, the liked and shared themes,
// the saved themes and the share success dialog. What the screen holds
// where a view lies must be what the view paints; each picture is kept
// under build/tests/screen for a person to look at.
#include "screen/appearance_screen_test.h"

#include "app/pimo_app.h"
#include "core/http/apis_theme_share.h"
#include "core/http/http_controller.h"
#include "core/managers/kv_manager.h"
#include "features/functions/theme_share/theme_share_grid_view.h"
#include "features/functions/theme_share/theme_share_list_view.h"
#include "features/functions/theme_share/theme_share_market_page.h"
#include "features/functions/theme_share/theme_share_my_like_page.h"
#include "features/functions/theme_share/theme_share_my_share_page.h"
#include "features/functions/theme_share/theme_share_my_theme_page.h"
#include "features/functions/theme_share/theme_share_success_dialog.h"
#include "platform/key_value_store.h"
#include "support/await_task.h"
#include "support/fake_theme_market.h"
#include "support/signed_in_user.h"
#include "support/widget_actions.h"
#include "widgets/dialogs/zy_dialog_route.h"
#include "widgets/zy_cupertino_button.h"
#include "widgets/zy_text_button.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

using Json = nlohmann::ordered_json;

// Theme owner and signed-in user share this id, which is what makes a theme "mine": SetUp gives it
// to every third theme and the fake id 7 to the others.
constexpr qint64 kMe = 41;

// Fixture with a fake market of twelve themes behind the HTTP controller. SetUp redirects
// process-wide singletons (base URL, signed-in user, key-value store), so whatever it changes
// there has to be put back in TearDown. The bool parameter selects light or dark.
class ThemeMarketScreenTest : public AppearanceScreenTest
{
protected:
    void SetUp() override
    {
        // A skip inside the base SetUp only returns from that function, so the skip has to be
        // asked for again here. On that path savedBaseUrl_ stays null, and TearDown reads this as
        // "nothing to restore".
        AppearanceScreenTest::SetUp();
        if (IsSkipped())
            return;
        savedBaseUrl_ = HttpController::instance().baseUrl();
        HttpController::instance().setBaseUrl(server_.baseUrl());
        signInForTest(kMe);
        market_.setUser(kMe);
        KeyValueStore::instance().write(QString::fromLatin1(ThemeShareMarketPage::kTourKey), false);
        const QStringList names {QStringLiteral("餐饮"), QStringLiteral("交通"), QStringLiteral("购物"),
                                 QStringLiteral("娱乐"), QStringLiteral("医疗"), QStringLiteral("住房")};
        // The index spreads the cases evenly: indexes 0, 3, 6 and 9 belong to kMe, 1, 4, 7 and 10
        // will be liked, and each status from 0 to 3 occurs three times. As the owner and like
        // rules use different remainders of 3, no liked theme is one's own.
        for (int index = 0; index < 12; ++index) {
            Json theme {{"title", "主题" + std::to_string(index)},
                        {"categories", {1}},
                        {"status", index % 4},
                        {"like_count", index},
                        {"user", {{"uid", index % 3 == 0 ? kMe : 7}, {"name", "栗子" + std::to_string(index)}}}};
            // Even themes carry categories, 16 for index 0 up to 26 for index 10. The six names
            // repeat through the modulo while the ids stay distinct.
            if (index % 2 == 0) {
                Json types = Json::array();
                for (int type = 0; type < 16 + index; ++type)
                    types.push_back({{"id", std::to_string(type)},
                                     {"name", names[type % names.size()].toStdString()},
                                     {"useWord", true}});
                theme["bill_types"] = types;
                theme["has_bill_types"] = true;
                theme["only_bill_types"] = true;
            }
            const qint64 id = market_.addTheme(theme);
            // Only the ids are collected here; the likes themselves are sent as requests at the
            // start of the test.
            if (index % 3 == 1)
                liked_.append(id);
        }
    }
    // Runs after a skipped SetUp too, so each step must cope with nothing having been set up. The
    // base class is torn down last, mirroring SetUp.
    void TearDown() override
    {
        KeyValueStore::instance().remove(QString::fromLatin1(ThemeShareMarketPage::kTourKey));
        if (!savedBaseUrl_.isNull())
            HttpController::instance().setBaseUrl(savedBaseUrl_);
        signInForTest(0);
        AppearanceScreenTest::TearDown();
    }

    void waitForSettledDialog()
    {
        // The host is looked up again on every pass, since there may be none yet, or no dialog on
        // top, when the wait begins.
        processEventsUntil([this] {
            ZyDialogHost *host = ZyDialogHost::of(app.get(), false);
            return host && host->top() && host->top()->isSettled();
        });
        drainEvents();
    }

    // Clicks the button, waits for the page of the given type, lets its dialog and first list
    // settle, then compares and keeps the picture. It returns null when the page never shows,
    // because a fatal gtest assertion cannot be used in a function that returns a value; callers
    // assert on the result instead.
    template<class Page> Page *openAndShow(ZyAppbarColorfulIconButton *button, const QString &picture)
    {
        clickCentre(button);
        Page *page = waitForShown<Page>();
        if (!page)
            return nullptr;
        waitForSettledDialog();
        processEventsUntil([page] {
            // A page without any list view passes at once; otherwise only the first list has to
            // leave its loading state.
            const QList<ThemeShareListView *> lists = page->template findChildren<ThemeShareListView *>();
            return lists.isEmpty() || lists.first()->body() != ThemeShareListView::Body::loading;
        });
        drainEvents();
        expectPageShown(page, picture);
        return page;
    }

    // Must stay declared before market_, which is built from it: members are constructed in this
    // order and destroyed in reverse, so the server outlives the market.
    FakeServer server_;
    FakeThemeMarket market_ {server_};
    QString savedBaseUrl_;
    QList<qint64> liked_;
};

TEST_P(ThemeMarketScreenTest, MarketSmallPagesSavedThemesAndDialogShowWhatTheyPaint)
{
    // Each like is awaited in turn, so all four are answered before the market page is opened.
    for (qint64 id : liked_)
        awaitTask(ApisThemeShare::likeOrUnlikeTheme(id));
    ThemeShareBean saved;
    saved.layout = QList<HomeCardBean> {};
    saved.createdAt = QDateTime(QDate(2024, 3, 5), QTime(9, 7));
    // Copied before saved gets its id, so the two themes share layout and date and differ only in
    // id (1 and 0).
    ThemeShareBean older = saved;
    older.id = 0;
    saved.id = 1;
    openMainWindow();
    app->resize(1300, 860);
    drainEvents();
    // Stored before the saved themes page is opened, which later has to count exactly these two.
    ASSERT_TRUE(awaitTask(KVManager::instance().write(QString::fromLatin1(kMyThemesKey),
                                                      ThemeShareBean::themesToZipString({saved, older}))));

    ASSERT_TRUE(openMoreRailEntry(QStringLiteral("rail.themeShareMarket")));
    ThemeShareMarketPage *page = waitForShown<ThemeShareMarketPage>();
    ASSERT_NE(page, nullptr);
    // Twelve is the number of themes SetUp added, so the wait ends only when the first list shows
    // them all.
    processEventsUntil([page] {
        const QList<ThemeShareListView *> lists = page->listViews();
        return !lists.isEmpty() && lists.first()->shownCount() == 12;
    });
    drainEvents();
    ASSERT_EQ(page->loadState(), 1);
    expectPageShown(page, QStringLiteral("theme-market"));

    ThemeShareMyLikePage *likes
        = openAndShow<ThemeShareMyLikePage>(page->likeButton(), QStringLiteral("theme-my-likes"));
    ASSERT_NE(likes, nullptr);
    // Each page is closed before the next is opened, because the next click goes to a button of
    // the market page underneath.
    closeWithEscape(likes);
    ThemeShareMySharePage *shares
        = openAndShow<ThemeShareMySharePage>(page->shareButton(), QStringLiteral("theme-my-shares"));
    ASSERT_NE(shares, nullptr);
    closeWithEscape(shares);
    ThemeShareMyThemePage *mine
        = openAndShow<ThemeShareMyThemePage>(page->myThemesButton(), QStringLiteral("theme-my-themes"));
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(mine->grid()->count(), 2);
    closeWithEscape(mine);

    // The task is kept while the dialog is open and awaited only after the close button is
    // clicked.
    QCoro::Task<std::optional<bool>> thanked = ThemeShareSuccessDialog::show(page);
    ThemeShareSuccessDialog *dialog = waitForShown<ThemeShareSuccessDialog>();
    ASSERT_NE(dialog, nullptr);
    waitForSettledDialog();
    expectPageShown(dialog, QStringLiteral("theme-share-success"));
    clickCentre(dialog->closeButton());
    // Closing must give a present false; an empty optional would fail this comparison.
    EXPECT_EQ(awaitTask(std::move(thanked)), std::optional<bool>(false));
}

INSTANTIATE_TEST_SUITE_P(Appearance, ThemeMarketScreenTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) { return info.param ? "dark" : "light"; });

} // namespace
