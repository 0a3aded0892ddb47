/*
 * Checks which picture an image text leads to and what ends up on the canvas. An image text may
 * name a web address, a bundled asset, a generated avatar, an inline PNG or a file in the picture
 * store; the rest falls back to a default picture, a letter or an empty box. Most tests build
 * options with boxed(), then ask resolve() for the choice or painted() for the pixels, without a
 * widget. Tests of sizes and load states create real views. The fixture puts one picture inside
 * the store and the same one outside it, so only the path can explain a different result.
 */
#include "app/data_center.h"
#include "common/file_util_fixture.h"
#include "platform/standard_directories.h"
#include "support/test_environment.h"
#include "support/widget_pixels.h"
#include "widgets/color_palette.h"
#include "widgets/zy_image.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QVBoxLayout>

namespace {

// The prefix is 22 characters long, which is why the cases below use mid(22) to keep the payload
// and put another prefix before it.
QString inlinePng(const QColor &color)
{
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(color);
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(encodedImage(image).toBase64());
}

// Leaves the name, the default picture and the corner radius unset, so a test sees the built-in
// behaviour unless it sets them itself. The default side of 40 matches the default canvas of
// painted().
ZyImageOptions boxed(const std::optional<QString> &image, double side = 40)
{
    ZyImageOptions options;
    options.image = image;
    options.width = side;
    options.height = side;
    return options;
}

// The canvas starts fully transparent, so an alpha of 0 afterwards means that nothing was drawn
// there or that it was clipped away.
QImage painted(const ZyImageOptions &options, const QSize &size = QSize(40, 40))
{
    QImage canvas(size, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    ZyImage::paint(painter, QRectF(QPointF(0, 0), QSizeF(size)), options);
    // Ends the painting before the image is handed back, so no painter is still attached to it.
    painter.end();
    return canvas;
}

bool isBlank(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y).alpha() != 0)
                return false;
        }
    }
    return true;
}

// Allows a difference of 3 in each channel, for colours that pass through scaling or blending:
// 0x3B matches 0x3E but not 0x3F.
bool near(const QColor &a, const QColor &b)
{
    return std::abs(a.red() - b.red()) <= 3 && std::abs(a.green() - b.green()) <= 3
        && std::abs(a.blue() - b.blue()) <= 3 && std::abs(a.alpha() - b.alpha()) <= 3;
}

class ZyImageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        documents_ = directories().applicationDocumentsPath();
        QImage red(4, 4, QImage::Format_ARGB32);
        red.fill(Qt::red);
        // This file can be reached as "file:.images/avatar.png". The second one is just as
        // readable, so when it is refused the reason is its place and not its content.
        stored_ = writeTestFile(documents_ + QStringLiteral("/.images/avatar.png"), encodedImage(red));
        outside_ = writeTestFile(documents_ + QStringLiteral("/secret.png"), encodedImage(red));
    }

    QString documents_;
    QString stored_;
    QString outside_;
};

TEST_F(ZyImageTest, ImageTextChoosesThePicture)
{
    // With a name and no default picture, "no picture" shows the letter while
    // a picture that is still loading or failed shows the empty default: the
    // two tell apart which rule an image text met.
    using Shown = ZyImage::Shown;
    // The paths that climb out of the store or point outside it name a file that SetUp really
    // wrote. They must still count as no picture, just like the missing file.
    const struct
    {
        std::optional<QString> image;
        Shown shown;
    } cases[] = {
        {std::nullopt, Shown::letter},
        {QString(), Shown::letter},
        // "https:/" with a single slash still goes to the web loader.
        {QStringLiteral("https:/cdn.example/a.png"), Shown::empty},
        {QStringLiteral("http://127.0.0.1:1/a.png"), Shown::empty},
        // Capital prefixes match nothing and name no local file either.
        {QStringLiteral("HTTPS://cdn.example/a.png"), Shown::letter},
        {QStringLiteral("Http://cdn.example/a.png"), Shown::letter},
        {QStringLiteral("ASSETS/images/def_user.png"), Shown::letter},
        {QStringLiteral("DATA:image/png;base64,") + inlinePng(Qt::red).mid(22), Shown::letter},
        {QStringLiteral("RANDOM://seed"), Shown::letter},
        {QStringLiteral("assets/images/def_user.png"), Shown::picture},
        {QStringLiteral("random://seed"), Shown::picture},
        {inlinePng(Qt::red), Shown::picture},
        // An inline picture that cannot be decoded counts as failed, not absent.
        {QStringLiteral("data:image/png;base64,bm90IGEgcGljdHVyZQ=="), Shown::empty},
        {QStringLiteral("data:image/jpeg;base64,") + inlinePng(Qt::red).mid(22), Shown::letter},
        {QStringLiteral("file:.images/avatar.png"), Shown::picture},
        {QStringLiteral("file:.images/missing.png"), Shown::letter},
        {QStringLiteral("file:.images/../secret.png"), Shown::letter},
        {QStringLiteral("file:") + outside_, Shown::letter},
    };
    for (const auto &c : cases) {
        ZyImageOptions options = boxed(c.image);
        // Without a name the letter rows would have nothing to draw, and the two outcomes could no
        // longer be told apart.
        options.text = QStringLiteral("Ann");
        EXPECT_EQ(ZyImage::resolve(options), c.shown) << c.image.value_or(QStringLiteral("<absent>")).toStdString();
    }
}

TEST_F(ZyImageTest, BarePathsAreNeverDrawn)
{
    // Image texts are data from the server, shared books and backups: an
    // existing local path must not put that file on screen.
    for (const QString &path : {stored_, outside_, QStringLiteral("/etc/hostname")}) {
        // No name and no default picture are set, so any visible pixel could only come from the
        // file behind the path.
        ZyImageOptions options = boxed(path);
        EXPECT_EQ(ZyImage::resolve(options), ZyImage::Shown::empty) << path.toStdString();
        EXPECT_TRUE(isBlank(painted(options))) << path.toStdString();
    }
    // The same picture through its store reference is drawn, covering the box.
    const QImage fromStore = painted(boxed(QStringLiteral("file:.images/avatar.png")));
    // The stored picture is 4 by 4 and the box 40 by 40, so red at the centre shows that it was
    // scaled up.
    EXPECT_EQ(fromStore.pixelColor(20, 20), QColor(Qt::red));
}

TEST_F(ZyImageTest, LetterAvatarOrDefaultPicture)
{
    const QColor memberColor(0x3B, 0xA2, 0x72);
    ZyImageOptions member = boxed(std::nullopt);
    member.text = QStringLiteral("张三");
    member.textBackgroundColor = memberColor;
    EXPECT_EQ(ZyImage::resolve(member), ZyImage::Shown::letter);
    const QImage letter = painted(member);
    // The disc in the member's colour, the first character white at its middle.
    EXPECT_TRUE(near(letter.pixelColor(20, 3), memberColor));
    // Counts pure white pixels in the middle 20 by 20 square. Smoothed glyph edges do not count,
    // and asking for more than 20 rules out a few stray pixels.
    int white = 0;
    for (int y = 10; y < 30; ++y) {
        for (int x = 10; x < 30; ++x)
            white += letter.pixelColor(x, y) == QColor(Qt::white);
    }
    EXPECT_GT(white, 20);
    // Round by default: the corners stay clear.
    EXPECT_EQ(letter.pixelColor(0, 0).alpha(), 0);
    // Only the first character is drawn: a name's second character changes nothing.
    ZyImageOptions single = member;
    // The whole images are compared, so even a shift of the letter caused by the longer name would
    // fail here.
    single.text = QStringLiteral("张");
    EXPECT_EQ(painted(single), letter);

    // A default picture wins over the letter.
    member.defaultImage = QStringLiteral("assets/images/def_user.png");
    // The name and its colour are still set, so this proves the precedence and not just that the
    // default picture loads.
    EXPECT_EQ(ZyImage::resolve(member), ZyImage::Shown::defaultImage);
    EXPECT_TRUE(near(painted(member).pixelColor(20, 3), QColor(0xB9, 0xC4, 0xD3)));
}

TEST_F(ZyImageTest, LetterDiscTakesTheChartPaletteByDefault)
{
    ProfileBean profile = DataCenter::instance().profile().get();
    // The profile is shared by the whole process, so it is put back at the end; otherwise later
    // tests would draw with the last palette set here.
    const ProfileBean saved = profile;
    ZyImageOptions options = boxed(std::nullopt);
    options.text = QStringLiteral("A");
    const struct
    {
        int palette;
        QRgb expected;
    } cases[] = {{0, 0xFFF7AE97}, {1, 0xFF5470C6}, {2, 0xFFF7AE97}, {13, 0xFF5470C6}, {-1, 0xFFFF77A9}};
    for (const auto &c : cases) {
        profile.app_setting.palette = c.palette;
        // Changing the local copy has no effect on the colours until it is stored. Both the
        // palette lookup and the painted disc must then follow at once.
        DataCenter::instance().profile().set(profile);
        EXPECT_EQ(ColorPalette::staticColorWithId(0), QColor::fromRgba(c.expected)) << c.palette;
        EXPECT_TRUE(near(painted(options).pixelColor(20, 3), QColor::fromRgba(c.expected))) << c.palette;
    }
    // The loop leaves palette -1 behind, so the wrap-around checks first go back to palette 0.
    // There id 17 gives the colour that id 0 gave in the first case.
    profile.app_setting.palette = 0;
    DataCenter::instance().profile().set(profile);
    // Ids wrap around the scheme, negative ones too.
    EXPECT_EQ(ColorPalette::staticColorWithId(17), QColor::fromRgba(0xFFF7AE97));
    EXPECT_EQ(ColorPalette::staticColorWithId(-1), QColor::fromRgba(0xFFC9EBD7));
    DataCenter::instance().profile().set(saved);
}

TEST_F(ZyImageTest, NothingToShowLeavesAnEmptyClippedBox)
{
    ZyImageOptions options = boxed(std::nullopt, 32);
    // A name that is present but empty has no first character, so it must not produce a bare
    // coloured disc.
    options.text = QString();
    ZyImage view(options);
    EXPECT_EQ(view.shown(), ZyImage::Shown::empty);
    EXPECT_EQ(view.size(), QSize(32, 32));
    EXPECT_EQ(view.sizeHint(), QSize(32, 32));
    EXPECT_TRUE(isBlank(paintedAlone(view)));
}

TEST_F(ZyImageTest, BoxedOrTakingTheParentsSize)
{
    QWidget parent;
    auto *layout = new QVBoxLayout(&parent);
    layout->setContentsMargins(0, 0, 0, 0);
    // With neither width nor height set, the view has no size of its own and fills the 120 by 60
    // the layout gives it.
    auto *unboxed = new ZyImage(ZyImageOptions {.image = QStringLiteral("random://fill")});
    layout->addWidget(unboxed);
    parent.resize(120, 60);
    parent.show();
    EXPECT_EQ(unboxed->size(), QSize(120, 60));

    auto *square = new ZyImage(boxed(QStringLiteral("random://fill"), 24));
    layout->addWidget(square);
    parent.resize(200, 200);
    // Lets the layout settle before the sizes are read. The square keeps 24 of the 200, and the
    // unboxed view takes the rest apart from the spacing.
    drainEvents();
    EXPECT_EQ(square->size(), QSize(24, 24));
    EXPECT_GT(unboxed->height(), 100);
}

TEST_F(ZyImageTest, ClipFollowsTheBorderRadius)
{
    ZyImageOptions options = boxed(inlinePng(Qt::blue));
    // No radius is set, so the default round clip applies: (1, 1) is about 26 from the centre,
    // outside the radius of 20.
    EXPECT_EQ(painted(options).pixelColor(1, 1).alpha(), 0);
    options.borderRadius = CornerRadii::all(0);
    EXPECT_EQ(painted(options).pixelColor(1, 1), QColor(Qt::blue));
    // One square corner, the others round.
    options.borderRadius = CornerRadii {.topLeft = 0, .topRight = 20, .bottomRight = 20, .bottomLeft = 20};
    // Each corner needs its own radius here; applying one value to all four would fail either the
    // top-left check or the two on the right.
    const QImage mixed = painted(options);
    EXPECT_EQ(mixed.pixelColor(1, 1), QColor(Qt::blue));
    EXPECT_EQ(mixed.pixelColor(38, 1).alpha(), 0);
    EXPECT_EQ(mixed.pixelColor(38, 38).alpha(), 0);
}

TEST_F(ZyImageTest, GeneratedAvatarsFollowTheirSeed)
{
    const QImage first = painted(boxed(QStringLiteral("random://ann")));
    EXPECT_FALSE(isBlank(first));
    EXPECT_EQ(painted(boxed(QStringLiteral("random://ann"))), first);
    int differing = 0;
    // The last seed differs from the first only by a trailing space, so the seed must be used
    // exactly as written, without trimming.
    for (const char *seed : {"random://bob", "random://cat", "random://ann "})
        differing += painted(boxed(QString::fromLatin1(seed))) != first;
    EXPECT_EQ(differing, 3);
}

TEST_F(ZyImageTest, LoadStatesShowTheDefaultPictureUntilLoaded)
{
    ZyImageOptions options = boxed(QStringLiteral("https://cdn.example/a.png"));
    options.defaultImage = QStringLiteral("assets/images/unknow.png");
    options.text = QStringLiteral("Ann");
    ZyImage view(options);
    // The load states are passed in by hand, so no result depends on a network answer.
    EXPECT_EQ(view.onLoadStateChanged(ImageLoadState::loading), ZyImage::Shown::defaultImage);
    EXPECT_EQ(view.onLoadStateChanged(ImageLoadState::failed), ZyImage::Shown::defaultImage);
    EXPECT_EQ(view.onLoadStateChanged(ImageLoadState::loaded), ZyImage::Shown::picture);
    options.defaultImage.reset();
    // The reset only changed the local options. Once the view has them, a failed load shows the
    // empty box although the name is still set: the letter is for an absent picture, not for a
    // failed one.
    view.setOptions(options);
    EXPECT_EQ(view.onLoadStateChanged(ImageLoadState::failed), ZyImage::Shown::empty);

    // The default-picture view is that picture alone, unclipped.
    options.defaultImage = QStringLiteral("assets/images/unknow.png");
    view.setOptions(options);
    // The caller owns the returned view, hence the smart pointer. It keeps the 40 by 40 box of the
    // view it came from.
    std::unique_ptr<ZyImage> fallback(view.defW());
    EXPECT_EQ(fallback->size(), QSize(40, 40));
    EXPECT_EQ(fallback->shown(), ZyImage::Shown::defaultImage);
    EXPECT_TRUE(near(paintedAlone(*fallback).pixelColor(20, 1), QColor(0xB4, 0xBC, 0xC8)));
}

} // namespace
