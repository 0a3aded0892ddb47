/*
 * Builds sample share beans and checks the card drawn from them at two levels. The static helpers
 * are asked directly for cover, stamp and reason decisions, then real cards are built to see the
 * same decisions as text, painted boxes and clicks. The two levels meet in the bean: a test
 * changes one field and builds a new card from it. The bill-type icon painter is a static hook
 * shared by all cards, so the test that installs one must take it out again.
 */
#include "widgets/theme_share_user_share_card.h"

#include "app/app_theme.h"
#include "common/translation_service.h"
#include "support/theme_appearance.h"
#include "support/widget_actions.h"
#include "widgets/material_colors.h"
#include "widgets/zy_gesture_detector.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QTest>

namespace {

// A reason of nullopt and a reason holding an empty string are different inputs, and the status
// table below uses both. Fields not set here keep the bean's defaults.
ThemeShareBean theme(qint64 status, std::optional<QString> reason = std::nullopt)
{
    ThemeShareBean bean;
    bean.title = QStringLiteral("清新绿");
    bean.status = status;
    bean.reason = std::move(reason);
    return bean;
}

// Names and ids count from zero, so the ninth entry is 类8 with id 8.
QList<ThemeShareBillType> types(int count)
{
    QList<ThemeShareBillType> list;
    for (int i = 0; i < count; ++i)
        list.append({.name = QStringLiteral("类%1").arg(i), .id = QString::number(i)});
    return list;
}

TEST(ThemeShareUserShareCard, CoverIsTheMainPictureElseTheFirstPreview)
{
    ThemeShareBean bean = theme(1);
    bean.mainImage = QStringLiteral("https://img.example/main.png");
    bean.previewImages = QList<QString> {QStringLiteral("https://img.example/p1.png")};
    EXPECT_EQ(ThemeShareUserShareCard::coverAddress(bean), QStringLiteral("https://img.example/main.png"));
    bean.mainImage = QString();
    EXPECT_EQ(ThemeShareUserShareCard::coverAddress(bean), QStringLiteral("https://img.example/p1.png"));
    // Neither: the packaged empty picture stands in.
    bean.previewImages.reset();
    EXPECT_TRUE(ThemeShareUserShareCard::coverAddress(bean).isEmpty());
    // A preview list that exists but holds one blank address must give the same result as no list
    // at all.
    bean.previewImages = QList<QString> {QString()};
    EXPECT_TRUE(ThemeShareUserShareCard::coverAddress(bean).isEmpty());
}

TEST(ThemeShareUserShareCard, CategoryShareShowsItsFirstNineCategories)
{
    ThemeShareBean bean = theme(1);
    bean.onlyBillTypes = true;
    bean.billTypes = types(12);
    const QList<BillTypeBean> shown = ThemeShareUserShareCard::coverTypes(bean);
    ASSERT_EQ(shown.size(), 9);
    EXPECT_EQ(shown.last().name, QStringLiteral("类8"));
    // The entries made by types() set a name and an id and nothing else, so this value does not
    // come from the test's own input.
    EXPECT_EQ(shown.first().extend1, QStringLiteral("1"));

    // Each one is drawn by the bill-type icon painter in a 3 × 3 grid.
    QList<QRectF> boxes;
    // The lambda holds the local list by reference while the hook is static, so the hook must not
    // outlive this test body.
    ThemeShareUserShareCard::setBillTypeIconPainter(
        [&](QPainter &, const QRectF &box, const BillTypeBean &, const QWidget *) { boxes.append(box); });
    ThemeShareUserShareCard widget({.bean = bean});
    widget.resize(360, widget.sizeHint().height());
    // Grabbing paints the card at once, without showing it, and that fills the list of boxes.
    widget.grab();
    // Cleared before the size assertion: a failing ASSERT leaves the function at once and would
    // leave a hook pointing at a dead list.
    ThemeShareUserShareCard::setBillTypeIconPainter({});
    ASSERT_EQ(boxes.size(), 9);
    // Boxes arrive row by row: 1 is to the right of 0, and 3 starts the second row under 0.
    EXPECT_DOUBLE_EQ(boxes[1].left() - boxes[0].right(), ThemeShareUserShareCard::kGridSpacing);
    EXPECT_DOUBLE_EQ(boxes[3].top() - boxes[0].bottom(), ThemeShareUserShareCard::kGridSpacing);
    // From the left of the first column to the right of the last, three boxes and two gaps fill
    // the cover's width less 8.
    EXPECT_DOUBLE_EQ(boxes[8].right() - boxes[0].left(), ThemeShareUserShareCard::kCoverSize - 8);
    EXPECT_EQ(widget.kindText(), translate(QStringLiteral("分类分享")));
}

TEST(ThemeShareUserShareCard, StampAndReasonByReviewStatus)
{
    // The rows pair a status with a reason because both decide the text: 0 hides a reason it has,
    // 2 shows one unless it is empty, and 5 takes the stamp and colour of 3 yet hides its reason.
    struct Case
    {
        qint64 status;
        std::optional<QString> reason;
        QString asset;
        QColor color;
        bool showsReason;
    } const cases[] = {
        {0, QStringLiteral("图片模糊"), QStringLiteral("assets/images/ts_approval.png"), MaterialColors::orange(),
         false},
        {1, std::nullopt, QStringLiteral("assets/images/ts_publish.png"), AppTheme::googleGreen(), false},
        {2, QString(), QStringLiteral("assets/images/ts_refuse.png"), AppTheme::googleRed(), false},
        {2, QStringLiteral("含有广告"), QStringLiteral("assets/images/ts_refuse.png"), AppTheme::googleRed(), true},
        {3, QStringLiteral("已过期"), QStringLiteral("assets/images/ts_offshelf.png"), MaterialColors::grey(), true},
        {5, QStringLiteral("未知"), QStringLiteral("assets/images/ts_offshelf.png"), MaterialColors::grey(), false},
    };
    for (const Case &item : cases) {
        SCOPED_TRACE(item.status);
        EXPECT_EQ(ThemeShareUserShareCard::stampAsset(item.status), item.asset);
        EXPECT_EQ(ThemeShareUserShareCard::stampColor(item.status), item.color);
        const ThemeShareBean bean = theme(item.status, item.reason);
        EXPECT_EQ(ThemeShareUserShareCard::showsReason(bean), item.showsReason);
        const ThemeShareUserShareCard widget({.bean = bean});
        // The reason is dereferenced just for rows that show it, and those rows have one set. The
        // others expect an empty text, without the prefix.
        EXPECT_EQ(widget.reasonText(),
                  item.showsReason ? translateArgs(QStringLiteral("未通过原因：%s"), {*item.reason}) : QString());
    }
}

TEST(ThemeShareUserShareCard, UntitledShareAndDate)
{
    ThemeShareBean bean = theme(1);
    bean.title = QString();
    bean.updatedAt = QDateTime(QDate(2024, 5, 3), QTime(9, 30));
    const ThemeShareUserShareCard widget({.bean = bean});
    EXPECT_EQ(widget.titleText(), translate(QStringLiteral("这家伙很懒，什么都没有留下～")));
    EXPECT_EQ(widget.kindText(), translate(QStringLiteral("主题分享")));
    EXPECT_TRUE(widget.dateText().contains(QStringLiteral("2024")));
    EXPECT_TRUE(widget.dateText().contains(QStringLiteral("3")));
    bean.updatedAt.reset();
    // A card without a date gives an empty text rather than a placeholder like the one for a
    // missing title.
    EXPECT_TRUE(ThemeShareUserShareCard({.bean = bean}).dateText().isEmpty());
}

TEST(ThemeShareUserShareCard, LikesAndDeleteKeepTheirTapsFromTheCard)
{
    // The appearance is fixed before the card is built, so the colours looked at further down do
    // not depend on what an earlier test left behind.
    useDarkAppearance(false);
    int taps = 0;
    int likes = 0;
    int deletes = 0;
    ThemeShareBean bean = theme(1);
    bean.isLiked = true;
    bean.likeCount = 12;
    ThemeShareUserShareCard widget(
        {.bean = bean, .onTap = [&] { ++taps; }, .onLike = [&] { ++likes; }, .onDelete = [&] { ++deletes; }});
    widget.resize(360, widget.sizeHint().height());
    widget.show();
    clickCentre(widget.likes());
    clickCentre(widget.deleteButton());
    EXPECT_EQ(likes, 1);
    EXPECT_EQ(deletes, 1);
    // Both controls lie on the card, so a click that passed through them would be counted here.
    EXPECT_EQ(taps, 0);
    QTest::mouseClick(widget.card(), Qt::LeftButton, {}, QPoint(150, 20));
    EXPECT_EQ(taps, 1);

    // A liked theme's heart is red.
    const QImage heart = widget.likes()->grab().toImage();
    bool red = false;
    for (int y = 0; y < heart.height() && !red; ++y) {
        for (int x = 0; x < heart.width() && !red; ++x) {
            const QColor pixel = heart.pixelColor(x, y);
            // One clearly red pixel is enough, since the edges of the heart blend into the
            // background. Both loops test the flag, so the search ends at the first hit.
            red = pixel.red() > 200 && pixel.green() < 110 && pixel.blue() < 110;
        }
    }
    EXPECT_TRUE(red);
    // The cover plus padding above and below is the least height; text may make the card taller.
    EXPECT_GE(widget.height(), ThemeShareUserShareCard::kCoverSize + 2 * ThemeShareUserShareCard::kPadding);
}

} // namespace
