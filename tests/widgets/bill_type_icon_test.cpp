/*
 * Exercises the icon of a bill type from three sides: the letter taken from its name, the shape
 * worked out from the options, and the pixels that come out. The helpers build a type with a
 * letter icon, write the frame setting into the profile held by DataCenter, and paint into an
 * off-screen image. That profile is shared by the whole process and is not put back here, so a
 * test that depends on it sets it first.
 */
#include "widgets/bill_type_icon.h"

#include "app/app_theme.h"
#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "core/db/beans/book_type_records.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

namespace {

BillTypeBean letterType(const QString &name)
{
    BillTypeBean type;
    type.tid = 1001;
    type.name = name;
    // Makes it a letter-icon type: once extend1 is reset, iconLetter gives an empty string.
    type.extend1 = QStringLiteral("1");
    return type;
}

void setDecoration(int decoration, IconStyle style = IconStyle::lineal)
{
    // Changes a copy and puts it back whole, so the profile's other fields keep their values.
    ProfileBean profile = DataCenter::instance().profile().get();
    profile.icon_decoration = decoration;
    profile.icon_style = style;
    DataCenter::instance().profile().replace(profile);
}

QImage painted(const BillTypeIconOptions &options, const QWidget *place, QSize size = QSize(60, 60))
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels; on a transparent base, alpha 0 means that nothing was
    // painted there.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    BillTypeIcon::paint(painter, QRectF(QPointF(), QSizeF(size)), options, place);
    painter.end();
    return image;
}

TEST(BillTypeIcon, LetterIsTheFirstGraphemeOfTheName)
{
    const struct
    {
        QString name;
        QString letter;
        // What is left of the name after the letter, except that a single grapheme is kept whole
        // and an empty name gives a fallback word.
        QString shortname;
    } cases[] = {
        {QStringLiteral("餐饮"), QStringLiteral("餐"), QStringLiteral("饮")},
        {QStringLiteral("🍔汉堡"), QStringLiteral("🍔"), QStringLiteral("汉堡")},
        {QStringLiteral("👍🏽点赞"), QStringLiteral("👍🏽"), QStringLiteral("点赞")}, // with its skin tone
        {QStringLiteral("👨‍👩‍👧家"), QStringLiteral("👨‍👩‍👧"), QStringLiteral("家")}, // joined into one
        {QStringLiteral("🇨🇳出行"), QStringLiteral("🇨🇳"), QStringLiteral("出行")}, // a whole flag, not half
        {QStringLiteral("e\u0301cole"), QStringLiteral("e\u0301"), QStringLiteral("cole")}, // combining mark
        {QStringLiteral("☕"), QStringLiteral("☕"), QStringLiteral("☕")}, // one grapheme keeps its name
        {QString(), QString(), QStringLiteral("unknow")},
    };
    for (const auto &c : cases) {
        const BillTypeBean type = letterType(c.name);
        EXPECT_EQ(TypeRecords::iconLetter(type), c.letter) << c.name.toStdString();
        EXPECT_EQ(type.shortname(), c.shortname) << c.name.toStdString();
    }
    BillTypeBean plain = letterType(QStringLiteral("🍔汉堡"));
    plain.extend1.reset();
    EXPECT_TRUE(TypeRecords::iconLetter(plain).isEmpty()) << "only a letter-icon type has a letter";
}

TEST(BillTypeIcon, FrameFollowsTheDecoration)
{
    const struct
    {
        // Unset falls back to the profile's frame, while an explicit 0 wins over it: 0 with
        // profile 2 still gives frame 0.
        std::optional<int> decoration;
        int profile;
        double size;
        bool selected;
        // Size 20 in frame 1 grows to a side of 30, with a radius of 0.27 * 30 = 8.1 and an icon
        // of 0.625 * 30 = 18.75. Frame 2 rounds by half the side. In frame 0 the icon fills the
        // side, and a selected one gets a disc that frame 2 does not give.
        BillTypeIcon::Geometry expected;
    } cases[] = {
        {std::nullopt, 1, 20, false, {30, 1, 8.1, 18.75, false}},
        {1, 0, 44, false, {44, 1, 0.27 * 44, 27.5, false}},
        {2, 0, 36, true, {36, 2, 18, 22.5, false}},
        {std::nullopt, 2, 50, false, {50, 2, 25, 31.25, false}},
        {0, 2, 44, false, {44, 0, 0, 44, false}},
        {0, 0, 20, true, {20, 0, 0, 20, true}},
        {7, 0, 20, false, {30, 0, 0, 30, false}}, // unknown frames draw none, yet keep the side
    };
    for (const auto &c : cases) {
        BillTypeIconOptions options;
        options.size = c.size;
        options.decoration = c.decoration;
        options.selected = c.selected;
        const BillTypeIcon::Geometry shape = BillTypeIcon::geometry(options, c.profile);
        EXPECT_DOUBLE_EQ(shape.side, c.expected.side);
        EXPECT_EQ(shape.frame, c.expected.frame);
        EXPECT_NEAR(shape.radius, c.expected.radius, 1e-9);
        EXPECT_DOUBLE_EQ(shape.iconSize, c.expected.iconSize);
        EXPECT_EQ(shape.selectionDisc, c.expected.selectionDisc);
    }
    setDecoration(1);
    BillTypeIconOptions options;
    options.size = 20;
    options.insets = QMarginsF(8, 8, 8, 8);
    // The options name no decoration, so frame 1 comes from the profile: 20 grows to 30, and 8 on
    // both sides makes 46.
    EXPECT_EQ(BillTypeIcon::outerSize(options), QSizeF(46, 46));
    BillTypeIcon view(options);
    EXPECT_EQ(view.sizeHint(), QSize(46, 46));
}

TEST(BillTypeIcon, FramesAndSelectionPaintTheirColours)
{
    QWidget place;
    setDecoration(0);
    BillTypeIconOptions options;
    options.type = letterType(QString()); // an empty letter draws nothing
    options.size = 60;
    options.selected = true;
    QImage image = painted(options, &place);
    QColor disc = ZyContextExtensions::tintColor(&place);
    EXPECT_NEAR(image.pixelColor(30, 30).alphaF(), 0.2, 0.02) << "the selection disc behind an unframed icon";
    EXPECT_EQ(image.pixelColor(1, 1).alpha(), 0) << "a disc, not a square";
    options.selected = false;
    image = painted(options, &place);
    EXPECT_EQ(image.pixelColor(30, 30).alpha(), 0);

    options.decoration = 1;
    image = painted(options, &place);
    // The icon area would be 37.5 wide and start at 11.25, so y = 5 samples the frame alone.
    EXPECT_EQ(image.pixelColor(30, 5), QColor(240, 240, 240)) << "the light grey frame";
    EXPECT_EQ(image.pixelColor(1, 1).alpha(), 0) << "rounded corners";
    options.selected = true;
    image = painted(options, &place);
    const QColor selected = image.pixelColor(30, 5);
    EXPECT_NEAR(selected.alphaF(), 0.2, 0.02);
    // At alpha 0.2 the premultiplied format keeps few steps of red, hence the tolerance.
    EXPECT_NEAR(selected.redF(), disc.redF(), 0.05);
}

TEST(BillTypeIcon, LetterTypesPaintTheLetter)
{
    QWidget place;
    setDecoration(0);
    BillTypeIconOptions options;
    options.type = letterType(QStringLiteral("W工作"));
    options.size = 40;
    const QImage image = painted(options, &place, QSize(40, 40));
    int inked = 0;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 40; ++x)
            inked += image.pixelColor(x, y).alpha() > 128 ? 1 : 0;
    }
    // Counts pixels more than half opaque, which asks for ink without fixing the shape of the
    // glyph.
    EXPECT_GT(inked, 40);
}

} // namespace
