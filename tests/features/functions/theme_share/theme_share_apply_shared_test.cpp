// A theme applied to a shared book on the fake shared-book service: the
// book's own types meet the theme's, and the whole list goes to the server.
#include "features/functions/theme_share/theme_share_apply_controller.h"

#include "common/gzip_text.h"
#include "core/managers/book_manager.h"
#include "core/managers/share_book_manager.h"
#include "support/await_task.h"
#include "support/share_book_service_test.h"

#include <gtest/gtest.h>

namespace {

using Json = nlohmann::ordered_json;

class ThemeShareApplySharedTest : public ShareBookServiceTest
{
protected:
    void SetUp() override
    {
        ShareBookServiceTest::SetUp();
        // In the service's type format s is the server id, n the name, p the icon, i the kind and
        // f the server id of the parent: 早餐 (t2) is a child of 餐饮 (t1).
        service.addBook(Json::parse(R"({"id":"SB1","name":"合租","start_day":1,"owner_user":7,
            "members":[{"sMid":"m1","sName":"我","userId":7}],
            "types":[{"s":"t1","n":"餐饮","p":"canyin","i":2},{"s":"t2","n":"早餐","p":"zaocan","i":2,"f":"t1"}]})"));
        awaitTask(ShareBookManager::instance().syncAll());
        // A fatal failure in SetUp keeps the test body from running, so the tests below can
        // dereference the result of bookOfSBid().
        ASSERT_TRUE(BookManager::instance().bookOfSBid(QStringLiteral("SB1")));
    }
};

TEST_F(ThemeShareApplySharedTest, TheWholeTypeListGoesToTheServerWithNewServerIds)
{
    ThemeShareBean theme;
    // One type of each sort: a replaces t1 with a letter icon, b looks the same as t2, c is a new
    // child of a matched parent, and d is a new top-level type.
    theme.billTypes = QList<ThemeShareBillType> {
        {QStringLiteral("🍜餐饮"), true, std::nullopt, QStringLiteral("a"), QString(), 2},
        {QStringLiteral("早餐"), false, QStringLiteral("zaocan"), QStringLiteral("b"), QStringLiteral("a"), 2},
        {QStringLiteral("午餐"), true, std::nullopt, QStringLiteral("c"), QStringLiteral("a"), 2},
        {QStringLiteral("旅行"), false, QStringLiteral("lvxing"), QStringLiteral("d"), QString(), 2},
    };
    const qint64 bid = *BookManager::instance().bookOfSBid(QStringLiteral("SB1"))->bid;
    ThemeShareApplyController controller(bid, theme);
    ASSERT_TRUE(awaitTask(controller.applyTypes(false)));

    // Exactly one request is expected: the list is sent as a whole, not type by type.
    const QList<Json> bodies = service.bodies(QStringLiteral("book/book/SB1/update_types/"));
    ASSERT_EQ(bodies.size(), 1);
    // The types field is a string of compressed text, so it is unpacked first and then parsed as
    // JSON.
    const Json sent
        = Json::parse(unzipString(QString::fromStdString(bodies.first()["types"].get<std::string>())).toStdString());
    // Two existing types plus two new ones. The unchanged 早餐 must be in the list as well.
    ASSERT_EQ(sent.size(), 4u) << sent.dump();
    SCOPED_TRACE(sent.dump());
    QHash<QString, Json> byName;
    for (const Json &type : sent)
        byName.insert(QString::fromStdString(type.value("n", std::string())), type);
    // The replaced type keeps its name and kind and takes the letter icon.
    ASSERT_TRUE(byName.contains(QStringLiteral("餐饮")));
    EXPECT_EQ(byName.value(QStringLiteral("餐饮")).value("s", std::string()), "t1");
    // Comparing the dump also checks the type: a string would print with quotes, and a missing key
    // would give null.
    EXPECT_EQ(byName.value(QStringLiteral("餐饮")).value("e", Json()).dump(), "1");
    EXPECT_EQ(byName.value(QStringLiteral("早餐")).value("p", std::string()), "zaocan") << "looks the same: untouched";
    const Json lunch = byName.value(QStringLiteral("午餐"));
    // A new type gets an id of ten characters, and its parent is given by the server id t1, not by
    // the theme id "a" or a local tid.
    EXPECT_EQ(lunch.value("s", std::string()).size(), 10u);
    EXPECT_EQ(lunch.value("f", std::string()), "t1");
    const Json travel = byName.value(QStringLiteral("旅行"));
    EXPECT_EQ(travel.value("s", std::string()).size(), 10u);
    // A top-level type may leave f out or send null. contains() has to come first, since
    // operator[] on a const JSON object must not be used with a missing key.
    EXPECT_FALSE(travel.contains("f") && !travel["f"].is_null());
    EXPECT_NE(lunch.value("s", std::string()), travel.value("s", std::string()));
}

TEST_F(ThemeShareApplySharedTest, SettingsSaveTheSharedBookThroughTheService)
{
    ThemeShareBean theme;
    theme.settings = Json {{"bookCover", "https://a.example/cover.png"}, {"app.tintColor", 4278190335ll}};
    const qint64 bid = *BookManager::instance().bookOfSBid(QStringLiteral("SB1"))->bid;
    ThemeShareApplyController controller(bid, theme);
    controller.keepOtherSettings.set(true);
    ASSERT_TRUE(awaitTask(controller.applySettings(false)));
    const QList<Json> bodies = service.bodies(QStringLiteral("book/book/SB1/"));
    ASSERT_FALSE(bodies.isEmpty());
    // Searches the text of the last request, so the check does not depend on the field that
    // carries the cover.
    EXPECT_NE(bodies.last().dump().find("https://a.example/cover.png"), std::string::npos) << bodies.last().dump();
    // The local copy of the book must show the new cover and tint too, not just the request.
    const std::optional<BillBookBean> book = BookManager::instance().bookOfSBid(QStringLiteral("SB1"));
    ASSERT_TRUE(book);
    EXPECT_EQ(book->customIcon, QStringLiteral("https://a.example/cover.png"));
    EXPECT_EQ(book->foreColor, QColor::fromRgba(0xFF0000FF));
}

} // namespace
