/*
 * Checks how a photo or PDF reference on a bill is classified, resolved to something readable and,
 * for a PDF, rendered into page images. References to local files must end up inside the document
 * store, even when a path climbs out or a symbolic link points elsewhere. Web PDFs are fetched
 * into a preview file whose path depends on the reference, and a finished preview is used again
 * while a failed fetch must leave nothing behind. The tests share the documents and temporary
 * folders on disk, so they remove stale links and previews before they start.
 */
#include "common/file_util_fixture.h"
#include "widgets/bill_photo_refs.h"

#include "common/app_folders.h"
#include "support/await_task.h"
#include "support/fake_server.h"
#include "support/test_environment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <gtest/gtest.h>

namespace {

// The folder that relative "file:" references start from, so "file:.images/shot.png" means the
// .images folder directly below it.
QString refsDocuments()
{
    return directories().applicationDocumentsPath();
}

// A small PDF of `pages` pages, each with a black bar across its top half.
QByteArray refsTinyPdf(int pages)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A6));
    // At 72 dots per inch one painter unit is one point, so the rectangle below is measured in
    // points on an A6 page of about 298 by 420.
    writer.setResolution(72);
    {
        // The inner scope ends the painter before the buffer is closed. Ending it writes the
        // closing part of the PDF, which would otherwise be lost.
        QPainter painter(&writer);
        for (int i = 0; i < pages; ++i) {
            // The writer already starts on a first page, so a new one is needed only between
            // pages. Calling it for every page would add a blank page in front.
            if (i > 0)
                writer.newPage();
            painter.fillRect(QRect(0, 0, 200, 150), Qt::black);
        }
    }
    buffer.close();
    return bytes;
}

TEST(BillPhotoRefsTest, PdfIsKnownByThePathOfTheReference)
{
    // The extension is looked for at the end of the path, ignoring case, surrounding spaces, the
    // query and the fragment. A PDF name that appears only in the query does not count, nor does
    // "pdf" without a dot.
    const struct
    {
        const char *reference;
        bool pdf;
    } cases[] = {
        {"https://files.example.com/a/Invoice.PDF?token=1#p2", true},
        {"https://files.example.com/a/invoice.pdf", true},
        {"https://files.example.com/download?name=invoice.pdf", false},
        {"  file:.images/scan.pdf  ", true},
        {"file:.images/scan.pdf.png", false},
        {"webdav://bills/2024/receipt.Pdf", true},
        {"scan.pdf?x=1", true},
        {"/home/user/scan.PDF", true},
        {"https://example.com/a b.pdf", true},
        {"https://example.com/photo.jpg", false},
        {"pdf", false},
        {"", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(isPdfReference(QString::fromUtf8(c.reference)), c.pdf) << c.reference;
}

TEST(BillPhotoRefsTest, OnlyWebAssetsAndTheStoreAreRead)
{
    const QString stored = writeTestFile(refsDocuments() + QStringLiteral("/.images/shot.png"));
    const QString outside = writeTestFile(testHomePath() + QStringLiteral("/outside.png"));
    // QFile::link fails if the name is taken, so a link left by an earlier run has to go first.
    QFile::remove(refsDocuments() + QStringLiteral("/.images/escape.png"));
    // The link's own path lies inside the store while its target lies outside, so comparing path
    // text would accept it. Only the resolved path shows the difference.
    ASSERT_TRUE(QFile::link(outside, refsDocuments() + QStringLiteral("/.images/escape.png")));

    const std::optional<ImageSource> web = billPhotoSource(QStringLiteral("https://example.com/p.jpg"));
    ASSERT_TRUE(web);
    EXPECT_EQ(web->kind, ImageSource::Kind::network);
    EXPECT_EQ(web->retries, 3);
    const std::optional<ImageSource> asset = billPhotoSource(QStringLiteral("assets/images/empty.png"));
    ASSERT_TRUE(asset);
    EXPECT_EQ(asset->kind, ImageSource::Kind::asset);
    const std::optional<ImageSource> local = billPhotoSource(QStringLiteral("file:.images/shot.png"));
    ASSERT_TRUE(local);
    EXPECT_EQ(local->kind, ImageSource::Kind::file);
    // The location is the canonical path, with links and dots resolved.
    EXPECT_EQ(local->location, QFileInfo(stored).canonicalFilePath());

    // A WebDAV photo goes to the WebDAV loader, which checks its path.
    const std::optional<ImageSource> webDav = billPhotoSource(QStringLiteral("webdav://.images/shot.png"));
    ASSERT_TRUE(webDav);
    EXPECT_EQ(webDav->kind, ImageSource::Kind::webDav);
    EXPECT_EQ(webDav->location, QStringLiteral(".images/shot.png"));

    // Even the stored file is refused when given as a bare absolute path; the store is reached
    // only through "file:" and a relative path. The rest climb out, follow the link, name an
    // outside file or are empty.
    const QString refused[] = {
        stored,
        outside,
        QStringLiteral("file:../../outside.png"),
        QStringLiteral("file:.images/../../outside.png"),
        QStringLiteral("file:.images/escape.png"),
        QStringLiteral("file:") + outside,
        QString(),
    };
    for (const QString &reference : refused)
        EXPECT_FALSE(billPhotoSource(reference)) << qPrintable(reference);
}

TEST(BillPhotoRefsTest, LocalPdfsResolveOnlyInsideTheStore)
{
    const QString stored = writeTestFile(refsDocuments() + QStringLiteral("/.images/scan.pdf"), refsTinyPdf(1));
    const QString outside = writeTestFile(testHomePath() + QStringLiteral("/outside.pdf"), refsTinyPdf(1));
    QFile::remove(refsDocuments() + QStringLiteral("/.images/escape.pdf"));
    ASSERT_TRUE(QFile::link(outside, refsDocuments() + QStringLiteral("/.images/escape.pdf")));

    EXPECT_EQ(awaitTask(resolvePdfFilePath(QStringLiteral("file:.images/scan.pdf"))),
              QFileInfo(stored).canonicalFilePath());
    // A WebDAV reference is also turned down here, although billPhotoSource accepts that scheme
    // for photos.
    const QString refused[] = {
        outside,
        QStringLiteral("file:../../outside.pdf"),
        QStringLiteral("file:.images/escape.pdf"),
        QStringLiteral("webdav://bills/scan.pdf"),
    };
    for (const QString &reference : refused)
        EXPECT_EQ(awaitTask(resolvePdfFilePath(reference)), std::nullopt) << qPrintable(reference);
}

TEST(BillPhotoRefsTest, WebPdfIsFetchedOnceIntoItsPreviewFile)
{
    FakeServer server;
    const QByteArray pdf = refsTinyPdf(2);
    server.reply(QStringLiteral("GET"), QStringLiteral("/files/bill.pdf"), FakeResponse {200, pdf, "application/pdf"});
    const QString reference = server.baseUrl() + QStringLiteral("/files/bill.pdf?v=1");
    // A preview from an earlier run would be reused and no request sent, so the count below would
    // be 0.
    QFile::remove(pdfPreviewPath(reference));

    const std::optional<QString> first = awaitTask(resolvePdfFilePath(reference));
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, pdfPreviewPath(reference));
    EXPECT_TRUE(QFileInfo(*first).fileName().startsWith(QStringLiteral("pdf_preview_")));
    EXPECT_EQ(QFileInfo(*first).absolutePath(), QDir(appTemporaryPath()).absolutePath());
    EXPECT_EQ(readTestFile(*first), pdf);
    // The second call must return the same path without asking the server, which the request count
    // of 1 confirms.
    EXPECT_EQ(awaitTask(resolvePdfFilePath(reference)), first);
    EXPECT_EQ(server.requestsTo(QStringLiteral("/files/bill.pdf")).size(), 1);

    const QList<QImage> pages = renderPdfPages(*first, 72);
    ASSERT_EQ(pages.size(), 2);
    for (const QImage &page : pages) {
        // One sample falls inside the bar and one near the bottom edge, below it. On a page of
        // about 298 by 420 they lie near (74, 52) and (149, 416). Checking both shows that the
        // page was drawn, and the right way up.
        EXPECT_EQ(QColor(page.pixel(page.width() / 4, page.height() / 8)), QColor(Qt::black));
        EXPECT_EQ(QColor(page.pixel(page.width() / 2, page.height() - 4)), QColor(Qt::white));
    }
    QFile::remove(*first);
}

TEST(BillPhotoRefsTest, AnInterruptedFetchLeavesNoPreviewToReuse)
{
    FakeServer server;
    const QByteArray pdf = refsTinyPdf(1);
    FakeResponse cut {200, pdf, "application/pdf"};
    // Only half the body is sent, so the transfer ends early even though the status is 200.
    cut.sendOnly = pdf.size() / 2;
    server.reply(QStringLiteral("GET"), QStringLiteral("/cut.pdf"), cut);
    server.reply(QStringLiteral("GET"), QStringLiteral("/gone.pdf"), FakeResponse {404, "gone", "text/plain"});
    for (const QString &path : {QStringLiteral("/cut.pdf"), QStringLiteral("/gone.pdf")}) {
        const QString reference = server.baseUrl() + path;
        QFile::remove(pdfPreviewPath(reference));
        EXPECT_EQ(awaitTask(resolvePdfFilePath(reference)), std::nullopt) << qPrintable(path);
        EXPECT_FALSE(QFileInfo::exists(pdfPreviewPath(reference))) << qPrintable(path);
        // A second attempt must go to the server again. Had the first left a file, this call would
        // return it and the count would stay at 1.
        EXPECT_EQ(awaitTask(resolvePdfFilePath(reference)), std::nullopt) << qPrintable(path);
        EXPECT_EQ(server.requestsTo(path).size(), 2) << "tried afresh: " << qPrintable(path);
        // Nor a part-written file beside it.
        const QString name = QFileInfo(pdfPreviewPath(reference)).fileName();
        // The pattern matches the preview name with any suffix, and the filters include hidden and
        // system entries, so a temporary file next to the preview is found too.
        const QStringList left
            = QDir(appTemporaryPath()).entryList({name + QLatin1Char('*')}, QDir::Files | QDir::Hidden | QDir::System);
        EXPECT_TRUE(left.isEmpty()) << qPrintable(left.join(QLatin1Char(',')));
    }
}

TEST(BillPhotoRefsTest, NoPagesForWhatIsNoPdf)
{
    // The name ends in .pdf but the content doesn't match, so the renderer has to judge the
    // content. Both this and a missing file give an empty list.
    const QString notPdf = writeTestFile(refsDocuments() + QStringLiteral("/.images/fake.pdf"), "not a pdf");
    EXPECT_TRUE(renderPdfPages(notPdf, 72).isEmpty());
    EXPECT_TRUE(renderPdfPages(refsDocuments() + QStringLiteral("/.images/missing.pdf"), 72).isEmpty());
}

} // namespace
