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

// Saves pictures the user chose or downloaded where the user says.
class GallerySaveUtil
{
public:
    // Asks where the picture goes (the untranslated title, the proposed
    // file name); none when dismissed.
    using LocationChooser = std::function<QCoro::Task<std::optional<QString>>(QString title, QString suggestedName)>;
    // The desktop save dialog unless a test or platform sets another.
    static void setLocationChooser(LocationChooser chooser);

    // Never fails: every problem becomes `failed` or `cancelled`. The file is
    // written whole or not at all.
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
