/*
 * Carries a picture from its bytes to a file the user picks, and reports how that ended.
 * `saveImageBytes` proposes a name, awaits the process-wide location chooser and writes the file;
 * its result then goes to `showSaveResultFeedback`. `downloadImageBytes` is a separate step that
 * can supply the bytes beforehand.
 */
#include "widgets/gallery_save_util.h"

#include "widgets/user_file_save.h"

#include "common/translation_service.h"
#include "common/toast.h"

#include "common/file_logger.h"
#include "common/http_fetch.h"

#include <QDateTime>
#include <QDir>

#include <QFileInfo>
#include <QSaveFile>
#include <QUrlQuery>

namespace {

constexpr int kDownloadTimeoutMs = 30000;

// The static is built on first use and returned by reference, so assigning through it replaces the
// chooser for later saves in the whole process.
GallerySaveUtil::LocationChooser &locationChooser()
{
    static GallerySaveUtil::LocationChooser chooser
        = [](QString title, QString suggestedName) -> QCoro::Task<std::optional<QString>> {
        FileDialogOptions options;
        options.title = translate(title);
        options.suggestedName = suggestedName;
        const QString extension = QFileInfo(suggestedName).suffix();
        co_return co_await UserFileSave::askLocation(std::move(options), extension);
    };
    return chooser;
}

} // namespace

void GallerySaveUtil::setLocationChooser(LocationChooser chooser)
{
    locationChooser() = std::move(chooser);
}

QString GallerySaveUtil::imageExtFromUrl(const std::optional<QString> &url)
{
    if (!url || url->isEmpty())
        return QStringLiteral("png");
    const QString lower = url->toLower();
    // The order of this list decides, not the position in the address: "a.webp?from=b.png" gives
    // "png". A ".jpeg" address gives "jpg".
    for (const char *extension : {"png", "jpg", "jpeg", "webp", "gif", "bmp", "heic"}) {
        if (lower.contains(QLatin1Char('.') + QLatin1String(extension)))
            return qstrcmp(extension, "jpeg") == 0 ? QStringLiteral("jpg") : QString::fromLatin1(extension);
    }
    return QStringLiteral("png");
}

// The arguments are taken by value because the coroutine still needs them after it has been
// suspended for the dialog.
QCoro::Task<GallerySaveResult> GallerySaveUtil::saveImageBytes(QByteArray bytes, QString desktopFileNamePrefix,
                                                               std::optional<QString> sourceUrl)
{
    const QString extension = imageExtFromUrl(sourceUrl);
    // With the default prefix this gives a name like "pimo_image_1700000000000.png"; the
    // milliseconds keep successive proposals apart.
    const QString suggested = desktopFileNamePrefix + QLatin1Char('_')
        + QString::number(QDateTime::currentMSecsSinceEpoch()) + QLatin1Char('.') + extension;
    std::optional<QString> chosen;
    try {
        chosen = co_await locationChooser()(QStringLiteral("选择保存位置"), suggested);
    } catch (const std::exception &error) {
        logError(QStringLiteral("saveImageBytes"), error);
        co_return GallerySaveResult {GallerySaveStatus::failed, std::nullopt};
    }
    // An empty path counts as a dismissal, just like none.
    if (!chosen || chosen->isEmpty())
        co_return GallerySaveResult {GallerySaveStatus::cancelled, std::nullopt};
    const QString path = *chosen;
    QSaveFile file(path);
    // The chain stops at the first failure, a short write included. QSaveFile replaces the target
    // only in `commit`, so a failure before it leaves an existing file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        logError(QStringLiteral("saveImageBytes"), file.errorString());
        co_return GallerySaveResult {GallerySaveStatus::failed, std::nullopt};
    }
    co_return GallerySaveResult {GallerySaveStatus::success, path};
}

QCoro::Task<std::optional<QByteArray>>
GallerySaveUtil::downloadImageBytes(QString url, std::optional<QMap<QString, QString>> queryParameters)
{
    QUrl address(url);
    if (queryParameters && !queryParameters->isEmpty()) {
        // Starts from the address's own query, so its items stay and the parameters are appended
        // after them.
        QUrlQuery query(address);
        // Encoding the value first keeps its separators from splitting the query: "a&b" goes in as
        // "a%26b".
        for (auto it = queryParameters->cbegin(); it != queryParameters->cend(); ++it)
            query.addQueryItem(it.key(), QString::fromLatin1(QUrl::toPercentEncoding(it.value())));
        address.setQuery(query);
    }
    QNetworkRequest request(address);
    request.setTransferTimeout(kDownloadTimeoutMs);
    const HttpAnswer answer = co_await fetchOnce(request);
    if (answer.status != 200)
        co_return std::nullopt;
    co_return answer.body;
}

QString GallerySaveUtil::saveResultFeedbackText(const GallerySaveResult &result)
{
    switch (result.status) {
    case GallerySaveStatus::success:
        // Success without a path is worded as saved to the album.
        return result.path && !result.path->isEmpty() ? translate(QStringLiteral("已保存到: ")) + *result.path
                                                      : translate(QStringLiteral("已保存至相册"));
    case GallerySaveStatus::cancelled:
        return translate(QStringLiteral("操作已取消"));
    case GallerySaveStatus::failed:
        break;
    }
    return translate(QStringLiteral("保存失败"));
}

void GallerySaveUtil::showSaveResultFeedback(const GallerySaveResult &result)
{
    // A picture written to a folder can be shown there.
    if (result.status == GallerySaveStatus::success && result.path && !result.path->isEmpty()) {
        UserFileSave::showSaved(*result.path);
        return;
    }
    showToast(saveResultFeedbackText(result));
}
