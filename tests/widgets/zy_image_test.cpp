#include "app/app_theme.h"
#include "common/file_util_fixture.h"
#include "support/test_environment.h"
#include "widgets/cash_icon.h"
#include "widgets/zy_image.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

namespace {

QString inlinePng(const QColor &color)
{
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(color);
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(encodedImage(image).toBase64());
}

ZyImageOptions sourceOnly(const QString &source)
{
    ZyImageOptions options;
    options.source = source;
    return options;
}

TEST(ZyImage, PicksPictureThenPlaceholderThenLetter)
{
    struct Case
    {
        const char *name;
        ZyImageOptions options;
        ZyImage::Shown shown;
    };
    const QString red = inlinePng(Qt::red);
    const QList<Case> cases = {
        {"inline picture",
         {red, std::nullopt, ImageFit::cover, std::nullopt, QStringLiteral("Ann")},
         ZyImage::Shown::picture},
        {"generated avatar",
         {QStringLiteral("random://seed"), std::nullopt, ImageFit::cover, std::nullopt, {}},
         ZyImage::Shown::picture},
        {"failed source shows the placeholder",
         {QStringLiteral("assets/images/none.png"), red, ImageFit::cover, std::nullopt, QStringLiteral("Ann")},
         ZyImage::Shown::placeholder},
        {"nothing loadable shows the letter",
         {QString(), QStringLiteral("assets/images/none.png"), ImageFit::cover, std::nullopt, QStringLiteral("Ann")},
         ZyImage::Shown::letter},
        {"nothing at all",
         {QString(), std::nullopt, ImageFit::cover, std::nullopt, QStringLiteral("  ")},
         ZyImage::Shown::empty},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ZyImage::resolve(c.options, nullptr), c.shown) << c.name;

    // A bare path in a record is data: the file it names is not opened.
    const QString onDisk = testHomePath() + QStringLiteral("/avatar.png");
    QImage(4, 4, QImage::Format_ARGB32).save(onDisk);
    ZyImageOptions bare = sourceOnly(onDisk);
    bare.fallbackText = QStringLiteral("Ann");
    EXPECT_EQ(ZyImage::resolve(bare, nullptr), ZyImage::Shown::letter);

    // The same seed draws the same avatar, another seed another one.
    QImage first;
    QImage again;
    QImage other;
    ZyImage::resolve(sourceOnly(QStringLiteral("random://a")), &first);
    ZyImage::resolve(sourceOnly(QStringLiteral("random://a")), &again);
    ZyImage::resolve(sourceOnly(QStringLiteral("random://b")), &other);
    EXPECT_EQ(first, again);
    EXPECT_NE(first, other);

    // Fully round by default: the corners stay clear.
    ZyImage view(sourceOnly(red), 20, 20);
    const QImage painted = view.grab().toImage();
    EXPECT_EQ(view.size(), QSize(20, 20));
    EXPECT_EQ(painted.pixelColor(10, 10), QColor(Qt::red));
    EXPECT_NE(painted.pixelColor(0, 0), QColor(Qt::red));
}

TEST(CashIcon, WithoutAPictureStillMarksTheAccount)
{
    CashBean cash;
    cash.cid = 1;
    cash.name = QStringLiteral("Wallet");
    cash.customIcon = inlinePng(Qt::blue);
    CashIcon withAccount(cash, 16);
    CashIcon withoutAccount(std::nullopt, 16);
    EXPECT_EQ(withAccount.size(), QSize(16, 16));
    // Neither an inline picture nor the missing default asset is read for an
    // account icon, so the account's letter shows.
    const QImage painted = withAccount.grab().toImage();
    EXPECT_NE(painted.pixelColor(8, 8), painted.pixelColor(0, 0));
    EXPECT_FALSE(withoutAccount.grab().toImage().isNull());
}

} // namespace
