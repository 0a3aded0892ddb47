/*
 * Checks how the live tags of one book are grouped into sections and how the chooser page shows,
 * ticks and reports them. Sample tags go into the TagManager singleton, the page reads them from
 * there, and each tick hands the caller the whole selection through a callback. The dialog tests
 * start a coroutine, wait for the route to settle, click or type, and await the task only after
 * something has closed the dialog. Tag cache, book list and page hooks are shared by the whole
 * process, so the fixture resets them after each test.
 */
#include "widgets/sheet/tag_choose_sheet.h"

#include "core/managers/book_manager.h"
#include "core/managers/tag_manager.h"
#include "support/dialog_test_window.h"
#include "widgets/custom_cupertino_page_bar.h"
#include "widgets/sheet/chooser_pages.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

namespace {

// A local tag without a father is a group. Any other names its group by id, with 0 for the
// fallback group.
TagBean tag(qint64 id, const QString &name, std::optional<qint64> father = std::nullopt,
            std::optional<qint64> sort = std::nullopt)
{
    TagBean bean(name);
    bean.tagId = id;
    bean.father = father;
    bean.sort = sort;
    return bean;
}

// Shared tags are tied together by string keys, so father stays unset: sTagId is the tag's own key
// and spTagId that of its group. Without spTagId the tag is a group; with an empty one it falls
// into the fallback group.
TagBean shared(qint64 id, const QString &name, const QString &sBid, std::optional<QString> sTagId,
               std::optional<QString> spTagId, std::optional<qint64> sort = std::nullopt)
{
    TagBean bean = tag(id, name, std::nullopt, sort);
    bean.sBid = sBid;
    bean.sTagId = std::move(sTagId);
    bean.spTagId = std::move(spTagId);
    return bean;
}

// Works on its own copy, so a tag can be wrapped in place within a list. The mark is del = 1; the
// tag keeps its id and group.
TagBean deleted(TagBean bean)
{
    bean.del = 1;
    return bean;
}

QList<qint64> ids(const QList<TagBean> &tags)
{
    QList<qint64> result;
    // A tag without an id becomes -1 instead of being skipped, so the result keeps the length and
    // order of the input.
    for (const TagBean &bean : tags)
        result.append(bean.tagId.value_or(-1));
    return result;
}

// Local: the groups 10 "出行" (sort 2), 11 "餐饮" (sort 1) and 12 "空组"
// (only a deleted tag), tags 1 under 10, 2 and 3 under 11 (and the
// deleted 6), 5 under the group key 0. The shared book "sb-9": group 20
// "团队" with 21 (and the deleted 23), and 22 with an empty group key;
// "sb-7": a group whose only tag is deleted.
QList<TagBean> sampleTags()
{
    // "出行" stands before "餐饮" although its sort is the larger, so a result in the order of this
    // list would fail the section test.
    return {
        tag(10, QStringLiteral("出行"), std::nullopt, 2),
        tag(1, QStringLiteral("打车"), 10),
        tag(11, QStringLiteral("餐饮"), std::nullopt, 1),
        tag(2, QStringLiteral("早餐"), 11),
        deleted(tag(6, QStringLiteral("夜宵"), 11)),
        tag(3, QStringLiteral("午餐"), 11),
        tag(12, QStringLiteral("空组")),
        deleted(tag(4, QStringLiteral("旧"), 12)),
        tag(5, QStringLiteral("零散"), 0),
        shared(20, QStringLiteral("团队"), QStringLiteral("sb-9"), QStringLiteral("g1"), std::nullopt, 1),
        shared(21, QStringLiteral("聚餐"), QStringLiteral("sb-9"), QStringLiteral("t21"), QStringLiteral("g1")),
        deleted(
            shared(23, QStringLiteral("旧团"), QStringLiteral("sb-9"), QStringLiteral("t23"), QStringLiteral("g1"))),
        shared(22, QStringLiteral("杂项"), QStringLiteral("sb-9"), QStringLiteral("t22"), QString()),
        shared(30, QStringLiteral("空"), QStringLiteral("sb-7"), QStringLiteral("h1"), std::nullopt),
        deleted(shared(31, QStringLiteral("旧"), QStringLiteral("sb-7"), QStringLiteral("t31"), QStringLiteral("h1")))};
}

class TagChooseSheetTest : public ::testing::Test
{
protected:
    void SetUp() override { TagManager::instance().setTags(sampleTags()); }
    void TearDown() override
    {
        // The hooks capture locals of the test by reference. Left in place, a later test could
        // call them after those locals are gone, so they are reset along with the tags and books.
        TagManager::instance().setTags({});
        BookManager::instance().setBookListForTest({});
        ChooserPages::setTagManagerOpener({});
        ChooserPages::setShareBookTagsPage({});
    }
};

// Needs no fixture, since sectionsOf works on the list it is given and not on the tag cache.
TEST(TagChoosePageSections, GroupsTheBooksLiveTags)
{
    struct Section
    {
        QString group;
        QList<qint64> tags;
        // Lets EXPECT_EQ compare whole lists, so the order of sections and of the tags within them
        // counts as well.
        bool operator==(const Section &) const = default;
    };
    struct Case
    {
        std::optional<QString> sBid;
        QList<Section> expected;
    };
    const QString fallback = QStringLiteral("默认分组");
    // An empty sBid has to give the same sections as none at all: both stand for the local book.
    const Case cases[] = {
        // By the groups' sort, the fallback group counting 0; the group of
        // deleted tags only is left out, and so are the deleted tags.
        {std::nullopt, {{fallback, {5}}, {QStringLiteral("餐饮"), {2, 3}}, {QStringLiteral("出行"), {1}}}},
        {QString(), {{fallback, {5}}, {QStringLiteral("餐饮"), {2, 3}}, {QStringLiteral("出行"), {1}}}},
        {QStringLiteral("sb-9"), {{fallback, {22}}, {QStringLiteral("团队"), {21}}}},
        // Groups but no live tag: nothing to show.
        {QStringLiteral("sb-7"), {}},
        {QStringLiteral("sb-unknown"), {}},
    };
    for (const Case &c : cases) {
        QList<Section> sections;
        for (const TagChoosePage::Section &section : TagChoosePage::sectionsOf(sampleTags(), c.sBid))
            sections.append({section.group.name, ids(section.tags)});
        EXPECT_EQ(sections, c.expected) << c.sBid.value_or(QStringLiteral("(none)")).toStdString();
    }
    // The fallback group stands for the key 0 of local tags and the empty
    // key of shared ones.
    const QList<TagChoosePage::Section> local = TagChoosePage::sectionsOf(sampleTags(), std::nullopt);
    // Stops the test here on an empty list, as first() needs at least one element.
    ASSERT_FALSE(local.isEmpty());
    EXPECT_EQ(local.first().group.tagId, std::optional<qint64>(0));
    EXPECT_EQ(local.first().group.sTagId, std::optional<QString>(QString()));
}

TEST_F(TagChooseSheetTest, AssistiveToolsReadTheChipsAndATickPatchesOnlyItsChip)
{
    TagChoosePage::Options options;
    // Tag 3 is chosen from the start, which is why "午餐" alone is expected as checked below.
    options.tags = {tag(3, QStringLiteral("午餐"), 11)};
    TagChoosePage page(options);
    page.resize(400, 400);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    TagChipsView *chips = page.chipsView();
    ASSERT_NE(chips, nullptr);
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(chips);
    ASSERT_NE(face, nullptr);
    // The chips in reading order across the sections: tags 5, 2, 3 and 1. Group titles are no
    // children of the view, so the indexes 0 to 3 count chips alone, and a chip tells its group in
    // its description.
    const struct
    {
        QString name;
        QString group;
        bool checked;
    } rows[] = {{QStringLiteral("零散"), QStringLiteral("默认分组"), false},
                {QStringLiteral("早餐"), QStringLiteral("餐饮"), false},
                {QStringLiteral("午餐"), QStringLiteral("餐饮"), true},
                {QStringLiteral("打车"), QStringLiteral("出行"), false}};
    ASSERT_EQ(face->childCount(), 4);
    for (int row = 0; row < 4; ++row) {
        QAccessibleInterface *chip = face->child(row);
        ASSERT_NE(chip, nullptr);
        EXPECT_EQ(chip->text(QAccessible::Name), rows[row].name);
        EXPECT_EQ(chip->text(QAccessible::Description), rows[row].group);
        EXPECT_EQ(chip->state().checked, rows[row].checked) << row;
    }

    // A tick changes its chip's row alone; the rows stay.
    QSignalSpy resets(chips->model(), &QAbstractItemModel::modelReset);
    QSignalSpy changes(chips->model(), &QAbstractItemModel::dataChanged);
    // chipRect takes a tag id, not a row: tag 2 sits in row 1, behind tag 5 of the fallback group.
    QTest::mouseClick(chips->viewport(), Qt::LeftButton, {}, chips->chipRect(2)->center().toPoint());
    // The selection goes by id, so a tag with an empty name is enough to ask for "早餐".
    EXPECT_TRUE(page.isSelected(tag(2, QString())));
    EXPECT_EQ(resets.count(), 0);
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.first().at(0).toModelIndex().row(), 1);
    EXPECT_TRUE(face->child(1)->state().checked);

    // Reached by Tab, the keyboard's chip shows at once and Space ticks it.
    chips->clearFocus();
    // The focus is given up first because setFocus does nothing on a widget that already has it;
    // the Tab reason would then never arrive.
    chips->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(chips->focusedTag(), std::optional<qint64>(2)) << "the chip last clicked";
    QTest::keyClick(chips, Qt::Key_Space);
    // The mouse had ticked tag 2, so Space takes the tick off again.
    EXPECT_FALSE(page.isSelected(tag(2, QString())));
    ASSERT_NE(face->focusChild(), nullptr);
    EXPECT_EQ(face->indexOfChild(face->focusChild()), 1);
    EXPECT_EQ(resets.count(), 0);
}

TEST_F(TagChooseSheetTest, EveryTickReachesTheCallerAtOnce)
{
    DialogTestWindow window;
    QList<QList<qint64>> heard;
    // The selection at open holds a copy of tag 2 under another name and the
    // deleted tag 6: 2 shows ticked, 6 not at all, and both stay chosen.
    TagBean breakfast = tag(2, QStringLiteral("old name"));
    // Nothing is returned through the task: the callback is the one way the selection comes out,
    // and it gets the whole list at each tick. The task itself ends with the dialog.
    QCoro::Task<> choosing
        = chooseTags(window.get(), std::nullopt, [&heard](const QList<TagBean> &tags) { heard.append(ids(tags)); },
                     {breakfast, deleted(tag(6, QStringLiteral("夜宵"), 11))});
    ZyDialogRoute *route = window.settledTop();
    ASSERT_NE(route, nullptr);
    auto *page = route->findChild<TagChoosePage *>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->managerButton(), nullptr) << "the dialog holds the tag-manager button";
    EXPECT_NE(route->findChild<QWidget *>(QStringLiteral("TagManagerButton")), nullptr);
    TagChipsView *chips = page->chipsView();
    ASSERT_NE(chips, nullptr);
    EXPECT_TRUE(page->isSelected(tag(2, QString())));
    EXPECT_FALSE(chips->chipRect(6)) << "a deleted tag never shows";
    EXPECT_FALSE(chips->chipRect(11)) << "a group is a title, not a chip";
    ASSERT_TRUE(chips->chipRect(2));

    QTest::mouseClick(chips->viewport(), Qt::LeftButton, {}, chips->chipRect(2)->center().toPoint());
    QTest::mouseClick(chips->viewport(), Qt::LeftButton, {}, chips->chipRect(1)->center().toPoint());
    ASSERT_TRUE(processEventsUntil([chips] { return chips->hasFocus(); }));
    // The keyboard goes on from the chip last clicked: the first key shows
    // where it stands, then Up goes to the line above.
    QTest::keyClick(chips, Qt::Key_Home);
    EXPECT_EQ(chips->focusedTag(), std::optional<qint64>(1));
    // The first Home showed only where the keyboard stood, on tag 1. This second one moves, to the
    // first chip of the whole view.
    QTest::keyClick(chips, Qt::Key_Home);
    EXPECT_EQ(chips->focusedTag(), std::optional<qint64>(5));
    // Down leads from the fallback group's tag 5 to tag 2 in the next section. Right then goes on
    // to tag 3, and End to tag 1, the last chip.
    QTest::keyClick(chips, Qt::Key_Down);
    EXPECT_EQ(chips->focusedTag(), std::optional<qint64>(2));
    QTest::keyClick(chips, Qt::Key_Right);
    QTest::keyClick(chips, Qt::Key_Space);
    QTest::keyClick(chips, Qt::Key_End);
    QTest::keyClick(chips, Qt::Key_Return);
    // Traced from the start with 2 and 6 chosen: the click on 2 removes it, {6}; the click on 1
    // appends it, {6, 1}; Space on 3 gives {6, 1, 3}; Return on 1 removes it, {6, 3}. The deleted
    // tag 6 stays in each list although it has no chip, so a caller storing what it hears does not
    // lose it.
    EXPECT_EQ(heard, (QList<QList<qint64>> {{6}, {6, 1}, {6, 1, 3}, {6, 3}}));

    // The chips follow the tag cache.
    QList<TagBean> more = sampleTags();
    more.append(tag(7, QStringLiteral("夜市"), 10));
    TagManager::instance().setTags(more);
    // The view is asked for anew on each turn instead of through chips, since the page can
    // exchange its chips for the empty view and back.
    ASSERT_TRUE(processEventsUntil([page] { return page->chipsView() && page->chipsView()->chipRect(7); }));

    window.pressEscape();
    awaitTask(std::move(choosing));
    // Escape takes nothing back: the last selection heard stands, and closing sends no different
    // one.
    EXPECT_EQ(heard.last(), (QList<qint64> {6, 3}));
    window.waitUntilClear();
}

TEST_F(TagChooseSheetTest, EmbeddedPageCarriesTheManagerButton)
{
    int opened = 0;
    // The coroutine ends without waiting for anything, so the counter alone tells that the manager
    // was asked for.
    ChooserPages::setTagManagerOpener([&opened](QWidget *) -> QCoro::Task<> {
        ++opened;
        co_return;
    });
    TagChoosePage::Options options;
    TagChoosePage page(options);
    page.resize(400, 400);
    page.show();
    ASSERT_NE(page.managerButton(), nullptr);
    auto *bar = page.findChild<CustomCupertinoPageBar *>();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->options().title.isEmpty());
    EXPECT_EQ(bar->options().leading, nullptr) << "no way back";
    clickCentre(page.managerButton());
    EXPECT_TRUE(processEventsUntil([&opened] { return opened == 1; }));

    // A book with groups but no live tag: the empty view; live tags bring
    // the chips back.
    options.sBid = QStringLiteral("sb-7");
    TagChoosePage empty(options);
    EXPECT_NE(empty.emptyView(), nullptr);
    EXPECT_EQ(empty.chipsView(), nullptr);
    QList<TagBean> more = sampleTags();
    more.append(shared(32, QStringLiteral("新"), QStringLiteral("sb-7"), QStringLiteral("t32"), QStringLiteral("h1")));
    TagManager::instance().setTags(more);
    // No events are processed after setTags, so the change of views must not depend on the event
    // loop. The new tag 32 carries the key "h1" of the group that had no live tag.
    EXPECT_NE(empty.chipsView(), nullptr);
    EXPECT_EQ(empty.emptyView(), nullptr);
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
    // Each hook leaves its own trace, so the test can tell which button led where. Both closing
    // hooks close the page themselves, because the test then waits for the opening task to end and
    // the window to clear.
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
    // No sBid and an empty one both lead to the local manager, once each.
    EXPECT_EQ(localOpened, 2);

    // A shared book no longer known: nothing opens.
    awaitTask(openTagManagerFromSheet(window.get(), QStringLiteral("sb-gone")));
    // The hooks are already set, so it is the missing book that keeps the page from being built.
    // The same call with a known key opens it below.
    EXPECT_TRUE(built.isEmpty());
    EXPECT_EQ(window.top(), nullptr);

    BillBookBean shared;
    shared.bid = 9;
    shared.name = QStringLiteral("Team");
    shared.sBid = QStringLiteral("sb-9");
    // The book is found by its sBid, and build gets the whole bean: its name "Team" arrives there.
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
    // Back goes through closeWithConfirm, where Save above went through saveAndClose.
    clickCentre(route->findChild<QWidget *>(QStringLiteral("ShareBookTagsBack")));
    awaitTask(std::move(again));
    EXPECT_EQ(confirmed, 1);
    window.waitUntilClear();
}

} // namespace
