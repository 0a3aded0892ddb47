#include "widgets/sheet/tag_choose_sheet.h"

#include "core/managers/book_manager.h"
#include "core/managers/tag_manager.h"
#include "support/dialog_test_window.h"
#include "widgets/sheet/chooser_grid.h"
#include "widgets/sheet/chooser_pages.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

namespace {

TagBean tag(qint64 id, const QString &name, std::optional<qint64> father = std::nullopt,
            std::optional<QString> sBid = std::nullopt)
{
    TagBean bean(name);
    bean.tagId = id;
    bean.father = father;
    bean.sBid = sBid;
    return bean;
}

QList<qint64> ids(const QList<TagBean> &tags)
{
    QList<qint64> result;
    for (const TagBean &bean : tags)
        result.append(bean.tagId.value_or(-1));
    return result;
}

class TagChooseSheetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TagBean gone = tag(6, QStringLiteral("old"));
        gone.del = 1;
        TagManager::instance().setTags({tag(1, QStringLiteral("trip")), tag(2, QStringLiteral("food")),
                                        tag(3, QStringLiteral("lunch"), 2), tag(4, QStringLiteral("dinner"), 2),
                                        tag(5, QStringLiteral("team"), std::nullopt, QStringLiteral("sb-9")), gone});
    }
    void TearDown() override
    {
        TagManager::instance().setTags({});
        BookManager::instance().setBookListForTest({});
        ChooserPages::setTagManagerOpener({});
        ChooserPages::setShareBookTagsPage({});
    }
};

TEST_F(TagChooseSheetTest, GroupsTheBooksLiveTags)
{
    const TagChoosePage::Listed local = TagChoosePage::tagsOf(std::nullopt);
    EXPECT_EQ(ids(local.tags), (QList<qint64> {1, 3, 4})) << "the group itself is no choice, nor a deleted tag";
    EXPECT_EQ(local.sections, (QStringList {QString(), QStringLiteral("food"), QStringLiteral("food")}));
    EXPECT_EQ(ids(TagChoosePage::tagsOf(QStringLiteral("sb-9")).tags), QList<qint64> {5});
}

TEST_F(TagChooseSheetTest, EveryTickReachesTheCallerAtOnce)
{
    DialogTestWindow window;
    QList<QList<qint64>> heard;
    QCoro::Task<> choosing = chooseTags(
        window.get(), std::nullopt, [&heard](const QList<TagBean> &tags) { heard.append(ids(tags)); },
        {tag(3, QStringLiteral("lunch"), 2)});
    ZyDialogRoute *route = window.settledTop();
    ASSERT_NE(route, nullptr);
    auto *page = route->findChild<TagChoosePage *>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->managerButton(), nullptr) << "the dialog holds the tag-manager button";
    EXPECT_NE(route->findChild<QWidget *>(QStringLiteral("TagManagerButton")), nullptr);
    ChooserGrid *grid = page->grid();
    ASSERT_NE(grid, nullptr);
    ASSERT_TRUE(processEventsUntil([grid] { return grid->hasFocus(); }));
    QTest::keyClicks(grid, QStringLiteral("tr"));
    QTest::keyClick(grid, Qt::Key_Return);
    QTest::keyClick(grid, Qt::Key_Escape);
    QTest::keyClick(grid, Qt::Key_End);
    QTest::keyClick(grid, Qt::Key_Space);
    QTest::keyClick(grid, Qt::Key_Left);
    QTest::keyClick(grid, Qt::Key_Space);
    EXPECT_EQ(heard, (QList<QList<qint64>> {{3, 1}, {3, 1, 4}, {1, 4}}));
    // Closing right after a tick keeps it: the caller already has it.
    window.pressEscape();
    awaitTask(std::move(choosing));
    EXPECT_EQ(heard.last(), (QList<qint64> {1, 4}));
    window.waitUntilClear();
}

TEST_F(TagChooseSheetTest, TagManagerOfTheLocalOrTheSharedBook)
{
    int localOpened = 0;
    ChooserPages::setTagManagerOpener([&localOpened](QWidget *) -> QCoro::Task<> {
        ++localOpened;
        co_return;
    });
    QList<QString> built;
    int confirmed = 0;
    int saved = 0;
    ChooserPages::ShareBookTagsPageHooks hooks;
    hooks.build = [&built](const BillBookBean &book) {
        built.append(book.name);
        return new QLabel(QStringLiteral("tags"));
    };
    hooks.closeWithConfirm = [&confirmed](QWidget *page) -> QCoro::Task<> {
        ++confirmed;
        closeZyDialog(page);
        co_return;
    };
    hooks.saveAndClose = [&saved](QWidget *page) -> QCoro::Task<> {
        ++saved;
        closeZyDialog(page);
        co_return;
    };
    ChooserPages::setShareBookTagsPage(hooks);
    DialogTestWindow window;

    awaitTask(openTagManagerFromSheet(window.get(), std::nullopt));
    awaitTask(openTagManagerFromSheet(window.get(), QString()));
    EXPECT_EQ(localOpened, 2);

    // A shared book no longer known: nothing opens.
    awaitTask(openTagManagerFromSheet(window.get(), QStringLiteral("sb-gone")));
    EXPECT_TRUE(built.isEmpty());
    EXPECT_EQ(window.top(), nullptr);

    BillBookBean shared;
    shared.bid = 9;
    shared.name = QStringLiteral("Team");
    shared.sBid = QStringLiteral("sb-9");
    BookManager::instance().setBookListForTest({shared});
    QCoro::Task<> opened = openTagManagerFromSheet(window.get(), QStringLiteral("sb-9"));
    ZyDialogRoute *route = window.settledTop();
    ASSERT_NE(route, nullptr);
    EXPECT_EQ(built, QList<QString> {QStringLiteral("Team")});
    clickCentre(route->findChild<QWidget *>(QStringLiteral("ShareBookTagsSave")));
    awaitTask(std::move(opened));
    EXPECT_EQ(saved, 1);
    window.waitUntilClear();

    QCoro::Task<> again = openTagManagerFromSheet(window.get(), QStringLiteral("sb-9"));
    route = window.settledTop();
    ASSERT_NE(route, nullptr);
    clickCentre(route->findChild<QWidget *>(QStringLiteral("ShareBookTagsBack")));
    awaitTask(std::move(again));
    EXPECT_EQ(confirmed, 1);
    window.waitUntilClear();
}

} // namespace
