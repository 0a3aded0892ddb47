// The all-books settings: what a save stores in the profile signed in and
// signed out, the cover rules (only a picture picked on the page is read,
// uploaded or copied; the old cover goes after the store), the current book
// when the entry goes off, and leaving with edits.
#include "features/functions/book/all_book_setting_page.h"

#include "app/data_center.h"
#include "common/app_folders.h"
#include "common/file_util.h"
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
#include "support/widget_actions.h"
#include "widgets/dialogs/standard_dialog_views.h"
#include "widgets/my_list_tile.h"
#include "widgets/zy_cupertino_switch.h"
#include "widgets/zy_text_button.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>

namespace AllBookSettingPageTests {

// Fixture that runs the page against a fresh database and a fake server. A save goes from the page
// through the ticket route and the PUT route to the stored profile, and the tests judge it from
// three sides: stored() for the profile, uploads() and deletions() for the traffic, toasts and
// closes for what the user sees. It starts signed out; a test that needs a user calls
// signInForTest(42), the number that the upload path carries.
class AllBookSettingPageTest : public FreshDatabaseTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first, so that the two managers initialise on the fresh database.
        FreshDatabaseTest::SetUp();
        awaitTask(BillTypeManager::instance().init());
        awaitTask(BookManager::instance().init());
        setToastPresenter(&toasts);
        http.setBaseUrl(server.baseUrl());
        server.replyEnvelope(QStringLiteral("POST"), QStringLiteral("/users/qcloud_image_delete"),
                             QStringLiteral("ok"));
        // The handler reads uploadStatus when a request arrives, not when it is registered, so a
        // test can refuse one save with 500 and accept the next on the same page.
        server.on(QStringLiteral("PUT"), QStringLiteral("/42/book/cover.webp"), [this](const FakeRequest &) {
            return FakeResponse {uploadStatus, {}, "text/plain"};
        });
        // The tag becomes the middle of the path: "book" gives /42/book/cover.webp, which must
        // stay the path of the PUT handler above and of uploads().
        serveUploadTickets(server, [](QString tag, QString) { return QStringLiteral("/42/%1/cover.webp").arg(tag); });
    }
    void TearDown() override
    {
        // Open dialogs must be gone before the toast presenter and the database they may still use
        // are taken away.
        window.waitUntilClear();
        // User 0 means signed out. Without this the user of one test would still be signed in for
        // the next.
        signInForTest(0);
        // The presenter points at a member of this fixture, so it is cleared before that member is
        // destroyed.
        setToastPresenter(nullptr);
        FreshDatabaseTest::TearDown();
    }

    // Opens a page whose close callback merely counts, so a test can go on using the page after a
    // save that closes it. Settings are to be stored before this call if the page should start
    // from them.
    AllBookSettingPage *page()
    {
        auto *made = new AllBookSettingPage([this] { ++closes; }, true, window.get());
        made->resize(420, 760);
        // The qualified name picks QWidget's own show, whatever the page class declares under that
        // name.
        made->QWidget::show();
        // Handles the pending show and layout events, so that clicks land on widgets that have
        // their final place.
        QApplication::processEvents();
        return made;
    }

    // Returns a copy, so a value kept by a test does not change with a later save.
    static ExtSetting stored() { return DataCenter::instance().profile().get().ext_setting; }
    // Changes the settings inside a copy of the whole profile and sets that back, which leaves the
    // other profile fields as they were.
    static void store(const std::function<void(ExtSetting &)> &change)
    {
        ProfileBean profile = DataCenter::instance().profile().get();
        change(profile.ext_setting);
        DataCenter::instance().profile().set(profile);
    }

    // A picture in the private temporary folder, as the picker copies one.
    static QString pickedPicture()
    {
        // QImage::save does not create folders, so the folder has to exist first.
        QDir().mkpath(appTemporaryPath());
        // A random name keeps two pictures of one test apart, as in the signed-out test, which
        // removes the second and still needs the first one's result.
        const QString path = QDir(appTemporaryPath()).filePath(FileUtil::randomFileId() + QStringLiteral(".png"));
        QImage image(300, 100, QImage::Format_RGB32);
        // A new QImage holds uninitialised pixels until it is filled.
        image.fill(Qt::darkCyan);
        image.save(path, "PNG");
        return path;
    }

    // The PUTs only: the page's image view may fetch the stored cover too.
    int uploads() const
    {
        const QList<FakeRequest> requests = server.requestsTo(QStringLiteral("/42/book/cover.webp"));
        return int(std::count_if(requests.begin(), requests.end(),
                                 [](const FakeRequest &request) { return request.method == QLatin1String("PUT"); }));
    }
    // Returns the requests themselves rather than a count, so that a test can also look for the
    // deleted address in the body.
    QList<FakeRequest> deletions() const { return server.requestsTo(QStringLiteral("/users/qcloud_image_delete")); }

    DialogTestWindow window;
    RecordingToasts toasts;
    FakeServer server;
    // Pictures are deleted only on the application's own image host.
    ScopedAppSetting imageHost {"image_storage_site", QStringLiteral("https://pictures.example.com")};
    HttpController &http = HttpController::instance();
    // The status for the next PUT; anything but a success plays a refused upload.
    int uploadStatus = 200;
    // Counts the page's requests to close; it stays 0 when a save fails.
    int closes = 0;
};

TEST_F(AllBookSettingPageTest, LeavingWithoutChangesStoresAndAsksNothing)
{
    AllBookSettingPage *settings = page();
    EXPECT_FALSE(settings->changed());
    EXPECT_NE(settings->row(QStringLiteral("设置封面")), nullptr);
    // Taken after the page has opened, so the comparison covers just what leaving does. It
    // compares the whole profile, not the cover alone.
    const ProfileBean before = DataCenter::instance().profile().get();
    awaitTask(settings->onBack());
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(window.top(), nullptr) << "no question";
    EXPECT_EQ(DataCenter::instance().profile().get(), before);
    EXPECT_TRUE(toasts.messages.isEmpty());
}

// Book id 0 stands for the all-books view. Once its entry is off that view cannot stay current, so
// the save moves the id from 0 to 1; until then the switch is an edit of the page and nothing
// more.
TEST_F(AllBookSettingPageTest, SwitchingOffTheShownAllBooksViewMakesBookOneCurrentOnSave)
{
    // The book list's first reading makes the only book current: it comes
    // first, so that the all-books view is what the page starts on.
    drainEvents();
    DataCenter::instance().currentBookId().set(0);
    AllBookSettingPage *settings = page();
    clickCentre(settings->entrySwitch());
    EXPECT_FALSE(settings->entryOn());
    TipDialogView *tip = window.settledView<TipDialogView>();
    ASSERT_NE(tip, nullptr) << "the tip on where to switch it on again";
    clickCentre(tip->okButton());
    // The tip has to be gone before the test goes on with the page beneath it.
    window.waitUntilClear();
    // The rows are rebuilt from the event loop, not inside the click, so the test polls for their
    // absence.
    ASSERT_TRUE(processEventsUntil([&] { return settings->row(QStringLiteral("设置封面")) == nullptr; }))
        << "the preview and rows go with the entry";
    EXPECT_EQ(DataCenter::instance().currentBookId().get(), 0) << "nothing before the save";
    awaitTask(settings->saveAndClose());
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(stored().allBook);
    EXPECT_EQ(DataCenter::instance().currentBookId().get(), 1);
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("设置成功"));
}

TEST_F(AllBookSettingPageTest, AResetColourIsStoredAsNone)
{
    store([](ExtSetting &settings) { settings.allBookColor = QColor(Qt::red); });
    AllBookSettingPage *settings = page();
    EXPECT_EQ(settings->book().foreColor, QColor(Qt::red));
    // An empty optional means "no colour of its own". The save must store that emptiness and not
    // the default's value, or the setting would look chosen.
    settings->setForeColor(std::nullopt);
    EXPECT_TRUE(settings->changed());
    EXPECT_TRUE(awaitTask(settings->onSaveBtn()));
    EXPECT_FALSE(stored().allBookColor);
    // With nothing stored the reader falls back to black at alpha 0xDD, that is 221 of 255.
    EXPECT_EQ(DataCenter::instance().allBookColor(), QColor::fromRgba(0xDD000000));
    EXPECT_FALSE(page()->book().foreColor) << "reopened, it shows the default colour again";
}

// One page saves twice, first refused and then accepted. The second save works only if the first
// kept the picked file and the edit, so this also covers a retry.
TEST_F(AllBookSettingPageTest, SignedInAPickedCoverIsUploadedAndTheOldOneDeletedAfterTheStore)
{
    signInForTest(42);
    // The address lies on the host set in imageHost; on another host the old cover would not be
    // deleted.
    const QString old = QStringLiteral("https://pictures.example.com/42/book/old.webp");
    store([&old](ExtSetting &settings) { settings.allBookImage = old; });
    AllBookSettingPage *settings = page();
    const QString picked = pickedPicture();
    settings->setPickedCover(picked);

    // A refused upload stores nothing, deletes nothing and keeps the page.
    uploadStatus = 500;
    // The task is held and not awaited yet: it stops at the question, and awaiting it before the
    // click below would wait for an answer that never comes.
    QCoro::Task<> leaving = settings->onBack();
    AlertDialogView *question = window.settledView<AlertDialogView>();
    ASSERT_NE(question, nullptr);
    clickCentre(question->okButton());
    awaitTask(std::move(leaving));
    EXPECT_EQ(closes, 0) << "a failed save keeps the page open";
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("上传失败，请重试"));
    EXPECT_EQ(stored().allBookImage, old);
    EXPECT_TRUE(deletions().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(picked));

    uploadStatus = 200;
    EXPECT_TRUE(awaitTask(settings->onSaveBtn()));
    // The refused PUT counts too: one with status 500 and one with 200 make 2.
    EXPECT_EQ(uploads(), 2);
    EXPECT_EQ(stored().allBookImage, server.baseUrl() + QStringLiteral("/42/book/cover.webp"));
    EXPECT_FALSE(QFileInfo::exists(picked)) << "the picked copy goes once uploaded";
    // The save does not wait for the deletion to reach the server, so the test polls for it.
    ASSERT_TRUE(processEventsUntil([&] { return deletions().size() == 1; }));
    EXPECT_NE(deletions().first().body.indexOf(old.toUtf8()), -1);
}

// Here the cover is set as a reference, not as a picked picture. An unacceptable reference does
// not fail the save: it succeeds and stores no cover at all.
TEST_F(AllBookSettingPageTest, SignedInAWebCoverIsKeptOnlyOverHttps)
{
    signInForTest(42);
    const struct
    {
        QString cover;
        // The cover expected after the save; empty means that none is stored.
        std::optional<QString> stored;
    } cases[] = {
        {QStringLiteral("https://pictures.example.com/shared/a.webp"),
         QStringLiteral("https://pictures.example.com/shared/a.webp")},
        {QStringLiteral("http://pictures.example.com/shared/a.webp"), std::nullopt},
        // Not a picture of this page: never read or uploaded.
        {appTemporaryPath() + QStringLiteral("/elsewhere.png"), std::nullopt},
    };
    for (const auto &shape : cases) {
        // Puts a cover back before each case. Without it the third case would start from the empty
        // cover left by the second and would pass even if its save stored nothing.
        store([](ExtSetting &settings) { settings.allBookImage = QStringLiteral("https://pictures.example.com/x"); });
        AllBookSettingPage *settings = page();
        settings->setCoverReference(shape.cover);
        EXPECT_TRUE(awaitTask(settings->onSaveBtn())) << shape.cover.toStdString();
        EXPECT_EQ(stored().allBookImage, shape.stored) << shape.cover.toStdString();
        // Removes the page so that the next case does not open on top of it.
        delete settings;
    }
    EXPECT_EQ(uploads(), 0);
}

TEST_F(AllBookSettingPageTest, SignedOutAPickedCoverIsCopiedIntoThePictureStore)
{
    AllBookSettingPage *settings = page();
    const QString picked = pickedPicture();
    settings->setPickedCover(picked);
    EXPECT_TRUE(awaitTask(settings->onSaveBtn()));
    const std::optional<QString> reference = stored().allBookImage;
    ASSERT_TRUE(reference.has_value());
    // The stored text is a reference relative to the picture store, not a path; localImageFile
    // below turns it back into a file, which proves that the copy exists.
    EXPECT_TRUE(reference->startsWith(QStringLiteral("file:.images/"))) << reference->toStdString();
    EXPECT_TRUE(FileUtil::localImageFile(*reference).has_value());
    EXPECT_EQ(uploads(), 0);

    // A picture that is gone cannot be copied: nothing is stored.
    AllBookSettingPage *again = page();
    const QString missing = pickedPicture();
    again->setPickedCover(missing);
    // Removed after the pick, so the page has accepted the picture and the copying during the save
    // is what fails.
    QFile::remove(missing);
    EXPECT_FALSE(awaitTask(again->onSaveBtn()));
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("保存失败"));
    EXPECT_EQ(stored().allBookImage, reference);
}

} // namespace AllBookSettingPageTests
