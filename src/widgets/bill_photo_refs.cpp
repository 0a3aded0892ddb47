/*
 * Sorts photo references by their prefix, maps them to image sources, and turns PDF references
 * into local files and page images. Whether a reference is a PDF is judged separately, by its file
 * name. For a remote PDF the coroutine returns the preview file if it is there and downloads into
 * it otherwise; the path it yields can go straight to renderPdfPages().
 */
#include "widgets/bill_photo_refs.h"

#include "common/app_folders.h"
#include "common/digests.h"
#include "common/file_logger.h"
#include "common/file_util.h"
#include "common/http_fetch.h"
#include "common/private_files.h"
#include "widgets/image_loader.h"

#include <QFileInfo>
#include <QSaveFile>
#include <QNetworkRequest>
#include <QUrl>

#include <poppler-qt6.h>

namespace {

// Web pictures of bills are retried a few times: uploads can lag behind
// the record that names them.
constexpr int kBillPhotoRetries = 3;
constexpr int kBillPdfTimeoutMs = 60'000;

// The prefix covers both http and https, and the comparison is case-sensitive.
bool isWebPhotoReference(const QString &reference)
{
    return reference.startsWith(QLatin1String("http"));
}

bool isWebDavPhotoReference(const QString &reference)
{
    return reference.startsWith(QLatin1String("webdav://"));
}

} // namespace

bool isPdfReference(const QString &reference)
{
    const QString trimmed = reference.trimmed();
    // A name such as a.PDF?v=2 is judged by its path, a.PDF, and so counts. Strict parsing refuses
    // text with, for instance, a raw space, which is then tested whole.
    const QUrl url(trimmed, QUrl::StrictMode);
    const QString path = url.isValid() ? url.path() : trimmed;
    return path.toLower().endsWith(QLatin1String(".pdf"));
}

bool isRemotePhotoReference(const QString &reference)
{
    return isWebPhotoReference(reference) || isWebDavPhotoReference(reference);
}

std::optional<ImageSource> billPhotoSource(const QString &reference)
{
    if (isWebPhotoReference(reference))
        return AppNetworkImageProvider::source(reference, kBillPhotoRetries);
    // mid(9) drops the nine characters of the scheme prefix and leaves the path on the server.
    if (isWebDavPhotoReference(reference))
        return ImageSource {ImageSource::Kind::webDav, reference.mid(9)};
    if (reference.startsWith(QLatin1String("assets")))
        return ImageSource {ImageSource::Kind::asset, reference};
    // The last resort: text with none of the prefixes above yields a source only if the local
    // lookup accepts it.
    if (const std::optional<QString> file = FileUtil::localImageFile(reference))
        return ImageSource {ImageSource::Kind::file, *file};
    return std::nullopt;
}

// The same reference gives the same path each time, which is what lets a later call find the
// earlier download.
QString pdfPreviewPath(const QString &reference)
{
    return appTemporaryPath() + QStringLiteral("/pdf_preview_") + generateMD5(reference) + QStringLiteral(".pdf");
}

// Takes the reference by value because the coroutine reads it after suspending, when a caller's
// string may be gone.
QCoro::Task<std::optional<QString>> resolvePdfFilePath(QString reference)
{
    if (isWebPhotoReference(reference)) {
        const QString path = pdfPreviewPath(reference);
        // isFile() follows links, so the separate link test is needed to turn away a link that
        // points at a regular file.
        if (QFileInfo(path).isFile() && !QFileInfo(path).isSymLink())
            co_return path;
        if (!makePrivatePath(appTemporaryPath()))
            co_return std::nullopt;
        QNetworkRequest request {QUrl(reference)};
        request.setTransferTimeout(kBillPdfTimeoutMs);
        const HttpAnswer answer = co_await downloadToFile(request, path);
        // A 200 status can still come with an error, such as a transfer that broke off midway, so
        // both are checked.
        if (answer.status != 200 || !answer.errorString.isEmpty()) {
            logInfo(QStringLiteral("pdf attachment not fetched: %1").arg(answer.errorString),
                    QStringLiteral("BillPhoto"));
            co_return std::nullopt;
        }
        if (!QFileInfo(path).isFile())
            co_return std::nullopt;
        co_return path;
    }
    if (isWebDavPhotoReference(reference)) {
        const QString path = pdfPreviewPath(reference);
        if (QFileInfo(path).isFile() && !QFileInfo(path).isSymLink())
            co_return path;
        if (!makePrivatePath(appTemporaryPath()))
            co_return std::nullopt;
        const std::optional<QByteArray> bytes = co_await ImageLoader::downloadWebDav(reference.mid(9));
        if (!bytes) {
            logInfo(QStringLiteral("pdf attachment not fetched from WebDAV"), QStringLiteral("BillPhoto"));
            co_return std::nullopt;
        }
        QSaveFile out(path);
        // QSaveFile writes to a temporary file and renames it in commit(). If opening, writing or
        // committing fails, the preview path gets no partial file that a later call would take for
        // a finished one.
        if (!out.open(QIODevice::WriteOnly) || out.write(*bytes) != bytes->size() || !out.commit())
            co_return std::nullopt;
        co_return path;
    }
    co_return FileUtil::localImageFile(reference);
}

QList<QImage> renderPdfPages(const QString &path, double dotsPerInch)
{
    QList<QImage> pages;
    const std::unique_ptr<Poppler::Document> document = Poppler::Document::load(path);
    // A locked document needs a password, so it yields no pages, like a file that cannot be
    // loaded.
    if (!document || document->isLocked())
        return pages;
    document->setRenderHint(Poppler::Document::Antialiasing);
    document->setRenderHint(Poppler::Document::TextAntialiasing);
    for (int i = 0; i < document->numPages(); ++i) {
        const std::unique_ptr<Poppler::Page> page = document->page(i);
        // Pages that cannot be loaded or drawn are skipped, so a position in the result may differ
        // from the page number.
        if (!page)
            continue;
        // PDF sizes are in points, 72 to the inch: at 144 dots per inch, a page of 595 by 842
        // points becomes about 1190 by 1684 pixels.
        QImage image = page->renderToImage(dotsPerInch, dotsPerInch);
        if (!image.isNull())
            pages.append(std::move(image));
    }
    return pages;
}
