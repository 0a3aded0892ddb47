// The icon groups of the category icon sheet: the packaged table, what the
// search finds, and which downloaded references are kept.
#include "widgets/sheet/bill_type_icon_catalogue.h"

#include "widgets/bill_type_icon.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

TEST(BillTypeIconCatalogueTest, EveryPackagedPictureHasItsGlyphAndTheTableKeepsItsOrder)
{
    const QList<BillTypeIconCatalogue::Entry> &table = BillTypeIconCatalogue::builtInTable();
    // A hard stop, because first() and last() need a table that is not empty. Adding a picture
    // means changing this count and the one of the group below.
    ASSERT_EQ(table.size(), 124);
    EXPECT_EQ(table.first(), (BillTypeIconCatalogue::Entry {QStringLiteral("添加"), QStringLiteral("add")}));
    EXPECT_EQ(table.last(), (BillTypeIconCatalogue::Entry {QStringLiteral("住院"), QStringLiteral("zhuyuan")}));
    // Each entry is checked by itself, so a failure names the icon without a glyph.
    for (const BillTypeIconCatalogue::Entry &entry : table)
        EXPECT_TRUE(BillTypeIcon::hasOwnGlyph(entry.icon)) << entry.icon.toStdString();
    EXPECT_EQ(BillTypeIconCatalogue::builtInGroup().subs.size(), 124);
}

TEST(BillTypeIconCatalogueTest, SearchIsACaseSensitiveSubstringOverEveryGroup)
{
    // The second group repeats the name "餐饮" with another icon, to see whether the search merges
    // equal names.
    const QList<BillTypeIconCatalogue::Group> groups {
        BillTypeIconCatalogue::builtInGroup(),
        {QStringLiteral("online"), {{QStringLiteral("餐饮"), QStringLiteral("http:canyin2")}}}};
    QStringList names;
    for (const BillTypeIconCatalogue::Entry &entry : BillTypeIconCatalogue::search(groups, QStringLiteral("餐")))
        names.append(entry.name);
    // The first five come from the packaged table in its own order, the last from "online".
    EXPECT_EQ(names,
              (QStringList {QStringLiteral("餐饮"), QStringLiteral("三餐"), QStringLiteral("晚餐"),
                            QStringLiteral("午餐"), QStringLiteral("早餐"), QStringLiteral("餐饮")}))
        << "in group order, an entry of two groups twice";
    // The packaged name is in capitals, so the small letters find nothing.
    EXPECT_EQ(BillTypeIconCatalogue::search(groups, QStringLiteral("ktv")).size(), 0);
    EXPECT_EQ(BillTypeIconCatalogue::search(groups, QStringLiteral("KTV")).size(), 1);
}

TEST(BillTypeIconCatalogueTest, DownloadedGroupsKeepOnlyReferencesThatAreNoLocalFiles)
{
    // Of the ten entries four stay: a packaged name, an "http:" key, a web address and a packaged
    // asset path. Dropped are the file and data references, the absolute path, a bare name without
    // a picture, an entry with an empty name though its icon is good, and an icon that is a
    // number. The unknown field "extra" does no harm.
    const auto groups = nlohmann::ordered_json::parse(R"([
        {"name": "A", "subs": [
            {"name": "built-in", "icon": "canyin"},
            {"name": "static", "icon": "http:cat_12"},
            {"name": "web", "icon": "https://img.example/x.png", "extra": 1},
            {"name": "asset", "icon": "assets/images/add.png"},
            {"name": "local", "icon": "file:/home/u/.ssh/id_rsa"},
            {"name": "inline", "icon": "data:image/png;base64,AAAA"},
            {"name": "path", "icon": "/etc/passwd"},
            {"name": "unknown", "icon": "no_such_picture"},
            {"name": "", "icon": "canyin"},
            {"name": "number", "icon": 5}]},
        {"name": "broken", "subs": "x"},
        7])");
    const QList<BillTypeIconCatalogue::Group> kept = BillTypeIconCatalogue::downloadedGroups(groups);
    // A group whose subs are no list and an element that is no object are passed over without
    // spoiling the good group before them.
    ASSERT_EQ(kept.size(), 1);
    QStringList icons;
    for (const BillTypeIconCatalogue::Entry &entry : kept.first().subs)
        icons.append(entry.icon);
    EXPECT_EQ(icons,
              (QStringList {QStringLiteral("canyin"), QStringLiteral("http:cat_12"),
                            QStringLiteral("https://img.example/x.png"), QStringLiteral("assets/images/add.png")}));
}
