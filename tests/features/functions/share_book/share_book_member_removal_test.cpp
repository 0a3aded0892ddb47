// Removing a member of a shared book by keyboard through the application's
// own questions: Enter confirms, the arrows walk the choice sheet, Escape
// leaves it; the fake service hears only what was chosen.
#include "common/action_sheet_dialog.h"
#include "common/confirm_dialog.h"
#include "common/pin_code_prompt.h"
#include "common/tip_dialog.h"
#include "core/db/sql_connection.h"
#include "core/db/db.h"
#include "core/http/http_controller.h"
#include "core/managers/book_manager.h"
#include "core/managers/member_manager.h"
#include "core/managers/share_book_manager.h"
#include "support/await_task.h"
#include "support/dialog_test_window.h"
#include "support/fake_server.h"
#include "support/fake_share_book_service.h"
#include "support/recording_toasts.h"
#include "support/signed_in_user.h"
#include "support/test_database.h"
#include "widgets/dialogs/standard_dialog_views.h"
#include "widgets/dialogs/standard_dialogs.h"
#include "widgets/zy_text_button.h"

#include <QTest>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace ShareBookMemberRemovalTests {

using Json = nlohmann::ordered_json;

// Each case starts from a fresh database that a sync fills from the fake service, with the
// standard dialog presenters installed so that the managers' questions open as real views in the
// test window. Presenters, toast target and signed-in user are set through free functions and
// outlive the fixture, so TearDown has to take back what SetUp put in place.
class ShareBookMemberRemovalTest : public FreshDatabaseTest
{
protected:
    void SetUp() override
    {
        FreshDatabaseTest::SetUp();
        loadShareBookManagers();
        installStandardDialogPresenters();
        setToastPresenter(&toasts);
        // The address and the signed-in user have to be set before syncAll runs below, since that
        // sync is what brings the book and its members into the local tables.
        HttpController::instance().setBaseUrl(server.baseUrl());
        signInForTest(7);
        // User 7 owns the book and is its member m1. Member m3 has no userId, so it is a guest
        // without an account, and it is the one the case removes.
        service.addBook(Json::parse(R"({"id":"SB1","name":"合租","owner_user":7,"types":[{"s":"t1","n":"餐饮","i":2}],
            "members":[{"sMid":"m1","sName":"我","userId":7},{"sMid":"m3","sName":"访客"}]})"));
        awaitTask(ShareBookManager::instance().syncAll());
    }
    void TearDown() override
    {
        // Open dialogs are waited out first, while the presenters and the toast target they were
        // opened with are still in place.
        window.waitUntilClear();
        // Later cases of the program expect no one to answer the lower
        // layers' questions: a real dialog nobody closes would hold them.
        setTipDialogPresenter({});
        setConfirmDialogPresenter({});
        setActionSheetPresenter({});
        setPinCodeConfirmPresenter({});
        signInForTest(0);
        // The recorder is a member of this fixture, so the pointer to it must be cleared before
        // the fixture is destroyed.
        setToastPresenter(nullptr);
        EXPECT_TRUE(releaseNetworkAfterTest(HttpController::instance().network()));
        FreshDatabaseTest::TearDown();
    }

    // A bill the service knows, split with the guest.
    void guestBill()
    {
        // Relies on the sync in SetUp having stored m3: the optional is read without a check.
        const qint64 guest = MemberManager::instance().memberWithSMid(QStringLiteral("m3"))->mid.value_or(0);
        SqlConnection &sql = DB::instance().sql();
        // The server id r1 is what the removal request must carry later. The local row id returned
        // here ties the split row below to this bill, and the split of 10 covers the bill's whole
        // amount.
        const qint64 rid = sql.rawInsert(QStringLiteral("INSERT INTO bill_record (bid, income, amount, sBid, sRid) "
                                                        "VALUES (?, 2, 10, 'SB1', 'r1')"),
                                         {BookManager::instance().bookOfSBid(QStringLiteral("SB1"))->bid});
        sql.execute(QStringLiteral("INSERT INTO bill_member_rel (billId, memberId, amount) VALUES (?, ?, 10)"), {rid, guest});
    }
    // Keys go to the widget that has the focus, so a dialog that puts the focus in the wrong place
    // fails the case. Without a focus widget the topmost dialog gets the key.
    void press(Qt::Key key) const
    {
        QWidget *focus = window.window->focusWidget();
        QTest::keyClick(focus ? focus : window.top(), key);
    }

    FakeServer server;
    // Declared after the server it is built on, so it is also destroyed before it.
    FakeShareBookService service {server};
    DialogTestWindow window;
    RecordingToasts toasts;
};

TEST_F(ShareBookMemberRemovalTest, TheQuestionsAreAnsweredByKeyboard)
{
    guestBill();
    // Book and guest are copied out of the managers so that both rounds below ask about the same
    // pair.
    const BillBookBean book = *BookManager::instance().bookOfSBid(QStringLiteral("SB1"));
    const MemberBean guest = *MemberManager::instance().memberWithSMid(QStringLiteral("m3"));

    // Escape on the choice sheet: nothing is sent.
    QCoro::Task<> leaving = ShareBookManager::instance().removeMember(book, guest);
    // The task is held, not awaited: it stops at its first question, and awaiting it before the
    // keys are pressed would wait for an answer nobody gives.
    ASSERT_NE(window.settledView<AlertDialogView>(), nullptr);
    press(Qt::Key_Return);
    ASSERT_NE(window.settledView<ActionSheetView>(), nullptr);
    window.pressEscape();
    // Leaving the sheet must still let the task run to its end; the toast and the empty list of
    // bodies show that it ended without a request.
    awaitTask(std::move(leaving));
    EXPECT_TRUE(toasts.messages.contains(QStringLiteral("操作已取消")));
    EXPECT_TRUE(service.bodies(QStringLiteral("book/book/SB1/remove_member/")).isEmpty());
    // The left sheet must be gone before the second round looks for its own views.
    window.waitUntilClear();

    // Enter, then down to "删除关联账单" and Enter: the bill's server id goes.
    QCoro::Task<> removing = ShareBookManager::instance().removeMember(book, guest);
    ASSERT_NE(window.settledView<AlertDialogView>(), nullptr);
    press(Qt::Key_Return);
    auto *sheet = window.settledView<ActionSheetView>();
    ASSERT_NE(sheet, nullptr);
    // Where the focus starts on the sheet is left open, so Down is pressed until the second entry
    // has it. The limit of three presses keeps a sheet that ignores the arrows from looping
    // forever.
    for (int i = 0; i < 3 && !sheet->itemButtons().at(1)->hasFocus(); ++i)
        press(Qt::Key_Down);
    ASSERT_TRUE(sheet->itemButtons().at(1)->hasFocus());
    // Up must reach the first entry, and Down then returns to the second, so Enter still picks the
    // intended one.
    press(Qt::Key_Up);
    EXPECT_TRUE(sheet->itemButtons().at(0)->hasFocus());
    press(Qt::Key_Down);
    press(Qt::Key_Return);
    awaitTask(std::move(removing));
    const QList<Json> sent = service.bodies(QStringLiteral("book/book/SB1/remove_member/"));
    // Counts the requests of both rounds: none from the first and one from the second.
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].value("bill_ids", Json()), Json::parse(R"(["r1"])"));
    EXPECT_FALSE(MemberManager::instance().memberWithSMid(QStringLiteral("m3")).has_value());
}

} // namespace ShareBookMemberRemovalTests
