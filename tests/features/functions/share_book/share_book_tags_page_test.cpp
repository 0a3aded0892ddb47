// The shared book's tag page: its groups, taken names, disabling and
// restoring, deleting a group, reordering on the working list only, and a
// save that carries the new order to the server, whose answer replaces the
// local tags.
#include "features/functions/share_book/share_book_tags_page.h"

#include "common/gzip_text.h"
#include "core/http/http_controller.h"
#include "core/managers/book_manager.h"
#include "core/managers/tag_manager.h"
#include "support/dialog_test_window.h"
#include "support/signed_in_user.h"
#include "support/fake_server.h"
#include "support/recording_toasts.h"
#include "support/test_database.h"
#include "widgets/dialogs/standard_dialog_views.h"
#include "widgets/zy_text_button.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <QTest>

namespace ShareBookTagsPageTests {

// Toasts of server answers arrive once the answer was read: wait for it.
bool lastToastBecomes(const RecordingToasts &toasts, const QString &text)
{
    // Just the newest toast counts, and one that is already there passes at once. The result is
    // false when the wait ends without the text.
    return processEventsUntil([&] { return !toasts.messages.isEmpty() && toasts.messages.last() == text; });
}

// The seeded book has a default group holding loose, and a group Work holding a and b plus the
// disabled off. A page edits its own working list. The cases compare that list with the manager's
// stored tags to show what has been written and what has not, while the counters and sent fields
// record what the page's callbacks received.
class ShareBookTagsPageTest : public FreshDatabaseTest
{
protected:
    void SetUp() override
    {
        FreshDatabaseTest::SetUp();
        awaitTask(BookManager::instance().init());
        // Like the books, the tags live in a singleton and are loaded again from the fresh
        // database.
        awaitTask(TagManager::instance().init());
        setToastPresenter(&toasts);
        http.setBaseUrl(server.baseUrl());
        signInForTest(7);
        BillBookBean made;
        made.name = QStringLiteral("Trip");
        made.sBid = QStringLiteral("SB1");
        made.ownerUser = 7;
        book = BookManager::instance().updateBillBook(made);
        // The group is stored before its tags, because store copies its server id and its local
        // row id into them. The last number is the position within the parent: 0, 1 and 2 for a, b
        // and off.
        work = store(QStringLiteral("Work"), QStringLiteral("G1"), std::nullopt, 0);
        a = store(QStringLiteral("a"), QStringLiteral("T1"), work, 0);
        b = store(QStringLiteral("b"), QStringLiteral("T2"), work, 1);
        // The final 1 goes into del, which marks a tag as disabled. It keeps its position 2, and
        // that matters when a new tag is added to the group.
        off = store(QStringLiteral("off"), QStringLiteral("T3"), work, 2, 1);
        // An empty TagBean has no ids, so loose ends up in the default group.
        loose = store(QStringLiteral("loose"), QStringLiteral("T4"), TagBean(), 0);
        // A tag without a book id is personal. It is there to show that the page leaves it out.
        TagBean personal(QStringLiteral("mine"));
        TagManager::instance().updateTag(personal);
        drainEvents();
    }
    void TearDown() override
    {
        window.waitUntilClear();
        signInForTest(0);
        setToastPresenter(nullptr);
        FreshDatabaseTest::TearDown();
    }
    // `group` none: a group; a group without server id: the default group.
    static TagBean store(const QString &name, const QString &sTagId, const std::optional<TagBean> &group, qint64 sort,
                         std::optional<qint64> del = std::nullopt)
    {
        TagBean tag(name);
        tag.sBid = QStringLiteral("SB1");
        tag.sTagId = sTagId;
        tag.sort = sort;
        tag.del = del;
        // A tag names its parent twice: spTagId by server id and father by local row. For a these
        // are "G1" and the row of Work; for loose they are an empty string and 0. A group keeps
        // spTagId unset, so an unset value and an empty one must not be mixed up.
        if (group) {
            tag.spTagId = group->sTagId.value_or(QString());
            tag.father = group->tagId.value_or(0);
        }
        return *TagManager::instance().updateTag(tag);
    }
    // Without fakeSave the page keeps its own way of saving, which sends to the server.
    ShareBookTagsPage *page(bool fakeSave = true)
    {
        // The window owns the page. The close callback merely counts, so a page stays usable after
        // it has closed and a case may close it again.
        auto *made = new ShareBookTagsPage(book, false, [this] { ++closes; }, window.get());
        if (fakeSave) {
            // Book id and tags are taken by value, so the coroutine has its own copies. saveOk is
            // read when a save runs, so a case can change it after the page was made.
            made->setSaveTags([this](QString sBid, QList<TagBean> tags) -> QCoro::Task<bool> {
                sentBid = sBid;
                sent = tags;
                ++saves;
                co_return saveOk;
            });
        }
        made->resize(420, 700);
        made->show();
        return made;
    }
    static QStringList names(const QList<TagBean> &tags)
    {
        QStringList found;
        for (const TagBean &tag : tags)
            found.append(tag.name);
        return found;
    }
    // Reads the manager's copy, not the page's working list; comparing the two shows whether an
    // edit was written early.
    TagBean stored(const TagBean &tag) const { return *TagManager::instance().tagOf(*tag.tagId); }

    HttpController &http = HttpController::instance();
    FakeServer server;
    DialogTestWindow window;
    RecordingToasts toasts;
    BillBookBean book;
    TagBean work, a, b, off, loose;
    int closes = 0;
    int saves = 0;
    bool saveOk = true;
    QString sentBid;
    QList<TagBean> sent;
};

TEST_F(ShareBookTagsPageTest, TheDefaultGroupLeadsTheBooksGroupsWithActiveAndDisabledTags)
{
    ShareBookTagsPage *tags = page();
    // Work, a, b, off and loose make five. The default group is shown but is not an entry of this
    // list, so two groups appear although one is stored.
    EXPECT_EQ(tags->tags().size(), 5) << "the personal tag is not the book's";
    EXPECT_EQ(names(tags->shownGroups()), (QStringList {QStringLiteral("默认分组"), QStringLiteral("Work")}));
    EXPECT_EQ(names(tags->activeTagsOf(tags->shownGroups().first())), QStringList {QStringLiteral("loose")});
    EXPECT_EQ(names(tags->activeTagsOf(work)), (QStringList {QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(names(tags->disabledTagsOf(work)), QStringList {QStringLiteral("off")});
    // The default group has no server id and is looked up by the empty string.
    EXPECT_NE(tags->groupCard(QString()), nullptr);
    EXPECT_NE(tags->chip(QStringLiteral("T3")), nullptr) << "the disabled chip is shown to restore";
    EXPECT_FALSE(tags->hasChanged());

    // The default group has no menu and does not move.
    QCoro::Task<> nothing = tags->onGroupAction(tags->shownGroups().first());
    // Awaited at once: if a menu had opened, the task would wait for a choice.
    awaitTask(std::move(nothing));
    EXPECT_EQ(window.top(), nullptr);
    // Positions count the default group as 0, so this tries to drag that group itself.
    tags->dropGroup(0, 2);
    EXPECT_TRUE(lastToastBecomes(toasts, QStringLiteral("设置默认分组，不能排序")));
    EXPECT_FALSE(tags->hasChanged());
}

TEST_F(ShareBookTagsPageTest, ATakenNameIsRefusedOnlyInItsOwnGroup)
{
    // Taken from the manager before any edit and compared at the end, since adding entries must
    // stay within the page.
    const qsizetype storedCount = TagManager::instance().tags().size();
    ShareBookTagsPage *tags = page();
    TagBean home(QStringLiteral("Home"));
    ASSERT_TRUE(tags->addEntry(home, true));
    const TagBean added = tags->tags().last();
    // The page gives a new entry a server id of ten characters itself, so it can be addressed
    // before any save.
    EXPECT_EQ(added.sTagId.value_or(QString()).size(), 10);
    // Work has position 0, so the next free one is 1.
    EXPECT_EQ(added.sort, 1) << "one above the highest group";
    EXPECT_FALSE(added.spTagId.has_value());

    // The expected sort is one above the highest in the target group. In the default group loose
    // has 0, so the second a gets 1. In G1 the disabled off still holds 2, so c gets 3 and not 2.
    // Refused rows leave sort unused.
    const struct
    {
        const char *name;
        QString tagName;
        bool isGroup;
        std::optional<QString> group;
        QString refusal;
        qint64 sort;
    } cases[] = {
        {"a taken group name", QStringLiteral("Work"), true, std::nullopt, QStringLiteral("该分组名已存在"), 0},
        {"a tag name taken in its group", QStringLiteral("a"), false, QStringLiteral("G1"),
         QStringLiteral("该标签已存在"), 0},
        {"that name in another group", QStringLiteral("a"), false, QString(), QString(), 1},
        {"a new name in a group with a disabled tag", QStringLiteral("c"), false, QStringLiteral("G1"), QString(), 3},
    };
    for (const auto &c : cases) {
        const qsizetype count = tags->tags().size();
        TagBean made(c.tagName);
        made.spTagId = c.group;
        EXPECT_EQ(tags->addEntry(made, c.isGroup), c.refusal.isEmpty()) << c.name;
        if (!c.refusal.isEmpty()) {
            EXPECT_TRUE(lastToastBecomes(toasts, c.refusal)) << c.name;
            EXPECT_EQ(tags->tags().size(), count) << c.name;
            // A refused entry is not in the list, so there is no last element of its own to check.
            continue;
        }
        EXPECT_EQ(tags->tags().last().sort, c.sort) << c.name;
    }
    EXPECT_EQ(TagManager::instance().tags().size(), storedCount) << "nothing stored";
}

TEST_F(ShareBookTagsPageTest, DisablingMovesAChipBelowTheLineAndRestoringUndoesIt)
{
    ShareBookTagsPage *tags = page();
    // The task carries out the menu entry given by its last argument; 2 is the one that disables
    // the tag.
    awaitTask(tags->handleTagAction(work, a, 2));
    // The disabled tags keep the order of their positions: a with 0 comes before off with 2.
    EXPECT_EQ(names(tags->disabledTagsOf(work)), (QStringList {QStringLiteral("a"), QStringLiteral("off")}));
    EXPECT_TRUE(tags->hasChanged());
    // The entry is fetched from the page again, because the fixture's copy of a was made before
    // the tag was disabled.
    tags->restoreTag(*tags->entryOf(QStringLiteral("T1")));
    EXPECT_FALSE(tags->entryOf(QStringLiteral("T1"))->del.has_value());
    // Change is judged by comparing contents, not by noting that an edit took place, so an edit
    // that was undone leaves nothing to save.
    EXPECT_FALSE(tags->hasChanged());
    EXPECT_FALSE(stored(a).del.has_value());
}

TEST_F(ShareBookTagsPageTest, DeletingAGroupOfDisabledTagsAsksAndMovesThemStillDisabled)
{
    // Stored before the page is made, so that the page starts out with this group. Its one tag is
    // disabled, which makes it a group that looks empty among the active tags but is not.
    const TagBean old = store(QStringLiteral("Old"), QStringLiteral("G2"), std::nullopt, 1);
    const TagBean z = store(QStringLiteral("z"), QStringLiteral("T9"), old, 0, 1);
    drainEvents();
    ShareBookTagsPage *tags = page();
    // Two questions follow one another in this task, the sheet and then the alert, so it is held
    // until both were answered.
    QCoro::Task<> deleting = tags->onGroupAction(*tags->entryOf(QStringLiteral("G2")));
    auto *sheet = window.settledView<ActionSheetView>();
    ASSERT_NE(sheet, nullptr);
    // The entry is found by its label, so the case does not depend on its place in the sheet.
    // Without a match nothing is clicked and the check for the alert fails.
    for (ZyTextButton *button : sheet->itemButtons()) {
        if (labelTexts(button).contains(QStringLiteral("删除")))
            clickCentre(button);
    }
    drainEvents();
    auto *alert = window.settledView<AlertDialogView>();
    ASSERT_NE(alert, nullptr);
    clickCentre(alert->okButton());
    awaitTask(std::move(deleting));
    EXPECT_FALSE(tags->entryOf(QStringLiteral("G2")).has_value());
    const TagBean moved = *tags->entryOf(QStringLiteral("T9"));
    // Both parent references move to the default group, the server id to an empty string and the
    // local row to 0. Leaving either behind would keep the tag tied to a group that is gone.
    EXPECT_EQ(moved.spTagId, QString());
    EXPECT_EQ(moved.father, 0);
    EXPECT_EQ(moved.del, 1);
    EXPECT_TRUE(TagManager::instance().tagOf(*old.tagId).has_value()) << "the table waits for the server";
    // In the table z still belongs to Old, since the move has been made on the page alone.
    EXPECT_EQ(stored(z).father, old.tagId);
}

TEST_F(ShareBookTagsPageTest, ReorderingChangesTheWorkingListOnly)
{
    ShareBookTagsPage *tags = page();
    // With two active tags, 0 and 1 are chips and 2 is the add chip, which cannot be dragged.
    tags->dropTag(work, 2, 0);
    EXPECT_TRUE(lastToastBecomes(toasts, QStringLiteral("这是添加按钮~")));
    EXPECT_FALSE(tags->hasChanged());
    // A target beyond the end is brought back to the last place. The group is then numbered anew
    // from 0, so b gets 0 and a gets 1.
    tags->dropTag(work, 0, 9);
    EXPECT_EQ(names(tags->activeTagsOf(work)), (QStringList {QStringLiteral("b"), QStringLiteral("a")}))
        << "a drop on the add chip places it last";
    EXPECT_EQ(tags->entryOf(QStringLiteral("T2"))->sort, 0);
    EXPECT_EQ(tags->entryOf(QStringLiteral("T1"))->sort, 1);
    EXPECT_TRUE(tags->hasChanged());
    EXPECT_EQ(stored(a).sort, 0) << "nothing is written before the save";
    EXPECT_EQ(stored(b).sort, 1);

    ASSERT_TRUE(tags->addEntry(TagBean(QStringLiteral("Home")), true));
    // Shown positions are default 0, Work 1, Home 2, so Home is dropped in front of Work.
    tags->dropGroup(2, 1);
    EXPECT_EQ(names(tags->shownGroups()),
              (QStringList {QStringLiteral("默认分组"), QStringLiteral("Home"), QStringLiteral("Work")}));
    // This list leaves out the default group, so Home is its first entry. The stored groups are
    // numbered from 1 after a move: Home 1, Work 2.
    EXPECT_EQ(tags->groups().value(0).sort, 1);
    EXPECT_EQ(tags->groups().value(1).sort, 2);

    awaitTask(tags->saveAndClose());
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(sentBid, QStringLiteral("SB1"));
    // The save carries the whole working list, the disabled tag included: five seeded entries and
    // Home.
    EXPECT_EQ(sent.size(), 6);
    EXPECT_EQ(closes, 1);
}

TEST_F(ShareBookTagsPageTest, ClosingAsksOnlyWithEditsAndAFailedSaveKeepsThePage)
{
    ShareBookTagsPage *tags = page();
    // Neither call may open a question or save, since the page has no edits. Both reach the close
    // callback, which makes two closes on the same page.
    awaitTask(tags->closeWithConfirm());
    awaitTask(tags->saveAndClose());
    EXPECT_EQ(closes, 2);
    EXPECT_EQ(saves, 0) << "nothing changed, nothing sent";

    tags = page();
    // Swaps a and b, which gives this second page an edit to lose.
    tags->dropTag(work, 0, 1);
    saveOk = false;
    awaitTask(tags->saveAndClose());
    EXPECT_EQ(closes, 2);
    QCoro::Task<> asking = tags->closeWithConfirm();
    auto *alert = window.settledView<AlertDialogView>();
    ASSERT_NE(alert, nullptr);
    // Confirming the question means save. With saveOk still false the page tries a second time and
    // stays open again.
    clickCentre(alert->okButton());
    awaitTask(std::move(asking));
    EXPECT_EQ(closes, 2) << "the refused save keeps the edits open";
    EXPECT_TRUE(tags->hasChanged());
    // One attempt came from saveAndClose and one from the confirmed question.
    EXPECT_EQ(saves, 2);

    // Escape asks too; "no" leaves without sending.
    tags->setFocus();
    QTest::keyClick(tags, Qt::Key_Escape);
    auto *question = window.settledView<AlertDialogView>();
    ASSERT_NE(question, nullptr);
    clickCentre(question->cancelButton());
    // The key press hands no task back to await, so events are processed until the third close is
    // counted.
    ASSERT_TRUE(processEventsUntil([&] { return closes == 3; }));
    EXPECT_EQ(saves, 2);
}

TEST_F(ShareBookTagsPageTest, TheSavedOrderReachesTheServerAndItsAnswerReplacesTheLocalTags)
{
    nlohmann::ordered_json received;
    // The tags travel as a zipped JSON array inside a string field. The handler unpacks them for
    // the checks and sends the same packed string back, so the answer the page receives contains
    // the new order.
    server.on(QStringLiteral("POST"), QStringLiteral("/book/book/SB1/update_params/"),
              [&received](const FakeRequest &request) {
                  const auto body = nlohmann::ordered_json::parse(request.body.toStdString());
                  const QString packed = QString::fromStdString(body.value("tags", std::string()));
                  received = nlohmann::ordered_json::parse(unzipString(packed).toStdString());
                  nlohmann::ordered_json data {{"id", "SB1"}, {"tags", packed.toStdString()}};
                  FakeResponse response;
                  response.body = FakeServer::envelope(QStringLiteral("ok"), data);
                  return response;
              });
    // The page's own saving is kept here, as the way to the server and back is what the case is
    // about.
    ShareBookTagsPage *tags = page(false);
    tags->dropTag(work, 0, 1);
    EXPECT_TRUE(awaitTask(tags->onSave()));
    ASSERT_TRUE(received.is_array());
    // Entries are collected by server id, so their order in the array does not matter. A missing
    // sort becomes -1 and cannot pass for the valid position 0.
    QHash<QString, qint64> sorts;
    for (const auto &entry : received)
        sorts.insert(QString::fromStdString(entry.value("sTagId", std::string())), entry.value("sort", -1));
    EXPECT_EQ(sorts.value(QStringLiteral("T2")), 0);
    EXPECT_EQ(sorts.value(QStringLiteral("T1")), 1);
    // Lets any update still queued after the save run before the stored tags are read.
    drainEvents();
    EXPECT_EQ(stored(a).sort, 1) << "the server's answer is applied";
    EXPECT_EQ(stored(b).sort, 0);
    // Replacing the tags must not break their local links: a still points to the row of Work, and
    // loose keeps 0 for the default group.
    EXPECT_EQ(stored(a).father, work.tagId);
    EXPECT_EQ(stored(loose).father, 0);
}

} // namespace ShareBookTagsPageTests
