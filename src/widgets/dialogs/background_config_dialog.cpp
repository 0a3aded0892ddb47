/*
 * Lets the user edit the picture, colours and text shadow of a background, with a live preview,
 * and answers with the edited settings. Two fields hold the working state: config_, and
 * pickedFile_, a local picture not yet uploaded, which wins over config_.bg while set. The setters
 * change these fields and call refresh(), and the preview and row thumbnails read them back at
 * paint time. Confirming runs save(), which waits for finish() to upload a picked file and then
 * closes the dialog with the settings as JSON text. showBackgroundConfigDialog() opens the dialog
 * and parses that text back.
 */
#include "widgets/dialogs/background_config_dialog.h"

#include "app/app_theme.h"
#include "app/zy_context_extensions.h"
#include "common/file_logger.h"
#include "common/file_util.h"
#include "common/own_image_files.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/controllers/cash_screens.h"
#include "widgets/app_icons.h"
#include "widgets/checkerboard.h"
#include "widgets/dialogs/dialog_parts.h"
#include "widgets/dialogs/standard_dialogs.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/image_loader.h"
#include "widgets/my_list_tile.h"
#include "widgets/page_kit/painted_pane.h"
#include "widgets/picker_image.h"
#include "widgets/place_theme.h"
#include "widgets/sheet/color_picker_sheet.h"
#include "widgets/zy_bottom_actions.h"
#include "widgets/zy_cupertino_button.h"
#include "widgets/zy_cupertino_switch.h"
#include "widgets/zy_icon_button.h"

#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QUrl>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

#include <cmath>
#include <memory>

namespace {

// The dialog takes this share of the window's width, capped at 400: a window 600 wide gives 370.8,
// one 800 wide gives 400.
constexpr double kBackgroundDialogShare = 0.618;
constexpr double kBackgroundDialogRadius = 16;
constexpr double kBackgroundPreviewHeight = 120;
constexpr double kBackgroundPreviewMargin = 10;

// The preview: the box as the page will show it, with the five samples.
class BackgroundPreview : public QWidget
{
public:
    // The owner is read through a plain pointer at every paint, so it must outlive the preview;
    // the dialog ensures this by being its parent. The starting height, 120 + 2 × 10 = 140, holds
    // until the first resize.
    explicit BackgroundPreview(const BackgroundConfigDialogContent *owner)
        : owner_(owner)
    {
        setObjectName(QStringLiteral("BackgroundConfigPreview"));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFixedHeight(int(kBackgroundPreviewHeight) + 2 * int(kBackgroundPreviewMargin));
        // The signal's arguments are ignored, so the preview repaints after any picture finishes
        // loading, not only its own. Without this a picture that was not ready at the first paint
        // would stay missing.
        connect(&ImageLoader::instance(), &ImageLoader::imageReady, this, [this] { update(); });
    }

    // Where the preview box lies in the view.
    QRectF boxRect() const
    {
        // A view 320 wide leaves 300 for the box. At ratio 2 the box is 240 × 120 and starts at x
        // = (320 - 240) / 2 = 40.
        const double available = width() - 2 * kBackgroundPreviewMargin;
        const QSizeF size = backgroundPreviewSize(available, owner_->aspectRatio());
        return QRectF((width() - size.width()) / 2, kBackgroundPreviewMargin, size.width(), size.height());
    }

    // Fits the height to the box for the present width: 320 wide at ratio 4 gives a box 300 × 75
    // and a height of 95. The box depends on the width alone, so the resize caused by the new
    // height computes the same height again and the chain ends.
    void refit()
    {
        setFixedHeight(int(std::ceil(boxRect().height() + 2 * kBackgroundPreviewMargin)));
        update();
    }

protected:
    void resizeEvent(QResizeEvent *) override { refit(); }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const BackgroundConfig &config = owner_->config();
        const QRectF box = boxRect();
        // An unset colour counts as opaque, so a picture without a colour is painted at full
        // strength and no checkerboard appears.
        const bool translucent = config.bgColor && config.bgColor->alpha() < 255;
        if (translucent)
            paintCheckerboard(painter, QRectF(rect()), CheckerboardColors::slate());
        // The soft shadow: black at 8 %, two down, blurred over ten; only
        // around the box, so a see-through box shows the checkerboard true.
        QPainterPath outside;
        outside.addRect(QRectF(rect()));
        QPainterPath boxPath;
        boxPath.addRoundedRect(box, 10, 10);
        painter.save();
        painter.setClipPath(outside.subtracted(boxPath));
        // Five nested shapes of alpha 4 add up towards the box: all five overlap at its edge,
        // about 20 of 255 or 8 %, and only the largest reaches the outer rim.
        for (int step = 5; step >= 1; --step) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(0, 0, 0, 4));
            painter.drawRoundedRect(box.translated(0, 2).adjusted(-step, -step, step, step), 10 + step, 10 + step);
        }
        painter.restore();
        // The picture, the fill and the samples all stay inside the rounded corners. The save and
        // restore pairs keep this clip and the shadow's apart.
        QPainterPath clip;
        clip.addRoundedRect(box, 10, 10);
        painter.save();
        painter.setClipPath(clip);
        // The picked file comes before the stored reference, because config_.bg may still name the
        // earlier picture until the upload succeeds.
        std::optional<ImageSource> source;
        if (owner_->pickedFile())
            source = ImageSource {ImageSource::Kind::file, *owner_->pickedFile()};
        else
            source = backgroundPictureSource(config.bg);
        if (source) {
            // The colour's alpha is the picture's opacity; the colour itself
            // is not painted under a picture.
            painter.setOpacity(translucent ? config.bgColor->alpha() / 255.0 : 1.0);
            ImageLoader::instance().paint(painter, box, *source, ImageFit::cover);
            // The opacity has to be back at 1 before the samples are drawn, or the text would fade
            // with the picture.
            painter.setOpacity(1);
        } else {
            // Without a picture the colour is blended over the checkerboard by its own alpha; with
            // no colour either, the theme's card colour fills the box.
            painter.fillRect(box, config.bgColor.value_or(standardThemeAt(this).card));
        }
        QFont font = this->font();
        font.setPointSizeF(11);
        font.setWeight(QFont::DemiBold);
        painter.setFont(font);
        const QRectF inner = box.adjusted(10, 10, -10, -10);
        const BackgroundTextStyle style = BackgroundTextStyle::of(config);
        const QColor ink = style.color.value_or(ZyContextExtensions::color87(this));
        QColor shade = ZyContextExtensions::color87(this);
        shade.setAlphaF(0.38);
        const struct
        {
            const char *text;
            Qt::Alignment align;
        } samples[] = {{"左上角", Qt::AlignLeft | Qt::AlignTop},
                       {"左下角", Qt::AlignLeft | Qt::AlignBottom},
                       {"右上角", Qt::AlignRight | Qt::AlignTop},
                       {"右下角", Qt::AlignRight | Qt::AlignBottom},
                       {"中间", Qt::AlignCenter}};
        for (const auto &sample : samples) {
            const QString text = translate(QString::fromUtf8(sample.text));
            // The shade goes first and one pixel lower, so the text itself covers it and only the
            // lower edge shows.
            if (style.shadow) {
                painter.setPen(shade);
                painter.drawText(inner.translated(0, 1), int(sample.align), text);
            }
            painter.setPen(ink);
            painter.drawText(inner, int(sample.align), text);
        }
        painter.restore();
    }

private:
    const BackgroundConfigDialogContent *owner_;
};

// What a row shows at its right: a 30 × 30 thumbnail of the picture or a
// swatch of a colour (on the checkerboard when see-through); nothing unset.
class BackgroundRowTrailing : public QWidget
{
public:
    using Read = std::function<std::pair<std::optional<ImageSource>, std::optional<QColor>>()>;
    // The values are asked for at each paint rather than stored, so after a change an update() is
    // enough to show the new state.
    explicit BackgroundRowTrailing(Read read)
        : read_(std::move(read))
    {
        setFixedSize(30, 30);
        // Clicks on the thumbnail pass through to the row beneath, which opens the picker.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        connect(&ImageLoader::instance(), &ImageLoader::imageReady, this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const auto [picture, color] = read_();
        if (!picture && !color)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Half a pixel in on each side, the one-pixel border falls on whole pixels and stays
        // inside the 30 × 30 widget.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath clip;
        clip.addRoundedRect(box, 6, 6);
        painter.setClipPath(clip);
        if (picture) {
            ImageLoader::instance().paint(painter, box, *picture, ImageFit::cover);
        } else {
            if (color->alpha() < 255)
                paintCheckerboard(painter, box, CheckerboardColors::slate());
            painter.fillRect(box, *color);
        }
        // The border runs along the clip's own edge, so the clip is lifted first; otherwise its
        // outer half would be cut off.
        painter.setClipping(false);
        painter.setPen(QPen(ZyContextExtensions::color12(this), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box, 6, 6);
    }

private:
    Read read_;
};

// The picker's answer as a picture: a file this run made, or an address.
bool isBackgroundAddress(const QString &reference)
{
    // The prefix "http" covers https as well. What matches is kept as a reference and never read
    // as a local file.
    return reference.startsWith(QLatin1String("http")) || reference.startsWith(QLatin1String("webdav://"));
}

} // namespace

// No settings give the default style. The colour stays optional, so the painter can fall back to
// the theme's text colour.
BackgroundTextStyle BackgroundTextStyle::of(const std::optional<BackgroundConfig> &config)
{
    if (!config)
        return {};
    return {config->color, config->shadow.value_or(false)};
}

// Compact JSON, the same text the dialog closes with and BackgroundConfig::fromStorage() reads
// back.
QString backgroundToStorage(const BackgroundConfig &config)
{
    return QString::fromStdString(config.toJson().dump());
}

// Unset and empty count alike for the picture, and so do unset and false for the shadow. Settings
// that went through finish() always carry a definite shadow, so a plain check for a set value
// would not do.
bool isEmptyBackground(const BackgroundConfig &config)
{
    return (!config.bg || config.bg->isEmpty()) && !config.bgColor && !config.color && !config.shadow.value_or(false);
}

// Gives a source for web addresses with a host and for local references that resolve to a file.
// Anything else gives none, and the preview then paints the colour instead.
std::optional<ImageSource> backgroundPictureSource(const std::optional<QString> &reference)
{
    if (!reference || reference->isEmpty())
        return std::nullopt;
    const QUrl url(*reference);
    const QString scheme = url.scheme().toLower();
    if ((scheme == QLatin1String("https") || scheme == QLatin1String("http")) && !url.host().isEmpty())
        return ImageSource {ImageSource::Kind::network, *reference};
    if (reference->startsWith(QLatin1String(FileUtil::kLocalImagePrefix))) {
        if (const std::optional<QString> file = FileUtil::localImageFile(*reference))
            return ImageSource {ImageSource::Kind::file, *file};
    }
    return std::nullopt;
}

// Deletes the earlier picture only when it is an address and the stored settings no longer use it.
// Changing just a colour keeps the same address and so keeps the picture; local references are
// left alone.
void deleteReplacedBackgroundPicture(const BackgroundConfig &previous, const BackgroundConfig &stored)
{
    const QString old = previous.bg.value_or(QString());
    if (old.isEmpty() || old == stored.bg.value_or(QString()) || !isBackgroundAddress(old))
        return;
    deleteCashImage(old);
}

// Tries the full height of 120 first and shrinks to the width only when the box would be too wide.
// With 300 available, ratio 2 gives 240 × 120, and ratio 4 would need 480, so it gives 300 × 75. A
// ratio of 0 or less means no fixed shape and gives 300 × 120.
QSizeF backgroundPreviewSize(double availableWidth, double aspectRatio)
{
    const double available = std::max(0.0, availableWidth);
    if (aspectRatio <= 0)
        return QSizeF(available, kBackgroundPreviewHeight);
    if (kBackgroundPreviewHeight * aspectRatio <= available)
        return QSizeF(kBackgroundPreviewHeight * aspectRatio, kBackgroundPreviewHeight);
    return QSizeF(available, available / aspectRatio);
}

// Builds the column from top to bottom: close button, preview, the picture and colour card, the
// text card, and the bottom bar. original_ copies the settings while config_ takes them by move,
// so original_ has to be initialised first, and members initialise in the order of their
// declaration.
BackgroundConfigDialogContent::BackgroundConfigDialogContent(BackgroundConfig config, BackgroundUploadConfig upload,
                                                             double aspectRatio, QWidget *parent)
    : QWidget(parent)
    , original_(config)
    , config_(std::move(config))
    , upload_(std::move(upload))
    , aspectRatio_(aspectRatio)
{
    setObjectName(QStringLiteral("BackgroundConfigDialog"));
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    // The button and row callbacks hold this guarded pointer and check it, so a call that arrives
    // after the dialog is gone does nothing.
    QPointer<BackgroundConfigDialogContent> self(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 10, 16, 16);
    column->setSpacing(10);

    auto *header = new QHBoxLayout;
    header->addStretch(1);
    auto *close = new RoundIconButton(AppIcon::close, 28, 16, [self] {
        if (self)
            closeZyDialog(self);
    });
    close->setObjectName(QStringLiteral("BackgroundConfigClose"));
    close->setToolTip(translate(QStringLiteral("关闭")));
    header->addWidget(close);
    column->addLayout(header);

    preview_ = new BackgroundPreview(this);
    column->addWidget(preview_);

    const auto card = [](const QList<QWidget *> &rows) {
        auto *body = new QWidget;
        auto *list = new QVBoxLayout(body);
        list->setContentsMargins(0, 0, 0, 0);
        list->setSpacing(0);
        for (QWidget *row : rows)
            list->addWidget(row);
        return dialogCard(body, &StandardThemeData::card, 10, QMargins());
    };
    const auto row = [](const QString &title, const QString &subtitle, QWidget *trailing,
                            std::function<void()> onTap, const QString &name) {
        MyListTileOptions options;
        options.title = title;
        options.subtitle = subtitle;
        options.trailing = trailing;
        options.onTap = std::move(onTap);
        options.margin = QMargins();
        auto *tile = new MyListTile(options);
        tile->setObjectName(name);
        return tile;
    };
    // Shows the picture by the same rule as the preview: the picked file first, then the stored
    // reference. These readers capture the dialog itself, which works because the thumbnails are
    // its descendants.
    auto *pictureTrailing = new BackgroundRowTrailing([this] {
        std::optional<ImageSource> source;
        if (pickedFile_)
            source = ImageSource {ImageSource::Kind::file, *pickedFile_};
        else
            source = backgroundPictureSource(config_.bg);
        return std::pair<std::optional<ImageSource>, std::optional<QColor>> {source, std::nullopt};
    });
    auto *colorTrailing = new BackgroundRowTrailing([this] {
        return std::pair<std::optional<ImageSource>, std::optional<QColor>> {std::nullopt, config_.bgColor};
    });
    auto *textTrailing = new BackgroundRowTrailing([this] {
        return std::pair<std::optional<ImageSource>, std::optional<QColor>> {std::nullopt, config_.color};
    });
    // refresh() repaints exactly these, so a new thumbnail that depends on config_ must be added
    // here.
    trailing_ = {pictureTrailing, colorTrailing, textTrailing};
    column->addWidget(card({
        row(translate(QStringLiteral("背景图")), translate(QStringLiteral("如需透明效果，可通过背景色透明度来实现")),
            pictureTrailing,
            [self] {
                if (self)
                    self->pickPicture();
            },
            QStringLiteral("BackgroundConfigPicture")),
        row(translate(QStringLiteral("背景色")),
            translate(QStringLiteral("设置背景图后背景色不再生效，但透明度设置仍然有效")), colorTrailing,
            [self] {
                if (self)
                    self->pickBackgroundColor();
            },
            QStringLiteral("BackgroundConfigColor")),
    }));

    // The switch reports its changes itself, which is why its row below gets no tap action.
    shadowSwitch_ = new ZyCupertinoSwitch(
        ZyContextExtensions::tintColor(this),
        [self](bool on) {
            if (self)
                self->setShadow(on);
        },
        std::nullopt, config_.shadow.value_or(false));
    shadowSwitch_->setObjectName(QStringLiteral("BackgroundConfigShadow"));
    column->addWidget(card({
        row(translate(QStringLiteral("文字颜色")), QString(), textTrailing,
            [self] {
                if (self)
                    self->pickTextColor();
            },
            QStringLiteral("BackgroundConfigTextColor")),
        row(translate(QStringLiteral("文字阴影")), QString(), shadowSwitch_, {}, QStringLiteral("BackgroundConfigShadowRow")),
    }));

    ZyIconButtonOptions resetOptions;
    resetOptions.key = QStringLiteral("BackgroundConfigReset");
    auto *reset = new ZyIconButton(AppIcon::refresh, [self] {
        if (self)
            self->resetTap();
    }, resetOptions);
    reset->setToolTip(translate(QStringLiteral("重置")));
    reset->setFocusPolicy(Qt::StrongFocus);
    ZyBottomActionsOptions bottomOptions;
    bottomOptions.left = reset;
    bottomOptions.padding = QMargins(0, 4, 0, 0);
    // A transparent fill and shadow let the dialog's own rounded background show through under the
    // buttons.
    BoxDecoration bare;
    bare.fill = Qt::transparent;
    bare.shadowColor = Qt::transparent;
    bottomOptions.decoration = bare;
    auto *bottom = new ZyBottomActions(translate(QStringLiteral("确 定")), [self] {
        if (self)
            self->save();
    }, bottomOptions);
    bottom->setObjectName(QStringLiteral("BackgroundConfigBottom"));
    bottom->confirmButton()->setObjectName(QStringLiteral("BackgroundConfigSave"));
    bottom->confirmButton()->setFocusPolicy(Qt::StrongFocus);
    column->addWidget(bottom);
}

// The picker's reset acts at once through clearPicture(), while the picker may still be open.
// Closing it without an answer then leaves the state as it is.
QCoro::Task<> BackgroundConfigDialogContent::pickPicture()
{
    QPointer<BackgroundConfigDialogContent> self(this);
    PickerImageOptions options;
    options.pickerTypes = {ImagePickerType::Album, ImagePickerType::Favorite, ImagePickerType::Unsplash};
    options.maxNum = 1;
    // The crop shape is fixed only when the place has a known ratio; 0 leaves it unset.
    if (aspectRatio_ > 0)
        options.cropAspectRatio = aspectRatio_;
    options.onResetCallback = [self] {
        if (self)
            self->clearPicture();
    };
    const std::optional<QString> answer = co_await pickerImage(this, std::move(options));
    if (self && answer && !answer->isEmpty())
        self->setPickedPicture(*answer);
}

// An address replaces both fields at once. A local file only sets pickedFile_ and leaves
// config_.bg as it was, and any other path changes nothing.
void BackgroundConfigDialogContent::setPickedPicture(const QString &answer)
{
    if (isBackgroundAddress(answer)) {
        pickedFile_.reset();
        config_.bg = answer;
        refresh();
        return;
    }
    // Only a copy the picker made in this run may be read and uploaded.
    if (!OwnImageFiles::isOwn(answer)) {
        logInfo(QStringLiteral("background picture refused: not a picked file"), QStringLiteral("image"));
        return;
    }
    pickedFile_ = answer;
    refresh();
}

// Both fields have to go: with only pickedFile_ cleared, the earlier stored picture would come
// back.
void BackgroundConfigDialogContent::clearPicture()
{
    pickedFile_.reset();
    config_.bg.reset();
    refresh();
}

QCoro::Task<> BackgroundConfigDialogContent::pickBackgroundColor()
{
    QPointer<BackgroundConfigDialogContent> self(this);
    // The sheet's callback writes to this flag by reference. It lives in the coroutine's frame,
    // which lasts through the wait, so the reference stays valid.
    bool cleared = false;
    const std::optional<QColor> color
        = co_await ColorPickerSheet::show(this, config_.bgColor, [&cleared] { cleared = true; }, true, true);
    if (!self)
        co_return;
    // Three outcomes: a reset unsets the colour and is checked first, a chosen colour is stored,
    // and closing without either keeps the present one.
    if (cleared)
        self->setBackgroundColor(std::nullopt);
    else if (color)
        self->setBackgroundColor(color);
}

// Works as pickBackgroundColor() does, for the text colour. Unset means the theme's text colour in
// the preview.
QCoro::Task<> BackgroundConfigDialogContent::pickTextColor()
{
    QPointer<BackgroundConfigDialogContent> self(this);
    bool cleared = false;
    const std::optional<QColor> color
        = co_await ColorPickerSheet::show(this, config_.color, [&cleared] { cleared = true; }, true, true);
    if (!self)
        co_return;
    if (cleared)
        self->setTextColor(std::nullopt);
    else if (color)
        self->setTextColor(color);
}

void BackgroundConfigDialogContent::setBackgroundColor(const std::optional<QColor> &color)
{
    config_.bgColor = color;
    refresh();
}

void BackgroundConfigDialogContent::setTextColor(const std::optional<QColor> &color)
{
    config_.color = color;
    refresh();
}

void BackgroundConfigDialogContent::setShadow(bool shadow)
{
    config_.shadow = shadow;
    // Brings the switch in line when the shadow was set from elsewhere; a switch that already
    // shows the value is left alone.
    if (shadowSwitch_->value() != shadow)
        shadowSwitch_->setValue(shadow);
    refresh();
}

// Gives the settings to store, or none when an upload is already running, the upload fails or the
// dialog has gone. Without a picked file the answer comes at once; otherwise the file is uploaded
// and its address takes the place of the picture.
QCoro::Task<std::optional<BackgroundConfig>> BackgroundConfigDialogContent::finish()
{
    if (saving_)
        co_return std::nullopt;
    // The result is a copy taken before the upload, so a colour changed during the wait does not
    // reach it.
    BackgroundConfig result = config_;
    result.shadow = config_.shadow.value_or(false);
    // A picture of another origin (an address, a stored "file:" reference,
    // a path no picker of this run made) is passed on as it is.
    if (!pickedFile_)
        co_return result;
    QPointer<BackgroundConfigDialogContent> self(this);
    const QString path = *pickedFile_;
    // A picked file that has vanished cannot be uploaded; its path is handed on as the reference
    // and no error is shown.
    if (!QFile::exists(path)) {
        result.bg = path;
        co_return result;
    }
    // Set before the first wait, so a second confirm during the upload gets none and does not
    // upload the same file twice.
    saving_ = true;
    LoadingGuard loading;
    QString address;
    try {
        // The file closes at the end of this block, before it is deleted below; Windows would
        // otherwise refuse to delete it.
        QFile file(path);
        QByteArray bytes;
        if (OwnImageFiles::isOwn(path) && file.open(QIODevice::ReadOnly))
            bytes = FileUtil::compressImageToLength(file.readAll(), QSizeF(upload_.width, upload_.height),
                                                    upload_.maxLength, CompressFormat::jpeg);
        // A file that cannot be opened, a compression without output and a missing upload function
        // all leave the address empty, as an exception does, and so end in the same message.
        if (!bytes.isEmpty() && cashImageStore().uploadImage)
            address = co_await cashImageStore().uploadImage(bytes, upload_.tag);
    } catch (const std::exception &error) {
        logError(QStringLiteral("background upload"), error);
    }
    loading.hide();
    // The dialog can be closed during the upload. From here on members are used, so this check
    // must come before them, while the loading display is hidden in either case.
    if (!self)
        co_return std::nullopt;
    saving_ = false;
    // pickedFile_ is kept on failure, so confirming again repeats the upload with the same file.
    if (address.isEmpty()) {
        showToast(translate(QStringLiteral("上传失败，请重试")));
        co_return std::nullopt;
    }
    // The local copy is deleted only once an address exists. Moving that address into config_
    // means a later finish() returns it without another upload.
    FileUtil::deleteFile(path);
    pickedFile_.reset();
    config_.bg = address;
    result.bg = address;
    co_return result;
}

// Closes the dialog only with a result; after a failure it stays open with all choices kept.
QCoro::Task<> BackgroundConfigDialogContent::save()
{
    QPointer<BackgroundConfigDialogContent> self(this);
    const std::optional<BackgroundConfig> result = co_await finish();
    if (self && result)
        closeZyDialog(self, QVariant(backgroundToStorage(*result)));
}

// Once confirmed, closes with default settings rather than with no answer, so the caller can tell
// a reset from a cancel. config_ is not touched, and declining leaves the dialog as it was.
QCoro::Task<> BackgroundConfigDialogContent::resetTap()
{
    QPointer<BackgroundConfigDialogContent> self(this);
    AlertDialogOptions options;
    options.okText = translate(QStringLiteral("重置"));
    const std::optional<bool> confirmed = co_await showAlertDialog(
        translate(QStringLiteral("提示")), translate(QStringLiteral("确定重置当前背景与文字样式吗？")), options);
    if (self && confirmed.value_or(false))
        closeZyDialog(self, QVariant(backgroundToStorage(BackgroundConfig())));
}

// A repaint is enough, because the views read the state when they paint and the preview's size
// does not depend on the settings.
void BackgroundConfigDialogContent::refresh()
{
    preview_->update();
    for (QWidget *view : std::as_const(trailing_))
        view->update();
}

// The widget's background is translucent, so only this rounded shape is filled and the corners
// stay see-through.
void BackgroundConfigDialogContent::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    PageKit::fillRounded(painter, QRectF(rect()), ZyContextExtensions::pageBackgroundColor(), kBackgroundDialogRadius);
}

void BackgroundConfigDialogContent::keyPressEvent(QKeyEvent *event)
{
    // Enter confirms from anywhere but a focused row, which it opens.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat()) {
        // The task starts at once and runs on without being awaited. Auto-repeat is filtered out
        // above, so holding Enter confirms only once.
        save();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Opens the dialog over the window of the context, or of the root context when none is given, and
// waits for it to close. Default settings in the answer mean a reset; none means the dialog was
// closed without confirming.
QCoro::Task<std::optional<BackgroundConfig>>
showBackgroundConfigDialog(QWidget *context, BackgroundConfig config, BackgroundUploadConfig upload, double aspectRatio)
{
    QWidget *place = context ? context : zyRootContext();
    QWidget *window = place ? place->window() : nullptr;
    auto *content = new BackgroundConfigDialogContent(std::move(config), std::move(upload), aspectRatio);
    ZyDialogOptions options;
    options.showHeader = false;
    options.backgroundColor = QColor(Qt::transparent);
    options.constraintsType = ZyDialogConstraintsType::fixed400x70;
    if (window) {
        const double width = std::min(400.0, window->width() * kBackgroundDialogShare);
        // The width is fixed by equal limits, while the height may grow to 100 less than the
        // window's: at most 600 in a window 700 high, and never below 0 in a very low one.
        options.constraints = SizeLimits {width, width, 0, std::max(0.0, window->height() - 100.0)};
    }
    const std::optional<QVariant> answer = co_await showZyDialog(place, content, std::move(options));
    // A close without a value, as by the close button, yields nothing that converts to text and so
    // counts as a cancel.
    if (!answer || !answer->canConvert<QString>())
        co_return std::nullopt;
    co_return BackgroundConfig::fromStorage(answer->toString());
}
