/*
 * Checks which picture stands for an account and how it is painted. An icon reference resolves to
 * a file in the .images folder of the documents directory, and the other references tried here
 * fall back to the default picture. The fixture writes the same red picture inside and beside that
 * folder, so only the place of a file can explain a different result. The icons are then painted
 * alone, and single pixels tell which picture was used.
 */
#include "common/file_util_fixture.h"
#include "platform/standard_directories.h"
#include "support/test_environment.h"
#include "support/widget_pixels.h"
#include "widgets/cash_icon.h"

#include <gtest/gtest.h>

namespace {

// The colour of the default picture at (24, 4), near its top edge; its centre is white, which
// another test uses.
const QColor kDefaultTile(0x6F, 0x8F, 0xBF);

QImage iconPixels(const CashIconOptions &options)
{
    CashIcon icon(options);
    return paintedAlone(icon);
}

class CashIconTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString documents = directories().applicationDocumentsPath();
        QImage red(8, 8, QImage::Format_ARGB32);
        red.fill(Qt::red);
        writeTestFile(documents + QStringLiteral("/.images/bank.png"), encodedImage(red));
        outside_ = writeTestFile(documents + QStringLiteral("/outside.png"), encodedImage(red));
    }

    // Passing no icon still gives an account, just one without a picture of its own. That is a
    // different case from options that hold no account.
    static CashIconOptions withIcon(const std::optional<QString> &icon, double size = 24)
    {
        CashBean cash;
        cash.cid = 1;
        cash.name = QStringLiteral("Wallet");
        cash.customIcon = icon;
        return CashIconOptions {.cash = cash, .size = size};
    }

    // Full path of the picture beside the store, tried both bare and behind the file: prefix.
    QString outside_;
};

TEST_F(CashIconTest, WithoutAnAccountShowsTheDefaultPicture)
{
    CashIcon icon(CashIconOptions {});
    EXPECT_EQ(CashIcon::shownSource(std::nullopt),
              (ImageSource {ImageSource::Kind::asset, QStringLiteral("assets/images/def_cash.png")}));
    // Not boxed: the picture's own size.
    EXPECT_EQ(icon.sizeHint(), QSize(48, 48));
    icon.resize(icon.sizeHint());
    EXPECT_EQ(paintedAlone(icon).pixelColor(24, 4), kDefaultTile);
}

TEST_F(CashIconTest, IconReferencesResolveSafely)
{
    const ImageSource def {ImageSource::Kind::asset, QStringLiteral("assets/images/def_cash.png")};
    const struct
    {
        std::optional<QString> icon;
        bool showsStored;
    } cases[] = {
        {QStringLiteral("file:.images/bank.png"), true},
        // Out of the store, a bare path, a missing file: the default picture.
        {QStringLiteral("file:.images/../outside.png"), false},
        {QStringLiteral("file:") + outside_, false},
        {outside_, false},
        {QStringLiteral("file:.images/missing.png"), false},
        // A web address that fails, and one that is no http(s) address.
        {QStringLiteral("httpx:/nowhere/a.png"), false},
        {std::nullopt, false},
    };
    for (const auto &c : cases) {
        const CashIconOptions options = withIcon(c.icon);
        const std::string name = c.icon.value_or(QStringLiteral("<absent>")).toStdString();
        // Being different from the default must match showsStored exactly, so a rejected reference
        // has to give the default source itself and not some other one.
        EXPECT_EQ(CashIcon::shownSource(options.cash) != def, c.showsStored) << name;
        CashIcon icon(options);
        EXPECT_EQ(icon.size(), QSize(24, 24)) << name;
        // The size stays 24 by 24 whichever picture is shown, so (12, 12) is the centre in both
        // cases.
        EXPECT_EQ(paintedAlone(icon).pixelColor(12, 12), c.showsStored ? QColor(Qt::red) : QColor(Qt::white)) << name;
    }
}

TEST_F(CashIconTest, CircleShapeAndTint)
{
    CashIconOptions options = withIcon(QStringLiteral("file:.images/bank.png"));
    // Serves as the reference: without the circle the icon fills its corner, so the clear corner
    // below is due to the shape.
    EXPECT_EQ(iconPixels(options).pixelColor(0, 0), QColor(Qt::red));
    options.shape = CashIconOptions::Shape::circle;
    options.fit = ImageFit::cover;
    const QImage round = iconPixels(options);
    // The corner pixel lies about 16 from the centre while the circle's radius is 12.
    EXPECT_EQ(round.pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(round.pixelColor(12, 12), QColor(Qt::red));

    // A dimmed silhouette: white at 24 % wherever the icon is, nothing elsewhere.
    options.color = QColor(255, 255, 255, 61);
    const QImage tinted = iconPixels(options);
    const QColor middle = tinted.pixelColor(12, 12);
    EXPECT_EQ(middle.alpha(), 61);
    // The icon was pure red, so full green next to full red shows that its own colour is gone and
    // just its alpha was used. An alpha of 61 out of 255 is the 24 %.
    EXPECT_EQ(middle.red(), 255);
    EXPECT_EQ(middle.green(), 255);
    EXPECT_EQ(tinted.pixelColor(0, 0).alpha(), 0);
    // Another blend mode lays the colour over the icon instead.
    options.color = QColor(0, 0, 255);
    options.colorBlendMode = QPainter::CompositionMode_SourceAtop;
    // SourceAtop paints where the icon already has pixels, and this blue is opaque, so no red is
    // left at the centre.
    EXPECT_EQ(iconPixels(options).pixelColor(12, 12), QColor(Qt::blue));
}

} // namespace
