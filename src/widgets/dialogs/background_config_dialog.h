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

// After the caller stored `stored`, deletes the cloud picture of `previous`
// that it no longer uses (a replaced, cleared or reset picture); nothing for
// an unchanged one. Only the signed-in user's own addresses are deleted.
void deleteReplacedBackgroundPicture(const BackgroundConfig &previous, const BackgroundConfig &stored);

// The preview's size in `availableWidth`: 120 high and as wide as there is
// room; with a ratio above 0, 120 × ratio wide when that fits, else as wide
// as there is room and that width ÷ ratio high.
QSizeF backgroundPreviewSize(double availableWidth, double aspectRatio);

// The background editor: a live preview, the picture, the background colour
// (its alpha is also the picture's opacity), the text colour and the text
// shadow. Confirming uploads a picture picked here (compressed as `upload`
// says) and closes with the new setting; a failed upload keeps the dialog
// open with the user's choices.
class BackgroundConfigDialogContent : public QWidget
{
    Q_OBJECT
public:
    BackgroundConfigDialogContent(BackgroundConfig config, BackgroundUploadConfig upload, double aspectRatio,
                                  QWidget *parent = nullptr);

    // The setting as edited so far (a picked picture not in it yet).
    const BackgroundConfig &config() const { return config_; }
    const BackgroundConfig &original() const { return original_; }
    // The picture picked in this dialog and not yet uploaded, if any.
    const std::optional<QString> &pickedFile() const { return pickedFile_; }
    double aspectRatio() const { return aspectRatio_; }

    // What the rows do, for the keyboard and the tests.
    QCoro::Task<> pickPicture();
    QCoro::Task<> pickBackgroundColor();
    QCoro::Task<> pickTextColor();
    // Takes a picker's answer: a file this run made, or a web address.
    void setPickedPicture(const QString &answer);
    void clearPicture();
    void setBackgroundColor(const std::optional<QColor> &color);
    void setTextColor(const std::optional<QColor> &color);
    void setShadow(bool shadow);
    // The setting to close with, the picked picture uploaded; none when the
    // upload failed (told by a toast).
    QCoro::Task<std::optional<BackgroundConfig>> finish();
    // "确 定": finishes and closes with the setting.
    QCoro::Task<> save();
    // Asks first; on confirmation closes with an empty setting.
    QCoro::Task<> resetTap();

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void refresh();

    BackgroundConfig original_;
    BackgroundConfig config_;
    BackgroundUploadConfig upload_;
    double aspectRatio_;
    std::optional<QString> pickedFile_;
    QWidget *preview_ = nullptr;
    QList<QWidget *> trailing_;
    ZyCupertinoSwitch *shadowSwitch_ = nullptr;
    bool saving_ = false;
};

// Opens the editor over `context` (at most 0.618 of the window wide, a click
// outside closes it); the confirmed setting, none when dismissed.
// `aspectRatio` (0: none) shapes the preview and the picture's crop.
QCoro::Task<std::optional<BackgroundConfig>> showBackgroundConfigDialog(QWidget *context, BackgroundConfig config,
                                                                        BackgroundUploadConfig upload,
                                                                        double aspectRatio);
