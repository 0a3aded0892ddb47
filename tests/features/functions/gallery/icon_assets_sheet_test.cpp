// The icon library sheet: "默认" first with the built-in icons five a row,
// the online groups after it in the server's order, the filled style's tint,
// and the icon text it returns in every style.
#include "features/functions/gallery/icon_assets_sheet.h"

#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "support/dialog_test_window.h"
#include "support/fake_server.h"
#include "support/scoped_static_site.h"
#include "support/widget_pixels.h"

#include <QScrollArea>

#include <gtest/gtest.h>

namespace {

// The sheet reads its online groups from a local server and its icon style from the shared
// profile. Tests open it, look at its groups, cells and painted pixels, then pick an icon and
// await the text that the show task returns.
class IconAssetsSheetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Of these three groups only two may appear, as the middle one has no name. The first
        // group mixes three usable icons with an entry without a name and an icon that contains
        // path separators. The body is plain JSON although the path ends in .gz.
        server.reply(QStringLiteral("GET"), QStringLiteral("/types/type.gz"),
                     FakeResponse {200, QStringLiteral(R"([
            {"name":"餐饮","subs":[{"name":"早餐","icon":"zaocan"},{"name":"","icon":"nameless"},
                                   {"name":"远程","icon":"http:remote_1.png"},{"name":"坏","icon":"../../etc/passwd"},
                                   {"name":"午餐","icon":"wucan"}]},
            {"subs":[{"name":"无名组","icon":"x"}]},
            {"name":"交通","subs":[{"name":"地铁","icon":"ditie"}]}])")
                                       .toUtf8(),
                                   "application/octet-stream"});
    }

    // The profile belongs to a singleton that outlives the fixture, so a filled style left behind
    // would reach the next test.
    void TearDown() override { useStyle(IconStyle::lineal); }

    // The profile is copied, changed in one field and put back whole, so its other values stay as
    // they were.
    static void useStyle(IconStyle style)
    {
        ProfileBean profile = DataCenter::instance().profile().get();
        profile.icon_style = style;
        DataCenter::instance().profile().replace(profile);
    }

    // The strongest pixel inside the first icon cell, drawn without focus.
    static QColor strongestInFirstCell(IconAssetsSheet *sheet)
    {
        // A focus mark would be painted in the cell as well and could be taken for the icon's
        // colour.
        sheet->grid()->clearFocus();
        const QImage picture = paintedAlone(*sheet->grid());
        const QRect cell = sheet->iconRect(0);
        // The search starts from full transparency, so a cell with nothing painted returns alpha 0
        // and fails the tests' alpha checks.
        QColor strongest(0, 0, 0, 0);
        // QRect's bottom and right are the last pixels inside, hence "<=": a cell at 0 that is 100
        // high ends at 99.
        for (int y = cell.top(); y <= cell.bottom(); ++y) {
            for (int x = cell.left(); x <= cell.right(); ++x) {
                const QColor pixel = picture.pixelColor(x, y);
                // The soft edges of an icon have a low alpha, so the highest one picks its solid
                // part. Among equals the first found stays.
                if (pixel.alpha() > strongest.alpha())
                    strongest = pixel;
            }
        }
        return strongest;
    }

    FakeServer server;
    // Built from the server's address, so it has to follow the server.
    ScopedStaticSite site {server.baseUrl()};
    DialogTestWindow window {QSize(800, 800)};
};

TEST_F(IconAssetsSheetTest, DefaultGroupFirstThenTheOnlineGroupsInOrder)
{
    auto pending = std::make_unique<QCoro::Task<std::optional<QString>>>(IconAssetsSheet::show(window.get()));
    IconAssetsSheet *sheet = window.settledView<IconAssetsSheet>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->height(), 520);
    // The online groups arrive after the sheet has opened. Three means the built-in group and the
    // two named ones.
    ASSERT_TRUE(processEventsUntil([sheet] { return sheet->groups().size() == 3; }));
    QStringList names;
    for (const auto &group : sheet->groups())
        names.append(group.name);
    EXPECT_EQ(names, (QStringList {QStringLiteral("默认"), QStringLiteral("餐饮"), QStringLiteral("交通")}));
    EXPECT_EQ(sheet->selectedGroup(), QStringLiteral("默认"));
    EXPECT_EQ(sheet->shownIcons().first().icon, QStringLiteral("add"));
    EXPECT_EQ(sheet->shownIcons().at(1).icon, QStringLiteral("bangong"));
    // Five a row: the sixth icon starts the second row under the first.
    const QRect first = sheet->iconRect(0);
    // Index 4 is the fifth icon and still in the first row; index 5 starts the next.
    EXPECT_EQ(sheet->iconRect(4).top(), first.top());
    EXPECT_EQ(sheet->iconRect(5).left(), first.left());
    EXPECT_GT(sheet->iconRect(5).top(), first.bottom() - 1);
    // With a grid 516 wide, a cell would be (516 - 16) / 5 = 100 wide; the 1 allows for rounding.
    EXPECT_NEAR(first.width(), (sheet->grid()->width() - 16) / 5.0, 1);
    EXPECT_EQ(first.width(), first.height());

    // Nameless entries and icons that are no single safe name are left out.
    sheet->selectGroup(QStringLiteral("餐饮"));
    QStringList icons;
    for (const auto &entry : sheet->shownIcons())
        icons.append(entry.icon);
    // Three of the five entries remain, in the server's order, and the "http:" icon keeps its text
    // unchanged.
    EXPECT_EQ(icons, (QStringList {QStringLiteral("zaocan"), QStringLiteral("http:remote_1.png"), QStringLiteral("wucan")}));
    // An unknown group shows an empty grid rather than the icons of the group before.
    sheet->selectGroup(QStringLiteral("不存在"));
    EXPECT_TRUE(sheet->shownIcons().isEmpty());

    // Keys: Down on the group list picks the next group; in the grid the
    // arrows walk the icons and Enter returns the icon's text.
    sheet->selectGroup(QStringLiteral("默认"));
    sheet->groupList()->setFocus();
    QTest::keyClick(sheet->groupList(), Qt::Key_Down);
    EXPECT_EQ(sheet->selectedGroup(), QStringLiteral("餐饮"));
    sheet->grid()->setFocus();
    // The walk starts at the first icon, so two steps right reach index 2, the last of the three
    // left in this group.
    QTest::keyClick(sheet->grid(), Qt::Key_Right);
    QTest::keyClick(sheet->grid(), Qt::Key_Right);
    QTest::keyClick(sheet->grid(), Qt::Key_Return);
    window.waitUntilClear();
    ASSERT_TRUE(pending->isReady());
    EXPECT_EQ(awaitTask(std::move(*pending)), QStringLiteral("wucan"));
}

TEST_F(IconAssetsSheetTest, TheFilledStyleTintsTheSameIconsWithTheAccent)
{
    const QColor tint = ZyContextExtensions::tintColor(window.get());
    // The style is set before the sheet is built. The task is returned with the sheet because the
    // caller has to keep it until the icon is picked.
    const auto openInStyle = [this](IconStyle style) {
        useStyle(style);
        auto pending = std::make_unique<QCoro::Task<std::optional<QString>>>(IconAssetsSheet::show(window.get()));
        IconAssetsSheet *sheet = window.settledView<IconAssetsSheet>();
        return std::pair {std::move(pending), sheet};
    };

    auto [lineal, linealSheet] = openInStyle(IconStyle::lineal);
    ASSERT_NE(linealSheet, nullptr);
    // The pixel is read before the click, since picking an icon closes the sheet.
    const QColor untinted = strongestInFirstCell(linealSheet);
    QTest::mouseClick(linealSheet->grid(), Qt::LeftButton, {}, linealSheet->iconRect(0).center());
    // The first sheet has to be gone before the second opens, so that settledView finds the new
    // one.
    window.waitUntilClear();
    EXPECT_EQ(awaitTask(std::move(*lineal)), QStringLiteral("add"));

    auto [filled, filledSheet] = openInStyle(IconStyle::filled);
    ASSERT_NE(filledSheet, nullptr);
    const QColor tinted = strongestInFirstCell(filledSheet);
    // The white picture multiplied by the accent is the accent itself.
    EXPECT_GT(tinted.alpha(), 200);
    EXPECT_NEAR(tinted.red(), tint.red(), 3);
    EXPECT_NEAR(tinted.green(), tint.green(), 3);
    EXPECT_NEAR(tinted.blue(), tint.blue(), 3);
    EXPECT_GT(untinted.alpha(), 200);
    // The differences of the three channels are added up: 11 in each gives 33 and passes, 10 in
    // each gives 30 and does not.
    EXPECT_GT(std::abs(untinted.red() - tint.red()) + std::abs(untinted.green() - tint.green())
                  + std::abs(untinted.blue() - tint.blue()),
              30);
    QTest::mouseClick(filledSheet->grid(), Qt::LeftButton, {}, filledSheet->iconRect(0).center());
    window.waitUntilClear();
    // The text is the same as in the lineal style: the style changes the drawing, not the value
    // returned.
    EXPECT_EQ(awaitTask(std::move(*filled)), QStringLiteral("add"));
}

} // namespace
