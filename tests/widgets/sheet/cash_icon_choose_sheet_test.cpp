// The account icon chooser: the weekly catalogue, the cancelled search, and
// the one answer its opener gives.
#include "widgets/sheet/cash_icon_choose_sheet.h"

#include "common/clock.h"
#include "common/toast.h"
#include "core/http/http_controller.h"
#include "platform/key_value_store.h"
#include "support/dialog_test_window.h"
#include "support/fake_server.h"
#include "support/local_times.h"
#include "support/recording_toasts.h"
#include "support/test_database.h"
#include "widgets/az_index_list.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QStackedWidget>

#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::ordered_json;

const QString kIconPath = QStringLiteral("/common/query_cash_icon");

// The letter also serves as the pinyin, so a test sets both sort keys with one argument. Without
// one, both are "a".
Json iconJson(qint64 id, const char *name, const char *icon, const char *group, const char *letter = "a")
{
    return Json {{"id", id},         {"name", name},   {"icon", icon},   {"letter", letter},
                 {"pinyin", letter}, {"color", 12345}, {"group", group}, {"common", false}};
}

// Keeps the order of the icons, so comparing names checks the order as well as the content.
QStringList namesOf(const QList<CashIconBean> &icons)
{
    QStringList names;
    for (const CashIconBean &icon : icons)
        names.append(icon.name);
    return names;
}

class CashIconChooseSheetTest : public FreshDatabaseTest
{
protected:
    void SetUp() override
    {
        FreshDatabaseTest::SetUp();
        HttpController::instance().setBaseUrl(server.baseUrl());
        setToastPresenter(&toasts);
        // The store is shared between tests. Without the list and its refresh time, a test starts
        // as if the chooser had never been opened.
        KeyValueStore::instance().remove(QString::fromLatin1(CashIconChooseSheet::kStoreKey));
        KeyValueStore::instance().remove(QString::fromLatin1(CashIconChooseSheet::kRefreshKey));
    }
    void TearDown() override
    {
        window.waitUntilClear();
        setToastPresenter(nullptr);
        // A failure here is reported without leaving the function, so the base class still gets
        // its teardown.
        EXPECT_TRUE(releaseNetworkAfterTest(HttpController::instance().network())) << "a reply outlived its test";
        FreshDatabaseTest::TearDown();
    }
    // Writes the list and its time together, since the age of that time decides whether an opening
    // downloads again. The stored icon is named "stored" to tell it from a downloaded one.
    void storeCatalogue(qint64 refreshedAt)
    {
        const Json list = Json::array({iconJson(1, "stored", "https://h/stored.png", "bank")});
        KeyValueStore::instance().write(QString::fromLatin1(CashIconChooseSheet::kStoreKey), list.dump());
        KeyValueStore::instance().write(QString::fromLatin1(CashIconChooseSheet::kRefreshKey), refreshedAt);
    }
    bool settled(CashIconChooseSheet &sheet) const
    {
        return processEventsUntil([&] { return !sheet.loading().get(); });
    }

    // Members are destroyed in reverse order: the window goes first and the server last, so the
    // server outlasts the widgets that send it requests.
    FakeServer server;
    RecordingToasts toasts;
    DialogTestWindow window;
};

TEST_F(CashIconChooseSheetTest, TheStoredCatalogueIsFetchedAgainOnlyAfterAWeek)
{
    const QDateTime now = at(2026, 5, 10);
    // The clock is fixed, so the one-millisecond difference between the last two cases can't be
    // blurred by the time the test takes to run.
    ScopedFixedClock clock(now);
    server.replyEnvelope(QStringLiteral("GET"), kIconPath, QStringLiteral("ok"),
                         Json::array({iconJson(2, "fresh", "https://h/fresh.png", "hot")}));
    const struct
    {
        const char *name;
        qint64 age;
        bool fetches;
    } cases[] = {
        {"six days old", 6 * 86400000LL, false},
        {"exactly seven days old", CashIconChooseSheet::kRefreshInterval, false},
        {"seven days and a millisecond", CashIconChooseSheet::kRefreshInterval + 1, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Stored anew for each case, so every case begins with the old list at its own age.
        storeCatalogue(now.toMSecsSinceEpoch() - c.age);
        // The server keeps counting across the cases, so each one looks only at the difference
        // from this number.
        const qsizetype before = server.requestsTo(kIconPath).size();
        CashIconChooseSheet sheet({});
        ASSERT_TRUE(settled(sheet));
        EXPECT_EQ(server.requestsTo(kIconPath).size() - before, c.fetches ? 1 : 0);
        EXPECT_EQ(namesOf(sheet.icons().get()), c.fetches ? QStringList {"fresh"} : QStringList {"stored"});
    }
}

TEST_F(CashIconChooseSheetTest, TheCatalogueIsDataWhoseEmptyAnswerKeepsTheOldList)
{
    ScopedFixedClock clock(at(2026, 5, 10));
    // The first opening finds nothing stored and downloads at once; only
    // https pictures and built-in assets are kept, sections in their order.
    server.replyEnvelope(
        QStringLiteral("GET"), kIconPath, QStringLiteral("ok"),
        Json::array(
            {iconJson(1, "bank", "https://h/bank.png", "bank"), iconJson(2, "local", "file:/etc/passwd", "bank"),
             iconJson(3, "plain", "http://h/plain.png", "hot"), iconJson(4, "climb", "assets/../../secret", "sys"),
             iconJson(5, "asset", "assets/images/def_cash.png", "sys"), iconJson(6, "hot", "https://h/hot.png", "hot"),
             iconJson(7, "elsewhere", "https://h/x.png", "unknown")}));
    {
        CashIconChooseSheet sheet({});
        ASSERT_TRUE(settled(sheet));
        // Four of the seven icons stay, in the order the server sent them: the file, plain http
        // and climbing asset paths are dropped. An unknown group is no reason to drop an icon.
        EXPECT_EQ(namesOf(sheet.icons().get()), (QStringList {"bank", "asset", "hot", "elsewhere"}));
        // The sections run hot, bank, sys whatever the order of the answer. "elsewhere" belongs to
        // none of them and so is missing here, although the list above holds it.
        EXPECT_EQ(namesOf(sheet.sectionIcons()), (QStringList {"hot", "bank", "asset"}));
        EXPECT_EQ(KeyValueStore::instance().read(QString::fromLatin1(CashIconChooseSheet::kRefreshKey)),
                  Clock::nowMSecsSinceEpoch());
    }
    // An empty answer a week later changes nothing, the time included.
    const qint64 refreshed = Clock::nowMSecsSinceEpoch();
    // Eight days after the first opening, the stored list is over a week old, so this sheet asks
    // the server again.
    ScopedFixedClock later(at(2026, 5, 18));
    server.replyEnvelope(QStringLiteral("GET"), kIconPath, QStringLiteral("ok"), Json::array());
    CashIconChooseSheet sheet({});
    ASSERT_TRUE(settled(sheet));
    EXPECT_EQ(namesOf(sheet.icons().get()), (QStringList {"bank", "asset", "hot", "elsewhere"}));
    // As the old time stays, the list still counts as outdated, and an empty answer does not put
    // off the next attempt by a week.
    EXPECT_EQ(KeyValueStore::instance().read(QString::fromLatin1(CashIconChooseSheet::kRefreshKey)), refreshed);
}

TEST_F(CashIconChooseSheetTest, ANewerSearchCancelsTheRunningOne)
{
    // A list stored just now keeps the sheet from downloading the catalogue, so the one request
    // awaited further down is the search's own.
    storeCatalogue(Clock::nowMSecsSinceEpoch());
    server.on(QStringLiteral("GET"), kIconPath, [](const FakeRequest &request) {
        const QString keyword = request.query.queryItemValue(QStringLiteral("keyword"));
        FakeResponse response;
        if (keyword == QLatin1String("slow")) {
            // This request is never answered, so the first search can end only by being cancelled.
            response.hang = true;
            return response;
        }
        response.body = FakeServer::envelope(QStringLiteral("ok"),
                                             Json::array({iconJson(9, "second", "https://h/2.png", "bank", "e")}));
        return response;
    });
    CashIconChooseSheet sheet({});
    QCoro::Task<> first = sheet.search(QStringLiteral("slow"));
    // The second search starts only once the first has reached the server, so there is a running
    // request to cancel.
    ASSERT_TRUE(processEventsUntil([&] { return server.requestsTo(kIconPath).size() == 1; }));
    awaitTask(sheet.search(QStringLiteral("fast")));
    // Awaiting the older task shows that it finishes too, and that its late end neither replaces
    // the newer results nor leaves the sheet loading.
    awaitTask(std::move(first));
    EXPECT_EQ(namesOf(sheet.searchResults().get()), QStringList {"second"});
    EXPECT_FALSE(sheet.loading().get());
}

TEST_F(CashIconChooseSheetTest, AHitIsAPickThatClosesAndTheCallerHearsOnce)
{
    storeCatalogue(Clock::nowMSecsSinceEpoch());
    // Zeta comes before Alpha in the answer, so the letters A, Z and the first hit show that the
    // list sorts by letter itself.
    server.replyEnvelope(QStringLiteral("GET"), kIconPath, QStringLiteral("ok"),
                         Json::array({iconJson(8, "Zeta", "https://h/z.png", "bank", "z"),
                                      iconJson(7, "Alpha", "https://h/a.png", "bank", "a")}));
    QList<std::optional<CashIconBean>> heard;
    // The callback refers to the local list, which must therefore outlive the dialog. The choice
    // arrives twice, through this callback and through the task.
    QCoro::Task<std::optional<CashIconBean>> shown
        = CashIconChooseSheet::show(window.get(), [&heard](std::optional<CashIconBean> icon) { heard.append(icon); });
    auto *sheet = window.settledView<CashIconChooseSheet>();
    ASSERT_NE(sheet, nullptr);
    sheet->searching().set(false);
    awaitTask(sheet->search(QStringLiteral("a")));
    sheet->searching().set(true);
    ASSERT_EQ(sheet->body()->currentWidget(), sheet->hitList());
    EXPECT_EQ(sheet->hitList()->letters(), (QStringList {"A", "Z"}));
    EXPECT_TRUE(sheet->hitList()->showsHeader(0));
    sheet->hitList()->setFocus();
    // Return is pressed without moving first, so it picks the current entry, which is Alpha at the
    // top.
    QTest::keyClick(sheet->hitList(), Qt::Key_Return);
    const std::optional<CashIconBean> chosen = awaitTask(std::move(shown));
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->name, QStringLiteral("Alpha"));
    // The count matters as much as the value: picking also closes the sheet, and that closing must
    // not call back a second time.
    ASSERT_EQ(heard.size(), 1);
    EXPECT_EQ(heard.first(), chosen);

    // Dismissed: the caller hears none, once.
    heard.clear();
    window.waitUntilClear();
    QCoro::Task<std::optional<CashIconBean>> dismissed
        = CashIconChooseSheet::show(window.get(), [&heard](std::optional<CashIconBean> icon) { heard.append(icon); });
    ASSERT_NE(window.settledView<CashIconChooseSheet>(), nullptr);
    window.clickBarrier();
    EXPECT_EQ(awaitTask(std::move(dismissed)), std::nullopt);
    // One entry holding nullopt differs from an empty list: the caller is told that nothing was
    // chosen.
    EXPECT_EQ(heard, (QList<std::optional<CashIconBean>> {std::nullopt}));
}

} // namespace
