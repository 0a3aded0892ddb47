#include "app/app_theme.h"
#include "common/file_util_fixture.h"
#include "support/test_environment.h"
#include "widgets/analyse_box.h"
#include "widgets/cash_icon.h"
#include "widgets/responsive_navigator.h"
#include "widgets/zy_checkbox.h"
#include "widgets/zy_gesture_detector.h"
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

TEST(ZyCheckbox, AsksTheOwnerAndIsInertWithoutACallback)
{
    QList<bool> asked;
    ZyCheckbox box(false, [&asked](bool value) { asked.append(value); });
    box.setBoxSize(16);
    box.setPadding(2);
    EXPECT_EQ(box.sizeHint(), QSize(20, 20));
    box.show();
    QTest::mouseClick(&box, Qt::LeftButton);
    // The box shows what it is given; the owner decides.
    EXPECT_EQ(asked, (QList<bool> {true}));
    EXPECT_FALSE(box.value());
    box.setValue(true);
    QTest::mouseClick(&box, Qt::LeftButton);
    EXPECT_EQ(asked, (QList<bool> {true, false}));

    ZyCheckbox inert(true);
    EXPECT_TRUE(inert.isInert());
    inert.show();
    QTest::mouseClick(&inert, Qt::LeftButton);
    EXPECT_TRUE(inert.value());
}

TEST(ZyGestureDetector, OpaqueTakesTapsOnEmptySpaceDeferringDoesNot)
{
    const auto build = [](HitTestBehavior behavior, int &taps) {
        auto *content = new QWidget;
        auto *layout = new QVBoxLayout(content);
        layout->setContentsMargins(0, 0, 0, 60);
        layout->addWidget(new QLabel(QStringLiteral("label")));
        auto *detector = new ZyGestureDetector(
            content, [&taps] { ++taps; }, behavior);
        detector->resize(120, 100);
        detector->show();
        return detector;
    };
    int opaqueTaps = 0;
    int deferringTaps = 0;
    std::unique_ptr<ZyGestureDetector> opaque(build(HitTestBehavior::opaque, opaqueTaps));
    std::unique_ptr<ZyGestureDetector> deferring(build(HitTestBehavior::deferToChild, deferringTaps));
    const QPoint emptySpace(60, 90);
    QTest::mouseClick(opaque.get(), Qt::LeftButton, {}, emptySpace);
    QTest::mouseClick(deferring.get(), Qt::LeftButton, {}, emptySpace);
    EXPECT_EQ(opaqueTaps, 1);
    EXPECT_EQ(deferringTaps, 0);
    // On the label both answer: the label lets the press through.
    QLabel *label = deferring->findChild<QLabel *>();
    QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(deferringTaps, 1);

    deferring->setOnTap({});
    EXPECT_TRUE(deferring->isInert());
    QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(deferringTaps, 1);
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

TEST(SharedAnalyseBase, MarginFollowsTheResponsiveScope)
{
    QWidget outside;
    EXPECT_EQ(CommonMixin::AnalyseBase::marginForAnalyseBox(&outside), QMargins(8, 10, 8, 0));
    EXPECT_FALSE(ResponsiveNavigator::maybeRouteIsDialog(&outside).has_value());

    ResponsiveNavigator navigator;
    auto *page = new QWidget(&navigator);
    DecoratedBox *box = CommonMixin::AnalyseBase::buildBox(new QLabel(QStringLiteral("content")));
    box->setParent(page);
    EXPECT_EQ(ResponsiveNavigator::maybeRouteIsDialog(page), false);
    EXPECT_EQ(box->margin(), QMargins(0, 10, 0, 0));
    navigator.setRouteIsDialog(true);
    box->setParent(nullptr);
    box->setParent(page);
    EXPECT_EQ(box->margin(), QMargins(8, 10, 8, 0));
    EXPECT_EQ(box->padding(), QMargins());

    const BoxDecoration decoration = CommonMixin::AnalyseBase::getDecoration(box);
    EXPECT_EQ(decoration.fill, AppTheme::instance().installed().card);
    EXPECT_EQ(decoration.shadowColor.alpha(), 22);
    EXPECT_DOUBLE_EQ(decoration.shadowBlur, 0.5);
}

} // namespace
