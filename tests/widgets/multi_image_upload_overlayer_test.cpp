// The upload overlay over a real dialog window: serial uploads to the fake
// object storage, the result panel with retry and cancel, the one-picture
// path, WebDAV quality against a real Apache, and the bill-image mixin with
// the overlay installed as its upload.
#include "widgets/multi_image_upload_overlayer.h"

#include "common/app_folders.h"
#include "common/toast.h"
#include "core/http/http_controller.h"
#include "core/http/webdav_client.h"
#include "core/managers/bill_image_mixin.h"
#include "core/managers/kv_manager.h"
#include "core/managers/webdav_manager.h"
#include "features/pictures/picture_services_install.h"

#include "support/await_task.h"
#include "support/dialog_test_window.h"
#include "support/fake_image_store.h"
#include "support/fake_server.h"
#include "support/manager_test_support.h"
#include "support/recording_toasts.h"
#include "support/signed_in_user.h"
#include "support/webdav_test_server.h"

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QUrl>
#include <QTest>

#include <gtest/gtest.h>

namespace multi_image_upload_overlayer_test {
namespace {

// Two servers are in play and their names differ by one underscore. `server_` is the fake HTTP
// server that the app and the object store talk to, while `server` comes from the WebDAV suite and
// is used by the WebDAV test alone.
class MultiImageUploadOverlayerTest : public WebdavServerSuite<ManagerDatabaseTest>
{
protected:
    void SetUp() override
    {
        ManagerDatabaseTest::SetUp();
        http.setBaseUrl(server_.baseUrl());
        http.setTimeout(HttpController::kDefaultTimeout);
        // Must be the user id that `store` is built with, as the stored paths begin with it.
        signInForTest(42);
        setToastPresenter(&toasts);
    }
    void TearDown() override
    {
        // An overlay that is still closing has to be gone before the services and the database
        // under it are taken away.
        window.waitUntilClear();
        // The presenter points at a member of this fixture, so it must not stay installed after
        // the test.
        setToastPresenter(nullptr);
        WebDavManager::instance().saveConfig(std::nullopt);
        // Clearing the configuration may leave a write queued, so pending writes finish before the
        // base class tears down.
        awaitTask(KVManager::instance().waitForPendingWrites());
        // These services are shared by the whole process. One test installs the overlay as the
        // upload, and without this reset later tests would run with it.
        BillImageMixin::defaultServices().upload = nullptr;
        BillImageMixin::defaultServices().savesToWebDav = [](std::optional<qint64>) { return false; };
        signInForTest(0);
        ManagerDatabaseTest::TearDown();
    }

    // A picked photo of `size` in the private temporary folder.
    static QString photo(const QString &name, QSize size = QSize(200, 100))
    {
        // QImage::save does not create folders, so a missing one would make it fail.
        QDir().mkpath(appTemporaryPath());
        const QString path = QDir(appTemporaryPath()).filePath(name);
        QImage image(size, QImage::Format_RGB32);
        image.fill(QColor(40, 120, 200));
        // EXPECT and not ASSERT, because ASSERT returns without a value and does not compile in a
        // function that returns one.
        EXPECT_TRUE(image.save(path, "JPG"));
        return path;
    }
    // The file names start again at p0.jpg on each call, so a later call in the same test
    // overwrites the earlier photos.
    static QList<MultiUploadInfo> items(int count)
    {
        QList<MultiUploadInfo> list;
        for (int i = 0; i < count; ++i)
            list.append(MultiUploadInfo {photo(QStringLiteral("p%1.jpg").arg(i)), QStringLiteral("bill"), 1080, 1080});
        return list;
    }
    MultiImageUploadOverlayer *overlay() const { return window.settledView<MultiImageUploadOverlayer>(); }
    // Waits for the result panel of the open overlay.
    bool resultShown() const
    {
        // Until the overlay is open, the window may have no top route or one with other content,
        // so both are tested on each pass. The panel counts as shown once uploading has ended and
        // its label is visible; false means the wait ran out first.
        return processEventsUntil([this] {
            MultiImageUploadOverlayer *open = window.top() ? qobject_cast<MultiImageUploadOverlayer *>(window.top()->content()) : nullptr;
            return open && !open->uploading().get() && open->findChild<QLabel *>(QStringLiteral("UploadResult"))->isVisible();
        });
    }
    QList<QString> storedPaths() const { return store.objects().keys(); }

    FakeServer server_;
    // Takes `server_` in its constructor, so it has to be declared after it.
    FakeImageStore store {server_, 42};
    HttpController &http = HttpController::instance();
    RecordingToasts toasts;
    DialogTestWindow window;
};

TEST_F(MultiImageUploadOverlayerTest, NoPicturesGiveTheEmptyListAndOneGoesBehindTheLoadingIndicator)
{
    // No pictures is a success with an empty list, which differs from the nullopt that stands for
    // a failed or cancelled upload.
    EXPECT_EQ(awaitTask(MultiImageUploadOverlayer::show(window.get(), {}, false)), QStringList());
    const std::optional<QStringList> one = awaitTask(MultiImageUploadOverlayer::show(window.get(), items(1), false));
    ASSERT_TRUE(one);
    ASSERT_EQ(one->size(), 1);
    EXPECT_TRUE(one->first().endsWith(QStringLiteral(".jpg"))) << "named by its JPEG bytes";
    EXPECT_EQ(store.objects().first().contentType, QByteArray("image/jpeg"));
    EXPECT_TRUE(window.routes().isEmpty()) << "no overlay for one picture";
    // From here each upload is refused. With a single picture there is no result panel to retry
    // from, so the failure is answered with nullopt at once.
    store.putStatus = [](int) { return 500; };
    EXPECT_EQ(awaitTask(MultiImageUploadOverlayer::show(window.get(), items(1), false)), std::nullopt);
    // The indicator has to go away after a failure as well as after a success.
    EXPECT_FALSE(isLoadingShown());
}

TEST_F(MultiImageUploadOverlayerTest, AFailedPictureIsCountedRetriedAloneAndTheAddressesComeInOrder)
{
    // The index counts the uploads from 0, so it is the second of the three pictures that fails.
    store.putStatus = [](int index) { return index == 1 ? 500 : 200; };
    QCoro::Task<std::optional<QStringList>> shown = MultiImageUploadOverlayer::show(window.get(), items(3), false);
    ASSERT_TRUE(resultShown());
    MultiImageUploadOverlayer *open = overlay();
    EXPECT_EQ(open->resultLine(), QStringLiteral("失败 1  /  成功 2"));
    EXPECT_EQ(open->findChild<QLabel *>(QStringLiteral("UploadResult"))->text(), QStringLiteral("失败 1  /  成功 2"));
    // The third picture was still sent after the second had failed.
    EXPECT_EQ(store.puts(), 3);
    // Escape leaves the overlay open.
    QTest::keyClick(open, Qt::Key_Escape);
    drainEvents();
    ASSERT_EQ(window.routes().size(), 1);

    // Without a status function the store accepts uploads again, so the retry can succeed.
    store.putStatus = {};
    // The retry button has the focus after the result shows: Enter presses it.
    ASSERT_TRUE(processEventsUntil([&] { return QApplication::focusWidget()
                                              && QApplication::focusWidget()->objectName() == QStringLiteral("UploadRetry"); }));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    const std::optional<QStringList> addresses = awaitTask(std::move(shown));
    EXPECT_EQ(store.puts(), 4) << "only the failed one again";
    ASSERT_TRUE(addresses);
    ASSERT_EQ(addresses->size(), 3);
    // Each upload asks for a ticket of its own: tickets 0, 1 and 2 belong to the first round and
    // ticket 3 to the retry. The file name in a ticket tells which address its upload got.
    const QList<FakeRequest> tokens = server_.requestsTo(QStringLiteral("/users/qcloud_token_v1"));
    QStringList expected;
    for (int index : {0, 2, 3}) // the second picture's address is the fourth ticket's
        expected.append(store.objectUrl(QStringLiteral("/42/bill/")
                                        + QString::fromStdString(requestParams(tokens[index]).value("filename", std::string()))));
    // `expected` holds the addresses of tickets 0, 2 and 3. The answer follows the order of the
    // pictures, so the retried second picture, expected[2], comes between the other two.
    EXPECT_EQ(*addresses, (QStringList {expected[0], expected[2], expected[1]}));
}

TEST_F(MultiImageUploadOverlayerTest, CancelAnswersNoneAndDeletesWhatWasStored)
{
    store.addressBase = QStringLiteral("https://img.example.com");
    // The last picture fails, so two are already stored when the upload is cancelled.
    store.putStatus = [](int index) { return index == 2 ? 500 : 200; };
    QCoro::Task<std::optional<QStringList>> shown = MultiImageUploadOverlayer::show(window.get(), items(3), false);
    ASSERT_TRUE(resultShown());
    EXPECT_EQ(overlay()->resultLine(), QStringLiteral("失败 1  /  成功 2"));
    overlay()->cancel();
    EXPECT_EQ(awaitTask(std::move(shown)), std::nullopt);
    const QString deletes = QStringLiteral("/users/qcloud_batch_delete");
    // The answer does not wait for the delete request, so that request may reach the server later.
    ASSERT_TRUE(processEventsUntil([&] { return !server_.requestsTo(deletes).isEmpty(); }));
    nlohmann::ordered_json expected = nlohmann::ordered_json::array();
    for (const QString &path : store.objects().keys())
        expected.push_back(store.objectUrl(path).toStdString());
    nlohmann::ordered_json sent = requestParams(server_.requestsTo(deletes).first())["urls"];
    // JSON arrays are equal only in the same order, and the order of the deleted addresses does
    // not matter here.
    std::sort(sent.begin(), sent.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(sent, expected);
    // Two empty arrays would also be equal, so the count shows that there was something to delete.
    EXPECT_EQ(expected.size(), 2u);
}

TEST_F(MultiImageUploadOverlayerTest, AWebDavPictureAtQuality2IsAJpegOfAtMost720)
{
    ASSERT_TRUE(server) << startFailure;
    server->reset();
    // The key-value store is initialised before the configuration is saved.
    awaitTask(KVManager::instance().init());
    WebdavConfig config;
    config.host = server->baseUrl();
    config.username = QString::fromUtf8(WebdavTestServer::kUser);
    config.password = QString::fromUtf8(WebdavTestServer::kPassword);
    config.quality = 2;
    config.saveImage = true;
    WebDavManager::instance().saveConfig(config);
    // At 1600 × 1200 the photo is larger than the limit of this quality. The longer side goes down
    // to 720, a factor of 0.45, and 1200 × 0.45 gives the 540 checked below.
    const QList<MultiUploadInfo> one {MultiUploadInfo {photo(QStringLiteral("big.jpg"), QSize(1600, 1200)),
                                                       QStringLiteral("bill"), 1080, 1080}};
    const std::optional<QStringList> answer = awaitTask(MultiImageUploadOverlayer::show(window.get(), one, true));
    ASSERT_TRUE(answer);
    ASSERT_EQ(answer->size(), 1);
    const QString address = answer->first();
    EXPECT_TRUE(address.startsWith(QStringLiteral("webdav://images/BILL_"))) << address.toStdString();
    EXPECT_TRUE(address.endsWith(QStringLiteral(".jpg")));
    const QString stored = QDir(server->davFolder()).filePath(QStringLiteral("栗朵记账/") + address.mid(9));
    ASSERT_TRUE(QFile::exists(stored));
    // A second reader: file(1) names the format and the size.
    QProcess file;
    // With -b the output leaves out the file name and so begins with the format.
    file.start(QStringLiteral("file"), {QStringLiteral("-b"), stored});
    ASSERT_TRUE(file.waitForFinished(30000));
    const QString described = QString::fromUtf8(file.readAllStandardOutput());
    EXPECT_TRUE(described.startsWith(QStringLiteral("JPEG image data"))) << described.toStdString();
    EXPECT_TRUE(described.contains(QStringLiteral("720x540"))) << described.toStdString();
}

TEST_F(MultiImageUploadOverlayerTest, ABillSavedWithTwoPickedPhotosStoresBoth)
{
    installPictureServices();
    BillImageMixin mixin;
    const QString first = photo(QStringLiteral("a.jpg"));
    const QString second = photo(QStringLiteral("b.jpg"));
    // Both files are noted as picked before the upload, as they would be when a user chooses them.
    mixin.notePickedFile(first);
    mixin.notePickedFile(second);
    QCoro::Task<std::optional<QString>> saving = mixin.uploadImages({first, second}, std::nullopt);
    // A QCoro task can be moved but not copied, hence the std::move.
    const std::optional<QString> text = awaitTask(std::move(saving));
    ASSERT_TRUE(text);
    // The mixin answers with one text, the addresses joined by commas.
    const QStringList addresses = text->split(QLatin1Char(','));
    ASSERT_EQ(addresses.size(), 2);
    // The store keys its objects by path, so the host is cut off the address first.
    for (const QString &address : addresses)
        EXPECT_TRUE(store.objects().contains(QUrl(address).path())) << address.toStdString();
}

} // namespace
} // namespace multi_image_upload_overlayer_test
