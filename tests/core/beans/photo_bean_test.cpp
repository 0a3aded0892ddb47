// The photo service's answers read as outside data: the entry's fields and
// their bounds, the two page forms and what makes a page no photo list.
#include "core/beans/photo_bean.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace {

// A null width or height leaves its key out, so null in the size table further down stands for a
// missing value, not a stored null.
nlohmann::json photoEntry(nlohmann::json urls, nlohmann::json width = 400, nlohmann::json height = 300)
{
    nlohmann::json entry {{"urls", std::move(urls)},
                          {"links", {{"download_location", "https://api.example.com/photos/a/download"}}},
                          {"user", {{"username", "sam"}, {"name", "Sam Lee"}}}};
    if (!width.is_null())
        entry["width"] = width;
    if (!height.is_null())
        entry["height"] = height;
    return entry;
}

QByteArray photoBytes(const nlohmann::json &json)
{
    return QByteArray::fromStdString(json.dump());
}

TEST(PhotoBeanTest, EntriesKeepSafeAddressesAndABoundedRatio)
{
    // The entry as a whole is still read when single addresses are refused: full and small come
    // back as empty texts while their neighbours keep theirs.
    const PhotoBean photo = PhotoAnswers::readEntry(photoEntry({{"raw", "https://images.example.com/raw"},
                                                                {"full", "http://images.example.com/full"},
                                                                {"regular", "https://images.example.com/r.jpg"},
                                                                {"small", "file:///etc/passwd"},
                                                                {"thumb", "http://127.0.0.1:8080/t.jpg"}}));
    EXPECT_EQ(photo.raw, QStringLiteral("https://images.example.com/raw"));
    // Plain http only on loopback; other schemes never.
    EXPECT_EQ(photo.full, QString());
    EXPECT_EQ(photo.small, QString());
    EXPECT_EQ(photo.thumb, QStringLiteral("http://127.0.0.1:8080/t.jpg"));
    EXPECT_EQ(photo.regular, QStringLiteral("https://images.example.com/r.jpg"));
    EXPECT_EQ(photo.download, QStringLiteral("https://api.example.com/photos/a/download"));
    EXPECT_EQ(photo.username, QStringLiteral("sam"));
    EXPECT_EQ(photo.author, QStringLiteral("Sam Lee"));
    EXPECT_DOUBLE_EQ(photo.aspectRatio, 400.0 / 300.0);

    // Missing, zero, negative and textual sizes give the neutral ratio 1.0. Usable sizes are
    // divided and held between 0.1 and 10: 10000 / 1 becomes 10.0, and 1 / 10000, which is 0.0001,
    // becomes 0.1. The last row overflows a double to infinity and must still end at 10.0.
    const struct
    {
        nlohmann::json width;
        nlohmann::json height;
        double ratio;
    } sizes[] = {
        {nullptr, 300, 1.0},  {400, nullptr, 1.0}, {0, 300, 1.0},       {-400, 300, 1.0},
        {"400", 300, 1.0},    {10000, 1, 10.0},    {1, 10000, 0.1},     {1e308, 1e-308, 10.0},
    };
    for (const auto &size : sizes) {
        EXPECT_DOUBLE_EQ(PhotoAnswers::readEntry(photoEntry(nlohmann::json::object(), size.width, size.height)).aspectRatio,
                         size.ratio)
            << size.width.dump() << " x " << size.height.dump();
    }

    // A text past 2 KiB is dropped, and so is a non-text value.
    const std::string longName(2049, 'a');
    nlohmann::json entry = photoEntry(nlohmann::json::object());
    // The name is one letter over the limit, and 42 is a number where a text belongs. Both end as
    // empty texts, not as a shortened or converted value.
    entry["user"] = {{"username", longName}, {"name", 42}};
    const PhotoBean unnamed = PhotoAnswers::readEntry(entry);
    EXPECT_EQ(unnamed.username, QString());
    EXPECT_EQ(unnamed.author, QString());

    // The stored form has the eight texts and reads back the same.
    EXPECT_EQ(PhotoBean::fromJson(photo.toJson()).regular, photo.regular);
    // The ratio is not one of the stored texts, so it has to be put back by hand before the two
    // beans are compared as a whole.
    PhotoBean again = PhotoBean::fromJson(photo.toJson());
    again.aspectRatio = photo.aspectRatio;
    EXPECT_EQ(again, photo);
    // The refused full and small addresses still count here: an empty text is written under its
    // key, not left out.
    EXPECT_EQ(photo.toJson().size(), 8u);
}

TEST(PhotoBeanTest, PagesAreBoundedAndOnlyAListCounts)
{
    nlohmann::json many = nlohmann::json::array();
    for (int index = 0; index < 60; ++index)
        many.push_back(photoEntry({{"thumb", "https://images.example.com/" + std::to_string(index)}}));
    // This sixty-first element lies past the cut at 50, and the page still reads as a list. The
    // last photo kept is number 49, so the cut takes the first 50 in their order.
    many.push_back("not an object");
    const std::optional<QList<PhotoBean>> browse = PhotoAnswers::readBrowsePage(photoBytes(many));
    ASSERT_TRUE(browse);
    EXPECT_EQ(browse->size(), 50);
    EXPECT_EQ(browse->last().thumb, QStringLiteral("https://images.example.com/49"));

    const struct
    {
        const char *body;
        bool isList;
    } browseBodies[] = {{"[]", true}, {"{}", false}, {"", false}, {"[1,", false}, {"\"x\"", false}};
    for (const auto &body : browseBodies)
        EXPECT_EQ(PhotoAnswers::readBrowsePage(QByteArray(body.body)).has_value(), body.isList) << body.body;

    // A total may be a whole number or a text holding one, with spaces around it allowed.
    // Fractions, negatives, words and a missing key count as 0, and 99999 is capped at 10000. A
    // bad total never costs the page its results, and an entry without a single address still
    // counts as one.
    const struct
    {
        nlohmann::json total;
        int pages;
    } totals[] = {{3, 3}, {"3", 3}, {" 7 ", 7}, {"three", 0}, {3.5, 0}, {-4, 0}, {99999, 10000}, {nullptr, 0}};
    for (const auto &total : totals) {
        nlohmann::json body {{"results", nlohmann::json::array({photoEntry(nlohmann::json::object())})}};
        if (!total.total.is_null())
            body["total_pages"] = total.total;
        const std::optional<PhotoAnswers::SearchPage> page = PhotoAnswers::readSearchPage(photoBytes(body));
        ASSERT_TRUE(page) << total.total.dump();
        EXPECT_EQ(page->totalPages, total.pages) << total.total.dump();
        EXPECT_EQ(page->results.size(), 1);
    }
    // The total alone makes no search page: results must be there and be a list, and the bare list
    // of the browse form is not accepted.
    EXPECT_FALSE(PhotoAnswers::readSearchPage(QByteArray(R"({"total_pages":2})")));
    EXPECT_FALSE(PhotoAnswers::readSearchPage(QByteArray(R"({"total_pages":2,"results":{}})")));
    EXPECT_FALSE(PhotoAnswers::readSearchPage(QByteArray("[]")));

    // A body past 4 MiB is refused unread.
    QByteArray huge = "[" + QByteArray(PhotoAnswers::kMaxBodyBytes, ' ') + "]";
    // The body is two bytes over the bound, the brackets being added to a full load of spaces. It
    // is a well-formed empty list, so only its size can be the reason for the refusal.
    EXPECT_FALSE(PhotoAnswers::readBrowsePage(huge));
    // Nesting past the bound is no list either.
    EXPECT_FALSE(PhotoAnswers::readBrowsePage(QByteArray(100000, '[') + QByteArray(100000, ']')));
}

} // namespace
