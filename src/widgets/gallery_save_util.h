#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

enum class GallerySaveStatus { success, cancelled, failed };

struct GallerySaveResult
{
    GallerySaveStatus status = GallerySaveStatus::failed;
    std::optional<QString> path; // the written file, for success only
};

// Saves pictures the user chose or downloaded into a folder the user picks.
class GallerySaveUtil
{
public:
    // Asks for a folder (with a translated title); none when dismissed.
    using FolderChooser = std::function<QCoro::Task<std::optional<QString>>(QString title)>;
    // The desktop folder dialog unless a test or platform sets another.
    static void setFolderChooser(FolderChooser chooser);

    // Never fails: every problem becomes `failed` or `cancelled`. A name
    // already taken in the folder gets a counter, so no earlier picture is
    // replaced.
    static QCoro::Task<GallerySaveResult> saveImageBytes(QByteArray bytes,
                                                         QString desktopFileNamePrefix = QStringLiteral("pimo_image"),
                                                         std::optional<QString> sourceUrl = std::nullopt);
    // The bytes of a status-200 answer, none on anything else.
    static QCoro::Task<std::optional<QByteArray>>
    downloadImageBytes(QString url, std::optional<QMap<QString, QString>> queryParameters = std::nullopt);
    // The source text of the toast that reports `result` (the path itself
    // is shown untranslated after "已保存到: ").
    static QString saveResultFeedbackText(const GallerySaveResult &result);
    // Tells the user how a save ended, as a toast.
    static void showSaveResultFeedback(const GallerySaveResult &result);

    // "png", "jpg", "webp", "gif", "bmp" or "heic" by the first ".<ext>" the
    // lower-cased address contains, in that order; "png" otherwise.
    static QString imageExtFromUrl(const std::optional<QString> &url);
};
