#include "widgets/dialogs/background_config_dialog.h"

#include "app/app_theme.h"
#include "app/zy_context_extensions.h"
#include "common/file_logger.h"
#include "common/file_util.h"
#include "common/own_image_files.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/controllers/cash_screens.h"
#include "widgets/checkerboard.h"
#include "widgets/dialogs/dialog_parts.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/image_loader.h"
#include "widgets/picker_image.h"
#include "widgets/place_theme.h"
#include "widgets/zy_cupertino_button.h"
#include "widgets/zy_cupertino_switch.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QUrl>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

#include <memory>

namespace {

constexpr double kBackgroundDialogWidth = 400;
constexpr double kBackgroundDialogRadius = 10;

// The picture and a sample text in the chosen style, as the page will show
// them.
class BackgroundPreview : public QWidget
{
public:
    BackgroundPreview(const BackgroundConfigDialogContent *owner, double aspectRatio)
        : owner_(owner)
        , aspectRatio_(aspectRatio > 0 ? aspectRatio : 2)
    {
        setObjectName(QStringLiteral("BackgroundConfigPreview"));
        connect(&ImageLoader::instance(), &ImageLoader::imageReady, this, [this] { update(); });
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return int(width / aspectRatio_); }
    QSize sizeHint() const override { return QSize(360, heightForWidth(360)); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath clip;
        clip.addRoundedRect(box, 8, 8);
        painter.setClipPath(clip);
        const BackgroundConfig &config = owner_->config();
        // A see-through colour shows the checkerboard under it, and its
        // alpha is the picture's opacity; with a picture the colour itself
        // is not painted.
        const bool translucent = config.bgColor && config.bgColor->alpha() < 255;
        if (translucent)
            paintCheckerboard(painter, box, CheckerboardColors::slate());
        std::optional<ImageSource> source;
        if (owner_->pickedFile())
            source = ImageSource {ImageSource::Kind::file, *owner_->pickedFile()};
        else
            source = backgroundPictureSource(config.bg);
        if (source) {
            painter.save();
            painter.setOpacity(translucent ? config.bgColor->alpha() / 255.0 : 1.0);
            ImageLoader::instance().paint(painter, box, *source, ImageFit::cover);
            painter.restore();
        } else {
            painter.fillRect(box, config.bgColor.value_or(ZyContextExtensions::buttonBackground(this)));
        }
        const QString sample = translate(QStringLiteral("净资产"));
        QFont font = this->font();
        font.setPixelSize(18);
        font.setWeight(QFont::DemiBold);
        painter.setFont(font);
        const QRectF textBox = box.adjusted(15, 15, -15, -15);
        if (config.shadow.value_or(false)) {
            painter.setPen(QColor(0, 0, 0, 110));
            painter.drawText(textBox.translated(0, 1), Qt::AlignLeft | Qt::AlignTop, sample);
        }
        painter.setPen(config.color.value_or(ZyContextExtensions::color87(this)));
        painter.drawText(textBox, Qt::AlignLeft | Qt::AlignTop, sample);
        painter.setClipping(false);
        painter.setPen(QPen(ZyContextExtensions::color12(this), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box, 8, 8);
    }

private:
    const BackgroundConfigDialogContent *owner_;
    double aspectRatio_;
};

ZyCupertinoButton *backgroundDialogButton(const QString &text, std::function<void()> onPressed, const QColor &fill,
                                          const QColor &textColor)
{
    QLabel *label = textLabel(text, 14, QFont::Normal, textColor, Qt::AlignCenter);
    label->setWordWrap(false);
    ZyCupertinoButtonOptions options;
    options.padding = QMargins(12, 6, 12, 6);
    options.color = fill;
    return new ZyCupertinoButton(label, std::move(onPressed), options);
}

// A round swatch of a text colour; the entry without colour shows "默认".
class BackgroundColorSwatch : public ZyCupertinoButton
{
public:
    BackgroundColorSwatch(const std::optional<QColor> &color, std::function<void()> onPressed)
        : ZyCupertinoButton(backgroundSwatchLabel(color), std::move(onPressed), backgroundSwatchOptions(color))
    {
        setFixedHeight(30);
        setMinimumWidth(30);
        setToolTip(color ? color->name(QColor::HexArgb) : translate(QStringLiteral("默认")));
    }

private:
    static QLabel *backgroundSwatchLabel(const std::optional<QColor> &color)
    {
        auto *label = new QLabel(color ? QString() : translate(QStringLiteral("默认")));
        label->setAlignment(Qt::AlignCenter);
        return label;
    }
    static ZyCupertinoButtonOptions backgroundSwatchOptions(const std::optional<QColor> &color)
    {
        ZyCupertinoButtonOptions options;
        options.padding = QMargins(color ? 0 : 6, 0, color ? 0 : 6, 0);
        options.color = color.value_or(QColor(0xF2, 0xF2, 0xF7));
        options.borderRadius = CornerRadii::circular(15);
        return options;
    }
};

} // namespace

BackgroundTextStyle BackgroundTextStyle::of(const std::optional<BackgroundConfig> &config)
{
    if (!config)
        return {};
    return {config->color, config->shadow.value_or(false)};
}

QString backgroundToStorage(const BackgroundConfig &config)
{
    return QString::fromStdString(config.toJson().dump());
}

bool isEmptyBackground(const BackgroundConfig &config)
{
    return (!config.bg || config.bg->isEmpty()) && !config.bgColor && !config.color && !config.shadow.value_or(false);
}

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

BackgroundConfigDialogContent::BackgroundConfigDialogContent(BackgroundConfig config, BackgroundUploadConfig upload,
                                                             double aspectRatio, QWidget *parent)
    : QWidget(parent)
    , config_(std::move(config))
    , upload_(std::move(upload))
    , aspectRatio_(aspectRatio)
{
    setObjectName(QStringLiteral("BackgroundConfigDialog"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    QPointer<BackgroundConfigDialogContent> self(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 20);
    column->setSpacing(12);
    column->addWidget(textLabel(translate(QStringLiteral("背景设置")), 16, QFont::DemiBold,
                                ZyContextExtensions::color87(this), Qt::AlignCenter));
    preview_ = new BackgroundPreview(this, aspectRatio_);
    column->addWidget(preview_);

    const QColor fill = ZyContextExtensions::buttonBackground(this);
    const QColor text = ZyContextExtensions::color87(this);
    auto *pictureRow = new QHBoxLayout;
    pictureRow->setSpacing(8);
    auto *pick = backgroundDialogButton(
        translate(QStringLiteral("选择图片")),
        [self] {
            if (self)
                self->pickPicture();
        },
        fill, text);
    pick->setObjectName(QStringLiteral("BackgroundConfigPick"));
    auto *clear = backgroundDialogButton(
        translate(QStringLiteral("清除图片")),
        [self] {
            if (self)
                self->clearPicture();
        },
        fill, text);
    clear->setObjectName(QStringLiteral("BackgroundConfigClearPicture"));
    pictureRow->addWidget(pick);
    pictureRow->addWidget(clear);
    pictureRow->addStretch(1);
    column->addLayout(pictureRow);

    column->addWidget(textLabel(translate(QStringLiteral("文字颜色")), 13, QFont::Normal,
                                ZyContextExtensions::color54(this), Qt::AlignLeft));
    auto *swatches = new QHBoxLayout;
    swatches->setSpacing(8);
    for (const std::optional<QColor> &color : textColors()) {
        swatches->addWidget(new BackgroundColorSwatch(color, [self, color] {
            if (self)
                self->setTextColor(color);
        }));
    }
    swatches->addStretch(1);
    column->addLayout(swatches);

    auto *shadowRow = new QHBoxLayout;
    shadowRow->addWidget(textLabel(translate(QStringLiteral("文字阴影")), 14, QFont::Normal, text, Qt::AlignLeft), 1);
    shadowSwitch_ = new ZyCupertinoSwitch(
        ZyContextExtensions::tintColor(this),
        [self](bool on) {
            if (self)
                self->setShadow(on);
        },
        std::nullopt, config_.shadow.value_or(false));
    shadowSwitch_->setObjectName(QStringLiteral("BackgroundConfigShadow"));
    shadowRow->addWidget(shadowSwitch_);
    column->addLayout(shadowRow);

    auto *reset = backgroundDialogButton(
        translate(QStringLiteral("重置")),
        [self] {
            if (self)
                self->clearAll();
        },
        fill, text);
    reset->setObjectName(QStringLiteral("BackgroundConfigReset"));
    auto *cancel = greyCancelButton(
        translate(QStringLiteral("取消")),
        [self] {
            if (self)
                closeZyDialog(self);
        },
        14);
    auto *save = backgroundDialogButton(
        translate(QStringLiteral("保存")),
        [self]() -> void {
            if (!self)
                return;
            [](QPointer<BackgroundConfigDialogContent> dialog) -> QCoro::Task<> {
                const std::optional<BackgroundConfig> result = co_await dialog->finish();
                if (dialog && result)
                    closeZyDialog(dialog, QVariant(backgroundToStorage(*result)));
            }(self);
        },
        ZyContextExtensions::tintColor(this), ZyContextExtensions::blackOrWhiteOnTintColor(this));
    save->setObjectName(QStringLiteral("BackgroundConfigSave"));
    auto *buttons = new QWidget;
    QHBoxLayout *row = buttonRow({reset, cancel, save}, 8);
    row->setContentsMargins(0, 8, 0, 0);
    buttons->setLayout(row);
    column->addWidget(buttons);
}

QList<std::optional<QColor>> BackgroundConfigDialogContent::textColors()
{
    return {std::nullopt,        QColor(Qt::white),   QColor(0xDE000000u),
            QColor(0xFFE9765Bu), QColor(0xFF2196F3u), QColor(0xFFB8860Bu)};
}

QCoro::Task<> BackgroundConfigDialogContent::pickPicture()
{
    QPointer<BackgroundConfigDialogContent> self(this);
    const std::optional<QString> path = co_await pickerImage(ImagePickerType::Album);
    if (self && path)
        self->setPickedFile(*path);
}

void BackgroundConfigDialogContent::setPickedFile(const QString &path)
{
    // Only a copy the picker made in this run may be read and uploaded.
    if (!OwnImageFiles::isOwn(path)) {
        logInfo(QStringLiteral("background picture refused: not a picked file"), QStringLiteral("image"));
        return;
    }
    pickedFile_ = path;
    refresh();
}

void BackgroundConfigDialogContent::clearPicture()
{
    pickedFile_.reset();
    config_.bg.reset();
    refresh();
}

void BackgroundConfigDialogContent::setTextColor(const std::optional<QColor> &color)
{
    config_.color = color;
    refresh();
}

void BackgroundConfigDialogContent::setShadow(bool shadow)
{
    config_.shadow = shadow ? std::optional<bool>(true) : std::nullopt;
    if (shadowSwitch_->value() != shadow)
        shadowSwitch_->setValue(shadow);
    refresh();
}

void BackgroundConfigDialogContent::clearAll()
{
    pickedFile_.reset();
    config_ = BackgroundConfig();
    shadowSwitch_->setValue(false);
    refresh();
}

QCoro::Task<std::optional<BackgroundConfig>> BackgroundConfigDialogContent::finish()
{
    if (saving_)
        co_return std::nullopt;
    BackgroundConfig result = config_;
    if (!pickedFile_)
        co_return result;
    QPointer<BackgroundConfigDialogContent> self(this);
    const QString path = *pickedFile_;
    QFile file(path);
    QByteArray bytes;
    if (OwnImageFiles::isOwn(path) && file.open(QIODevice::ReadOnly))
        bytes = FileUtil::compressImageToLength(file.readAll(), QSizeF(upload_.width, upload_.height),
                                                upload_.maxLength, CompressFormat::jpeg);
    QString address;
    if (!bytes.isEmpty()) {
        saving_ = true;
        address = co_await cashImageStore().uploadImage(bytes, upload_.tag);
        if (!self)
            co_return std::nullopt;
        saving_ = false;
    }
    if (address.isEmpty()) {
        showToast(translate(QStringLiteral("上传失败，请重试")));
        co_return std::nullopt;
    }
    result.bg = address;
    config_ = result;
    pickedFile_.reset();
    co_return result;
}

void BackgroundConfigDialogContent::refresh()
{
    preview_->update();
}

void BackgroundConfigDialogContent::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(standardThemeAt(this).schemeSurface);
    painter.drawRoundedRect(QRectF(rect()), kBackgroundDialogRadius, kBackgroundDialogRadius);
}

QCoro::Task<std::optional<BackgroundConfig>>
showBackgroundConfigDialog(QWidget *context, BackgroundConfig config, BackgroundUploadConfig upload, double aspectRatio)
{
    ZyDialogOptions options = cardDialogOptions(kBackgroundDialogWidth);
    const std::optional<QVariant> answer = co_await showZyDialog(
        context ? context : zyRootContext(),
        new BackgroundConfigDialogContent(std::move(config), std::move(upload), aspectRatio), std::move(options));
    if (!answer || !answer->canConvert<QString>())
        co_return std::nullopt;
    co_return BackgroundConfig::fromStorage(answer->toString());
}
