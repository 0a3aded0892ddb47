/*
 * Runs the account controller on a test database and the process-wide managers, with dialogs,
 * editor screens, image store and shared-book calls replaced by recorders in the fixture. A test
 * fills the books, groups and accounts, queues the answers a user would give, awaits one
 * controller call, and then compares the database rows, toasts and recorded calls. Shared-book
 * calls start out empty, so the server step fails until a test installs accepting ones. The hooks
 * are global, so they are set before each test and cleared after it.
 */
#include "core/controllers/cash_controller.h"

#include "common/action_sheet_dialog.h"
#include "common/app_folders.h"
#include "common/confirm_dialog.h"
#include "common/own_image_files.h"
#include "core/controllers/cash_screens.h"
#include "core/db/sql_connection.h"
#include "core/managers/book_manager.h"
#include "core/managers/cash_manager.h"
#include "core/managers/tag_manager.h"
#include "support/await_task.h"
#include "support/bill_rows.h"
#include "support/cash_fixture.h"
#include "support/dictionary_builders.h"
#include "support/recording_toasts.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using DictionaryBuilders::makeBook;

// The sort position equals the id, so groups made here are listed in the order of their ids. A
// group with sCgid and sBid belongs to a shared book.
CashGroupBean group(qint64 cgid, const QString &name, std::optional<QString> sCgid = std::nullopt,
                    std::optional<QString> sBid = std::nullopt)
{
    CashGroupBean made;
    made.cgid = cgid;
    made.name = name;
    made.sort = cgid;
    made.sCgid = sCgid;
    made.sBid = sBid;
    return made;
}

// ctid is the local group and sCgid the server's group. A test can let the two disagree to see
// which one the controller follows.
CashBean cash(qint64 cid, std::optional<qint64> bid, qint64 ctid, std::optional<QString> sBid = std::nullopt,
              std::optional<QString> sCgid = std::nullopt)
{
    CashBean made = DictionaryBuilders::makeCash(cid, bid);
    made.name = QStringLiteral("a%1").arg(cid);
    made.ctid = ctid;
    made.sBid = sBid;
    made.sCgid = sCgid;
    // Just an account of a shared book gets a server id: account 2 of book "S3" becomes "sc2",
    // while a local one has none.
    if (sBid)
        made.sCid = QStringLiteral("sc%1").arg(cid);
    return made;
}

// Keeps the order of the list, so a comparison with the result checks the order as well as the
// names.
QStringList namesOf(const QList<CashGroupBean> &groups)
{
    QStringList names;
    for (const CashGroupBean &made : groups)
        names.append(made.name);
    return names;
}

class CashControllerTest : public CashPassTest
{
protected:
    void SetUp() override
    {
        CashPassTest::SetUp();
        // The application's own calls reach the server; these tests install theirs.
        setShareBookCashCalls({});
        setToastPresenter(&toasts);
        // Answers are used up from the front, one for each question. An empty queue gives no
        // value, which is what a dismissed dialog returns. The coroutine reaches the fixture
        // through the stored lambda, so the presenter must stay installed until the task has
        // ended.
        setConfirmDialogPresenter([this](const QString &title, const QString &message, const QString &,
                                         const QString &) -> QCoro::Task<std::optional<bool>> {
            questions.append(title + u'|' + message);
            std::optional<bool> answer = confirmAnswers.isEmpty() ? std::nullopt : confirmAnswers.takeFirst();
            co_return answer;
        });
        setActionSheetPresenter(
            [this](const QString &title, const QList<ActionSheetItem> &) -> QCoro::Task<std::optional<int>> {
                // The titles are recorded and the answer is the index of the chosen entry. With no
                // answer queued the sheet counts as closed.
                sheets.append(title);
                std::optional<int> answer = sheetAnswers.isEmpty() ? std::nullopt : sheetAnswers.takeFirst();
                co_return answer;
            });
        CashScreens screens;
        screens.editGroup = [this](QObject *, std::optional<CashGroupBean>,
                                   std::optional<BillBookBean>) -> QCoro::Task<std::optional<CashGroupBean>> {
            // Copies: the task's result is moved out of what it returns.
            std::optional<CashGroupBean> entered = enteredGroup;
            co_return entered;
        };
        screens.moveGroupForDelete
            = [this](QObject *, CashGroupBean,
                     QList<CashGroupBean> candidates) -> QCoro::Task<std::optional<CashGroupBean>> {
            // Keeps the names of the groups offered, so a test can check that the group being
            // deleted is not among its own targets.
            offeredTargets = namesOf(candidates);
            std::optional<CashGroupBean> target = targetGroup;
            co_return target;
        };
        screens.chooseGroup = [this](QObject *, CashGroupBean,
                                     std::optional<BillBookBean>) -> QCoro::Task<std::optional<CashGroupBean>> {
            std::optional<CashGroupBean> target = targetGroup;
            co_return target;
        };
        screens.editCash
            = [this](QObject *, std::optional<CashBean> start, bool asPage) -> QCoro::Task<std::optional<CashBean>> {
            // The editor is recorded and then closed without a result, so addCash stores nothing
            // in these tests. An empty entry in the list means it was opened without a start
            // record.
            editorStarts.append(start);
            editorAsPage.append(asPage);
            co_return std::nullopt;
        };
        screens.moveCashBills = [this](CashBean) -> QCoro::Task<std::optional<bool>> {
            ++moveBillsCalls;
            std::optional<bool> answer = moveBillsAnswer;
            co_return answer;
        };
        setCashScreens(screens);
        CashImageStore store;
        store.uploadImage = [this](QByteArray bytes, QString tag) -> QCoro::Task<QString> {
            // An upload is recorded as content and tag, such as "png@cashgroup", which shows both
            // that the file was read and for what purpose. An empty uploadAnswer plays the failed
            // upload.
            uploads.append(QString::fromUtf8(bytes) + u'@' + tag);
            QString answer = uploadAnswer;
            co_return answer;
        };
        store.deleteImage = [this](QString reference) -> QCoro::Task<> {
            deletedImages.append(reference);
            co_return;
        };
        setCashImageStore(store);
    }

    void TearDown() override
    {
        // The installed callbacks point into this fixture object, which ends with the test. They
        // are cleared first, so that no later call can reach a destroyed recorder.
        setShareBookCashCalls({});
        setCashImageStore({});
        setCashScreens({});
        setActionSheetPresenter({});
        setConfirmDialogPresenter({});
        setToastPresenter(nullptr);
        CashPassTest::TearDown();
    }

    // Shared-book calls that succeed and keep what they were sent.
    void acceptShareCalls()
    {
        // Each call replaces the lists of the previous one, so just the last request can be
        // inspected. A test that makes several calls clears them in between, or a call that sent
        // nothing would show old data.
        ShareBookCashCalls calls;
        calls.setCashs = [this](QList<CashBean> cashes, QStringList sRids) -> QCoro::Task<bool> {
            sentCashes = cashes;
            sentBillIds = sRids;
            co_return true;
        };
        calls.setCashGroups = [this](QList<CashGroupBean> groups) -> QCoro::Task<bool> {
            sentGroups = groups;
            co_return true;
        };
        calls.throttleSyncBill = [this] { ++syncs; };
        setShareBookCashCalls(calls);
    }

    // A stored group of that name, and an account `cid` stored in the first.
    static std::pair<CashGroupBean, CashGroupBean> storedGroupsWithAccount(const QString &first, const QString &second,
                                                                           qint64 cid)
    {
        CashGroupBean made;
        made.name = first;
        // The returned group carries the id it was stored under. That id ties the account to its
        // group below and is what the tests compare with.
        const CashGroupBean firstGroup = CashManager::instance().updateCashGroup(made);
        made.name = second;
        const CashGroupBean secondGroup = CashManager::instance().updateCashGroup(made);
        CashBean member = account(cid, 0);
        member.ctid = *firstGroup.cgid;
        addAccount(member);
        return {firstGroup, secondGroup};
    }

    static double storedAmount(qint64 cid)
    {
        // A missing row ends up as 0 here, since an empty text converts to 0. An expected balance
        // of 0 would therefore not prove that the account exists.
        return text(QStringLiteral("SELECT CAST(amount AS TEXT) FROM cash WHERE cid = ?"), {cid})
            .value_or(QString())
            .toDouble();
    }

    // "tid:amount:remark" of every bill of the account, by rid.
    static QStringList adjustBills(qint64 cid)
    {
        QStringList result;
        // Types 510 and 511 mark the bills that carry a balance change: 510 when the balance goes
        // up, 511 when it goes down. The amount itself stays positive, so "511:30.0" lowers the
        // balance by 30.
        for (const qint64 rid :
             integers(QStringLiteral("SELECT rid FROM bill_record WHERE cid = ? AND tid IN (510, 511) "
                                     "ORDER BY rid"),
                      {cid})) {
            result.append(
                text(QStringLiteral("SELECT tid || ':' || amount || ':' || remark FROM bill_record WHERE rid = ?"),
                     {rid})
                    .value_or(QString()));
        }
        return result;
    }

    RecordingToasts toasts;
    QStringList questions;
    QList<std::optional<bool>> confirmAnswers;
    QStringList sheets;
    QList<std::optional<int>> sheetAnswers;
    std::optional<CashGroupBean> enteredGroup;
    std::optional<CashGroupBean> targetGroup;
    QStringList offeredTargets;
    int moveBillsCalls = 0;
    // No value means the dialog was closed without a decision; deleteCash then reports false.
    std::optional<bool> moveBillsAnswer;
    QStringList uploads;
    QString uploadAnswer;
    QStringList deletedImages;
    QList<CashBean> sentCashes;
    QStringList sentBillIds;
    QList<CashGroupBean> sentGroups;
    int syncs = 0;
    QList<std::optional<CashBean>> editorStarts;
    QList<bool> editorAsPage;
};

// ---- lists ----

struct ListCase
{
    const char *name;
    // The value 0 means no particular book: groups and accounts of all books are listed.
    std::optional<qint64> bookId;
    QList<CashBean> cashes;
    // Expected names in display order; the default entry 默认分组 comes first when there is one.
    QStringList groups;
    QList<qint64> cashIds;
};

TEST_F(CashControllerTest, GroupsAndCashesFollowTheBook)
{
    // Books 1 and 2 are local, 3 is shared ("S3").
    const QList<BillBookBean> books {makeBook(1), makeBook(2), makeBook(3, QStringLiteral("S3"))};
    const QList<CashGroupBean> groups {group(1, QStringLiteral("g1")), group(2, QStringLiteral("g2")),
                                       group(3, QStringLiteral("s3"), QStringLiteral("sg3"), QStringLiteral("S3"))};
    const QString shared = QStringLiteral("S3");
    const QString sharedGroup = QStringLiteral("sg3");
    // The default entry appears as soon as one account has no group to go to. In the fifth row
    // account 5 points to group 9, which does not exist. In the sixth row a shared account with a
    // lost server group adds the entry although that account is not listed in book 1.
    const ListCase cases[] = {
        {"shared book: its own groups and accounts",
         3,
         {cash(1, 1, 1), cash(2, 3, 3, shared, sharedGroup)},
         {"s3"},
         {2}},
        {"shared account without server group adds the default entry",
         3,
         {cash(1, 1, 1), cash(2, 3, 0, shared)},
         {"默认分组", "s3"},
         {2}},
        {"local book: groups without server id; accounts of the book",
         1,
         {cash(1, 1, 1), cash(2, 2, 2), cash(3, 3, 3, shared, sharedGroup)},
         {"g1", "g2"},
         {1}},
        {"local book without bound accounts falls back to the unbound ones",
         2,
         {cash(1, 1, 1), cash(4, std::nullopt, 1), cash(3, 3, 3, shared, sharedGroup)},
         {"g1", "g2"},
         {4}},
        {"an account whose group is gone adds the default entry",
         1,
         {cash(1, 1, 1), cash(5, 1, 9)},
         {"默认分组", "g1", "g2"},
         {1, 5}},
        {"a shared account whose server group is gone counts too",
         1,
         {cash(1, 1, 1), cash(6, 3, 3, shared, QStringLiteral("gone"))},
         {"默认分组", "g1", "g2"},
         {1}},
        {"book 0: every group and account",
         0,
         {cash(1, 1, 1), cash(3, 3, 3, shared, sharedGroup)},
         {"g1", "g2", "s3"},
         {1, 3}},
    };
    BookManager::instance().setBookListForTest(books);
    CashManager::instance().setCashGroups(groups);
    for (const ListCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The accounts change with each row, so they are put in place before a new controller is
        // built. Books and groups stay the same for all rows.
        CashManager::instance().setCashes(c.cashes);
        const CashController controller(c.bookId);
        EXPECT_EQ(namesOf(controller.groups()), c.groups);
        EXPECT_EQ(idsOf(controller.cashes()), c.cashIds);
    }
}

TEST_F(CashControllerTest, WithoutSharedBooksEveryAccountIsShownWhileNoneIsBound)
{
    BookManager::instance().setBookListForTest({makeBook(1), makeBook(2)});
    CashManager::instance().setCashGroups({group(1, QStringLiteral("g1"))});
    // Neither account is bound to a book and no book is shared, so book 2 lists both. Account 2
    // has group 0, which brings in the default entry.
    CashManager::instance().setCashes({cash(1, std::nullopt, 1), cash(2, std::nullopt, 0)});
    const CashController controller(2);
    EXPECT_FALSE(controller.isMulti());
    EXPECT_EQ(idsOf(controller.cashes()), (QList<qint64> {1, 2}));
    EXPECT_EQ(namesOf(controller.groups()), (QStringList {"默认分组", "g1"}));
}

TEST_F(CashControllerTest, CashesOfGroupAndHiddenAccounts)
{
    BookManager::instance().setBookListForTest({makeBook(1), makeBook(3, QStringLiteral("S3"))});
    CashManager::instance().setCashGroups(
        {group(1, QStringLiteral("g1")), group(3, QStringLiteral("s3"), QStringLiteral("sg3"), QStringLiteral("S3"))});
    // State 1 takes an account out of the available ones, state 2 merely hides it.
    // availableCashesIncludeHidden therefore drops account 2 and keeps account 3.
    CashBean archived = cash(2, std::nullopt, 1);
    archived.state = 1;
    CashBean hidden = cash(3, std::nullopt, 0);
    hidden.state = 2;
    CashManager::instance().setCashes({cash(1, std::nullopt, 1), archived, hidden, cash(4, std::nullopt, 7),
                                       cash(5, 3, 99, QStringLiteral("S3"), QStringLiteral("sg3")),
                                       cash(6, 3, 0, QStringLiteral("S3"))});

    const CashController all(0);
    const QList<CashGroupBean> shown = all.groups();
    ASSERT_EQ(namesOf(shown), (QStringList {"默认分组", "g1", "s3"}));
    // Three ways into the default entry: account 3 has group 0, account 4 points to the unknown
    // group 7, and account 6 is shared without a server group.
    EXPECT_EQ(idsOf(all.cashesOfGroup(shown[0])), (QList<qint64> {3, 4, 6}));
    // A group still lists its archived account 2, although that one is missing from the available
    // accounts.
    EXPECT_EQ(idsOf(all.cashesOfGroup(shown[1])), (QList<qint64> {1, 2}));
    EXPECT_EQ(idsOf(all.availableCashesIncludeHidden()), (QList<qint64> {1, 3, 4, 5, 6}));

    // In the shared book the server group decides, not the local id.
    const CashController shared(3);
    const QList<CashGroupBean> sharedGroups = shared.groups();
    ASSERT_EQ(namesOf(sharedGroups), (QStringList {"默认分组", "s3"}));
    EXPECT_EQ(idsOf(shared.cashesOfGroup(sharedGroups[0])), (QList<qint64> {6}));
    // Account 5 has the local group 99, which does not exist, but its server group "sg3" puts it
    // under s3.
    EXPECT_EQ(idsOf(shared.cashesOfGroup(sharedGroups[1])), (QList<qint64> {5}));
    // The hidden account 3 is not bound to the shared book, so it does not count here.
    EXPECT_FALSE(shared.hasHideCashes());
}

TEST_F(CashControllerTest, TagsOfTheBookKind)
{
    BookManager::instance().setBookListForTest({makeBook(1), makeBook(3, QStringLiteral("S3"))});
    TagBean local;
    local.tagId = 1;
    local.name = QStringLiteral("local");
    TagBean shared = local;
    shared.tagId = 2;
    shared.name = QStringLiteral("shared");
    shared.sBid = QStringLiteral("S3");
    // A shared tag of yet another book, "S9". It must show up neither in the local book nor in
    // "S3".
    TagBean other = shared;
    other.tagId = 3;
    other.sBid = QStringLiteral("S9");
    TagManager::instance().setTags({local, shared, other});
    const auto names = [](const QList<TagBean> &tags) {
        QStringList result;
        for (const TagBean &tag : tags)
            result.append(tag.name);
        return result;
    };
    EXPECT_EQ(names(CashController(1).tags()), QStringList {"local"});
    EXPECT_EQ(names(CashController(3).tags()), QStringList {"shared"});
}

TEST_F(CashControllerTest, AddCashStartsFromTheBooksRecord)
{
    BookManager::instance().setBookListForTest({makeBook(1), makeBook(2), makeBook(3, QStringLiteral("S3"))});
    CashManager::instance().setCashGroups(
        {group(3, QStringLiteral("s3"), QStringLiteral("sg3"), QStringLiteral("S3"))});
    // One account lies in the shared book and one in the local book 1. With the local accounts all
    // in a single book, a new local account is left unbound.
    CashManager::instance().setCashes({cash(1, 3, 3, QStringLiteral("S3"), QStringLiteral("sg3")), cash(2, 1, 0)});
    QObject window;

    // Three ways to start: a shared book with a window and no group, a local book with a given
    // group but no window, and no book at all. The last one opens the editor without a start
    // record.
    awaitTask(CashController(3).addCash(std::nullopt, true, &window));
    awaitTask(CashController(1).addCash(group(1, QStringLiteral("g1")), true, nullptr));
    awaitTask(CashController(0).addCash());
    ASSERT_EQ(editorStarts.size(), 3);
    ASSERT_TRUE(editorStarts[0] && editorStarts[1]);
    // Shared: the first group of the book, the book's ids.
    EXPECT_EQ(editorStarts[0]->ctid, 3);
    EXPECT_EQ(editorStarts[0]->sCgid, QStringLiteral("sg3"));
    EXPECT_EQ(editorStarts[0]->bid, 3);
    EXPECT_EQ(editorStarts[0]->sBid, QStringLiteral("S3"));
    // No id yet: the record describes an account still to be created.
    EXPECT_FALSE(editorStarts[0]->cid);
    // Local: the given group; not bound while the local accounts lie in one book.
    EXPECT_EQ(editorStarts[1]->ctid, 1);
    EXPECT_FALSE(editorStarts[1]->bid);
    EXPECT_FALSE(editorStarts[1]->sBid);
    EXPECT_FALSE(editorStarts[2]);
    // A page only where there is a window to push it in.
    EXPECT_EQ(editorAsPage, (QList<bool> {true, false, false}));
}

TEST_F(CashControllerTest, MoveAccountToAnotherGroup)
{
    BookManager::instance().setBookListForTest({makeBook(1), makeBook(3, QStringLiteral("S3"))});
    const auto [from, to] = storedGroupsWithAccount(QStringLiteral("from"), QStringLiteral("to"), 800);
    CashBean moved = account(800, 0);
    moved.ctid = *from.cgid;

    // Choosing the current group changes nothing.
    sheetAnswers = {1};
    targetGroup = from;
    awaitTask(CashController(1).showCashAction(nullptr, from, moved));
    sheetAnswers = {1};
    targetGroup = to;
    awaitTask(CashController(1).showCashAction(nullptr, from, moved));
    EXPECT_EQ(integers(QStringLiteral("SELECT ctid FROM cash WHERE cid = 800")), QList<qint64> {*to.cgid});
    // The sheet title joins the group name and the account name.
    EXPECT_EQ(sheets.last(), QStringLiteral("from · a800"));

    // A shared account the book does not know cannot be moved.
    CashBean stranger = cash(801, 3, 0, QStringLiteral("S3"));
    // With the manager's list emptied, book 3 does not know account 801, and the move ends in a
    // toast.
    CashManager::instance().setCashes({});
    sheetAnswers = {1};
    awaitTask(CashController(3).showCashAction(nullptr, from, stranger));
    EXPECT_TRUE(toasts.messages.contains(QStringLiteral("移动账户失败")));
}

// ---- group order ----

TEST_F(CashControllerTest, GroupSortMovesBeforeTheTargetAndRenumbers)
{
    // All four start with the same position 10, so the numbers 0 to 3 found later can only come
    // from the renumbering.
    QList<CashGroupBean> groups;
    for (const char *name : {"p", "q", "r", "s"}) {
        CashGroupBean made;
        made.name = QString::fromLatin1(name);
        made.sort = 10;
        groups.append(CashManager::instance().updateCashGroup(made));
    }
    // "to" is an index in the list before the move, and the group lands in front of what stands
    // there. Moving 0 to 3 puts p before s, which gives q, r, p, s. Moving 1 to 1 keeps the order.
    const struct
    {
        qsizetype from, to;
        QStringList order;
    } cases[] = {{0, 3, {"q", "r", "p", "s"}}, {3, 0, {"s", "p", "q", "r"}}, {1, 1, {"p", "q", "r", "s"}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.order.join(u',').toStdString());
        // Each row hands over the list in its first order p, q, r, s, not the order stored by the
        // row before. That is why the last row brings p, q, r, s back.
        CashController().groupSort(groups, c.from, c.to);
        QStringList ids;
        for (const CashGroupBean &made : groups)
            ids.append(QString::number(*made.cgid));
        QStringList stored;
        for (const qint64 position : integers(
                 QStringLiteral("SELECT sort FROM cash_group WHERE cgid IN (%1) ORDER BY sort").arg(ids.join(u','))))
            stored.append(QString::number(position));
        // Positions run from 0 without gaps or repeats. Reading one name for each position below
        // relies on that.
        EXPECT_EQ(stored, (QStringList {"0", "1", "2", "3"}));
        QStringList order;
        for (const std::optional<QString> &name :
             {text(QStringLiteral("SELECT name FROM cash_group WHERE sort = 0 AND cgid IN (%1)").arg(ids.join(u','))),
              text(QStringLiteral("SELECT name FROM cash_group WHERE sort = 1 AND cgid IN (%1)").arg(ids.join(u','))),
              text(QStringLiteral("SELECT name FROM cash_group WHERE sort = 2 AND cgid IN (%1)").arg(ids.join(u','))),
              text(QStringLiteral("SELECT name FROM cash_group WHERE sort = 3 AND cgid IN (%1)").arg(ids.join(u',')))})
            order.append(name.value_or(QString()));
        EXPECT_EQ(order, c.order);
    }
}

// "默认分组" counts for the positions but is never written as a group.
TEST_F(CashControllerTest, GroupSortCountsTheDefaultEntryWithoutStoringIt)
{
    QList<CashGroupBean> groups;
    // It has no id, which fits an entry that is shown in the list but has no row in the table.
    CashGroupBean defaultEntry;
    defaultEntry.name = QStringLiteral("默认分组");
    defaultEntry.sort = 0;
    groups.append(defaultEntry);
    for (const char *name : {"a", "b", "c"}) {
        CashGroupBean made;
        made.name = QString::fromLatin1(name);
        made.sort = 5;
        groups.append(CashManager::instance().updateCashGroup(made));
    }
    // The count is compared before and after, so the test does not depend on which groups the
    // table already holds.
    const QList<qint64> rowsBefore = integers(QStringLiteral("SELECT COUNT(*) FROM cash_group"));
    // Index 4 is one past the last entry, so the default entry moves to the end. The groups a, b
    // and c then take 0, 1 and 2; had it stayed in front, they would have 1, 2 and 3.
    CashController().groupSort(groups, 0, 4);
    EXPECT_EQ(integers(QStringLiteral("SELECT COUNT(*) FROM cash_group")), rowsBefore);
    EXPECT_EQ(integers(QStringLiteral("SELECT COUNT(*) FROM cash_group WHERE name = ?"), {QStringLiteral("默认分组")}),
              QList<qint64> {0});
    EXPECT_EQ(integers(QStringLiteral("SELECT sort FROM cash_group WHERE name IN ('a', 'b', 'c') ORDER BY name")),
              (QList<qint64> {0, 1, 2}));
}

// ---- balance edits ----

struct BalanceCase
{
    const char *name;
    bool isCredit;
    double storedAmount;
    // Signed sum of the account's bills. The balance a user sees is the stored amount plus this
    // sum.
    double billTotal;
    double editedAmount;
    // The answer to whether the difference becomes a bill. No value is a dismissed question and
    // has the same effect as "no".
    std::optional<bool> answer;
    QStringList bills;
    // What the account row holds afterwards, without its bills. It stays as it was when a bill
    // carries the difference.
    double savedAmount;
    bool asked;
};

// With 100 stored and bills of +20 the user sees 120. Editing that to 90 is a difference of -30:
// either a bill of 30 is made and 100 stays, or the stored amount becomes 70, because 70 + 20 is
// 90. Likewise the credit account with 1000 stored and 200 used shows 800; lowering it to 700
// makes a bill of 100 or stores 900.
TEST_F(CashControllerTest, SetCashCarriesOrAbsorbsTheDifference)
{
    const BalanceCase cases[] = {
        {"debit 100 to 150, create", false, 100, 0, 150, true, {"510:50.0:账户余额变更"}, 100, true},
        {"debit 100 to 150, do not create", false, 100, 0, 150, false, {}, 150, true},
        {"debit 100 to 150, dismissed", false, 100, 0, 150, std::nullopt, {}, 150, true},
        {"debit with bills 100+20 to 90, create", false, 100, 20, 90, true, {"511:30.0:账户余额变更"}, 100, true},
        {"debit with bills 100+20 to 90, do not create", false, 100, 20, 90, false, {}, 70, true},
        // Limit 1000, used 200 by bills: the editor hands 1000 − 300 used.
        {"credit 800 to 700 available, create", true, 1000, -200, 700, true, {"511:100.0:账户余额变更"}, 1000, true},
        {"credit 800 to 700 available, do not create", true, 1000, -200, 700, false, {}, 900, true},
        {"equal within 1e-10 asks nothing", false, 100, 20, 120 + 1e-11, true, {}, 100 + 1e-11, false},
    };
    // Each row gets an account of its own, so that a bill made by one row does not enter the
    // balance of the next.
    qint64 cid = 100;
    for (const BalanceCase &c : cases) {
        SCOPED_TRACE(c.name);
        CashBean stored = account(++cid, c.storedAmount);
        stored.isCredit = c.isCredit;
        stored.creditLimit = c.isCredit ? std::optional<double>(1000) : std::nullopt;
        // A stale limit on a debit account must not enter its balance.
        if (!c.isCredit)
            stored.creditLimit = 5;
        addAccount(stored);
        if (c.billTotal != 0)
            insertBillRow({.income = c.billTotal > 0 ? 1 : 2, .cid = cid, .amount = std::abs(c.billTotal)});
        // The edited record carries the new balance in its amount, while the stored one carries
        // the amount without bills. setCash needs both to find the difference.
        CashBean edited = stored;
        edited.amount = c.editedAmount;
        questions.clear();
        // The last row asks nothing, so its answer stays in the queue. The assignment replaces the
        // queue and does not add to it.
        confirmAnswers = {c.answer};

        EXPECT_TRUE(awaitTask(CashController(1).setCash(edited, stored)));
        EXPECT_EQ(!questions.isEmpty(), c.asked);
        EXPECT_EQ(adjustBills(cid), c.bills);
        // The tolerance is wider than the 1e-11 of the last row, so that row passes whether or not
        // the tiny change was stored.
        EXPECT_NEAR(storedAmount(cid), c.savedAmount, 1e-9);
    }
}

TEST_F(CashControllerTest, UpdateAmountSetsTheCurrentBalance)
{
    const qint64 cid = addAccount(account(200, 100));
    insertBillRow({.income = 2, .cid = cid, .amount = 30});
    const CashBean stored = account(200, 100);

    // 100 stored minus a bill of 30 is already 70, so there is no difference and no question.
    EXPECT_TRUE(awaitTask(CashController(1).updateAmount(stored, 70)));
    EXPECT_TRUE(questions.isEmpty());

    confirmAnswers = {true};
    // From 70 down to 40 is a difference of 30. The agreed bill carries it, and the stored amount
    // stays 100.
    EXPECT_TRUE(awaitTask(CashController(1).updateAmount(stored, 40)));
    EXPECT_EQ(adjustBills(cid), (QStringList {"511:30.0:账户余额变更"}));
    EXPECT_DOUBLE_EQ(storedAmount(cid), 100);

    confirmAnswers = {false};
    EXPECT_TRUE(awaitTask(CashController(1).updateAmount(stored, 100)));
    // Still the one bill from the step before: with the answer "no" the stored amount takes the
    // difference instead.
    EXPECT_EQ(adjustBills(cid).size(), 1);
    // The bill of the second step counts: 160 − 60 of bills is 100.
    EXPECT_DOUBLE_EQ(storedAmount(cid), 160);
}

TEST_F(CashControllerTest, SharedSaveFailureLeavesNoDifferenceBill)
{
    BookManager::instance().setBookListForTest({makeBook(1), makeBook(3, QStringLiteral("S3"))});
    CashBean stored = cash(300, 3, 0, QStringLiteral("S3"));
    stored.amount = 100;
    addAccount(stored);
    CashManager::instance().setCashes({stored});
    CashBean edited = stored;
    edited.amount = 150;
    // The user agrees to a bill, so its absence after the first call comes from the failed server
    // step alone. The bill may be written just after the server has accepted the account.
    confirmAnswers = {true};

    // No shared-book calls installed: the server step fails.
    EXPECT_FALSE(awaitTask(CashController(3).setCash(edited, stored)));
    EXPECT_TRUE(adjustBills(300).isEmpty());
    EXPECT_DOUBLE_EQ(storedAmount(300), 100);
    EXPECT_TRUE(toasts.messages.contains(QStringLiteral("操作失败")));

    acceptShareCalls();
    confirmAnswers = {true};
    EXPECT_TRUE(awaitTask(CashController(3).setCash(edited, stored)));
    EXPECT_EQ(adjustBills(300), (QStringList {"510:50.0:账户余额变更"}));
    ASSERT_EQ(sentCashes.size(), 1);
    // The server gets the stored 100 and not the edited 150, since the new bill of 50 already
    // holds the difference.
    EXPECT_DOUBLE_EQ(sentCashes[0].amount, 100);
    // One bill was added, and one sync was requested for it. The failed attempt before asked for
    // none.
    EXPECT_EQ(syncs, 1);
}

TEST_F(CashControllerTest, NewSharedAccountGetsAServerId)
{
    BookManager::instance().setBookListForTest({makeBook(1), makeBook(3, QStringLiteral("S3"))});
    CashManager::instance().setCashes({cash(1, 3, 0, QStringLiteral("S3"))});
    acceptShareCalls();
    // Neither a local nor a server id is set; the save has to make both before the account can be
    // sent.
    CashBean fresh;
    fresh.name = QStringLiteral("new");
    fresh.sBid = QStringLiteral("S3");
    EXPECT_TRUE(awaitTask(CashController(3).setCash(fresh, std::nullopt)));
    // The whole account list of the book is sent, not just the change: the existing account first
    // and the new one last.
    ASSERT_EQ(sentCashes.size(), 2);
    // The made-up server id has 21 characters; that of a group, checked further down, has 10.
    EXPECT_EQ(sentCashes[1].sCid.value_or(QString()).size(), 21);
}

// ---- account deletion ----

TEST_F(CashControllerTest, DeleteAccountWithoutBillsAsksOnce)
{
    const struct
    {
        std::optional<bool> answer;
        bool deleted;
    } cases[] = {{std::nullopt, false}, {false, false}, {true, true}};
    qint64 cid = 400;
    for (const auto &c : cases) {
        SCOPED_TRACE(cid);
        CashBean made = account(++cid, 10);
        // A custom icon lies in the image store and has to go together with its account. A
        // cancelled deletion must leave it alone.
        made.customIcon = QStringLiteral("https://img/icon.png");
        addAccount(made);
        confirmAnswers = {c.answer};
        toasts.messages.clear();
        deletedImages.clear();
        EXPECT_EQ(awaitTask(CashController(1).deleteCash(nullptr, made)), c.deleted);
        EXPECT_EQ(integers(QStringLiteral("SELECT cid FROM cash WHERE cid = ?"), {cid}).isEmpty(), c.deleted);
        EXPECT_EQ(toasts.messages.contains(QStringLiteral("操作已取消")), !c.deleted);
        EXPECT_EQ(deletedImages, c.deleted ? QStringList {"https://img/icon.png"} : QStringList {});
    }
}

TEST_F(CashControllerTest, DeleteLocalAccountWithBillsGoesToTheMoveDialog)
{
    const qint64 cid = addAccount(account(500, 10));
    const qint64 rid = insertBillRow({.cid = cid});
    // The dialog is closed the first time and confirmed the second time. The result of deleteCash
    // is the dialog's answer, with no answer counted as false.
    for (const std::optional<bool> answer : {std::optional<bool>(), std::optional<bool>(true)}) {
        moveBillsAnswer = answer;
        EXPECT_EQ(awaitTask(CashController(1).deleteCash(nullptr, account(500, 10))), answer.value_or(false));
    }
    EXPECT_EQ(moveBillsCalls, 2);
    // With bills on the account there is no plain yes-or-no question, just the move dialog.
    EXPECT_TRUE(questions.isEmpty());
    // The dialog decides what happens; the controller itself deleted nothing.
    EXPECT_EQ(integers(QStringLiteral("SELECT cid FROM bill_record WHERE rid = ?"), {rid}), (QList<qint64> {cid}));
}

TEST_F(CashControllerTest, DeleteSharedAccountSendsTheRestWithTheBillsToDelete)
{
    BookManager::instance().setBookListForTest({makeBook(1), makeBook(3, QStringLiteral("S3"))});
    const CashBean doomed = cash(600, 3, 0, QStringLiteral("S3"));
    addAccount(doomed);
    // Account 601 is the other one of the shared book and the one expected in the sent list.
    // Account 602 belongs to the local book 1 and must never be sent.
    CashManager::instance().setCashes({doomed, cash(601, 3, 0, QStringLiteral("S3")), cash(602, 1, 0)});
    const qint64 withServerId = insertBillRow({.cid = 600});
    insertBillRow({.cid = 600});
    // Just the first bill gets a server id. The second one is unknown to the server and so cannot
    // be named in the request.
    sql().execute(QStringLiteral("UPDATE bill_record SET sRid = 'r1' WHERE rid = ?"), {withServerId});
    acceptShareCalls();

    // Entry 0 of the sheet deletes the account with its bills, so "r1" is sent; entry 1 sends no
    // bill ids. Closing the sheet or answering "no" sends nothing. The last row follows a deletion
    // of the same account and still has to find "r1".
    const struct
    {
        std::optional<int> choice;
        std::optional<bool> answer;
        bool deleted;
        QStringList billIds;
    } cases[] = {
        {std::nullopt, std::nullopt, false, {}}, {0, false, false, {}}, {1, true, true, {}}, {0, true, true, {"r1"}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.billIds.join(u',').toStdString());
        sheetAnswers = {c.choice};
        confirmAnswers = {c.answer};
        // The cancelled rows send nothing, and the lists keep their last content unless they are
        // emptied here.
        sentCashes.clear();
        sentBillIds.clear();
        EXPECT_EQ(awaitTask(CashController(3).deleteCash(nullptr, doomed)), c.deleted);
        // The server learns of the deletion through the account missing from the list: of 600 and
        // 601 just 601 is sent.
        EXPECT_EQ(idsOf(sentCashes), c.deleted ? QList<qint64> {601} : QList<qint64> {});
        EXPECT_EQ(sentBillIds, c.billIds);
    }
}

// ---- groups ----

TEST_F(CashControllerTest, AddGroupRefusesADuplicateAndSortsLast)
{
    // The positions are 1 and 4. The new group gets 5, the highest plus one, and not a number
    // taken from the count of groups.
    CashManager::instance().setCashGroups({group(1, QStringLiteral("g1")), group(4, QStringLiteral("g4"))});
    enteredGroup = group(0, QStringLiteral("g1"));
    EXPECT_FALSE(awaitTask(CashController(1).addGroup(nullptr)));
    EXPECT_TRUE(toasts.messages.contains(QStringLiteral("分组已存在")));

    enteredGroup = group(0, QStringLiteral("fresh"));
    const std::optional<CashGroupBean> added = awaitTask(CashController(1).addGroup(nullptr));
    // Both the result and its id are optional, so they are checked before the id is used in the
    // query below.
    ASSERT_TRUE(added && added->cgid);
    EXPECT_EQ(added->sort, 5);
    EXPECT_EQ(text(QStringLiteral("SELECT name FROM cash_group WHERE cgid = ?"), {*added->cgid}),
              QStringLiteral("fresh"));
}

TEST_F(CashControllerTest, SharedGroupListSentWithoutTheDefaultEntry)
{
    BookManager::instance().setBookListForTest({makeBook(1), makeBook(3, QStringLiteral("S3"))});
    CashManager::instance().setCashGroups(
        {group(3, QStringLiteral("s3"), QStringLiteral("sg3"), QStringLiteral("S3"))});
    // This account has no server group, so the book shows the default entry. That entry exists for
    // display alone and must not reach the server as a group.
    CashManager::instance().setCashes({cash(1, 3, 0, QStringLiteral("S3"))});
    acceptShareCalls();
    enteredGroup = group(0, QStringLiteral("new"));
    awaitTask(CashController(3).addGroup(nullptr));
    ASSERT_EQ(namesOf(sentGroups), (QStringList {"s3", "new"}));
    // The entered group had no server id; one of 10 characters is made before the list is sent.
    EXPECT_EQ(sentGroups[1].sCgid.value_or(QString()).size(), 10);
}

struct IconCase
{
    const char *name;
    bool inTemporaryFolder;
    // The picked path is then a link inside the temporary folder, while the content lies in the
    // user's folder.
    bool throughLink;
    bool madeByThisRun;
    QString uploadAnswer;
    // Whether an upload is attempted at all. In the last row it is, but it fails.
    bool uploaded;
    bool added;
    bool fileKept;
};

// Only a picture this run picked or compressed is read and uploaded: a
// "file:" name of any other origin is data, and a failed upload stores no
// group with a local path in it.
TEST_F(CashControllerTest, GroupIconUploadsOnlyPicturesOfThisEdit)
{
    // QTemporaryDir creates just the last folder of its path, so the folder above it must exist
    // first.
    QDir().mkpath(appTemporaryPath());
    QTemporaryDir userFolder;
    QTemporaryDir appCopies(QDir(appTemporaryPath()).filePath(QStringLiteral("icons-XXXXXX")));
    ASSERT_TRUE(userFolder.isValid() && appCopies.isValid());
    // Two conditions have to hold together: the file really lies in the temporary folder, and this
    // run made it. Rows two to four each break the rule in one way, and the picture is then
    // neither read nor removed.
    const IconCase cases[] = {
        {"our copy is uploaded and removed", true, false, true, "https://img/a.png", true, true, false},
        {"a temporary file we did not make is not read", true, false, false, "https://img/a.png", false, false, true},
        {"the user's own picture is not read", false, false, true, "https://img/a.png", false, false, true},
        {"a link in the temporary folder to the user's picture is refused", true, true, true, "https://img/a.png",
         false, false, true},
        {"a failed upload stores nothing and keeps the file", true, false, true, "", true, false, true},
    };
    int index = 0;
    for (const IconCase &c : cases) {
        SCOPED_TRACE(c.name);
        const QString fileName = QStringLiteral("icon%1.png").arg(++index);
        const QString userFile = QDir(userFolder.path()).filePath(fileName);
        QString picked = c.inTemporaryFolder ? QDir(appCopies.path()).filePath(fileName) : userFile;
        // The real file, which is the user's own when the picked path is a link. Writing and the
        // later check on existence both go to this one.
        const QString target = c.throughLink ? userFile : picked;
        {
            // The block closes the file, so its content is written out before the controller reads
            // it.
            QFile file(target);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("png");
        }
        if (c.throughLink) {
            ASSERT_TRUE(QFile::link(userFile, picked));
        }
        // Registers the path as made by this run. For the link row the path of the link itself is
        // registered, and it still has to be refused.
        if (c.madeByThisRun)
            OwnImageFiles::remember(picked);
        uploadAnswer = c.uploadAnswer;
        uploads.clear();
        toasts.messages.clear();
        // A name of its own for each row, so that the count below cannot find a group of an
        // earlier row and no name is refused as a duplicate.
        CashGroupBean entered = group(0, QStringLiteral("icon%1").arg(index));
        entered.icon = QStringLiteral("file:") + picked;
        enteredGroup = entered;

        const std::optional<CashGroupBean> added = awaitTask(CashController(1).addGroup(nullptr));
        EXPECT_EQ(added.has_value(), c.added);
        if (added) {
            // The stored icon is the address returned by the upload. The local path must not
            // remain in the group.
            EXPECT_EQ(added->icon, c.uploadAnswer);
        }
        EXPECT_EQ(integers(QStringLiteral("SELECT COUNT(*) FROM cash_group WHERE name = ?"),
                           {QStringLiteral("icon%1").arg(index)}),
                  QList<qint64> {c.added ? 1 : 0});
        EXPECT_EQ(QFile::exists(target), c.fileKept);
        // A refused picture and a failed upload show the same toast, and neither adds a group.
        EXPECT_EQ(toasts.messages.contains(QStringLiteral("图片上传失败")), !c.added);
        EXPECT_EQ(uploads, c.uploaded ? QStringList {"png@cashgroup"} : QStringList {});
    }
}

TEST_F(CashControllerTest, EditGroupWithFailedUploadSavesNothing)
{
    QDir().mkpath(appTemporaryPath());
    CashGroupBean stored;
    stored.name = QStringLiteral("old");
    stored.icon = QStringLiteral("https://img/old.png");
    stored = CashManager::instance().updateCashGroup(stored);
    const QString picked = QDir(appTemporaryPath()).filePath(QStringLiteral("edit.png"));
    {
        QFile file(picked);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("png");
    }
    // Without this the picture would be refused before any upload, and the second run could not
    // succeed.
    OwnImageFiles::remember(picked);
    CashGroupBean entered = stored;
    entered.name = QStringLiteral("renamed");
    entered.icon = QStringLiteral("file:") + picked;
    enteredGroup = entered;

    // The first run fails with an empty address, the second succeeds. Both use the same picked
    // file, so the failure must leave that file in place.
    for (const QString &answer : {QString(), QStringLiteral("https://img/new.png")}) {
        uploadAnswer = answer;
        // Entry 1 of the sheet is the edit of the group; entry 2, used in the next test, is its
        // deletion.
        sheetAnswers = {1};
        awaitTask(CashController(1).showGroupAction(nullptr, {stored}, stored));
    }
    EXPECT_EQ(text(QStringLiteral("SELECT name || '|' || icon FROM cash_group WHERE cgid = ?"), {*stored.cgid}),
              QStringLiteral("renamed|https://img/new.png"));
    // Only the second run saved, and only then the old picture went.
    EXPECT_EQ(deletedImages, QStringList {"https://img/old.png"});
}

TEST_F(CashControllerTest, DeleteGroupMovesItsAccountsFirst)
{
    const auto [doomed, target] = storedGroupsWithAccount(QStringLiteral("doomed"), QStringLiteral("target"), 700);
    CashBean member = account(700, 0);
    member.ctid = *doomed.cgid;
    // The manager's lists are set to match the stored rows. The controller finds the group's
    // member 700 there, and that account has to be moved first.
    CashManager::instance().setCashGroups({doomed, target});
    CashManager::instance().setCashes({member});

    // Cancelled: nothing changes.
    sheetAnswers = {2};
    awaitTask(CashController(1).showGroupAction(nullptr, {doomed, target}, doomed));
    EXPECT_TRUE(toasts.messages.contains(QStringLiteral("操作已取消")));
    EXPECT_EQ(integers(QStringLiteral("SELECT ctid FROM cash WHERE cid = 700")), (QList<qint64> {*doomed.cgid}));
    // The group being deleted is not offered as a place for its own accounts.
    EXPECT_EQ(offeredTargets, QStringList {"target"});

    sheetAnswers = {2};
    targetGroup = target;
    awaitTask(CashController(1).showGroupAction(nullptr, {doomed, target}, doomed));
    // The account has to leave before the group's row goes; otherwise it would point to a group
    // that no longer exists.
    EXPECT_EQ(integers(QStringLiteral("SELECT ctid FROM cash WHERE cid = 700")), (QList<qint64> {*target.cgid}));
    EXPECT_TRUE(integers(QStringLiteral("SELECT cgid FROM cash_group WHERE cgid = ?"), {*doomed.cgid}).isEmpty());
}

TEST_F(CashControllerTest, SharedCallsWithoutASynchroniserFail)
{
    BookManager::instance().setBookListForTest({makeBook(1), makeBook(3, QStringLiteral("S3"))});
    CashManager::instance().setCashes({cash(1, 3, 0, QStringLiteral("S3"))});
    CashBean fresh;
    fresh.name = QStringLiteral("new");
    // SetUp installed empty calls and this test adds none. An unset call has to count as a failed
    // server step, not as a success or an exception.
    EXPECT_FALSE(awaitTask(CashController(3).setCash(fresh, std::nullopt)));
    // Compares the whole list: the failure is reported once, and nothing else is shown.
    EXPECT_EQ(toasts.messages, QStringList {"操作失败"});
}

} // namespace
