// The book edit page's saves against the fake server: what is stored, when
// a cover is uploaded and the old one deleted, and leaving with edits.
#include "features/functions/book/book_edit_page.h"

#include "app/data_center.h"
#include "common/app_folders.h"
#include "common/clock.h"
#include "common/file_util.h"
#include "core/db/app_database.h"
#include "core/db/daos/bill_book_dao.h"
#include "core/db/db.h"
#include "core/http/http_controller.h"
#include "core/http/image_apis.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"
#include "support/dialog_test_window.h"
#include "support/signed_in_user.h"
#include "support/fake_image_store.h"
#include "support/fake_server.h"
#include "support/scoped_static_site.h"
#include "support/recording_toasts.h"
#include "support/test_database.h"
#include "widgets/dialogs/standard_dialog_views.h"
#include "widgets/my_list_tile.h"
#include "widgets/zy_cupertino_button.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>

namespace BookEditPageTests {

// The time at which the clock is held in the new-book test, so that the creation time can be
// compared exactly.
const QDateTime kNow(QDate(2026, 5, 4), QTime(8, 0));

// Reads the book by way of the database, so that the checks see what was saved. The result is
// empty when there is no such book; most tests dereference it for a book they know exists.
std::optional<BillBookBean> storedBook(qint64 bid)
{
    return BookManager::instance().getBookFromDB(bid);
}

// Fixture for the edit page, signed in as user 42 against a fake server. A save with a picked
// cover asks for a ticket, sends the picture by PUT, stores the book and then has the old cover
// deleted. The tests can break that chain at the ticket, at the picture or at the PUT, and check
// that nothing after the break has happened.
class BookEditPageTest : public FreshDatabaseTest
{
protected:
    void SetUp() override
    {
        FreshDatabaseTest::SetUp();
        awaitTask(BillTypeManager::instance().init());
        awaitTask(BookManager::instance().init());
        setToastPresenter(&toasts);
        http.setBaseUrl(server.baseUrl());
        signInForTest(42);
        server.replyEnvelope(QStringLiteral("POST"), QStringLiteral("/users/qcloud_image_delete"), QStringLiteral("ok"));
        // The status is read at each request, so a test can change it between saves without
        // registering the route again.
        server.on(QStringLiteral("PUT"), QStringLiteral("/42/book/cover.webp"),
                  [this](const FakeRequest &) { return FakeResponse {uploadStatus, {}, "text/plain"}; });
        serveTickets();
    }
    // Kept apart from SetUp because the signed-out case replaces the ticket answer, and the other
    // cases have to put this one back.
    void serveTickets()
    {
        serveUploadTickets(server, [](QString tag, QString) { return QStringLiteral("/42/%1/cover.webp").arg(tag); });
    }
    void TearDown() override
    {
        // Dialogs finish first, while the presenter and the database are still there.
        window.waitUntilClear();
        setToastPresenter(nullptr);
        signInForTest(0);
        FreshDatabaseTest::TearDown();
    }

    // Opens the page for a book, or for a new one when the book is empty. Closing is just counted,
    // so a page can be used again after it has asked to close.
    BookEditPage *page(std::optional<BillBookBean> book)
    {
        auto *made = new BookEditPage(std::move(book), [this] { ++closes; }, window.get());
        made->resize(420, 760);
        made->QWidget::show();
        QApplication::processEvents();
        return made;
    }

    // Stores a book straight through the manager, bypassing the page: the cover is saved as the
    // given text, without any upload. Returns the new id.
    static qint64 storeBook(const QString &name, std::optional<QString> cover = std::nullopt)
    {
        BillBookBean book;
        book.name = name;
        book.customIcon = std::move(cover);
        const qint64 bid = *BookManager::instance().updateBillBook(book).bid;
        // Events from storing the book are handled here, so they do not reach a page opened
        // afterwards.
        drainEvents();
        return bid;
    }

    // A picture in the private temporary folder, as the picker copies one.
    static QString pickedPicture(bool readable)
    {
        // Neither QImage::save nor QFile::open creates a missing folder.
        QDir().mkpath(appTemporaryPath());
        const QString path = QDir(appTemporaryPath()).filePath(FileUtil::randomFileId() + QStringLiteral(".png"));
        if (readable) {
            QImage image(80, 100, QImage::Format_RGB32);
            image.fill(Qt::darkCyan);
            image.save(path, "PNG");
        } else {
            // Text under a .png name: the file exists and can be opened, but decoding it fails,
            // which is what the "not a picture" case needs.
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("not a picture");
        }
        return path;
    }

    // The PUTs only: an image view may fetch the stored picture too.
    int uploads() const
    {
        const QList<FakeRequest> requests = server.requestsTo(QStringLiteral("/42/book/cover.webp"));
        return int(std::count_if(requests.begin(), requests.end(),
                                 [](const FakeRequest &request) { return request.method == QLatin1String("PUT"); }));
    }
    QList<FakeRequest> deletions() const { return server.requestsTo(QStringLiteral("/users/qcloud_image_delete")); }
    // What a successful upload stores as the cover: the server's base address plus the path handed
    // out by serveTickets.
    QString uploadedAddress() const { return server.baseUrl() + QStringLiteral("/42/book/cover.webp"); }

    // Answers the open question. Call it after starting the task that asks and before awaiting
    // that task, otherwise the await has no end. Being void, it returns on a failed assertion
    // while the test goes on.
    void answer(bool yes)
    {
        AlertDialogView *view = window.settledView<AlertDialogView>();
        ASSERT_NE(view, nullptr);
        // The cast gives both branches of the conditional one pointer type.
        clickCentre(yes ? static_cast<QWidget *>(view->okButton()) : view->cancelButton());
    }

    DialogTestWindow window;
    RecordingToasts toasts;
    FakeServer server;
    // Pictures are deleted only on the application's own image host.
    ScopedAppSetting imageHost {"image_storage_site", QStringLiteral("https://img.example.com")};
    HttpController &http = HttpController::instance();
    int uploadStatus = 200;
    bool signedOut = false;
    // Runs on over all pages of one test, so the expected number rises with each page that closes.
    int closes = 0;
};

TEST_F(BookEditPageTest, ANewBookIsStoredWithOnlyItsNameAndCreationTime)
{
    // Must be in place before the save, which takes the creation time from the clock.
    ScopedFixedClock clock(kNow);
    BookEditPage *editor = page(std::nullopt);
    EXPECT_FALSE(editor->isModify());
    EXPECT_EQ(editor->title(), QStringLiteral("添加个人账本"));
    EXPECT_TRUE(editor->saveAction()->isVisible());
    // An assertion that stops the test, because the label is dereferenced below.
    ASSERT_NE(editor->saveAction()->findChild<QLabel *>(), nullptr);
    editor->nameField()->setText(QStringLiteral("H"));
    EXPECT_EQ(editor->saveAction()->findChild<QLabel *>()->text(), QStringLiteral("创建"));
    // Emptied again so that the first save meets a missing name.
    editor->nameField()->clear();
    EXPECT_EQ(editor->row(QStringLiteral("查看账单")), nullptr);
    EXPECT_EQ(editor->archiveButton(), nullptr);

    EXPECT_FALSE(awaitTask(editor->onSave()));
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("请设置账本名称"));

    editor->nameField()->setText(QStringLiteral("Holiday"));
    awaitTask(editor->saveAndClose());
    EXPECT_EQ(closes, 1);
    const QList<BillBookBean> rows = dbInstance().dao<BillBookDao>().books();
    // Searched by name because the table also holds the system book.
    const auto made = std::find_if(rows.begin(), rows.end(), [](const BillBookBean &b) { return b.name == "Holiday"; });
    ASSERT_NE(made, rows.end());
    EXPECT_EQ(made->createTime, kNow);
    // The fields left alone must be stored as empty, not as default values, so that a later reader
    // can tell "not set" from "set".
    EXPECT_FALSE(made->foreColor);
    EXPECT_FALSE(made->bookType);
    EXPECT_FALSE(made->extend1);
    EXPECT_FALSE(made->extend2);
    EXPECT_FALSE(made->types);
    EXPECT_FALSE(made->customIcon);
}

TEST_F(BookEditPageTest, TheSaveControlsFollowTheEditsAndAAIsAskedOnce)
{
    BookEditPage *editor = page(BookManager::instance().bookOf(1));
    ASSERT_TRUE(editor->isModify());
    EXPECT_FALSE(editor->changed());
    EXPECT_FALSE(editor->saveAction()->isVisible());
    EXPECT_FALSE(editor->bottomBar()->isVisible());
    editor->nameField()->setText(QStringLiteral("Daily"));
    EXPECT_TRUE(editor->changed());
    EXPECT_TRUE(editor->saveAction()->isVisible());
    // Typing the old name back clears the change: the page compares with the book it opened, and
    // does not just remember that something was touched.
    editor->nameField()->setText(BookManager::instance().bookOf(1).name);
    EXPECT_FALSE(editor->changed());

    EXPECT_EQ(editor->row(QStringLiteral("AA账单结算")), nullptr);
    // An edit on the page, not yet a save; the settlement row follows the edited book and appears
    // from the event loop, hence the polling.
    editor->setAA(true);
    ASSERT_TRUE(processEventsUntil([&] { return editor->row(QStringLiteral("AA账单结算")) != nullptr; }))
        << "the settlement row shows before saving";
    // Turning a book into an AA book asks first, so the task is held while the question is
    // answered. A refusal makes the whole save return false and stores nothing.
    QCoro::Task<bool> declined = editor->onSave();
    answer(false);
    EXPECT_FALSE(awaitTask(std::move(declined)));
    EXPECT_NE(storedBook(1)->bookType, 1);
    QCoro::Task<bool> accepted = editor->onSave();
    answer(true);
    EXPECT_TRUE(awaitTask(std::move(accepted)));
    EXPECT_EQ(storedBook(1)->bookType, 1);
    // Already an AA book: no second question.
    editor->nameField()->setText(QStringLiteral("Shared flat"));
    // Awaited without an answer: a second question would leave this save waiting.
    EXPECT_TRUE(awaitTask(editor->onSave()));
    EXPECT_EQ(storedBook(1)->name, QStringLiteral("Shared flat"));

    // The system book is neither archived nor deleted.
    awaitTask(editor->onChangeBookDel(1));
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("系统账本不能归档"));
    awaitTask(editor->onDelete());
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("系统账本不可删除"));
    EXPECT_FALSE(storedBook(1)->del);
}

// Of the four cases one succeeds and three break the chain at different steps: the PUT, the
// reading of the picture and the ticket. The two upload failures share a toast, the unreadable
// picture has its own.
TEST_F(BookEditPageTest, OnlyAPictureOfThisEditIsUploadedAndTheOldCoverGoesAfterTheStore)
{
    const QString oldCover = QStringLiteral("https://img.example.com/42/book/old.webp");
    const struct
    {
        const char *name;
        bool readable;
        int status;
        bool signedOut;
        bool saved;
        QString toast;
    } cases[] = {
        {"uploaded", true, 200, false, true, {}},
        {"upload refused", true, 500, false, false, QStringLiteral("图片上传失败")},
        {"not a picture", false, 200, false, false, QStringLiteral("图片处理失败")},
        {"signed out", true, 200, true, false, QStringLiteral("图片上传失败")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A book of its own for each case, so that no case sees a cover stored by another.
        const qint64 bid = storeBook(QString::fromLatin1(c.name), oldCover);
        uploadStatus = c.status;
        signedOut = c.signedOut;
        // Signed out is played by the server: the ticket route answers need_auth, so the save
        // fails before any PUT.
        if (signedOut)
            server.replyEnvelope(QStringLiteral("GET"), QStringLiteral("/users/qcloud_token_v1"),
                                 QStringLiteral("need_auth"));
        else
            serveTickets();
        // The server keeps its requests over the whole loop, so deletions are compared with the
        // count at the start of the case.
        const qsizetype deletionsBefore = deletions().size();
        toasts.messages.clear();
        BookEditPage *editor = page(BookManager::instance().bookOf(bid));
        const QString picked = pickedPicture(c.readable);
        editor->setPickedCover(picked);
        EXPECT_EQ(awaitTask(editor->onSave()), c.saved);
        const BillBookBean stored = *storedBook(bid);
        if (c.saved) {
            EXPECT_EQ(stored.customIcon, uploadedAddress());
            EXPECT_FALSE(QFile::exists(picked)) << "the picked copy goes once uploaded";
            // The deletion may arrive after the save has returned. For the first case the count
            // goes from 0 to 1.
            ASSERT_TRUE(processEventsUntil([&] { return deletions().size() == deletionsBefore + 1; }));
            EXPECT_TRUE(deletions().last().body.contains("old.webp"));
        } else {
            EXPECT_EQ(stored.customIcon, oldCover) << "nothing is stored";
            // The edit survives the failure, so the user can save again without picking the
            // picture anew.
            EXPECT_EQ(editor->edited().get().customIcon, picked) << "the cover still names the picked file";
            EXPECT_TRUE(QFile::exists(picked));
            // Gives a wrongly sent deletion time to arrive before the count is checked.
            drainEvents();
            EXPECT_EQ(deletions().size(), deletionsBefore) << "the old cover stays while it is stored";
            // value(0) yields an empty string when there was no toast, so a missing one fails the
            // comparison instead of reading past the list.
            EXPECT_EQ(toasts.messages.value(0), c.toast);
        }
        delete editor;
    }
}

TEST_F(BookEditPageTest, AStoredLocalCoverIsKeptAsItIsEvenSignedOut)
{
    // A "file:" cover from a restored backup: shown, never uploaded again.
    const qint64 bid = storeBook(QStringLiteral("Restored"), QStringLiteral("file:.images/cover.png"));
    signedOut = true;
    BookEditPage *editor = page(BookManager::instance().bookOf(bid));
    editor->nameField()->setText(QStringLiteral("Restored again"));
    // The name has changed but the cover has not, so the save goes through without touching the
    // picture: no upload and no deletion.
    EXPECT_TRUE(awaitTask(editor->onSave()));
    EXPECT_EQ(uploads(), 0);
    EXPECT_EQ(storedBook(bid)->customIcon, QStringLiteral("file:.images/cover.png"));
    EXPECT_EQ(storedBook(bid)->name, QStringLiteral("Restored again"));
    EXPECT_TRUE(deletions().isEmpty());
}

// The ways to leave, told apart by closes: a failed save keeps it at 0, declining makes it 1,
// saving after Escape 2, and an untouched new book 3.
TEST_F(BookEditPageTest, LeavingWithEditsAsksAndAFailedSaveStays)
{
    const qint64 bid = storeBook(QStringLiteral("Work"));
    BookEditPage *editor = page(BookManager::instance().bookOf(bid));
    // An empty name cannot be saved: "保存" keeps the page and the edit.
    editor->nameField()->setText(QString());
    QCoro::Task<> leaving = editor->maybeConfirmDismissBeforePop();
    // The answer is to save; the save then fails on the empty name, and leaving is called off.
    answer(true);
    awaitTask(std::move(leaving));
    EXPECT_EQ(closes, 0);
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("请设置账本名称"));
    EXPECT_TRUE(editor->changed());

    // Declining leaves without saving.
    editor->nameField()->setText(QStringLiteral("Office"));
    QCoro::Task<> declined = editor->maybeConfirmDismissBeforePop();
    answer(false);
    awaitTask(std::move(declined));
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(storedBook(bid)->name, QStringLiteral("Work"));

    // Escape asks the same question; "保存" stores and leaves.
    BookEditPage *again = page(BookManager::instance().bookOf(bid));
    again->nameField()->setText(QStringLiteral("Office"));
    // The key starts the leaving inside the page, so there is no task to await and the test polls
    // the close count instead.
    QTest::keyClick(again, Qt::Key_Escape);
    answer(true);
    ASSERT_TRUE(processEventsUntil([&] { return closes == 2; }));
    EXPECT_EQ(storedBook(bid)->name, QStringLiteral("Office"));

    // A new book with an empty name closes without asking.
    BookEditPage *fresh = page(std::nullopt);
    awaitTask(fresh->maybeConfirmDismissBeforePop());
    EXPECT_EQ(closes, 3);
}

// Archiving does not go through onSave. It stores the book as it was opened with just del changed,
// so an unsaved name must not slip into the database with it.
TEST_F(BookEditPageTest, ArchivingStoresTheOpeningBookAtOnceAndMovesTheCurrentBook)
{
    const qint64 bid = storeBook(QStringLiteral("Old"));
    // The book must be current for the archiving to have something to move: the current id then
    // goes to the system book, 1.
    DataCenter::instance().currentBookId().set(bid);
    BookEditPage *editor = page(BookManager::instance().bookOf(bid));
    editor->nameField()->setText(QStringLiteral("Unsaved name"));
    QCoro::Task<> archiving = editor->onChangeBookDel(1);
    answer(true);
    awaitTask(std::move(archiving));
    EXPECT_EQ(storedBook(bid)->del, 1);
    EXPECT_EQ(storedBook(bid)->name, QStringLiteral("Old")) << "other edits stay unsaved";
    EXPECT_EQ(DataCenter::instance().currentBookId().get(), 1);
    // The edited book takes the new del too, or a later save of the page would undo the archiving.
    EXPECT_EQ(editor->edited().get().del, 1);
    // The tip is asked once per device.
    awaitTask(editor->onChangeBookDel(std::nullopt));
    EXPECT_FALSE(storedBook(bid)->del);
    // The tip was confirmed above, so this second archiving is awaited with no answer given; if it
    // asked again, the test would not get past this line.
    awaitTask(editor->onChangeBookDel(1));
    EXPECT_EQ(storedBook(bid)->del, 1);
}

} // namespace BookEditPageTests
