/*
 * Checks how merchants and contacts are deleted, where the user is asked first and a contact's
 * loans and bills may have to move to someone else. The fixture swaps the toast, confirm dialog,
 * action sheet and contact chooser for presenters that record the call, and the last three answer
 * at once from members set by the test. For a contact with linked data the steps are question,
 * sheet, chooser, then the move and the deletion, and a refusal at any of them ends the run with
 * nothing changed. A test awaits the deletion task and then compares its result, the rows and the
 * toasts.
 */
#include "core/managers/common_group_manager.h"

#include "common/action_sheet_dialog.h"
#include "common/confirm_dialog.h"
#include "core/db/app_database.h"
#include "core/db/daos/loan_dao.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/managers/contact_chooser.h"
#include "support/await_task.h"
#include "support/bill_rows.h"
#include "support/manager_test_support.h"
#include "support/recording_toasts.h"

#include <gtest/gtest.h>

namespace {

// Values of the type column that make a saved group a contact or a merchant.
constexpr qint64 kContact = 2;
constexpr qint64 kMerchant = 4;

// The answers stay set until a test changes them, and the records grow over a whole test, so tests
// with several cases clear the ones they compare as a complete list.
class CommonGroupDeleteTest : public ManagerDatabaseTest
{
protected:
    void SetUp() override
    {
        ManagerDatabaseTest::SetUp();
        setToastPresenter(&toasts);
        // The coroutine awaits nothing, so title and message, taken by reference, are read while
        // the caller's arguments still exist. An empty answer means that the dialog was dismissed.
        setConfirmDialogPresenter([this](const QString &title, const QString &message, const QString &,
                                         const QString &) -> QCoro::Task<std::optional<bool>> {
            questions.append(title + u'|' + message);
            std::optional<bool> answer = confirmAnswer;
            co_return answer;
        });
        setActionSheetPresenter(
            [this](const QString &title, const QList<ActionSheetItem> &items) -> QCoro::Task<std::optional<int>> {
                // value(0) yields a default item when the list is empty, so a sheet without
                // entries is recorded with an empty text.
                sheets.append(title + u'|' + items.value(0).text);
                std::optional<int> answer = sheetAnswer;
                co_return answer;
            });
        setContactChooserPresenter(
            [this](bool hideMgr, const QList<qint64> &excluded) -> QCoro::Task<std::optional<Contact>> {
                chooserCalls.append({hideMgr, excluded});
                std::optional<Contact> chosen;
                // With chosenContact unset the chooser returns nothing, as if the user had closed
                // it.
                if (chosenContact)
                    chosen = Contact(*chosenContact);
                co_return chosen;
            });
    }

    void TearDown() override
    {
        // The presenters are set globally and capture this fixture, and toasts is passed by
        // address, so they have to be removed before the fixture is destroyed.
        setContactChooserPresenter({});
        setActionSheetPresenter({});
        setConfirmDialogPresenter({});
        setToastPresenter(nullptr);
        ManagerDatabaseTest::TearDown();
    }

    static CommonGroupBean saveGroup(const QString &name, qint64 type)
    {
        CommonGroupBean group;
        group.name = name;
        group.type = type;
        return CommonGroupManager::instance().updateGroup(group);
    }

    // A loan refers to its contact through its name, which holds the contact's id as text: contact
    // 7 gives the name "7". The row goes straight through the DAO, without the account manager.
    static qint64 addLoan(qint64 contact)
    {
        LoanBean loan;
        loan.name = QString::number(contact);
        loan.amount = 100;
        return dbInstance().dao<LoanDao>().insertFn(loan);
    }

    static qint64 addBill(qint64 contact)
    {
        const qint64 rid = insertBillRow({});
        sql().execute(QStringLiteral("UPDATE bill_record SET contact = ? WHERE rid = ?"), {contact, rid});
        return rid;
    }

    static bool exists(const CommonGroupBean &group)
    {
        return !integers(QStringLiteral("SELECT cmgid FROM common_group WHERE cmgid = ?"), {*group.cmgid}).isEmpty();
    }

    // Turns the names back into contact ids, in the order in which the loans were added.
    static QList<qint64> loanContacts()
    {
        return integers(QStringLiteral("SELECT CAST(name AS INTEGER) FROM loan ORDER BY lid"));
    }

    // Bills without a contact are left out, so those unlinked between two cases no longer show up.
    static QList<qint64> billContacts()
    {
        return integers(QStringLiteral("SELECT contact FROM bill_record WHERE contact IS NOT NULL ORDER BY rid"));
    }

    RecordingToasts toasts;
    QStringList questions;
    std::optional<bool> confirmAnswer;
    QStringList sheets;
    std::optional<int> sheetAnswer;
    std::optional<CommonGroupBean> chosenContact;
    QList<std::pair<bool, QList<qint64>>> chooserCalls;
};

// A dismissed question counts as a no. Unlike a contact, a merchant is deleted without touching
// the bills that name it.
TEST_F(CommonGroupDeleteTest, DeleteMerchantAsksFirst)
{
    CommonGroupBean unsaved;
    unsaved.type = kMerchant;
    // A merchant without a key is refused before any question is asked.
    EXPECT_FALSE(awaitTask(CommonGroupManager::instance().deleteMerchant(unsaved)));
    EXPECT_TRUE(questions.isEmpty());

    const struct
    {
        std::optional<bool> answer;
        bool deleted;
        const char *toast;
    } cases[] = {{std::nullopt, false, "操作已取消"}, {false, false, "操作已取消"}, {true, true, "删除成功"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.toast);
        // Each case gets a merchant of its own, since the last one is really deleted.
        const CommonGroupBean merchant = saveGroup(QStringLiteral("shop"), kMerchant);
        const qint64 rid = insertBillRow({});
        sql().execute(QStringLiteral("UPDATE bill_record SET merchantId = ? WHERE rid = ?"), {*merchant.cmgid, rid});
        confirmAnswer = c.answer;
        toasts.messages.clear();
        EXPECT_EQ(awaitTask(CommonGroupManager::instance().deleteMerchant(merchant)), c.deleted);
        EXPECT_EQ(exists(merchant), !c.deleted);
        EXPECT_EQ(toasts.messages, QStringList {QString::fromUtf8(c.toast)});
        // Its bills keep the id either way.
        EXPECT_EQ(integers(QStringLiteral("SELECT merchantId FROM bill_record WHERE rid = ?"), {rid}),
                  QList<qint64> {*merchant.cmgid});
    }
    EXPECT_EQ(questions.last(), QStringLiteral("提示|确定要删除该商家吗？"));
}

TEST_F(CommonGroupDeleteTest, ContactWithoutLinkedDataGoesAfterOneQuestion)
{
    const CommonGroupBean contact = saveGroup(QStringLiteral("Ann"), kContact);
    confirmAnswer = false;
    EXPECT_FALSE(awaitTask(CommonGroupManager::instance().deleteContact(Contact(contact))));
    EXPECT_TRUE(exists(contact));

    confirmAnswer = true;
    EXPECT_TRUE(awaitTask(CommonGroupManager::instance().deleteContact(Contact(contact))));
    EXPECT_FALSE(exists(contact));
    EXPECT_TRUE(sheets.isEmpty());
    // The toasts were not cleared between the two attempts, so both appear in order.
    EXPECT_EQ(toasts.messages, (QStringList {"操作已取消", "删除成功"}));
}

// One way through the three dialogs. The answers after the refusing step are still set to agree,
// so a case can fail only at the step it is named after.
struct MoveCase
{
    const char *name;
    std::optional<bool> confirm;
    std::optional<int> sheet;
    bool chooses;
    bool deleted;
};

// Loans and bills of the deleted contact pass to the chosen one when all three steps are agreed
// to; otherwise they stay where they are.
TEST_F(CommonGroupDeleteTest, LinkedDataMovesToTheChosenContact)
{
    const MoveCase cases[] = {
        {"question declined", false, 1, true, false},
        {"sheet dismissed", true, std::nullopt, true, false},
        {"no contact chosen", true, 1, false, false},
        {"moved", true, 1, true, true},
    };
    for (const MoveCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Loans and links left by the previous case would lengthen the lists below, which expect
        // exactly two entries.
        sql().execute(QStringLiteral("DELETE FROM loan"));
        sql().execute(QStringLiteral("UPDATE bill_record SET contact = NULL"));
        const CommonGroupBean doomed = saveGroup(QStringLiteral("Bob"), kContact);
        const CommonGroupBean heir = saveGroup(QStringLiteral("Cy"), kContact);
        const CommonGroupBean bystander = saveGroup(QStringLiteral("Di"), kContact);
        addLoan(*doomed.cmgid);
        // The second contact's loan and bill show that the move is limited to the contact being
        // deleted.
        addLoan(*bystander.cmgid);
        addBill(*doomed.cmgid);
        addBill(*bystander.cmgid);
        confirmAnswer = c.confirm;
        sheetAnswer = c.sheet;
        chosenContact = c.chooses ? std::optional(heir) : std::nullopt;
        chooserCalls.clear();
        toasts.messages.clear();

        EXPECT_EQ(awaitTask(CommonGroupManager::instance().deleteContact(Contact(doomed))), c.deleted);
        // With ids 5 for doomed, 6 for heir and 7 for bystander, a completed move gives 6 and 7 in
        // both lists, and a cancelled one gives 5 and 7.
        const qint64 owner = c.deleted ? *heir.cmgid : *doomed.cmgid;
        EXPECT_EQ(loanContacts(), (QList<qint64> {owner, *bystander.cmgid}));
        EXPECT_EQ(billContacts(), (QList<qint64> {owner, *bystander.cmgid}));
        EXPECT_EQ(exists(doomed), !c.deleted);
        EXPECT_EQ(toasts.messages, QStringList {c.deleted ? "删除成功" : "操作已取消"});
        // The chooser opens only after a yes and an answered sheet. It must leave out the contact
        // being deleted, or the data could be moved to the very row that is about to go.
        if (c.confirm == true && c.sheet) {
            ASSERT_EQ(chooserCalls.size(), 1);
            EXPECT_TRUE(chooserCalls[0].first);
            EXPECT_EQ(chooserCalls[0].second, QList<qint64> {*doomed.cmgid});
        }
    }
    EXPECT_EQ(sheets.last(), QStringLiteral("联系人的关联数据处理|移至其他联系人"));
}

// Moving the loans, moving the bills and deleting the contact form one unit. A database error does
// not reach the caller as an exception but becomes a false result and a failure toast.
TEST_F(CommonGroupDeleteTest, FailingMoveChangesNothing)
{
    const CommonGroupBean doomed = saveGroup(QStringLiteral("Bob"), kContact);
    const CommonGroupBean heir = saveGroup(QStringLiteral("Cy"), kContact);
    addLoan(*doomed.cmgid);
    addBill(*doomed.cmgid);
    // This must come after addBill, which sets the contact with an UPDATE that the trigger would
    // refuse.
    sql().execute(QStringLiteral("CREATE TRIGGER refuse_contact BEFORE UPDATE OF contact ON bill_record "
                                 "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    confirmAnswer = true;
    sheetAnswer = 1;
    chosenContact = heir;

    EXPECT_FALSE(awaitTask(CommonGroupManager::instance().deleteContact(Contact(doomed))));
    EXPECT_EQ(toasts.messages, QStringList {"操作失败"});
    // The loans were rewritten before the bills failed; they went back too.
    EXPECT_EQ(loanContacts(), QList<qint64> {*doomed.cmgid});
    EXPECT_EQ(billContacts(), QList<qint64> {*doomed.cmgid});
    EXPECT_TRUE(exists(doomed));
}

} // namespace
