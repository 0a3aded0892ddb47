#pragma once

#include "common/image_source.h"
#include "core/beans/profile/background_config.h"
#include "widgets/background_upload_config.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class ZyCupertinoSwitch;

// The text style a background asks for: its text colour (none: the page's
// own) and a soft shadow when it turns the shadow on.
struct BackgroundTextStyle
{
    std::optional<QColor> color;
    bool shadow = false;

    static BackgroundTextStyle of(const std::optional<BackgroundConfig> &config);
};

// The storage form of a background: its JSON text.
QString backgroundToStorage(const BackgroundConfig &config);
// Nothing set at all: no picture, no colours, no shadow.
bool isEmptyBackground(const BackgroundConfig &config);

// Where a background picture may be drawn from. Backgrounds arrive with
// restored backups, the synced profile and the server, so a reference is
// data: only a web address with a host, or a "file:" reference that stays
// inside the local picture store, names a picture; anything else (a bare
// path, a packaged asset, a WebDAV path) names none.
std::optional<ImageSource> backgroundPictureSource(const std::optional<QString> &reference);

// The background editor: a picture, a text colour and the text shadow.
// Saving uploads a picture newly picked here (compressed as `upload` says)
// and gives the new setting; a failed upload keeps the dialog open.
class BackgroundConfigDialogContent : public QWidget
{
    Q_OBJECT
public:
    BackgroundConfigDialogContent(BackgroundConfig config, BackgroundUploadConfig upload, double aspectRatio,
                                  QWidget *parent = nullptr);

    const BackgroundConfig &config() const { return config_; }
    // The picture picked in this dialog and not yet uploaded, if any.
    const std::optional<QString> &pickedFile() const { return pickedFile_; }

    // What the controls do, for the keyboard and the tests.
    QCoro::Task<> pickPicture();
    // Takes a picture file as if picked; only files this run made count.
    void setPickedFile(const QString &path);
    void clearPicture();
    void setTextColor(const std::optional<QColor> &color);
    void setShadow(bool shadow);
    void clearAll();
    // The setting to save, the picked picture uploaded; none when the upload
    // failed (told by a toast).
    QCoro::Task<std::optional<BackgroundConfig>> finish();

    // The swatches offered for the text colour (none first).
    static QList<std::optional<QColor>> textColors();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();

    BackgroundConfig config_;
    BackgroundUploadConfig upload_;
    double aspectRatio_;
    std::optional<QString> pickedFile_;
    QWidget *preview_ = nullptr;
    QLabel *previewText_ = nullptr;
    ZyCupertinoSwitch *shadowSwitch_ = nullptr;
    bool saving_ = false;
};

// Opens the editor over `context` (400 wide); the saved setting, none when
// dismissed. `aspectRatio` shapes the preview (0: none given, 2 : 1).
QCoro::Task<std::optional<BackgroundConfig>> showBackgroundConfigDialog(QWidget *context, BackgroundConfig config,
                                                                        BackgroundUploadConfig upload,
                                                                        double aspectRatio);
