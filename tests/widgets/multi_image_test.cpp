/*
 * Checks a strip of overlapping member avatars with a text beside it, from the choice of contents
 * to the painted pixels. A bill's split goes through MultiImage::membersOptions, which looks the
 * members up in the shared MemberManager and decides how many avatars and which text to show. The
 * layout and painting tests skip that step and fill the options by hand, so their numbers do not
 * depend on members. The fixture fills the manager before each test and empties it afterwards.
 */
#include "core/db/beans/bill_members.h"
#include "core/managers/member_manager.h"
#include "support/test_environment.h"
#include "support/widget_pixels.h"
#include "widgets/multi_image.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Both picture fields keep their defaults, so a test about pictures sets them itself.
MemberBean member(qint64 mid, const QString &name)
{
    MemberBean bean;
    bean.mid = mid;
    bean.name = name;
    return bean;
}

// Every share is 10 of a total of 100 whatever the number of members, as the tests here look at
// who takes part and not at the amounts.
BillMembers splitOf(const QList<qint64> &mids)
{
    BillMembers split;
    split.total = 100;
    for (const qint64 mid : mids)
        split.members.append(BillMember {.mid = mid, .amount = 10});
    return split;
}

class MultiImageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QList<MemberBean> members;
        // Ids 0 and 42 must stay out of this range: the cases below use them for no member and for
        // an unknown one.
        for (qint64 mid = 1; mid <= 7; ++mid)
            members.append(member(mid, QStringLiteral("成员%1").arg(mid)));
        MemberManager::instance().setMembers(members);
    }
    void TearDown() override { MemberManager::instance().setMembers({}); }
};

TEST_F(MultiImageTest, MembersChooseAvatarsAndTextBySplit)
{
    struct Case
    {
        const char *name;
        QList<qint64> mids;
        int maxLen;
        int avatars;
        QString text;
    };
    // The limit caps the avatars, while the text counts everyone: members 1, 2 and 3 with a limit
    // of 2 give two avatars and 等3人. A single member shows the name instead, and from two members
    // up to the limit there is no text.
    const Case cases[] = {
        {"seven members, default limit", {1, 2, 3, 4, 5, 6, 7}, 5, 5, QStringLiteral("等7人")},
        {"the entry for no member", {0}, 5, 0, QStringLiteral("不指定")},
        {"one real member", {3}, 5, 1, QStringLiteral("成员3")},
        {"an unknown member", {42}, 5, 1, QStringLiteral("？")},
        {"two to the limit", {1, 2, 3}, 5, 3, QString()},
        {"just past a small limit", {1, 2, 3}, 2, 2, QStringLiteral("等3人")},
        {"no members", {}, 5, 0, QString()},
    };
    for (const Case &c : cases) {
        const MultiImage::Options strip
            = MultiImage::membersOptions(splitOf(c.mids), 28, MultiImageMembersOptions {.maxLen = c.maxLen});
        EXPECT_EQ(strip.images.size(), c.avatars) << c.name;
        EXPECT_EQ(strip.text, c.text) << c.name;
        for (const ZyImageOptions &image : strip.images)
            EXPECT_EQ(image.defaultImage, QStringLiteral("assets/images/def_user.png")) << c.name;
    }

    // The widget is made without a parent, so the unique_ptr has to delete it.
    std::unique_ptr<MultiImage> empty(MultiImage::members(splitOf({}), 28));
    EXPECT_EQ(empty->sizeHint(), QSize(0, 0));
}

TEST_F(MultiImageTest, AvatarPictureIsTheMembersOwnImageElseTheSharedOne)
{
    MemberBean own = member(1, QStringLiteral("甲"));
    // Both pictures are set on this member to show that its own one wins; the other member has the
    // shared one alone.
    own.image = QStringLiteral("random://own");
    own.sImage = QStringLiteral("https://example.invalid/shared.png");
    MemberBean shared = member(2, QStringLiteral("乙"));
    shared.sImage = QStringLiteral("https://example.invalid/shared.png");
    // Replaces the seven members that SetUp stored.
    MemberManager::instance().setMembers({own, shared});

    const MultiImage::Options strip = MultiImage::membersOptions(splitOf({1, 2}), 28);
    ASSERT_EQ(strip.images.size(), 2);
    EXPECT_EQ(strip.images[0].image, own.image);
    EXPECT_EQ(strip.images[1].image, shared.sImage);
}

TEST_F(MultiImageTest, LaterAvatarsStepLeftAndLieOverEarlierOnes)
{
    MultiImage::Options options;
    options.size = 28;
    for (const QColor &color : {QColor(Qt::red), QColor(Qt::blue), QColor(Qt::green)}) {
        ZyImageOptions letter;
        letter.text = QStringLiteral("A");
        letter.textBackgroundColor = color;
        options.images.append(letter);
    }
    options.text = QStringLiteral("三人");
    MultiImage strip(options);

    // (n − 1) × size / 2 + size wide; avatar i ends i × 3/7 × size from the
    // right edge of the strip.
    EXPECT_DOUBLE_EQ(strip.stripWidth(), 56);
    // With a size of 28 each later avatar ends 3/7 × 28 = 12 further left, which gives 56, 44 and
    // 32.
    EXPECT_DOUBLE_EQ(strip.avatarRect(0).right(), 56);
    EXPECT_DOUBLE_EQ(strip.avatarRect(1).right(), 44);
    EXPECT_DOUBLE_EQ(strip.avatarRect(2).right(), 32);
    EXPECT_DOUBLE_EQ(strip.textRect().left(), 56 + MultiImage::kTextGap);
    // Rounded up, so a text that ends between two pixels still fits.
    EXPECT_EQ(strip.sizeHint().width(), int(std::ceil(strip.textRect().right())));

    strip.resize(strip.sizeHint());
    const QImage picture = paintedAlone(strip);
    const int middle = int(strip.avatarRect(0).center().y());
    // Where avatars 0 and 1 overlap, 1 was drawn last; the rim of each disc
    // is the white frame.
    const QColor overlap = picture.pixelColor(int(strip.avatarRect(0).left()) + 6, middle + 9);
    EXPECT_GT(overlap.blue(), 200) << overlap.name().toStdString();
    EXPECT_LT(overlap.red(), 60);
    const QColor rim = picture.pixelColor(int(strip.avatarRect(0).right()) - 1, middle);
    EXPECT_EQ(rim.rgb(), QColor(Qt::white).rgb());
    EXPECT_GT(rim.alpha(), 200);
}

TEST_F(MultiImageTest, FlagsLeaveOutTheAvatarsOrTheText)
{
    MultiImage::Options options;
    options.size = 28;
    options.images.append(ZyImageOptions {.text = QStringLiteral("A")});
    options.text = QStringLiteral("成员1");

    MultiImage::Options textOnly = options;
    textOnly.avatar = false;
    MultiImage onlyText(textOnly);
    EXPECT_DOUBLE_EQ(onlyText.stripWidth(), 0);
    // Without avatars the gap before the text goes too.
    EXPECT_DOUBLE_EQ(onlyText.textRect().left(), 0);
    EXPECT_LT(onlyText.sizeHint().height(), 28);

    MultiImage::Options avatarsOnly = options;
    avatarsOnly.textEnable = false;
    MultiImage onlyAvatars(avatarsOnly);
    EXPECT_EQ(onlyAvatars.sizeHint(), QSize(28, 28));
    EXPECT_TRUE(onlyAvatars.textRect().isEmpty());

    // Starts from textOnly, so both flags are off and nothing is left to take up space.
    MultiImage::Options neither = textOnly;
    neither.textEnable = false;
    EXPECT_EQ(MultiImage(neither).sizeHint(), QSize(0, 0));
}

} // namespace
