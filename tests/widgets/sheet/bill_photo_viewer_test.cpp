/*
 * Checks the full-window photo viewer with generated pictures and PDFs: paging, zooming, closing,
 * saving, and which PDF files it agrees to open. The fixture writes two pictures below the
 * documents folder, starts the viewer as a task and finds it inside the top dialog route. A test
 * must close the viewer itself before it awaits that task. Web content comes from a fake server
 * whose request log shows when a file was taken from disk instead. The last test enters through
 * the thumbnail strip.
 */
#include "common/file_util_fixture.h"
#include "widgets/sheet/bill_photo_viewer.h"

#include "common/digests.h"
#include "common/toast.h"
#include "support/dialog_test_window.h"
#include "support/fake_server.h"
#include "support/recording_toasts.h"
#include "widgets/bill_photo_preview.h"
#include "widgets/bill_photo_refs.h"
#include "widgets/gallery_save_util.h"
#include "widgets/zy_gesture_detector.h"
#include "widgets/zy_toolbar_pill.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTest>

namespace {

QString viewerDocuments()
{
    return directories().applicationDocumentsPath();
}

// A PDF writer begins with one page and none is added here, so the page count the tests compare
// with is 1.
QByteArray viewerOnePagePdf()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(72);
    {
        // The inner scope ends the painter, and with it the document, before the buffer is closed
        // and its bytes are returned.
        QPainter painter(&writer);
        painter.fillRect(QRect(0, 0, 100, 100), Qt::black);
    }
    buffer.close();
    return bytes;
}

QByteArray viewerPngBytes(QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    // A QImage made from a size has undefined pixels until it is filled.
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class BillPhotoViewerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // These references are relative to the documents folder, which is why the files are
        // written below that same folder.
        wide = QStringLiteral("file:.images/wide.png");
        tall = QStringLiteral("file:.images/tall.png");
        writeTestFile(viewerDocuments() + QStringLiteral("/.images/wide.png"), viewerPngBytes(QSize(400, 100)));
        writeTestFile(viewerDocuments() + QStringLiteral("/.images/tall.png"), viewerPngBytes(QSize(100, 400)));
    }

    // Keeps the running task in the fixture, since it ends only with the viewer. Returns null if
    // no route appeared or the route holds no viewer.
    BillPhotoViewer *openViewer(const QStringList &items, int index)
    {
        task = BillPhotoViewer::show(window.get(), index, items);
        ZyDialogRoute *route = window.settledTop();
        return route ? route->findChild<BillPhotoViewer *>() : nullptr;
    }

    // To be called after the key or click that dismisses the viewer; the await depends on that
    // dismissal. Resetting the task leaves the fixture ready for a second openViewer() in the same
    // test.
    void closed()
    {
        awaitTask(std::move(*task));
        task.reset();
        window.waitUntilClear();
    }

    QString wide;
    QString tall;
    DialogTestWindow window;
    std::optional<QCoro::Task<>> task;
};

TEST_F(BillPhotoViewerTest, ArrowsPageAndPlusMinusZoomWithinTheirBounds)
{
    BillPhotoViewer *viewer = openViewer({wide, tall}, 0);
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(viewer->isCounterVisible());
    EXPECT_EQ(viewer->counterText(), QStringLiteral("1 / 2"));
    // Paging stops at both ends and does not wrap: Left on the first entry stays at 0, and Right
    // on the last stays at 1 further down.
    QTest::keyClick(viewer, Qt::Key_Left);
    EXPECT_EQ(viewer->currentIndex(), 0);
    // A 4:1 picture in the square-ish window: covering it is about four
    // times fitting it, so it zooms to about twelve times.
    const double max = viewer->maxZoom();
    // The bound leaves room below twelve because the window is not exactly square.
    EXPECT_GT(max, 9);
    // Far more presses than needed, so the zoom has to stop at the maximum exactly and not
    // overshoot by part of a step.
    for (int i = 0; i < 30; ++i)
        QTest::keyClick(viewer, Qt::Key_Plus);
    EXPECT_DOUBLE_EQ(viewer->zoom(), max);
    QTest::keyClick(viewer, Qt::Key_Right);
    EXPECT_EQ(viewer->currentIndex(), 1);
    EXPECT_DOUBLE_EQ(viewer->zoom(), 1) << "a new page starts fitted";
    EXPECT_EQ(viewer->counterText(), QStringLiteral("2 / 2"));
    // Fitted is the lower bound, so zooming out from 1 changes nothing.
    QTest::keyClick(viewer, Qt::Key_Minus);
    EXPECT_DOUBLE_EQ(viewer->zoom(), 1);
    QTest::keyClick(viewer, Qt::Key_Right);
    EXPECT_EQ(viewer->currentIndex(), 1);
    EXPECT_FALSE(viewer->isSaveVisible()) << "local pictures are not saved";
    QTest::keyClick(viewer, Qt::Key_Escape);
    closed();
}

TEST_F(BillPhotoViewerTest, AClickOnAPictureClosesButNotOnAPdf)
{
    FakeServer server;
    server.reply(QStringLiteral("GET"), QStringLiteral("/bill.pdf"),
                 FakeResponse {200, viewerOnePagePdf(), "application/pdf"});
    const QString pdf = server.baseUrl() + QStringLiteral("/bill.pdf");
    // A preview left by an earlier run would be used in place of a download, and the request count
    // below would then be 0.
    QFile::remove(pdfPreviewPath(pdf));

    BillPhotoViewer *viewer = openViewer({wide, pdf}, 1);
    ASSERT_NE(viewer, nullptr);
    processEventsUntil([viewer] { return viewer->pdfState() != BillPhotoViewer::PdfState::waiting; });
    ASSERT_EQ(viewer->pdfState(), BillPhotoViewer::PdfState::shown);
    EXPECT_EQ(viewer->pdfPages().size(), 1);
    EXPECT_TRUE(viewer->isSaveVisible());
    QTest::mouseClick(viewer, Qt::LeftButton, {}, viewer->rect().center());
    EXPECT_EQ(window.top()->findChild<BillPhotoViewer *>(), viewer) << "a PDF page stays open";
    QTest::keyClick(viewer, Qt::Key_Left);
    // The state is read right after paging back, with no wait in between: a viewer that resolved
    // the file again would not be in the shown state yet.
    QTest::keyClick(viewer, Qt::Key_Right);
    EXPECT_EQ(viewer->pdfState(), BillPhotoViewer::PdfState::shown) << "the resolved file is kept";
    // Back on the picture, the same click that the PDF page ignored now closes the viewer.
    QTest::keyClick(viewer, Qt::Key_Left);
    QTest::mouseClick(viewer, Qt::LeftButton, {}, viewer->rect().center());
    closed();

    // A second viewer finds the preview file and fetches nothing.
    viewer = openViewer({pdf}, 0);
    ASSERT_NE(viewer, nullptr);
    processEventsUntil([viewer] { return viewer->pdfState() != BillPhotoViewer::PdfState::waiting; });
    EXPECT_EQ(viewer->pdfState(), BillPhotoViewer::PdfState::shown);
    EXPECT_FALSE(viewer->isCounterVisible());
    // Still the one request made by the first viewer, although two viewers have shown the PDF.
    EXPECT_EQ(server.requestsTo(QStringLiteral("/bill.pdf")).size(), 1);
    QTest::keyClick(viewer, Qt::Key_Escape);
    closed();
    QFile::remove(pdfPreviewPath(pdf));
}

TEST_F(BillPhotoViewerTest, PdfsOutsideTheStoreAreNeverOpened)
{
    // A valid PDF, so a failed state for it comes from where the file lies and not from what it
    // contains.
    const QString outside = writeTestFile(testHomePath() + QStringLiteral("/outside.pdf"), viewerOnePagePdf());
    // Creating the link fails if the name is already taken, so one from an earlier run is removed
    // first.
    QFile::remove(viewerDocuments() + QStringLiteral("/.images/escape.pdf"));
    ASSERT_TRUE(QFile::link(outside, viewerDocuments() + QStringLiteral("/.images/escape.pdf")));
    // Three forms of reference: an absolute path, a relative one that climbs out with "..", and
    // one whose name lies in the store while its link target does not.
    const QStringList items
        = {outside, QStringLiteral("file:../../outside.pdf"), QStringLiteral("file:.images/escape.pdf")};
    BillPhotoViewer *viewer = openViewer(items, 0);
    ASSERT_NE(viewer, nullptr);
    for (int i = 0; i < items.size(); ++i) {
        viewer->setCurrentIndex(i);
        processEventsUntil([viewer] { return viewer->pdfState() != BillPhotoViewer::PdfState::waiting; });
        EXPECT_EQ(viewer->pdfState(), BillPhotoViewer::PdfState::failed) << qPrintable(items.at(i));
        EXPECT_TRUE(viewer->pdfPages().isEmpty());
    }
    QTest::keyClick(viewer, Qt::Key_Escape);
    closed();
}

TEST_F(BillPhotoViewerTest, AWebPictureIsSavedIntoTheChosenFolder)
{
    FakeServer server;
    const QByteArray picture = viewerPngBytes(QSize(20, 10));
    server.reply(QStringLiteral("GET"), QStringLiteral("/p.png"), FakeResponse {200, picture, "image/png"});
    server.reply(QStringLiteral("GET"), QStringLiteral("/gone.png"), FakeResponse {500, "no", "text/plain"});
    QTemporaryDir folder;
    // Replaces the question for a folder: the proposed file name is kept and placed in the
    // temporary folder. The lambda refers to that folder, so it must be uninstalled before the
    // test ends.
    GallerySaveUtil::setLocationChooser([&folder](QString, QString name) -> QCoro::Task<std::optional<QString>> {
        const std::optional<QString> path = folder.filePath(name);
        co_return path;
    });
    RecordingToasts toasts;
    setToastPresenter(&toasts);

    BillPhotoViewer *viewer
        = openViewer({server.baseUrl() + QStringLiteral("/p.png"), server.baseUrl() + QStringLiteral("/gone.png")}, 0);
    ASSERT_NE(viewer, nullptr);
    auto *save = viewer->findChild<ZyToolbarPill *>(QStringLiteral("BillPhotoViewerSave"));
    ASSERT_NE(save, nullptr);
    EXPECT_TRUE(save->isVisible());
    clickCentre(save->tapArea());
    processEventsUntil([&toasts] { return !toasts.messages.isEmpty(); });
    EXPECT_EQ(toasts.messages, QStringList {QStringLiteral("已保存至相册")});
    const QStringList written = QDir(folder.path()).entryList(QDir::Files);
    ASSERT_EQ(written.size(), 1);
    // Byte for byte the served file, which shows that the picture is not decoded and encoded again
    // on its way to disk.
    EXPECT_EQ(readTestFile(folder.path() + QLatin1Char('/') + written.first()), picture);

    QTest::keyClick(viewer, Qt::Key_Right);
    clickCentre(save->tapArea());
    // Waits for a second message, because the first one is still in the list and would end a check
    // for "not empty" at once.
    processEventsUntil([&toasts] { return toasts.messages.size() >= 2; });
    EXPECT_EQ(toasts.messages.value(1), QStringLiteral("网络异常或服务器无响应"));
    // The count stays at 1, so the failed download left no empty or partial file behind.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 1);
    QTest::keyClick(viewer, Qt::Key_Escape);
    closed();
    // The presenter is a local object, and the global pointer to it must not outlive it.
    setToastPresenter(nullptr);
    GallerySaveUtil::setLocationChooser(nullptr);
}

TEST_F(BillPhotoViewerTest, TheStripOpensTheViewerAtTheFirstEqualEntry)
{
    const QString pdf = QStringLiteral("https://example.com/a/Invoice.PDF?x=1");
    // A local object with a parent: it goes out of scope before the fixture's window does and
    // leaves the parent's child list then, so it is not deleted twice.
    BillPhotoPreview strip({wide, tall, wide, pdf}, 40, QStringLiteral("row7"), window.get());
    strip.resize(300, strip.heightForWidth(300));
    strip.show();
    // These are floating-point rectangles, whose right() is the true edge; the difference is the
    // gap itself, with no pixel to correct for.
    EXPECT_DOUBLE_EQ(strip.thumbnailRect(1).left() - strip.thumbnailRect(0).right(), 4);
    // The third thumbnail equals the first, and the viewer looks the entry up by its value. It
    // therefore opens at index 0 and not 2, while the list keeps its four entries.
    QTest::mouseClick(&strip, Qt::LeftButton, {}, strip.thumbnailRect(2).center().toPoint());
    ZyDialogRoute *route = window.settledTop();
    ASSERT_NE(route, nullptr);
    auto *viewer = route->findChild<BillPhotoViewer *>();
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->currentIndex(), 0);
    EXPECT_EQ(viewer->items().size(), 4);
    EXPECT_EQ(viewer->heroTag(wide), QStringLiteral("row7") + generateMD5(wide));
    QTest::keyClick(viewer, Qt::Key_Escape);
    // The strip started this viewer, so the fixture holds no task to await and closed() does not
    // apply.
    window.waitUntilClear();

    BillPhotoPreview empty({}, 40);
    // With nothing to show, the strip takes no height in a layout and is skipped by the Tab key.
    EXPECT_EQ(empty.heightForWidth(300), 0);
    EXPECT_EQ(empty.focusPolicy(), Qt::NoFocus);
}

} // namespace
