// The invitation code dialogs on the fake server (a code, a refusal, a
// failure) and the shared book's members page: its lines, menus and edit
// buttons, and that a change the server has not answered leaves the local
// rows alone.
#include "features/functions/share_book/book_invite_code_dialog.h"
#include "features/functions/share_book/share_book_members_page.h"

#include "core/http/http_controller.h"
#include "core/managers/book_manager.h"
#include "core/managers/member_manager.h"
#include "support/dialog_test_window.h"
#include "support/signed_in_user.h"
#include "support/fake_server.h"
#include "support/member_fixture.h"
#include "support/recording_toasts.h"
#include "support/test_database.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace ShareBookMembersTests {

// Books and members are written straight through the managers here, without a sync, and the fake
// server has just the answers a case registers. Cases that open a dialog hold its task, act on the
// view and then await the task for the result.
class ShareBookMembersTest : public FreshDatabaseTest
{
protected:
    void SetUp() override
    {
        FreshDatabaseTest::SetUp();
        // The managers are singletons that live on between cases, so they are loaded again after
        // the database was replaced.
        awaitTask(BookManager::instance().init());
        awaitTask(MemberManager::instance().init());
        setToastPresenter(&toasts);
        http.setBaseUrl(server.baseUrl());
        signInForTest(7);
    }
    void TearDown() override
    {
        // The dialogs have to be gone before the toast target is cleared, and that target is a
        // member of this fixture, so it must not stay set after TearDown.
        window.waitUntilClear();
        signInForTest(0);
        setToastPresenter(nullptr);
        FreshDatabaseTest::TearDown();
    }
    // The bean that updateBillBook gives back is returned, not the one filled in here, so callers
    // work with the stored book. The owner decides which menus and edit buttons a viewer gets.
    static BillBookBean sharedBook(qint64 owner)
    {
        BillBookBean book;
        book.name = QStringLiteral("Trip");
        book.sBid = QStringLiteral("SB1");
        book.ownerUser = owner;
        return BookManager::instance().updateBillBook(book);
    }
    // The server id is made from the name: "Pal" becomes "m-Pal" and an empty name just "m-".
    // Names must therefore differ within a case. No userId means a member bound to no account, and
    // sName is the name the others see, next to the local name.
    static MemberBean shared(const QString &name, std::optional<qint64> userId, std::optional<QString> sName = {})
    {
        MemberBean member;
        member.name = name;
        member.sBid = QStringLiteral("SB1");
        member.sMid = QStringLiteral("m-") + name;
        member.userId = userId;
        member.sName = std::move(sName);
        return MemberManager::instance().updateMember(member);
    }

    HttpController &http = HttpController::instance();
    FakeServer server;
    DialogTestWindow window;
    RecordingToasts toasts;
};

// Each row pairs a server answer with the dialog it must produce. Validity is shown in whole
// minutes: 90 seconds read as 1, and an answer without a validity reads as 5.
TEST_F(ShareBookMembersTest, TheCodeDialogShowsTheServersCodeAndValidity)
{
    const struct
    {
        const char *name;
        nlohmann::ordered_json data;
        // Three states matter: no value passes no member at all, "Ann" passes a member whose name
        // the hint repeats in brackets, and an empty string passes a member without a name, whose
        // id is still sent while the hint shows no brackets.
        std::optional<QString> bound;
        // One tile stands for one visible character, not for one QChar. The thumb with its skin
        // tone takes four UTF-16 units, so the first code has six units but must give three tiles.
        QStringList tiles;
        QString minutes;
    } cases[] = {
        {"a code of 90 s, bound to a member",
         {{"code", "12👍🏽"}, {"second", 90}},
         QStringLiteral("Ann"),
         {"1", "2", "👍🏽"},
         QStringLiteral("1")},
        {"no validity sent", {{"code", "4821"}}, std::nullopt, {"4", "8", "2", "1"}, QStringLiteral("5")},
        {"no code sent", nlohmann::ordered_json::object(), QString(), {}, QStringLiteral("5")},
    };
    const BillBookBean book = sharedBook(7);
    for (const auto &c : cases) {
        // Registered before the dialog is asked for, since show fetches the code before anything
        // opens. Each round replaces the answer of the round before on the same path.
        server.replyEnvelope(QStringLiteral("GET"), QStringLiteral("/book/book/SB1/invite_code/"), QStringLiteral("ok"),
                             c.data);
        std::optional<MemberBean> bound;
        if (c.bound) {
            bound = MemberBean();
            bound->name = *c.bound;
            bound->sMid = QStringLiteral("M9");
        }
        // The task ends when the dialog closes, so it is kept until the copy button was clicked
        // below.
        QCoro::Task<std::optional<bool>> showing = BookInviteCodeDialog::show(window.get(), book, bound);
        auto *dialog = window.settledView<BookInviteCodeDialog>();
        ASSERT_NE(dialog, nullptr) << c.name;
        QStringList shown;
        for (QLabel *tile : dialog->tiles())
            shown.append(tile->text());
        EXPECT_EQ(shown, c.tiles) << c.name;
        const QString hint = dialog->hint()->text();
        EXPECT_TRUE(hint.contains(QStringLiteral("（%1分钟内有效）").arg(c.minutes))) << c.name << hint.toStdString();
        EXPECT_EQ(hint.contains(QStringLiteral("（Ann）")), c.bound && !c.bound->isEmpty()) << c.name;
        // A parameter that is not in the query reads as an empty string, so this also covers the
        // row where no member is passed.
        EXPECT_EQ(server.requests().last().query.queryItemValue(QStringLiteral("sMid")),
                  bound ? QStringLiteral("M9") : QString())
            << c.name;
        // Copying closes the dialog, and show then ends without a value, which differs from the
        // false it gives when no code could be had.
        clickCentre(dialog->copyButton());
        EXPECT_FALSE(awaitTask(std::move(showing)).has_value()) << c.name;
        // In the last round the clipboard still holds "4821" from the round before, so the empty
        // text expected here shows that copying without a code overwrites it.
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromStdString(c.data.value("code", std::string())))
            << c.name;
        window.waitUntilClear();
    }
}

TEST_F(ShareBookMembersTest, ARefusedOrFailedCodeOpensNothing)
{
    const BillBookBean book = sharedBook(7);
    server.replyEnvelope(QStringLiteral("GET"), QStringLiteral("/book/book/SB1/invite_code/"), QStringLiteral("denied"),
                         nullptr, QStringLiteral("无权限"));
    // Awaited directly, because no dialog may open that would need an answer. False means that the
    // server was asked and gave no code.
    EXPECT_EQ(awaitTask(BookInviteCodeDialog::show(window.get(), book)), std::optional<bool>(false));
    EXPECT_EQ(toasts.messages.value(0), QStringLiteral("无权限"));
    // A plain 500 whose body is no envelope must end the same way as a refusal in a proper one.
    server.reply(QStringLiteral("GET"), QStringLiteral("/book/book/SB1/invite_code/"), FakeResponse {500, "oops"});
    EXPECT_EQ(awaitTask(BookInviteCodeDialog::show(window.get(), book)), std::optional<bool>(false));
    EXPECT_EQ(window.top(), nullptr);

    BillBookBean local;
    local.name = QStringLiteral("Mine");
    // A book without a server id is a personal one. The request count is taken before the call, as
    // the two failed attempts above are already in it.
    const qsizetype asked = server.requests().size();
    EXPECT_FALSE(awaitTask(BookInviteCodeDialog::show(window.get(), local)).has_value());
    EXPECT_EQ(server.requests().size(), asked) << "a personal book asks the server nothing";
}

// One dialog stays open through three attempts: an empty field, a refused code and an accepted
// one. The show task gives true only after the last of them.
TEST_F(ShareBookMembersTest, JoiningSendsTheCodeAsTypedAndStaysOpenOnARefusal)
{
    QCoro::Task<std::optional<bool>> joining = BookJoinWithCodeDialog::show(window.get());
    auto *dialog = window.settledView<BookJoinWithCodeDialog>();
    ASSERT_NE(dialog, nullptr);
    // An empty field is refused on the spot, before any request, as the empty request list below
    // confirms.
    EXPECT_FALSE(awaitTask(dialog->join()));
    EXPECT_EQ(toasts.messages.value(0), QStringLiteral("请输入邀请码"));
    EXPECT_TRUE(server.requests().isEmpty());

    server.replyEnvelope(QStringLiteral("POST"), QStringLiteral("/book/book/join_with_code/"), QStringLiteral("fail"),
                         nullptr, QStringLiteral("邀请码已失效"));
    // The leading space is deliberate: it must reach the server and stay in the field after the
    // refusal, so nothing trims the input on the way.
    dialog->field()->setText(QStringLiteral(" 1234"));
    EXPECT_FALSE(awaitTask(dialog->join()));
    EXPECT_EQ(toasts.messages.value(1), QStringLiteral("邀请码已失效"));
    EXPECT_EQ(dialog->field()->text(), QStringLiteral(" 1234"));
    EXPECT_EQ(nlohmann::json::parse(server.requests().last().body.toStdString())["code"], " 1234");

    server.replyEnvelope(QStringLiteral("POST"), QStringLiteral("/book/book/join_with_code/"), QStringLiteral("ok"));
    // The same text is sent again, now with an accepting answer. The dialog closes itself, which
    // lets the held task finish.
    EXPECT_TRUE(awaitTask(dialog->join()));
    EXPECT_EQ(awaitTask(std::move(joining)), std::optional<bool>(true));
    EXPECT_EQ(toasts.messages.value(2), QStringLiteral("加入共享账本成功"));
}

// The text and menu rules are checked first through static functions that take the viewer's id as
// their last argument, so one set of rows can be seen as the owner (7) and as a bound member
// (123). The page itself follows with the signed-in user 7.
TEST_F(ShareBookMembersTest, RowsAndMenusFollowWhoIsSignedIn)
{
    const BillBookBean book = sharedBook(7);
    const MemberBean me = shared(QStringLiteral("Me"), 7);
    const MemberBean friendly = shared(QStringLiteral("Pal"), 123, QStringLiteral("Palina"));
    const MemberBean renamedEmpty = shared(QString(), std::nullopt, QStringLiteral("Shared name"));
    const MemberBean unbound = shared(QStringLiteral("Nobody"), std::nullopt);
    const MemberBean markup = shared(QStringLiteral("<b>bold</b>"), 0);
    // Lets what the writes above have queued run before the page is built.
    drainEvents();

    EXPECT_EQ(ShareBookMembersPage::firstLine(renamedEmpty), QStringLiteral("Shared name"));
    // The shared name has already moved up to the first line, so it is not repeated on the second.
    EXPECT_EQ(ShareBookMembersPage::secondLine(renamedEmpty, 7), QString());
    EXPECT_EQ(ShareBookMembersPage::secondLine(friendly, 7), QStringLiteral("Palina (ID: QZ123) "));
    // This call also stores a member named x, which counts among the rows of the page below.
    EXPECT_EQ(ShareBookMembersPage::secondLine(shared(QStringLiteral("x"), 123), 7), QStringLiteral("(ID: QZ123) "));
    EXPECT_EQ(ShareBookMembersPage::secondLine(me, 7), QStringLiteral(" (自己) "));

    const QStringList remarkOnly {QStringLiteral("设置备注")};
    // The owner cannot unbind or remove the member bound to himself. For the others the second
    // entry follows userId: unbind with 123, bind with none.
    EXPECT_EQ(ShareBookMembersPage::menuEntries(book, me, 7), remarkOnly) << "the owner's own member";
    EXPECT_EQ(ShareBookMembersPage::menuEntries(book, friendly, 7), (QStringList {"设置备注", "解绑成员", "移除成员"}));
    EXPECT_EQ(ShareBookMembersPage::menuEntries(book, unbound, 7), (QStringList {"设置备注", "绑定成员", "移除成员"}));
    EXPECT_EQ(ShareBookMembersPage::menuEntries(book, friendly, 123), remarkOnly) << "not the owner";
    EXPECT_TRUE(ShareBookMembersPage::canEdit(book, unbound, 7));
    EXPECT_FALSE(ShareBookMembersPage::canEdit(book, unbound, 123));
    // Editing and the menu follow different rules: user 123 gets just the remark entry for this
    // member, yet may edit it.
    EXPECT_TRUE(ShareBookMembersPage::canEdit(book, friendly, 123)) << "a member edits the one bound to them";

    ShareBookMembersPage page(book);
    page.resize(420, 700);
    // The qualified call picks QWidget's own show, whatever the page class declares under that
    // name.
    page.QWidget::show();
    drainEvents();
    // Five members from the top of the case and x from the second-line check make six.
    EXPECT_EQ(page.members().size(), 6);
    QWidget *row = page.row(*markup.mid);
    ASSERT_NE(row, nullptr);
    auto *first = row->findChild<QLabel *>(QStringLiteral("memberFirstLine"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->textFormat(), Qt::PlainText) << "shared names are shown as text, never as markup";
    EXPECT_NE(page.row(*me.mid)->findChild<QLabel *>(QStringLiteral("creatorBadge")), nullptr);
    EXPECT_NE(page.row(*unbound.mid)->findChild<QLabel *>(QStringLiteral("unlinkedMark")), nullptr);
}

// The fixture installs no dialog presenter and the case registers no server answer, so neither the
// removal nor the unbinding can get the server's consent.
TEST_F(ShareBookMembersTest, ChangesTheServerHasNotTakenLeaveTheLocalRows)
{
    const BillBookBean book = sharedBook(7);
    const MemberBean friendly = shared(QStringLiteral("Pal"), 123);
    const MemberBean me = shared(QStringLiteral("Me"), 7);
    drainEvents();
    ShareBookMembersPage page(book);
    awaitTask(page.removeMember(friendly));
    awaitTask(page.bindOrUnbind(friendly));
    EXPECT_TRUE(MemberManager::instance().memberOf(*friendly.mid).has_value());
    // Unbinding would clear this id, so the unchanged 123 shows that the local row was not written
    // ahead of the server.
    EXPECT_EQ(MemberManager::instance().memberOf(*friendly.mid)->userId, 123);
    // Removing the member bound to the signed-in user is turned down with a toast, whatever the
    // server would say.
    awaitTask(page.removeMember(me));
    EXPECT_TRUE(toasts.messages.contains(QStringLiteral("不能移除自己")));
    EXPECT_TRUE(MemberManager::instance().memberOf(*me.mid).has_value());
}

} // namespace ShareBookMembersTests
