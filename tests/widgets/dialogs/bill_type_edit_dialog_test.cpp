/*
 * Runs the category dialog against a fresh database, the real type and book managers and a fake
 * server that hands out upload tickets and takes the picture. Tests fill in a name, hand over an
 * icon as the chooser would, start the save, and then compare the dialog's result, the cached row,
 * the toasts and the server's requests. A save checks icon and name, may ask whether to revive a
 * deleted type, uploads a local icon and only then writes the row. A replaced icon is deleted on
 * the server after that write.
 */
#include "widgets/dialogs/bill_type_edit_dialog.h"

#include "common/file_util.h"
#include "common/toast.h"
#include "core/db/beans/book_type_records.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/http/http_controller.h"
#include "core/http/image_apis.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"
#include "support/dialog_test_window.h"
#include "support/fake_image_store.h"
#include "support/fake_server.h"
#include "support/recording_toasts.h"
#include "support/scoped_static_site.h"
#include "support/signed_in_user.h"
#include "support/test_database.h"
#include "widgets/count_down_button.h"
#include "widgets/dialogs/standard_dialog_views.h"
#include "widgets/zy_cupertino_button.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QInputMethodEvent>
#include <QLineEdit>

namespace {

// Lies on the host that imageHost names below, so replacing it has to lead to a deletion request.
constexpr const char *kOldIcon = "https://bucket.example.com/42/type/old.webp";

class BillTypeEditDialogTest : public FreshDatabaseTest
{
protected:
    void SetUp() override
    {
        // The base class comes first, because the managers started next read their types and books
        // from the database it sets up.
        FreshDatabaseTest::SetUp();
        awaitTask(BillTypeManager::instance().init());
        awaitTask(BookManager::instance().init());
        setToastPresenter(&toasts);
        http.setBaseUrl(server.baseUrl());
        signInForTest(42);
        server.replyEnvelope(QStringLiteral("POST"), QStringLiteral("/users/qcloud_image_delete"),
                             QStringLiteral("ok"));
        // uploadStatus is read when the request arrives, so a test can make the upload fail by
        // changing it before the save.
        server.on(QStringLiteral("PUT"), QStringLiteral("/42/type/icon.webp"), [this](const FakeRequest &) {
            return FakeResponse {uploadStatus, {}, "text/plain"};
        });
        // The ticket path is built from the tag, so an upload tagged "type" goes to
        // /42/type/icon.webp, the one path that has a PUT handler. An upload with another tag
        // would miss that handler.
        serveUploadTickets(server, [](QString tag, QString) { return QStringLiteral("/42/%1/icon.webp").arg(tag); });
    }
    void TearDown() override
    {
        // Undoes the global state before the base class ends: the presenter points to a member,
        // and the signed-in user would carry over into the next test.
        setToastPresenter(nullptr);
        signInForTest(0);
        FreshDatabaseTest::TearDown();
    }

    QString uploadedAddress() const { return server.baseUrl() + QStringLiteral("/42/type/icon.webp"); }
    // The PUTs only: an image view may fetch the stored picture too.
    int uploads() const
    {
        const QList<FakeRequest> requests = server.requestsTo(QStringLiteral("/42/type/icon.webp"));
        return int(std::count_if(requests.begin(), requests.end(),
                                 [](const FakeRequest &request) { return request.method == QLatin1String("PUT"); }));
    }
    QList<FakeRequest> deletions() const { return server.requestsTo(QStringLiteral("/users/qcloud_image_delete")); }

    // An icon file in the picture store, as the icon chooser makes one.
    static QString madeIconFile()
    {
        // These bytes only begin like a PNG and do not form a whole picture. The uploads in these
        // tests succeed with them all the same.
        const QString temporary = FileUtil::saveImageWithBytes(QByteArray("\x89PNG fake"), QStringLiteral("png"));
        const QString reference = FileUtil::moveFileToDocumentDir(temporary);
        FileUtil::deleteFile(temporary);
        return reference;
    }

    // The cached type once the writes before have been announced.
    static BillTypeBean stored(qint64 tid)
    {
        // Lets pending announcements reach the cache first; without this the row could still be
        // the one from before the save. The id has to exist, because the result is dereferenced
        // unchecked.
        drainEvents();
        return *BillTypeManager::instance().typeOf(tid);
    }

    // Writes a type straight through the manager and returns its id. Tests check that the id is
    // above 0 before relying on it. With deleted set, the row stays in the table but is marked as
    // removed.
    static qint64 addType(const QString &name, qint64 income, bool deleted = false,
                          std::optional<QString> icon = QStringLiteral("qita"))
    {
        BillTypeBean type;
        type.name = name;
        type.income = income;
        type.icon = icon;
        if (deleted)
            type.del = 1;
        return BillTypeManager::instance().updateType(type);
    }

    // For saves that ask nothing. One that opens the restore question would wait here for a click
    // that never comes, so those tests keep the task and await it after clicking.
    void save(BillTypeEditDialog &dialog) { awaitTask(dialog.onSaveBtn()); }

    // Typed as an input method commits it, which Chinese text needs.
    static void typeName(BillTypeEditDialog &dialog, const QString &name)
    {
        // Selects the present name so that the committed text replaces it instead of being added
        // to it.
        dialog.nameField()->selectAll();
        QInputMethodEvent typing;
        typing.setCommitString(name);
        QApplication::sendEvent(dialog.nameField(), &typing);
    }

    // Builds the map in which the chooser returns its choice. The name and useWord keys are left
    // out unless given, so tests also cover a choice that carries a reference alone.
    static QVariantMap icon(const QString &reference, const QString &name = {}, bool useWord = false)
    {
        QVariantMap map {{QStringLiteral("icon"), reference}};
        if (!name.isEmpty())
            map.insert(QStringLiteral("name"), name);
        if (useWord)
            map.insert(QStringLiteral("useWord"), true);
        return map;
    }

    DialogTestWindow window;
    RecordingToasts toasts;
    FakeServer server;
    // Pictures are deleted only on the application's own image host.
    ScopedAppSetting imageHost {"image_storage_site", QStringLiteral("https://bucket.example.com")};
    HttpController &http = HttpController::instance();
    // Status the fake server gives to the picture PUT; 500 stands for a failed upload.
    int uploadStatus = 200;
};

TEST_F(BillTypeEditDialogTest, TitlesAndTheNoBudgetRow)
{
    BillTypeBean father = stored(3);
    // The title follows the arguments: neither means a new top-level type, a parent alone means a
    // new sub-type, and a type to edit decides the title even when a parent is given too.
    EXPECT_EQ(BillTypeEditDialog::dialogTitle(std::nullopt, std::nullopt), QStringLiteral("添加一级分类"));
    EXPECT_EQ(BillTypeEditDialog::dialogTitle(father, std::nullopt), QStringLiteral("添加二级分类"));
    EXPECT_EQ(BillTypeEditDialog::dialogTitle(father, stored(31)), QStringLiteral("编辑分类"));

    // The arguments are the book id, the parent, the kind (1 income, 2 expense) and the type to
    // edit. The row appears for a plain expense type, but not for an income type, a system type or
    // a shared book.
    EXPECT_TRUE(BillTypeEditDialog({std::nullopt, std::nullopt, 2, std::nullopt}).showsNoBudgetRow());
    EXPECT_FALSE(BillTypeEditDialog({std::nullopt, std::nullopt, 1, std::nullopt}).showsNoBudgetRow());
    BillTypeBean system;
    system.tid = 505;
    system.income = 2;
    EXPECT_FALSE(BillTypeEditDialog({std::nullopt, std::nullopt, 2, system}).showsNoBudgetRow());
    BillBookBean shared;
    shared.bid = 9;
    shared.name = QStringLiteral("共享");
    // This id is what makes the book a shared one; the dialog opened for book 9 has to find it in
    // the list.
    shared.sBid = QStringLiteral("sb-9");
    BookManager::instance().setBookListForTest({shared});
    EXPECT_FALSE(BillTypeEditDialog({9, std::nullopt, 2, std::nullopt}).showsNoBudgetRow());
    // A sub-type takes its parent's kind.
    BillTypeEditDialog sub({std::nullopt, stored(201), 2, std::nullopt});
    // The dialog was opened with kind 2, but parent 201 is an income type, so the new type gets
    // kind 1.
    EXPECT_EQ(sub.type().get().income, std::optional<qint64>(1));
}

TEST_F(BillTypeEditDialogTest, ChecksStopTheSaveAndKeepTheDialogOpen)
{
    BillTypeEditDialog dialog({std::nullopt, std::nullopt, 2, std::nullopt});
    // Nothing is filled in yet and the toast asks for the icon, so the icon is checked before the
    // name. The second save has a name and gets the same toast.
    save(dialog);
    typeName(dialog, QStringLiteral("餐饮"));
    save(dialog);
    dialog.applyChosenIcon(icon(QStringLiteral("canyin")));
    save(dialog); // a live local expense type of that name exists
    EXPECT_EQ(toasts.messages,
              (QStringList {QStringLiteral("请选择分类图标"), QStringLiteral("请选择分类图标"),
                            QStringLiteral("该分类已存在")}));
    EXPECT_EQ(dialog.result(), std::nullopt);

    BillTypeEditDialog noName({std::nullopt, std::nullopt, 2, std::nullopt});
    // The choice carries no name, so the name field stays empty and the save gets past the icon
    // check to the name check.
    noName.applyChosenIcon(icon(QStringLiteral("canyin")));
    save(noName);
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("请输入分类名称"));

    // An income type of the same name does not clash with an expense one.
    const qint64 income = addType(QStringLiteral("外快"), 1);
    ASSERT_GT(income, 0);
    BillTypeEditDialog expense({std::nullopt, std::nullopt, 2, std::nullopt});
    expense.applyChosenIcon(icon(QStringLiteral("waikuaijianzhi")));
    typeName(expense, QStringLiteral("外快"));
    save(expense);
    ASSERT_TRUE(expense.result());
    // A different id proves that a new row was written and the income type of the same name was
    // not taken over.
    EXPECT_NE(expense.result()->tid, std::optional<qint64>(income));
    EXPECT_EQ(stored(*expense.result()->tid).income, std::optional<qint64>(2));
}

TEST_F(BillTypeEditDialogTest, LetterIconTypeClashesWithThePlainTypeOfItsWord)
{
    ASSERT_GT(addType(QStringLiteral("汉堡"), 2), 0);
    BillTypeEditDialog dialog({std::nullopt, std::nullopt, 2, std::nullopt});
    // An empty reference with useWord set makes a letter icon, where the word itself stands in for
    // a picture.
    dialog.applyChosenIcon(icon(QString(), QStringLiteral("🍔汉堡"), true));
    EXPECT_EQ(dialog.nameField()->text(), QStringLiteral("🍔汉堡"));
    EXPECT_TRUE(dialog.type().get().useWord());
    save(dialog);
    // The name differs from the existing one by the emoji in front, yet it clashes: the comparison
    // uses the word without the emoji.
    EXPECT_EQ(toasts.messages, QStringList {QStringLiteral("该分类已存在")});
}

TEST_F(BillTypeEditDialogTest, NameFromTheIconOnlyWhileNoneWasTyped)
{
    BillTypeEditDialog typedFirst({std::nullopt, std::nullopt, 2, std::nullopt});
    typeName(typedFirst, QStringLiteral("夜宵摊"));
    // The typed name stays, but the icon of the choice is still taken over.
    typedFirst.applyChosenIcon(icon(QStringLiteral("yexiao"), QStringLiteral("夜宵")));
    EXPECT_EQ(typedFirst.nameField()->text(), QStringLiteral("夜宵摊"));
    EXPECT_EQ(typedFirst.type().get().icon, QStringLiteral("yexiao"));

    BillTypeEditDialog empty({std::nullopt, std::nullopt, 2, std::nullopt});
    empty.applyChosenIcon(icon(QStringLiteral("yexiao"), QStringLiteral("夜宵")));
    EXPECT_EQ(empty.nameField()->text(), QStringLiteral("夜宵"));
    EXPECT_EQ(empty.type().get().name, QStringLiteral("夜宵"));
    // What the dialog gets when the chooser is closed without a choice.
    empty.applyChosenIcon(std::nullopt);
    EXPECT_EQ(empty.type().get().icon, QStringLiteral("yexiao")) << "no choice changes nothing";
}

TEST_F(BillTypeEditDialogTest, RenamingOntoAnotherTypeIsRefusedExceptForSystemTypes)
{
    // No kind is passed here; the dialog works from the type being edited.
    BillTypeEditDialog dialog({std::nullopt, std::nullopt, std::nullopt, stored(14)}); // 水果
    typeName(dialog, QStringLiteral("零食"));
    save(dialog);
    EXPECT_EQ(toasts.messages, QStringList {QStringLiteral("修改失败，分类已存在")});
    EXPECT_EQ(stored(14).name, QStringLiteral("水果"));

    // 505 is a system type, and it may take a name that another type already has. The same rename
    // was refused for type 14 above.
    BillTypeEditDialog system({std::nullopt, std::nullopt, std::nullopt, stored(505)});
    typeName(system, QStringLiteral("零食"));
    save(system);
    ASSERT_TRUE(system.result());
    EXPECT_EQ(system.result()->tid, std::optional<qint64>(505));
    EXPECT_EQ(stored(505).name, QStringLiteral("零食"));
}

TEST_F(BillTypeEditDialogTest, DeletedTypeOfTheSameNameIsRevivedWithTheUploadedIcon)
{
    // A deleted row with the name the dialog is about to save, which is what makes the save ask
    // whether to restore it.
    const qint64 old = addType(QStringLiteral("停车费"), 2, true);
    ASSERT_GT(old, 0);
    for (const bool confirm : {false, true}) {
        const QString made = madeIconFile();
        // The path is looked up while the file still exists, because the last check of the
        // confirmed round is that it has gone.
        const QString madePath = *FileUtil::localImageFile(made);
        BillTypeEditDialog dialog({std::nullopt, std::nullopt, 2, std::nullopt});
        typeName(dialog, QStringLiteral("停车费"));
        dialog.applyChosenIcon(icon(made));
        // Started but not awaited: the save stops at the restore question, and the click below
        // lets it go on.
        QCoro::Task<> saving = dialog.onSaveBtn();
        auto *ask = window.settledView<AlertDialogView>();
        ASSERT_NE(ask, nullptr);
        clickCentre(confirm ? static_cast<QWidget *>(ask->okButton()) : ask->cancelButton());
        awaitTask(std::move(saving));
        if (!confirm) {
            EXPECT_EQ(toasts.messages.last(), QStringLiteral("操作已取消"));
            EXPECT_EQ(uploads(), 0) << "nothing is uploaded for a refused restore";
            EXPECT_TRUE(stored(old).del);
            continue;
        }
        ASSERT_TRUE(dialog.result());
        // Restoring uses the old row again under its old id; no second type of that name is
        // created.
        EXPECT_EQ(dialog.result()->tid, std::optional<qint64>(old));
        const BillTypeBean revived = stored(old);
        EXPECT_FALSE(revived.del);
        EXPECT_EQ(revived.icon, uploadedAddress()) << "the revived row names the uploaded picture";
        // Counted over both rounds, so the refused one added nothing.
        EXPECT_EQ(uploads(), 1);
        EXPECT_FALSE(QFile::exists(madePath)) << "the local icon file goes once uploaded";
    }
    window.waitUntilClear();
}

TEST_F(BillTypeEditDialogTest, ASaveRunsOnceAtATimeAndAnEndedOneLetsTheNextStart)
{
    addType(QStringLiteral("停车费"), 2, true);
    BillTypeEditDialog dialog({std::nullopt, std::nullopt, 2, std::nullopt});
    typeName(dialog, QStringLiteral("停车费"));
    dialog.applyChosenIcon(icon(madeIconFile()));
    // Two rounds on the same dialog: the second shows that a cancelled save clears its running
    // mark. If it did not, no question would open and the ASSERT would fail.
    for (int round = 0; round < 2; ++round) {
        QCoro::Task<> saving = dialog.onSaveBtn();
        auto *ask = window.settledView<AlertDialogView>();
        ASSERT_NE(ask, nullptr) << "round " << round << ": an ended save lets the next one ask again";
        // A tap while the question is open does nothing.
        awaitTask(dialog.onSaveBtn());
        EXPECT_EQ(window.routes().size(), 1);
        clickCentre(ask->cancelButton());
        awaitTask(std::move(saving));
        EXPECT_EQ(toasts.messages.last(), QStringLiteral("操作已取消"));
        window.waitUntilClear();
    }
    EXPECT_EQ(uploads(), 0);
}

TEST_F(BillTypeEditDialogTest, FailedUploadRevivesNothingAndKeepsThePicture)
{
    const qint64 old = addType(QStringLiteral("停车费"), 2, true);
    const QString made = madeIconFile();
    // The ticket is still granted; it is the PUT that fails. The upload comes before the database
    // write, so the deleted row must stay as it was.
    uploadStatus = 500;
    BillTypeEditDialog dialog({std::nullopt, std::nullopt, 2, std::nullopt});
    typeName(dialog, QStringLiteral("停车费"));
    dialog.applyChosenIcon(icon(made));
    QCoro::Task<> saving = dialog.onSaveBtn();
    auto *ask = window.settledView<AlertDialogView>();
    ASSERT_NE(ask, nullptr);
    clickCentre(ask->okButton());
    awaitTask(std::move(saving));
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("图片上传失败"));
    EXPECT_TRUE(stored(old).del) << "a row whose picture never reached the server is not revived";
    EXPECT_EQ(dialog.result(), std::nullopt);
    // The reference still resolves to a file, so the picture was not removed along with the failed
    // save.
    EXPECT_TRUE(FileUtil::localImageFile(made)) << "the user can try again";
    window.waitUntilClear();
}

TEST_F(BillTypeEditDialogTest, OldIconGoesOnlyAfterASuccessfulWrite)
{
    BillTypeBean type = stored(14);
    type.icon = QLatin1String(kOldIcon);
    // Updating an existing row returns its own id.
    ASSERT_EQ(BillTypeManager::instance().updateType(type), 14);

    // A type without a kind is not written: nothing closes, nothing goes.
    BillTypeBean kindless = stored(14);
    // With no kind the manager does not write the row, which gives a failed write after a valid
    // icon and name.
    kindless.income.reset();
    BillTypeEditDialog failing({std::nullopt, std::nullopt, std::nullopt, kindless});
    failing.applyChosenIcon(icon(QStringLiteral("shuiguo")));
    save(failing);
    // Gives a wrongly sent deletion the time to show up before the list is checked for being
    // empty.
    drainEvents();
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("添加分类失败"));
    EXPECT_EQ(failing.result(), std::nullopt);
    EXPECT_TRUE(deletions().isEmpty());
    EXPECT_EQ(stored(14).icon, QLatin1String(kOldIcon));

    BillTypeEditDialog dialog({std::nullopt, std::nullopt, std::nullopt, stored(14)});
    dialog.applyChosenIcon(icon(QStringLiteral("shuiguo")));
    save(dialog);
    ASSERT_TRUE(dialog.result());
    EXPECT_EQ(stored(14).icon, QStringLiteral("shuiguo"));
    // The dialog does not wait for the server to delete the old icon, so the request may arrive
    // after the save has ended.
    EXPECT_TRUE(processEventsUntil([&] { return deletions().size() == 1; }));
    EXPECT_EQ(nlohmann::json::parse(deletions().first().body.toStdString())["url"], kOldIcon);
}

// Icons arrive from shared books and themes: a "file:" icon the chooser did
// not make in this dialog is never read, uploaded or deleted.
TEST_F(BillTypeEditDialogTest, ForeignFileIconsAreKeptAsTheyAre)
{
    // The file lies in the picture store like a chosen icon, but it never goes through
    // applyChosenIcon. It comes in with the type, and that alone makes it foreign to the dialog.
    const QString foreign = madeIconFile(); // a store file the dialog did not make
    const QString foreignPath = *FileUtil::localImageFile(foreign);
    // One reference names a real store file, the other climbs out of the store. Both must be
    // written back letter for letter.
    for (const QString &reference : {foreign, QStringLiteral("file:../../../../etc/passwd")}) {
        BillTypeBean themed = stored(17);
        themed.icon = reference;
        BillTypeEditDialog dialog({std::nullopt, std::nullopt, std::nullopt, themed});
        // The rename gives the save something to write. In the second round type 17 already has
        // this name, and it does not clash with itself.
        typeName(dialog, QStringLiteral("零嘴"));
        save(dialog);
        ASSERT_TRUE(dialog.result()) << reference.toStdString();
        EXPECT_EQ(stored(17).icon, reference);
    }
    EXPECT_EQ(uploads(), 0);
    EXPECT_TRUE(QFile::exists(foreignPath));

    // A file the chooser made but that is gone by the save stops it.
    const QString made = madeIconFile();
    BillTypeEditDialog dialog({std::nullopt, std::nullopt, 2, std::nullopt});
    typeName(dialog, QStringLiteral("新分类"));
    dialog.applyChosenIcon(icon(made));
    // Removed after the choice was accepted, so the loss is only noticed when the save comes to
    // read the file.
    QFile::remove(*FileUtil::localImageFile(made));
    save(dialog);
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("图片处理失败"));
    EXPECT_EQ(dialog.result(), std::nullopt);
}

TEST_F(BillTypeEditDialogTest, NewTypeJoinsTheBooksListAndSharedBooksWriteNothing)
{
    BillBookBean book = BookManager::instance().bookOf(1);
    // The x is not a type id. It is dropped when the list is rewritten and the new id goes to the
    // end, so id 1001, for example, gives "3,14,1001".
    book.types = QStringLiteral("3,x,14");
    BookManager::instance().updateBillBook(book);
    const QString made = madeIconFile();
    BillTypeEditDialog dialog({1, std::nullopt, 2, std::nullopt});
    typeName(dialog, QStringLiteral("宵夜"));
    dialog.applyChosenIcon(icon(made));
    save(dialog);
    ASSERT_TRUE(dialog.result());
    const qint64 tid = dialog.result()->tid.value_or(0);
    // Types the user adds get ids above 1000, so they stay clear of the built-in ones such as 3,
    // 14 or 505.
    ASSERT_GT(tid, 1000);
    drainEvents();
    EXPECT_EQ(BookManager::instance().bookOf(1).types, QStringLiteral("3,14,%1").arg(tid));
    EXPECT_EQ(stored(tid).icon, uploadedAddress());

    BillBookBean shared;
    shared.bid = 9;
    shared.name = QStringLiteral("共享");
    shared.sBid = QStringLiteral("sb-9");
    BookManager::instance().setBookListForTest({shared});
    // Taken before the save, to show that the shared book leaves the local list of types as long
    // as it was.
    const qsizetype before = BillTypeManager::instance().types().size();
    BillTypeEditDialog share({9, std::nullopt, 2, std::nullopt});
    typeName(share, QStringLiteral("餐饮")); // no clash check in a shared book
    share.applyChosenIcon(icon(madeIconFile()));
    save(share);
    ASSERT_TRUE(share.result());
    // No local row was written, so there is no id. The result only carries the data, with the
    // uploaded address already in place of the local file.
    EXPECT_FALSE(share.result()->tid);
    EXPECT_EQ(share.result()->icon, uploadedAddress()) << "uploaded for the caller to store";
    EXPECT_EQ(BillTypeManager::instance().types().size(), before);
}

} // namespace
