// The shared book page on the fake server: creating a book with its creator
// member, editing one (the save controls, the row listener keeping typed
// text, the AA note), covers that upload or fail, leaving after a failed
// save, dissolving and leaving, and the creator's bill delete going through
// the server.
#include "common/gzip_text.h"
#include "features/functions/share_book/share_book_edit_page.h"
#include "features/functions/share_book/share_book_type_page.h"

#include "app/data_center.h"
#include "common/app_folders.h"
#include "common/file_util.h"
#include "core/http/apis.h"
#include "core/http/http_controller.h"
#include "core/http/image_apis.h"
#include "core/managers/bill_controller.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"
#include "core/managers/member_manager.h"
#include "features/functions/book/book_share_hooks.h"
#include "features/functions/share_book/share_book_members_page.h"
#include "support/bill_fixture.h"
#include "support/signed_in_user.h"
#include "support/dialog_test_window.h"
#include "support/fake_responsive_dialogs.h"
#include "support/fake_image_store.h"
#include "support/fake_server.h"
#include "support/scoped_static_site.h"
#include "support/keyboard_flow.h"
#include "support/recording_toasts.h"
#include "support/test_database.h"
#include "support/widget_actions.h"
#include "widgets/dialogs/standard_dialog_views.h"
#include "widgets/my_list_tile.h"
#include "widgets/pin_code_confirm.h"
#include "widgets/pin_code_field.h"
#include "widgets/zy_cupertino_switch.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>

namespace ShareBookEditPageTests {

// Toasts of server answers arrive once the answer was read: wait for it.
bool lastToastBecomes(const RecordingToasts &toasts, const QString &text)
{
    // The newest toast alone decides. A matching toast that is already last passes at once, so a
    // test that expects the same text twice has to clear the list in between.
    return processEventsUntil([&] { return !toasts.messages.isEmpty() && toasts.messages.last() == text; });
}

using Json = nlohmann::ordered_json;

// Gives each test a fake server, recorded toasts and a window for the page, with user 7 signed in.
// Pages report closing through the `closes` counter, and tests that run several cases compare
// differences because the counter and the server's request list keep growing within one test.
class ShareBookEditPageTest : public FreshDatabaseTest
{
protected:
    void SetUp() override
    {
        // The base setup runs before the managers are initialised, and TearDown mirrors this by
        // calling the base last.
        FreshDatabaseTest::SetUp();
        awaitTask(BillTypeManager::instance().init());
        awaitTask(BookManager::instance().init());
        awaitTask(MemberManager::instance().init());
        setToastPresenter(&toasts);
        http.setBaseUrl(server.baseUrl());
        // User 7 is also the owner in record() and the user bound to Ann in storeShared(), so by
        // default the tests act as the creator.
        signInForTest(7);
        // A fixed code lets typeCode() type the right digits; TearDown puts an empty source back.
        PinCodeConfirmDialog::setCodeSource([] { return 1234; });
        server.replyEnvelope(QStringLiteral("POST"), QStringLiteral("/users/qcloud_image_delete"),
                             QStringLiteral("ok"));
        // The handler reads `uploadStatus` at request time, so a test changes the outcome of the
        // next upload by setting the field, without registering the route again.
        server.on(QStringLiteral("PUT"), QStringLiteral("/7/book/cover.webp"), [this](const FakeRequest &) {
            return FakeResponse {uploadStatus, {}, "text/plain"};
        });
        // The ticket path is built from the upload's tag. Only the tag "book" gives
        // /7/book/cover.webp, the path that the PUT route above answers and uploadedAddress()
        // expects.
        serveUploadTickets(server, [](QString tag, QString) { return QStringLiteral("/7/%1/cover.webp").arg(tag); });
    }
    void TearDown() override
    {
        // Dialogs have to be gone before the code source, the user and the toast presenter they
        // may use are taken away.
        window.waitUntilClear();
        PinCodeConfirmDialog::setCodeSource({});
        signInForTest(0);
        // The presenter points at a member of this fixture, so it must be unset before the fixture
        // is destroyed.
        setToastPresenter(nullptr);
        FreshDatabaseTest::TearDown();
    }

    // Without a book the page creates one, with a book it edits it. The window is the parent, so a
    // test may delete the page or leave it to the window.
    ShareBookEditPage *page(std::optional<BillBookBean> book)
    {
        // The close callback only counts and does not remove the page, so an editor can still be
        // used after it asked to close.
        auto *made = new ShareBookEditPage(
            std::move(book), [this] { ++closes; }, window.get());
        made->resize(420, 900);
        made->QWidget::show();
        QApplication::processEvents();
        return made;
    }

    // Stores book SB1 with Ann bound to user 7 and Bo bound to nobody (user 0), then returns the
    // book as the manager holds it after a reload. Passing an owner other than the signed-in user
    // gives the member's view.
    static BillBookBean storeShared(qint64 owner, std::optional<QString> cover = std::nullopt)
    {
        BillBookBean book;
        book.name = QStringLiteral("Trip");
        book.sBid = QStringLiteral("SB1");
        book.ownerUser = owner;
        book.customIcon = std::move(cover);
        // The returned copy carries the local `bid`, which is dereferenced below to read the book
        // back.
        book = BookManager::instance().updateBillBook(book);
        // The first pair fixes the element type of the list, so the plain 0 for Bo becomes a
        // qint64.
        for (const auto &[name, user] : {std::pair {QStringLiteral("Ann"), qint64(7)}, {QStringLiteral("Bo"), 0}}) {
            MemberBean member;
            member.name = name;
            member.sName = name;
            member.sBid = QStringLiteral("SB1");
            member.sMid = QStringLiteral("m-") + name;
            member.userId = user;
            MemberManager::instance().updateMember(member);
        }
        // Both managers are reloaded and pending events run before the book is read back, so a
        // page built next starts from settled data.
        MemberManager::instance().reload();
        BookManager::instance().reload();
        drainEvents();
        return BookManager::instance().bookOf(*book.bid);
    }

    // The server's book record: `name`, owned by user 7, with Ann (bound
    // to 7) and Bo as members.
    static Json record(const QString &sBid, const QString &name, std::optional<QString> background = std::nullopt)
    {
        // The members travel as JSON text inside the book's JSON, hence the dump() below; a reader
        // has to parse twice.
        Json members = Json::array();
        members.push_back({{"sMid", "m-Ann"}, {"sName", "Ann"}, {"userId", 7}});
        // Bo has no userId key at all, which is how a member without a bound user looks in this
        // record.
        members.push_back({{"sMid", "m-Bo"}, {"sName", "Bo"}});
        Json book = {{"id", sBid.toStdString()},
                     {"name", name.toStdString()},
                     {"owner_user", 7},
                     {"start_day", 1},
                     {"members", members.dump()}};
        book["background"] = background ? Json(background->toStdString()) : Json(nullptr);
        return book;
    }

    // Answers the book update with `state`, echoing the sent name and cover.
    void answerUpdates(const QString &state, const QString &msg = QString())
    {
        // Calling this again for the same book changes the answer for later saves. The record goes
        // out with every state, so a refusal also carries the new name, and tests can check that
        // it is not stored.
        server.on(QStringLiteral("PUT"), QStringLiteral("/book/book/SB1/"), [state, msg](const FakeRequest &request) {
            // The key is looked up with contains() first, because operator[] on a const JSON
            // object must not be given a missing key.
            const Json body = Json::parse(request.body.toStdString());
            // A null entry is not sent at all.
            const std::optional<QString> background = body.contains("background") && body["background"].is_string()
                ? std::optional<QString>(QString::fromStdString(body["background"].get<std::string>()))
                : std::nullopt;
            Json data
                = record(QStringLiteral("SB1"), QString::fromStdString(body["name"].get<std::string>()), background);
            return FakeResponse {200, FakeServer::envelope(state, data, msg)};
        });
    }

    // Writes a file as if the user had picked it. The random name keeps cases apart, and the
    // unreadable variant still ends in .png, so only decoding the content can reveal it.
    static QString pickedPicture(bool readable = true)
    {
        // Neither QImage::save nor QFile::open creates missing folders.
        QDir().mkpath(appTemporaryPath());
        const QString path = QDir(appTemporaryPath()).filePath(FileUtil::randomFileId() + QStringLiteral(".png"));
        if (readable) {
            QImage image(80, 100, QImage::Format_RGB32);
            image.fill(Qt::darkCyan);
            image.save(path, "PNG");
        } else {
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("not a picture");
        }
        return path;
    }

    // Requests are selected by path alone. Dissolving sends its DELETE to this same address, so an
    // empty list means neither a save nor a dissolve was sent.
    QList<FakeRequest> updates() const { return server.requestsTo(QStringLiteral("/book/book/SB1/")); }
    QList<FakeRequest> deletions() const { return server.requestsTo(QStringLiteral("/users/qcloud_image_delete")); }
    // Must stay in step with the ticket path and the PUT route of SetUp.
    QString uploadedAddress() const { return server.baseUrl() + QStringLiteral("/7/book/cover.webp"); }

    // Answers the open question dialog once it has settled. A failed ASSERT here only returns from
    // this helper, and the calling test continues.
    void answer(bool yes)
    {
        AlertDialogView *view = window.settledView<AlertDialogView>();
        ASSERT_NE(view, nullptr);
        // The cast gives both branches of the conditional one pointer type.
        clickCentre(yes ? static_cast<QWidget *>(view->okButton()) : view->cancelButton());
    }
    // Types the code set in SetUp into the confirm dialog. The task that opens the dialog must
    // already be started and not yet awaited, as it only finishes after the code.
    void typeCode()
    {
        auto *dialog = window.settledView<PinCodeConfirmDialog>();
        ASSERT_NE(dialog, nullptr);
        // The keys go to whichever widget has the focus, so typing before the field has it would
        // send them elsewhere.
        processEventsUntil([dialog] { return dialog->field()->hasFocus(); });
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("1234"));
    }

    DialogTestWindow window {QSize(900, 1000)};
    RecordingToasts toasts;
    FakeServer server;
    // Pictures are deleted only on the application's own image host.
    ScopedAppSetting imageHost {"image_storage_site", QStringLiteral("https://img.example.com")};
    HttpController &http = HttpController::instance();
    // Status of the next cover upload; 200 is success, and the cover test uses 500 for a failure.
    int uploadStatus = 200;
    int closes = 0;
};

// First checks the unsaved page with and without a nickname, then saves once. The loop leaves the
// nickname empty, so the creator sent later has a random name and only its user and sMid length
// are checked.
TEST_F(ShareBookEditPageTest, CreatingSendsTheCreatorAsMemberAndStoresTheServersBook)
{
    for (const auto &[nickname, named] : {std::pair {QStringLiteral("Ann"), true}, {QString(), false}}) {
        SCOPED_TRACE(nickname.toStdString());
        // The whole profile is read, changed and written back so that only the nickname differs.
        ProfileBean profile = DataCenter::instance().profile().get();
        profile.nickname = nickname;
        DataCenter::instance().profile().set(profile);
        ShareBookEditPage *editor = page(std::nullopt);
        EXPECT_FALSE(editor->isModify());
        EXPECT_EQ(editor->title(), QStringLiteral("添加共享账本"));
        // These rows need a stored book and must be absent while there is none.
        for (const char *hidden : {"资产账户", "标签", "查看账单", "解散账本", "退出账本"})
            EXPECT_EQ(editor->row(QString::fromUtf8(hidden)), nullptr) << hidden;
        // ASSERT rather than EXPECT, because first() on an empty list is not allowed.
        ASSERT_EQ(editor->members().size(), 1);
        const MemberBean creator = editor->members().first();
        EXPECT_EQ(creator.userId, 7);
        EXPECT_EQ(editor->edited().get().ownerUser, 7);
        if (named)
            EXPECT_EQ(creator.name, QStringLiteral("Ann"));
        else
            EXPECT_EQ(creator.name.size(), 6) << "a random name without a nickname";
        EXPECT_EQ(editor->avatars().size(), 1);
        EXPECT_NE(editor->addMemberButton(), nullptr);
        EXPECT_TRUE(editor->saveAction()->isVisible());
        delete editor;
    }

    // The answer names two members although one was sent. Finding Ann and Bo stored afterwards
    // therefore proves that the server's book was taken and not the local draft.
    server.on(QStringLiteral("POST"), QStringLiteral("/book/book/"), [](const FakeRequest &request) {
        const Json body = Json::parse(request.body.toStdString());
        return FakeResponse {200,
                             FakeServer::envelope(QStringLiteral("ok"),
                                                  record(QStringLiteral("SB9"),
                                                         QString::fromStdString(body["name"].get<std::string>())))};
    });
    ShareBookEditPage *editor = page(std::nullopt);
    editor->nameField()->setText(QStringLiteral("Flat"));
    editor->setAA(true);
    EXPECT_EQ(window.top(), nullptr) << "no AA note while creating";
    awaitTask(editor->saveAndClose());
    ASSERT_EQ(server.requestsTo(QStringLiteral("/book/book/")).size(), 1);
    const Json sent = Json::parse(server.requestsTo(QStringLiteral("/book/book/")).first().body.toStdString());
    EXPECT_EQ(sent["name"], "Flat");
    EXPECT_EQ(sent["is_aa"], true);
    // No categories chosen: the book starts with the user's own.
    const Json types = Json::parse(unzipString(QString::fromStdString(sent["types"].get<std::string>())).toStdString(),
                                   nullptr, false);
    // The parse above has exceptions turned off, so text that is not JSON gives a discarded value.
    // It fails here as a normal assertion instead of throwing.
    ASSERT_TRUE(types.is_array());
    EXPECT_FALSE(types.empty());
    // Like the server's record, the request holds its members as a JSON string, which needs its
    // own parse.
    const Json members = Json::parse(sent["members"].get<std::string>());
    ASSERT_EQ(members.size(), 1u);
    EXPECT_EQ(members[0]["userId"], 7);
    // The new member gets a ten-character sMid here, before the server has seen the book.
    EXPECT_EQ(members[0]["sMid"].get<std::string>().size(), 10u);
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(lastToastBecomes(toasts, QStringLiteral("创建成功")));
    // Looked up by the server's id, since the local one was only given while storing.
    const std::optional<BillBookBean> stored = BookManager::instance().bookOfSBid(QStringLiteral("SB9"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->name, QStringLiteral("Flat"));
    EXPECT_EQ(stored->ownerUser, 7);
    QStringList names;
    // The manager lists the members of all books, hence the filter on SB9.
    for (const MemberBean &member : MemberManager::instance().members()) {
        if (member.sBid == QStringLiteral("SB9"))
            names.append(member.name);
    }
    EXPECT_EQ(names, (QStringList {QStringLiteral("Ann"), QStringLiteral("Bo")}));
}

TEST_F(ShareBookEditPageTest, CreatingWhileSignedOutSaysToSignInAndKeepsThePage)
{
    // Overrides the user signed in by SetUp before the page is built.
    signInForTest(0);
    ShareBookEditPage *editor = page(std::nullopt);
    editor->nameField()->setFocus();
    // Real key strokes and a click on the save control are used, so the path from the widgets to
    // the save is covered too, not just the save method.
    QTest::keyClicks(editor->nameField(), QStringLiteral("Flat"));
    clickCentre(editor->saveAction());
    EXPECT_TRUE(lastToastBecomes(toasts, QStringLiteral("请先登录")));
    EXPECT_TRUE(server.requestsTo(QStringLiteral("/book/book/")).isEmpty()) << "nothing is sent without a user";
    EXPECT_EQ(closes, 0);
    EXPECT_EQ(editor->nameField()->text(), QStringLiteral("Flat"));
    delete editor;
}

// Covers the creator's rows, the save control following the edits, a stored row changing
// underneath, and the view of a user who is not the owner.
TEST_F(ShareBookEditPageTest, EditingShowsTheRowsByRoleAndKeepsTypedTextWhenTheRowChanges)
{
    const BillBookBean book = storeShared(7);
    ShareBookEditPage *editor = page(book);
    EXPECT_TRUE(editor->isModify());
    EXPECT_TRUE(editor->isCreator());
    EXPECT_EQ(editor->title(), QStringLiteral("Trip · 设置"));
    for (const char *shown : {"资产账户", "标签", "查看账单", "迁移至个人账本", "删除账单", "解散账本"})
        EXPECT_NE(editor->row(QString::fromUtf8(shown)), nullptr) << shown;
    EXPECT_EQ(editor->row(QStringLiteral("退出账本")), nullptr);
    EXPECT_EQ(editor->members().size(), 2);
    EXPECT_EQ(editor->addMemberButton(), nullptr);
    EXPECT_FALSE(editor->saveAction()->isVisible());
    EXPECT_FALSE(editor->bottomBar()->isVisible());
    // The control compares the current values with the first ones instead of remembering that
    // something was typed: "Trips" shows it, "Trip" hides it again.
    editor->nameField()->setText(QStringLiteral("Trips"));
    EXPECT_TRUE(editor->saveAction()->isVisible());
    editor->nameField()->setText(QStringLiteral("Trip"));
    EXPECT_FALSE(editor->saveAction()->isVisible()) << "typed back to the first name";

    // A sync changes the stored row while the user types.
    editor->nameField()->setText(QStringLiteral("Trip 2027"));
    // Starts from the manager's current row, so the update changes only types and member ids and
    // still says "Trip" as the name.
    BillBookBean synced = BookManager::instance().bookOf(*book.bid);
    synced.types = QStringLiteral("1,2");
    synced.sMids = QStringLiteral("m-Ann,m-Bo");
    BookManager::instance().updateBillBook(synced);
    // The new types must have reached the page first; only then does the name check below show
    // that the listener merged the row without overwriting the text.
    ASSERT_TRUE(processEventsUntil([&] { return editor->edited().get().types == QStringLiteral("1,2"); }));
    EXPECT_EQ(editor->nameField()->text(), QStringLiteral("Trip 2027"));
    EXPECT_TRUE(editor->changed());

    // A member sees neither bill row and leaves instead of dissolving.
    signInForTest(8);
    // The role comes from comparing the signed-in user with the book's owner: 8 is not 7, so the
    // same book now gives the member's rows.
    ShareBookEditPage *member = page(book);
    EXPECT_FALSE(member->isCreator());
    for (const char *hidden : {"迁移至个人账本", "删除账单", "解散账本"})
        EXPECT_EQ(member->row(QString::fromUtf8(hidden)), nullptr) << hidden;
    EXPECT_NE(member->row(QStringLiteral("退出账本")), nullptr);
}

TEST_F(ShareBookEditPageTest, OnlyAMemberWithoutUserOpensTheInvitation)
{
    const BillBookBean book = storeShared(7);
    const QString path = QStringLiteral("/book/book/SB1/invite_code/");
    // An error answer is enough, because the test is about whether the request is sent and for
    // which member.
    server.replyEnvelope(QStringLiteral("GET"), path, QStringLiteral("error"), nullptr, QStringLiteral("no code"));
    ShareBookEditPage *editor = page(book);
    ASSERT_EQ(editor->avatars().size(), 2);
    // The avatars follow the order in which storeShared() saved the members, Ann before Bo.
    QWidget *ann = editor->avatars().at(0);
    QWidget *bo = editor->avatars().at(1);
    EXPECT_NE(ann->findChild<QLabel *>(QStringLiteral("creatorBadge")), nullptr);
    EXPECT_EQ(ann->findChild<QLabel *>(QStringLiteral("unlinkedMark")), nullptr);
    EXPECT_NE(bo->findChild<QLabel *>(QStringLiteral("unlinkedMark")), nullptr);
    clickCentre(ann);
    // Gives a wrongly started request time to arrive before the list is checked for being empty.
    drainEvents();
    EXPECT_TRUE(server.requestsTo(path).isEmpty()) << "a bound member is not invited again";
    clickCentre(bo);
    ASSERT_TRUE(processEventsUntil([&] { return server.requestsTo(path).size() == 1; }));
    // The query must name the tapped member, otherwise the invitation would bind the wrong one.
    EXPECT_EQ(server.requestsTo(path).first().query.queryItemValue(QStringLiteral("sMid")), QStringLiteral("m-Bo"));
}

TEST_F(ShareBookEditPageTest, TheMembersRowOpensTheMembersPage)
{
    FakeResponsiveDialogs dialogs;
    const BillBookBean book = storeShared(7);
    ShareBookEditPage *editor = page(book);
    drainEvents();
    auto *row = editor->membersRow()->findChild<QWidget *>(QStringLiteral("ShareBookEditMembers"));
    ASSERT_NE(row, nullptr);
    // Clicks 12 pixels from the right and top edges instead of the centre, so the row itself is
    // hit and not something placed in its middle.
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(row->width() - 12, 12));
    ASSERT_TRUE(processEventsUntil([&] { return dialogs.openCount() == 1; }));
    // The cast gives null for any other page, so this also checks the type of what was opened.
    auto *members = qobject_cast<ShareBookMembersPage *>(dialogs.last()->content);
    ASSERT_NE(members, nullptr);
    EXPECT_EQ(members->book().sBid, QStringLiteral("SB1"));
    dialogs.dismiss(dialogs.last());
}

TEST_F(ShareBookEditPageTest, ABookTheUserLostIsDeletedHereAndThePageCloses)
{
    const BillBookBean book = storeShared(7);
    // "denied" differs from the plain "error" of the other tests: an error keeps book and page,
    // while this state removes the local book and closes the page.
    answerUpdates(QStringLiteral("denied"), QStringLiteral("removed from the book"));
    ShareBookEditPage *editor = page(book);
    editor->nameField()->setText(QStringLiteral("Renamed"));
    // The save reports false although the page closes, so the result alone does not tell whether
    // the page is still wanted.
    EXPECT_FALSE(awaitTask(editor->onSave()));
    EXPECT_TRUE(lastToastBecomes(toasts, QStringLiteral("removed from the book")));
    // Read from the database, so a book dropped only from the manager's memory would not pass.
    EXPECT_FALSE(BookManager::instance().getBookFromDB(book.bid).has_value());
    EXPECT_EQ(closes, 1);
}

// Two copies of the book type matter here: the edited one drives the switch, and the stored one
// decides whether the settlement row is shown.
TEST_F(ShareBookEditPageTest, TheAANoteShowsOnEditAndTheSettlementFollowsTheStoredBook)
{
    BillBookBean book = storeShared(7);
    ShareBookEditPage *editor = page(book);
    clickCentre(editor->aaSwitch());
    QApplication::processEvents();
    EXPECT_EQ(editor->edited().get().bookType, 1) << "the switch is on at once";
    ASSERT_NE(window.settledTop(), nullptr) << "the AA note";
    EXPECT_EQ(editor->row(QStringLiteral("AA账单结算")), nullptr) << "not stored as AA yet";
    // Closes the note without any result, and the window must be clear before this editor is
    // deleted.
    window.top()->close(std::nullopt);
    window.waitUntilClear();
    delete editor;

    // Stored as AA this time, so a new editor has the settlement row from the start.
    book.bookType = 1;
    book = BookManager::instance().updateBillBook(book);
    editor = page(book);
    ASSERT_NE(editor->row(QStringLiteral("AA账单结算")), nullptr);
    // The edit now says no AA while the stored book still says 1. The row stays, and settling has
    // to ask for a save first.
    editor->setAA(false);
    ASSERT_TRUE(processEventsUntil([&] { return editor->row(QStringLiteral("AA账单结算")) != nullptr; }));
    awaitTask(editor->onSettle());
    EXPECT_TRUE(lastToastBecomes(toasts, QStringLiteral("请先保存账本修改再结算")));
}

TEST_F(ShareBookEditPageTest, ACoverIsUploadedOnlyWhenPickedHereAndTheOldOneGoesAfterTheServersOk)
{
    // Lies on the host set by `imageHost`, which makes it a picture that may be deleted.
    const QString oldCover = QStringLiteral("https://img.example.com/7/book/old.webp");
    // Each case gives the old cover, the picked file and both server answers, then the expected
    // outcome. The two cases that fail before the update keep the state "ok", so their failure can
    // only come from the upload or the picture.
    const struct
    {
        const char *name;
        std::optional<QString> old;
        bool readable;
        int uploadStatus;
        QString serverState;
        bool saved;
        bool oldDeleted;
        QString toast;
    } cases[] = {
        {"uploaded and taken", oldCover, true, 200, QStringLiteral("ok"), true, true, QStringLiteral("修改成功")},
        {"upload fails", oldCover, true, 500, QStringLiteral("ok"), false, false, QStringLiteral("图片上传失败")},
        {"not a picture", oldCover, false, 200, QStringLiteral("ok"), false, false, QStringLiteral("图片处理失败")},
        {"server refuses", oldCover, true, 200, QStringLiteral("error"), false, false, QStringLiteral("nope")},
        {"webdav cover kept", QStringLiteral("webdav://dav.example.com/pimo/cover.webp"), true, 200,
         QStringLiteral("ok"), true, false, QStringLiteral("修改成功")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Stored anew for every case and deleted at the end of it, so there is one SB1 at a time.
        const BillBookBean book = storeShared(7, c.old);
        uploadStatus = c.uploadStatus;
        answerUpdates(c.serverState, QStringLiteral("nope"));
        // The server keeps the requests of earlier cases, so the checks below compare with these
        // counts.
        const qsizetype updatesBefore = updates().size();
        const qsizetype deletionsBefore = deletions().size();
        // Two cases expect the same success toast; without clearing, the older one could satisfy
        // the later check.
        toasts.messages.clear();
        ShareBookEditPage *editor = page(book);
        const QString picked = pickedPicture(c.readable);
        editor->setPickedCover(picked);
        EXPECT_EQ(awaitTask(editor->onSave()), c.saved);
        // value() with index -1 gives an empty string when no toast came, so the check fails
        // cleanly instead of indexing an empty list.
        EXPECT_EQ(toasts.messages.value(toasts.messages.size() - 1), c.toast);
        const BillBookBean stored = BookManager::instance().bookOf(*book.bid);
        // A refusal by the server comes after the upload: readable with status 200 gives true, so
        // the update was sent and the picked file is gone, yet the save fails. With status 500 or
        // an unreadable file nothing is sent.
        const bool uploaded = c.readable && c.uploadStatus == 200;
        if (uploaded) {
            ASSERT_EQ(updates().size(), updatesBefore + 1);
            const Json sent = Json::parse(updates().last().body.toStdString());
            EXPECT_EQ(QString::fromStdString(sent["background"].get<std::string>()), uploadedAddress());
            EXPECT_FALSE(QFile::exists(picked)) << "the picked copy goes once uploaded";
        } else {
            EXPECT_EQ(updates().size(), updatesBefore) << "a local path is never sent as the cover";
            EXPECT_TRUE(QFile::exists(picked)) << "kept for another try";
        }
        // The stored cover changes only with a successful save, so in the refused case it is still
        // old.webp although the new picture was already uploaded.
        EXPECT_EQ(stored.customIcon, c.saved ? std::optional<QString>(uploadedAddress()) : c.old);
        if (c.oldDeleted) {
            // The old picture's deletion may arrive after onSave() has finished, so it is waited
            // for.
            ASSERT_TRUE(processEventsUntil([&] { return deletions().size() == deletionsBefore + 1; }));
            EXPECT_TRUE(deletions().last().body.contains("old.webp"));
        } else {
            // Lets a deletion that should not happen reach the server before the count is
            // compared.
            drainEvents();
            EXPECT_EQ(deletions().size(), deletionsBefore);
            if (c.old)
                EXPECT_TRUE(Apis::webDavPathsToDelete({*c.old}).isEmpty())
                    << "a member could aim a WebDAV cover at this user's server";
        }
        delete editor;
        BookManager::instance().deleteBillBook(stored);
    }

    // A local path that came with the book is neither read nor sent.
    const BillBookBean book = storeShared(7, QStringLiteral("/etc/hostname"));
    answerUpdates(QStringLiteral("ok"));
    ShareBookEditPage *editor = page(book);
    // The cover was never passed to setPickedCover(); the new name gives the save something to
    // send, and the save still fails as a whole.
    editor->nameField()->setText(QStringLiteral("Renamed"));
    const qsizetype before = updates().size();
    EXPECT_FALSE(awaitTask(editor->onSave()));
    EXPECT_TRUE(lastToastBecomes(toasts, QStringLiteral("图片处理失败")));
    EXPECT_EQ(updates().size(), before);
    // Picked copies are removed after an upload, and this file must not be treated as one. The
    // check relies on the system having it.
    EXPECT_TRUE(QFile::exists(QStringLiteral("/etc/hostname")));
}

TEST_F(ShareBookEditPageTest, LeavingWithSaveAfterARefusedSaveStaysWithTheEdits)
{
    const BillBookBean book = storeShared(7);
    answerUpdates(QStringLiteral("error"), QStringLiteral("busy"));
    ShareBookEditPage *editor = page(book);
    editor->nameField()->setText(QStringLiteral("Renamed"));
    QTest::keyClick(editor, Qt::Key_Escape);
    // Yes means save and then leave.
    answer(true);
    // Waits for both the request and the closed dialog, since either can come first.
    ASSERT_TRUE(processEventsUntil([&] { return updates().size() == 1 && window.top() == nullptr; }));
    // A wrong close would come after the answer was read, so the events run before `closes` is
    // checked.
    drainEvents();
    EXPECT_EQ(closes, 0);
    EXPECT_TRUE(lastToastBecomes(toasts, QStringLiteral("busy")));
    EXPECT_EQ(editor->nameField()->text(), QStringLiteral("Renamed"));
    // The refused answer carried a record with the new name; the stored book must not have taken
    // it.
    EXPECT_EQ(BookManager::instance().bookOf(*book.bid).name, QStringLiteral("Trip"));

    // Declining leaves without sending; the server taking it leaves too.
    QCoro::Task<> declined = editor->maybeConfirmDismissBeforePop();
    // The task was started above and waits for the dialog, so the answer has to come before it is
    // awaited.
    answer(false);
    awaitTask(std::move(declined));
    EXPECT_EQ(closes, 1);
    answerUpdates(QStringLiteral("ok"));
    // The same editor is used again, as closing only raised the counter; its edits are still
    // unsaved.
    QCoro::Task<> saved = editor->maybeConfirmDismissBeforePop();
    answer(true);
    awaitTask(std::move(saved));
    EXPECT_EQ(closes, 2);
    EXPECT_EQ(BookManager::instance().bookOf(*book.bid).name, QStringLiteral("Renamed"));
}

// Each pair runs the refusal first and then the accepted request, for the creator (user 7) and for
// a member (user 8) of the same kind of book.
TEST_F(ShareBookEditPageTest, DissolvingAndLeavingChangeNothingHereBeforeTheServersOk)
{
    const struct
    {
        const char *name;
        qint64 uid;
        QString method;
        QString path;
        QString state;
        bool gone;
    } cases[] = {
        {"creator dissolves, refused", 7, QStringLiteral("DELETE"), QStringLiteral("/book/book/SB1/"),
         QStringLiteral("error"), false},
        {"creator dissolves", 7, QStringLiteral("DELETE"), QStringLiteral("/book/book/SB1/"), QStringLiteral("ok"),
         true},
        {"member leaves, refused", 8, QStringLiteral("POST"), QStringLiteral("/book/book/SB1/unlink_member/"),
         QStringLiteral("error"), false},
        {"member leaves", 8, QStringLiteral("POST"), QStringLiteral("/book/book/SB1/unlink_member/"),
         QStringLiteral("ok"), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        signInForTest(c.uid);
        const BillBookBean book = storeShared(7);
        BillBean bill;
        bill.bid = book.bid;
        bill.sBid = book.sBid;
        // One bill makes the result visible in the count: 1 after a refusal, 0 once the book is
        // gone.
        saveBill(bill);
        // The server answers a leaving member with the book marked deleted.
        const Json answered = c.uid == 8 && c.gone ? Json {{"id", "SB1"}, {"is_del", true}} : Json();
        // The creator's accepted delete is answered with null data, so the page must not depend on
        // a returned book there.
        server.replyEnvelope(c.method, c.path, c.state, answered, QStringLiteral("refused"));
        // Both cases of a pair use the same path, so the second one starts with a request already
        // recorded.
        const qsizetype before = server.requestsTo(c.path).size();
        const int closesBefore = closes;
        ShareBookEditPage *editor = page(book);
        QCoro::Task<> removing = editor->onDelete();
        typeCode();
        awaitTask(std::move(removing));
        ASSERT_EQ(server.requestsTo(c.path).size(), before + 1);
        if (c.uid == 8) {
            // Leaving names the user to unlink, which must be the signed-in one and not the owner.
            const Json sent = Json::parse(server.requestsTo(c.path).last().body.toStdString());
            EXPECT_EQ(sent["user_id"], 8);
        }
        EXPECT_EQ(BookManager::instance().getBookFromDB(book.bid).has_value(), !c.gone);
        EXPECT_EQ(BookManager::instance().countOfBook(*book.bid), c.gone ? 0 : 1);
        EXPECT_EQ(closes, closesBefore + (c.gone ? 1 : 0));
        // Only a refused case leaves the book behind, and it has to go before the next case stores
        // SB1 again.
        if (!c.gone) {
            EXPECT_TRUE(lastToastBecomes(toasts, QStringLiteral("refused")));
            delete editor;
            BookManager::instance().deleteBillBook(book);
        }
    }
}

// One bill has a server id and one does not. Only the first can be named in the request, but both
// must go once the server agrees and both must stay if it refuses.
TEST_F(ShareBookEditPageTest, TheCreatorsBillDeleteGoesToTheServerFirst)
{
    const BillBookBean book = storeShared(7);
    BillBean synced;
    synced.bid = book.bid;
    synced.sBid = book.sBid;
    synced.sRid = QStringLiteral("R1");
    saveBill(synced);
    BillBean unsent;
    unsent.bid = book.bid;
    unsent.sBid = book.sBid;
    saveBill(unsent);
    const QString path = QStringLiteral("/book/book/delete_bill_many/");
    ShareBookEditPage *editor = page(book);
    // The refusal has to come first, as the accepted delete leaves no bills for a second round.
    for (const QString &state : {QStringLiteral("error"), QStringLiteral("ok")}) {
        SCOPED_TRACE(state.toStdString());
        server.replyEnvelope(QStringLiteral("POST"), path, state, nullptr, QStringLiteral("refused"));
        QCoro::Task<> deleting = editor->onDeleteBills();
        typeCode();
        awaitTask(std::move(deleting));
        const Json sent = Json::parse(server.requestsTo(path).last().body.toStdString());
        // The request holds just the bill with an sRid, paired with the book's server id; the
        // unsent bill is unknown to the server and left out.
        EXPECT_EQ(sent["bills"], Json::parse(R"([{"id":"R1","book_id":"SB1"}])"));
        // The count is 2 after "error", so nothing was removed early, and 0 after "ok", which
        // includes the unsent bill.
        EXPECT_EQ(BookManager::instance().countOfBook(*book.bid), state == QStringLiteral("ok") ? 0 : 2);
    }
    EXPECT_TRUE(lastToastBecomes(toasts, QStringLiteral("账本账单已全部删除")));
}

TEST_F(ShareBookEditPageTest, TabReachesEveryRowAndEscapeOnAnEditedPageAsks)
{
    const BillBookBean book = storeShared(7);
    ShareBookEditPage *editor = page(book);
    editor->nameField()->setFocus(Qt::TabFocusReason);
    // Tabbing starts from the focused widget, so the name field must really have the focus first.
    ASSERT_TRUE(processEventsUntil([&] { return editor->nameField()->hasFocus(); }));
    for (const char *title : {"账本分类", "资产账户", "标签", "首页布局", "账本主题色", "每月开始日", "查看账单",
                              "迁移至个人账本", "删除账单", "解散账本"}) {
        SCOPED_TRACE(title);
        EXPECT_TRUE(KeyboardFlow::tabTo(editor->row(QString::fromUtf8(title))));
    }
    // Enter on the last row asks for the typed code of the dissolve.
    EXPECT_TRUE(KeyboardFlow::key(Qt::Key_Return));
    // The loop ended on the dissolve row, so that is the row which Enter activates.
    ASSERT_NE(window.settledView<PinCodeConfirmDialog>(), nullptr);
    // Cancels the code dialog; the empty request list at the end also proves that no dissolve was
    // sent.
    window.pressEscape();
    window.waitUntilClear();

    editor->nameField()->setText(QStringLiteral("Renamed"));
    QTest::keyClick(editor->nameField(), Qt::Key_Escape);
    ASSERT_NE(window.settledView<AlertDialogView>(), nullptr);
    // Declining the save closes the page without a request, which the last check confirms.
    answer(false);
    ASSERT_TRUE(processEventsUntil([&] { return closes == 1; }));
    EXPECT_TRUE(server.requestsTo(QStringLiteral("/book/book/SB1/")).isEmpty());
}

TEST_F(ShareBookEditPageTest, TheBookListsReachThePageThroughTheHooks)
{
    installShareBookHooks();
    // The hooks are global, so the guard resets them even when an ASSERT leaves the test early.
    const auto uninstall = qScopeGuard([] { bookShareHooks() = BookShareHooks(); });
    const BillBookBean book = storeShared(7);
    server.replyEnvelope(QStringLiteral("DELETE"), QStringLiteral("/book/book/SB1/"), QStringLiteral("ok"));
    // No edit page is built here: the call goes through the installed hook and still has to ask
    // for the code and wait for the server.
    QCoro::Task<bool> removing = BookShare::deleteBook(window.get(), book);
    typeCode();
    EXPECT_TRUE(awaitTask(std::move(removing)));
    EXPECT_FALSE(BookManager::instance().getBookFromDB(book.bid).has_value());
}

// The installed hooks lead an edited book's type row to the shared type
// page, which works on that book.
TEST_F(ShareBookEditPageTest, TheTypeRowOfAnEditedBookOpensTheSharedTypePage)
{
    installShareBookHooks();
    // Both sets of hooks are reset, since the type row depends on the edit hooks as well as the
    // book hooks.
    const auto uninstall = qScopeGuard([] {
        bookShareHooks() = BookShareHooks();
        shareBookEditHooks() = ShareBookEditHooks();
    });
    FakeResponsiveDialogs dialogs;
    const BillBookBean book = storeShared(7);
    ShareBookEditPage *editor = page(book);
    // Pending events run first, so the row is looked up and clicked on a page that has settled.
    drainEvents();
    MyListTile *types = editor->row(QStringLiteral("账本分类"));
    ASSERT_NE(types, nullptr);
    QTest::mouseClick(types, Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return dialogs.openCount() == 1; }));
    // Null for any other page, so the plain type page in its place would fail the next check.
    auto *typePage = qobject_cast<ShareBookTypePage *>(dialogs.last()->content);
    ASSERT_NE(typePage, nullptr);
    dialogs.dismiss(dialogs.last());
}

} // namespace ShareBookEditPageTests
