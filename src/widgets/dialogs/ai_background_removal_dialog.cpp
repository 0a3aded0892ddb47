/*
 * Runs a picture through a cut-out service and lets the user adjust, crop and confirm the result
 * in a dialog. The controller holds the state in observables and does the slow work in coroutines;
 * the dialog redraws itself from those observables in one refresh pass and sends clicks and keys
 * back to the controller. The cut-out path is the base that effects are computed from, while the
 * display path is what is shown and finally returned. Since the dialog can close while a coroutine
 * waits, each one checks that the controller still exists before touching it again.
 */
#include "widgets/dialogs/ai_background_removal_dialog.h"
#include "widgets/theme_follow.h"

#include "app/app_lock.h"
#include "app/app_theme.h"
#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/file_logger.h"
#include "common/file_util.h"
#include "common/own_image_files.h"
#include "common/translation_service.h"
#include "core/http/apis_util.h"
#include "core/http/response_bean.h"
#include "widgets/animation/scanning_effect.h"
#include "widgets/app_icons.h"
#include "widgets/checkerboard.h"
#include "widgets/crop_image_by_platform.h"
#include "widgets/dialogs/dialog_parts.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/place_theme.h"
#include "widgets/zy_bottom_actions.h"
#include "widgets/zy_cupertino_button.h"
#include "widgets/zy_icon_button.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <exception>

namespace {

const QString kCutoutTag = QStringLiteral("image");
constexpr double kCutoutCompressSide = 1080;
constexpr double kCutoutDialogRadius = 16;

// Resumes the application lock however the crop dialog ends.
class CutoutCropLockPause
{
public:
    CutoutCropLockPause() { DataCenter::instance().lock().securePause(); }
    ~CutoutCropLockPause() { DataCenter::instance().lock().secureUnpause(); }
    // A copy would resume the lock a second time when it is destroyed.
    CutoutCropLockPause(const CutoutCropLockPause &) = delete;
    CutoutCropLockPause &operator=(const CutoutCropLockPause &) = delete;
};

// The extension the compressed copy's bytes are: the compressor writes JPEG,
// and a file named ".webp" would tell the service a wrong type.
QString cutoutExtensionOf(const QByteArray &bytes)
{
    const QString type = FileUtil::sniffUploadImageTypeFromBytes(bytes);
    // Only "jpeg" is renamed; other detected types are used as the extension unchanged.
    return type == QLatin1String("jpeg") ? QStringLiteral("jpg") : type;
}

} // namespace

// --- the controller ----------------------------------------------------------

AiBackgroundRemovalController::AiBackgroundRemovalController(QString sourcePath, QObject *parent)
    : sourcePath_(std::move(sourcePath))
{
    setParent(parent);
}

// Returns the message to show, or an empty string when the file can be used. It looks at the file
// and not at its contents, so a non-empty file that is no picture passes here and shows up later,
// when it is decoded or compressed.
QString AiBackgroundRemovalController::validateImage(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return translate(QStringLiteral("图片文件不存在"));
    if (!info.isFile() || !info.isReadable())
        return translate(QStringLiteral("无法读取图片文件"));
    if (info.size() == 0)
        return translate(QStringLiteral("图片文件为空"));
    return {};
}

void AiBackgroundRemovalController::onInit()
{
    // Outline and shadow start on, so the first cut-out is shown with both effects without a
    // click.
    outline.set(true);
    shadow.set(true);
    square.set(false);
    // An unusable file puts its message here at once, and the dialog then opens on its error
    // panel.
    errorMessage.set(validateImage(sourcePath_));
    loadSourceImageAspectRatio();
}

void AiBackgroundRemovalController::loadSourceImageAspectRatio()
{
    if (!QFileInfo::exists(sourcePath_))
        return;
    const QImage image = readCroppableImage(sourcePath_);
    if (image.isNull()) {
        // A picture that can't be decoded is only logged: the ratio stays as it was, and the
        // picture view falls back to its own measure.
        logInfo(QStringLiteral("读取图片尺寸失败: ") + sourcePath_, kCutoutTag);
        return;
    }
    if (image.width() >= 1 && image.height() >= 1)
        aspectRatio.set(double(image.width()) / image.height());
}

// Compresses the source, sends the copy to the service and shows the answer with the chosen
// effects. Failures to compress, a refused answer and exceptions each set a message and return the
// state to ready, so the same bottom button starts another try.
QCoro::Task<> AiBackgroundRemovalController::startBackgroundRemoval()
{
    if (busy.get())
        co_return;
    // Goes null when the controller is destroyed. It must be tested after each co_await, before a
    // member is used.
    QPointer<AiBackgroundRemovalController> self(this);
    busy.set(true);
    state.set(cuttingOut);
    // The error panel takes precedence over the picture, so the old message has to go for the
    // source and its scanning effect to be seen.
    errorMessage.set({});
    // Declared outside the try so that the deletion after it also covers the way through the
    // catch.
    QString compressed;
    try {
        logInfo(QStringLiteral("开始压缩图片: ") + sourcePath_ + QStringLiteral(", ")
                    + QString::number(QFileInfo(sourcePath_).size()),
                kCutoutTag);
        const std::optional<QByteArray> bytes
            = FileUtil::compressImageWithFile(sourcePath_, QSizeF(kCutoutCompressSide, kCutoutCompressSide));
        if (!bytes || bytes->isEmpty()) {
            errorMessage.set(translate(QStringLiteral("图片处理失败")));
            state.set(ready);
        } else {
            compressed = FileUtil::saveImageWithBytes(*bytes, cutoutExtensionOf(*bytes));
            logInfo(QStringLiteral("压缩后图片: ") + compressed + QStringLiteral(", ") + QString::number(bytes->size()),
                    kCutoutTag);
            const ResponseBean answer = co_await ApisUtil::imageCutout(compressed);
            if (!self)
                co_return;
            // The type is tested before the value is read, because get<std::string>() throws on
            // JSON that is not a string. An "ok" with an empty path counts as a failure.
            const bool hasPath = answer.state == QLatin1String("ok") && answer.data.is_string()
                && !answer.data.get<std::string>().empty();
            if (hasPath) {
                const QString path = QString::fromStdString(answer.data.get<std::string>());
                // The plain cut-out is shown first and replaced once the effects are ready. The
                // state is set before the effects run, so the result is already visible meanwhile.
                cutoutPath.set(path);
                displayPath.set(path);
                state.set(resultShown);
                // busy stays true during this wait, so toggle() refuses changes until the first
                // effects are done.
                co_await applyImageOptions();
                if (!self)
                    co_return;
            } else {
                errorMessage.set(translate(QStringLiteral("去除背景失败，请重试")));
                state.set(ready);
                logError(QStringLiteral("AI去除背景处理失败"), answer.msg);
            }
        }
    } catch (const std::exception &error) {
        // The controller may be gone by now; the log entry is written either way.
        if (self) {
            errorMessage.set(translate(QStringLiteral("处理过程中发生错误，请重试")));
            state.set(ready);
        }
        logError(QStringLiteral("AI去除背景处理异常"), error);
    }
    if (!compressed.isEmpty())
        FileUtil::deleteFile(compressed);
    if (self)
        busy.set(false);
}

// Computes the shown picture from the plain cut-out and the three options. It starts from
// cutoutPath each time and not from the shown picture, so switching an effect off really removes
// it and switching it on twice does not stack it.
QCoro::Task<> AiBackgroundRemovalController::applyImageOptions()
{
    const QString source = cutoutPath.get();
    if (source.isEmpty())
        co_return;
    // The options are copied before the wait, so that they can be compared with the current ones
    // afterwards.
    const bool wantOutline = outline.get();
    const bool wantShadow = shadow.get();
    const bool wantSquare = square.get();
    // With no effect wanted the plain cut-out is the answer, and no file has to be made.
    if (!wantOutline && !wantShadow && !wantSquare) {
        displayPath.set(source);
        co_return;
    }
    QPointer<AiBackgroundRemovalController> self(this);
    applying.set(true);
    try {
        // Squaring uses a different routine, but outline and shadow are passed on in both cases.
        const QString result = wantSquare
            ? co_await FileUtil::autoCropTransparentAndSquare(source, wantOutline, wantShadow)
            : co_await FileUtil::addTransparentOutline(source, wantOutline, wantShadow);
        if (!self)
            co_return;
        // A run whose options were changed meanwhile shows a stale picture.
        if (outline.get() == wantOutline && shadow.get() == wantShadow && square.get() == wantSquare)
            displayPath.set(result);
    } catch (const std::exception &error) {
        // When an effect fails the plain cut-out is shown, so the user still has a usable result
        // to confirm.
        logError(QStringLiteral("切换图片效果失败"), error);
        if (self)
            displayPath.set(source);
    }
    if (self)
        applying.set(false);
}

// Flips one option and, if a result is on show, computes the picture again. The flip is refused
// while work is running, so two effect runs are not started side by side from here.
void AiBackgroundRemovalController::toggle(Observable<bool> &option)
{
    if (busy.get() || applying.get() || state.get() == cuttingOut)
        return;
    option.set(!option.get());
    // The task is not awaited: it starts at once and reports through the observables. Without a
    // result the option is just stored for the next cut-out.
    if (state.get() == resultShown || state.get() == croppedShown)
        applyImageOptions();
}

void AiBackgroundRemovalController::toggleOutline()
{
    toggle(outline);
}

void AiBackgroundRemovalController::toggleShadow()
{
    toggle(shadow);
}

void AiBackgroundRemovalController::toggleSquare()
{
    toggle(square);
}

QCoro::Task<> AiBackgroundRemovalController::startCropping(QWidget *context)
{
    // A further crop starts from the last crop file. The first one starts from the shown picture,
    // so its effects become part of the crop.
    const QString picture = state.get() == croppedShown && !croppedPath.get().isEmpty() ? croppedPath.get()
                                                                                       : displayPath.get();
    if (picture.isEmpty())
        co_return;
    QPointer<AiBackgroundRemovalController> self(this);
    errorMessage.set({});
    logInfo(QStringLiteral("开始裁剪图片: ") + picture, kCutoutTag);
    try {
        // Declared outside the inner block, whose end resumes the lock as soon as the crop returns
        // or throws, before the result is handled.
        CropImagePlatformResult result;
        {
            const CutoutCropLockPause pause;
            result = co_await cropImageByPlatform(context, std::nullopt, std::nullopt, picture, 0.0);
        }
        if (!self)
            co_return;
        // A cancelled crop has no path and enters neither branch, leaving picture and state as
        // they were.
        if (result.path) {
            // Saved for the first crop only. If A is cropped to B and B to C, the saved paths
            // still name A, so one undo leads back to A.
            if (state.get() != croppedShown) {
                savedCutoutPath.set(cutoutPath.get());
                savedDisplayPath.set(displayPath.get());
            }
            // The earlier crop is replaced by the new one and nothing returns to it, so its file
            // is deleted before the path is overwritten.
            if (!croppedPath.get().isEmpty())
                FileUtil::deleteFile(croppedPath.get());
            croppedPath.set(*result.path);
            cutoutPath.set(*result.path);
            displayPath.set(*result.path);
            // The cropped picture already contains the effects that were shown, so the options
            // start again from off; left on, the next toggle would add them a second time.
            outline.set(false);
            shadow.set(false);
            square.set(false);
            state.set(croppedShown);
            logInfo(QStringLiteral("图片裁剪完成: ") + *result.path, kCutoutTag);
        } else if (!result.isCancelled) {
            errorMessage.set(translate(QStringLiteral("裁剪失败，请重试")));
            state.set(resultShown);
        }
    } catch (const std::exception &error) {
        logError(QStringLiteral("图片裁剪异常"), error);
        if (self) {
            errorMessage.set(translate(QStringLiteral("裁剪失败，请重试")));
            state.set(resultShown);
        }
    }
}

void AiBackgroundRemovalController::undoCropping()
{
    // Undo applies to a crop on show; in other states the saved paths hold nothing to go back to.
    if (state.get() != croppedShown)
        return;
    if (!croppedPath.get().isEmpty())
        FileUtil::deleteFile(croppedPath.get());
    croppedPath.set({});
    // Both paths are restored: the base for later effects and the picture on show. The saved
    // copies are then cleared, ready for the next first crop.
    cutoutPath.set(savedCutoutPath.get());
    displayPath.set(savedDisplayPath.get());
    savedCutoutPath.set({});
    savedDisplayPath.set({});
    state.set(resultShown);
}

// --- the picture view ----------------------------------------------------------

CutoutPictureView::CutoutPictureView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("CutoutPicture"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMinimumSize(200, 160);
}

void CutoutPictureView::setPicture(const QString &path, double ratio, const QString &failureText)
{
    // The dialog calls this at each refresh, so the file is decoded only when the path changes.
    // New contents written under the same path would not be noticed.
    if (path != path_) {
        path_ = path;
        // Bounded decoding: the cut-out service's answer is outside bytes.
        image_ = path.isEmpty() ? QImage() : readCroppableImage(path);
    }
    ratio_ = ratio;
    failureText_ = failureText;
    update();
}

// Gives the largest centred box of the wanted ratio inside a 16-point border. A view of 400 × 300
// leaves 368 × 268: ratio 2 gives 368 × 184, while ratio 1 would need a height of 368 and becomes
// 268 × 268.
QRectF CutoutPictureView::frameRect() const
{
    const QRectF area = QRectF(rect()).adjusted(16, 16, -16, -16);
    double ratio = ratio_;
    // Without a given ratio the picture's own is used; with neither, the whole area is the frame.
    if (ratio <= 0 && !image_.isNull())
        ratio = double(image_.width()) / image_.height();
    if (ratio <= 0 || area.isEmpty())
        return area;
    QSizeF size(area.width(), area.width() / ratio);
    if (size.height() > area.height())
        size = QSizeF(area.height() * ratio, area.height());
    return QRectF(area.center().x() - size.width() / 2, area.center().y() - size.height() / 2, size.width(),
                  size.height());
}

void CutoutPictureView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    paintCheckerboard(painter, QRectF(rect()), CheckerboardColors::slate());
    if (image_.isNull()) {
        const QColor ink(0x64, 0x74, 0x8B);
        const QPixmap icon = AppIcons::pixmap(AppIcon::brokenImage, 40, ink, devicePixelRatioF());
        // The 40-point icon reaches from 34 above the middle to 6 below it, and the text starts 12
        // below, so the two read as one centred group.
        const QPointF iconAt(width() / 2.0 - 20, height() / 2.0 - 34);
        painter.drawPixmap(iconAt, icon);
        painter.setPen(ink);
        QFont font = this->font();
        font.setPixelSize(13);
        painter.setFont(font);
        painter.drawText(QRectF(0, height() / 2.0 + 12, width(), 24), Qt::AlignHCenter | Qt::AlignTop, failureText_);
        return;
    }
    const QRectF frame = frameRect();
    QPainterPath clip;
    clip.addRoundedRect(frame, 8, 8);
    painter.save();
    painter.setClipPath(clip);
    // Whole inside the frame, centred: a square frame around a wide picture
    // leaves the checkerboard showing above and below.
    QSizeF fitted = QSizeF(image_.size()).scaled(frame.size(), Qt::KeepAspectRatio);
    const QRectF target(frame.center().x() - fitted.width() / 2, frame.center().y() - fitted.height() / 2,
                        fitted.width(), fitted.height());
    painter.drawImage(target, image_);
    // The clip is lifted before the outline is drawn; it would cut off the outer half of the
    // stroke.
    painter.restore();
    painter.setPen(QPen(QColor(0, 0, 0, 30), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(frame, 8, 8);
}

// --- the dialog --------------------------------------------------------------------

AiBackgroundRemovalDialog::AiBackgroundRemovalDialog(QString sourcePath, QWidget *parent)
    : QWidget(parent)
    , registryTag_(QStringLiteral("ai_background_removal_%1").arg(quintptr(this), 0, 16))
{
    setObjectName(QStringLiteral("AiBackgroundRemovalDialog"));
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::StrongFocus);
    // The registry takes ownership and the dialog keeps a plain pointer, which it may use until
    // its destructor removes the entry. The tag contains the dialog's address, so dialogs open at
    // the same time get separate controllers.
    controller_ = &PageControllerRegistry::instance().put(
        registryTag_, std::make_unique<AiBackgroundRemovalController>(std::move(sourcePath)));

    const ThemeColor text = ZyContextExtensions::color87;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(16, 12, 8, 8);
    header->setSpacing(8);
    auto *icon = new QLabel;
    icon->setPixmap(AppIcons::pixmap(AppIcon::contentCut, 22, ZyContextExtensions::tintColor(this), devicePixelRatioF()));
    header->addWidget(icon);
    QLabel *title = PageKit::text(translate(QStringLiteral("Ai抠图")),
                                  PageKit::TextLook {.size = 16,
                                                     .weight = QFont::DemiBold,
                                                     .color = text,
                                                     .alignment = Qt::AlignLeft | Qt::AlignVCenter,
                                                     .wrap = true});
    title->setWordWrap(false);
    header->addWidget(title, 1);
    ZyIconButtonOptions closeOptions;
    closeOptions.iconSize = 20;
    closeOptions.key = QStringLiteral("CutoutClose");
    auto *close = new ZyIconButton(AppIcon::close, [this] { closeWithoutResult(); }, closeOptions);
    close->setToolTip(translate(QStringLiteral("关闭")));
    close->setFocusPolicy(Qt::StrongFocus);
    header->addWidget(close);
    column->addLayout(header);

    content_ = new QStackedWidget;
    content_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    errorPanel_ = new QWidget;
    errorPanel_->setObjectName(QStringLiteral("CutoutError"));
    auto *errorColumn = new QVBoxLayout(errorPanel_);
    errorColumn->addStretch();
    auto *errorIcon = new QLabel;
    errorIcon->setAlignment(Qt::AlignCenter);
    errorIcon->setPixmap(AppIcons::pixmap(AppIcon::errorOutline, 48, QColor(0xE5, 0x39, 0x35), devicePixelRatioF()));
    errorColumn->addWidget(errorIcon);
    errorColumn->addWidget(PageKit::text(
        translate(QStringLiteral("处理失败")),
        PageKit::TextLook {
            .size = 16, .weight = QFont::DemiBold, .color = text, .alignment = Qt::AlignCenter, .wrap = true}));
    errorText_ = PageKit::text(QString(),
                               PageKit::TextLook {.size = 13,
                                                  .weight = QFont::Normal,
                                                  .color = ZyContextExtensions::color54,
                                                  .alignment = Qt::AlignCenter,
                                                  .wrap = true});
    errorText_->setObjectName(QStringLiteral("CutoutErrorText"));
    // The message is shown literally, without being read as rich text.
    errorText_->setTextFormat(Qt::PlainText);
    errorColumn->addWidget(errorText_);
    errorColumn->addStretch();
    content_->addWidget(errorPanel_);

    emptyPanel_ = new QWidget;
    emptyPanel_->setObjectName(QStringLiteral("CutoutEmpty"));
    auto *emptyColumn = new QVBoxLayout(emptyPanel_);
    emptyColumn->addStretch();
    auto *emptyIcon = new QLabel;
    emptyIcon->setAlignment(Qt::AlignCenter);
    emptyIcon->setPixmap(AppIcons::pixmap(AppIcon::image, 48, ZyContextExtensions::color38(this), devicePixelRatioF()));
    emptyColumn->addWidget(emptyIcon);
    emptyColumn->addWidget(PageKit::text(translate(QStringLiteral("暂无处理结果")),
                                         PageKit::TextLook {.size = 13,
                                                            .weight = QFont::Normal,
                                                            .color = ZyContextExtensions::color54,
                                                            .alignment = Qt::AlignCenter,
                                                            .wrap = true}));
    emptyColumn->addStretch();
    content_->addWidget(emptyPanel_);

    imagePanel_ = new QWidget;
    auto *imageLayout = new QGridLayout(imagePanel_);
    imageLayout->setContentsMargins(16, 0, 16, 0);
    picture_ = new CutoutPictureView;
    ScanningEffectOptions scan;
    scan.sweepDuration = std::chrono::milliseconds(2000);
    scanning_ = new ScanningEffect(picture_, false, scan);
    imageLayout->addWidget(scanning_, 0, 0);
    toolMenu_ = new QWidget;
    toolMenu_->setObjectName(QStringLiteral("CutoutTools"));
    // A light pill, so the icons read over any picture.
    toolMenu_->setAttribute(Qt::WA_StyledBackground);
    toolMenu_->setStyleSheet(QStringLiteral("#CutoutTools { background: rgba(255, 255, 255, 220); border-radius: 8px; }"));
    auto *toolRow = new QHBoxLayout(toolMenu_);
    toolRow->setContentsMargins(4, 4, 4, 4);
    toolRow->setSpacing(2);
    // This table and the actions below are matched by index, and refresh() addresses the undo
    // button as number 4, so a change of order or number must be made in all these places and in
    // the loop.
    const struct
    {
        AppIcon icon;
        const char *tip;
        const char *key;
    } tools[] = {
        {AppIcon::borderOuter, "添加描边", "CutoutOutline"}, {AppIcon::blurOn, "添加阴影", "CutoutShadow"},
        {AppIcon::cropSquare, "裁剪正方形", "CutoutSquare"}, {AppIcon::crop, "裁剪", "CutoutCrop"},
        {AppIcon::undo, "撤销裁剪", "CutoutUndo"},
    };
    // The handlers check this pointer, so a click delivered after the dialog is gone does nothing.
    QPointer<AiBackgroundRemovalDialog> self(this);
    const std::function<void()> actions[] = {
        [self] {
            if (self)
                self->controller_->toggleOutline();
        },
        [self] {
            if (self)
                self->controller_->toggleShadow();
        },
        [self] {
            if (self)
                self->controller_->toggleSquare();
        },
        [self] {
            if (self)
                self->controller_->startCropping(self);
        },
        [self] {
            if (self)
                self->controller_->undoCropping();
        },
    };
    for (int i = 0; i < 5; ++i) {
        ZyIconButtonOptions options;
        options.iconSize = 20;
        options.key = QString::fromLatin1(tools[i].key);
        options.color = QColor(0x33, 0x41, 0x55);
        auto *button = new ZyIconButton(tools[i].icon, actions[i], options);
        button->setToolTip(translate(QString::fromUtf8(tools[i].tip)));
        button->setFocusPolicy(Qt::StrongFocus);
        tools_.append(button);
        toolRow->addWidget(button);
    }
    // Placed in the same grid cell as the picture and added after it, so the menu floats over its
    // top right corner.
    imageLayout->addWidget(toolMenu_, 0, 0, Qt::AlignTop | Qt::AlignRight);
    content_->addWidget(imagePanel_);
    column->addWidget(content_, 1);

    bottomText_ = nullptr;
    ZyBottomActionsOptions bottomOptions;
    bottomOptions.padding = QMargins(16, 12, 16, 16);
    // A transparent bar lets the dialog's own rounded surface show through.
    BoxDecoration bare;
    bare.fill = Qt::transparent;
    bare.shadowColor = Qt::transparent;
    bottomOptions.decoration = bare;
    bottom_ = new ZyBottomActions(translate(QStringLiteral("开始Ai抠图")), [self] {
        if (self)
            self->onBottomPressed();
    }, bottomOptions);
    bottom_->setObjectName(QStringLiteral("CutoutBottom"));
    bottom_->confirmButton()->setFocusPolicy(Qt::StrongFocus);
    // The label is looked up inside the button so that its text can change with the state; it may
    // be null, which refresh() checks.
    bottomText_ = bottom_->confirmButton()->findChild<QLabel *>();
    column->addWidget(bottom_);

    // Outline and shadow are not listened to: their effect arrives through applying and
    // displayPath. One action can change several of these values, so refresh() runs several times
    // in a row and has to give the same view for the same values.
    for (ObservableBase *value :
         std::initializer_list<ObservableBase *> {&controller_->state, &controller_->displayPath,
                                                  &controller_->applying, &controller_->busy, &controller_->square,
                                                  &controller_->aspectRatio, &controller_->errorMessage})
        connect(value, &ObservableBase::changed, this, [this] { refresh(); });
    // Values set before the connections were made sent no signal here, so the first view is built
    // by hand.
    refresh();
}

AiBackgroundRemovalDialog::~AiBackgroundRemovalDialog()
{
    // Coroutines still waiting when the controller is destroyed find their pointer null and stop.
    PageControllerRegistry::instance().remove(registryTag_);
}

QString AiBackgroundRemovalDialog::bottomLabel() const
{
    // Tested before the state, which is already resultShown while effects are computed and would
    // label the button as ready to confirm.
    if (controller_->applying.get())
        return translate(QStringLiteral("处理中..."));
    switch (controller_->state.get()) {
    case AiBackgroundRemovalController::ready:
        return translate(QStringLiteral("开始Ai抠图"));
    case AiBackgroundRemovalController::cuttingOut:
        return translate(QStringLiteral("正在处理中..."));
    default:
        return translate(QStringLiteral("确 认"));
    }
}

// Chooses the panel. An error wins over each state, then a result without a path counts as empty;
// ready and cuttingOut both show the source picture.
QString AiBackgroundRemovalDialog::contentKind() const
{
    if (!controller_->errorMessage.get().isEmpty())
        return QStringLiteral("error");
    const int state = controller_->state.get();
    if (state == AiBackgroundRemovalController::resultShown && controller_->displayPath.get().isEmpty())
        return QStringLiteral("empty");
    if (state == AiBackgroundRemovalController::resultShown || state == AiBackgroundRemovalController::croppedShown)
        return QStringLiteral("result");
    return QStringLiteral("source");
}

bool AiBackgroundRemovalDialog::isToolMenuShown() const
{
    return contentKind() == QLatin1String("result");
}

void AiBackgroundRemovalDialog::refresh()
{
    const AiBackgroundRemovalController &c = *controller_;
    const QString kind = contentKind();
    errorText_->setText(c.errorMessage.get());
    // Squaring makes the frame square at once, before the squared file is ready; the old picture
    // is fitted inside it until then.
    const double ratio = c.square.get() ? 1.0 : c.aspectRatio.get();
    if (kind == QLatin1String("error")) {
        content_->setCurrentWidget(errorPanel_);
    } else if (kind == QLatin1String("empty")) {
        content_->setCurrentWidget(emptyPanel_);
    } else if (kind == QLatin1String("result")) {
        content_->setCurrentWidget(imagePanel_);
        picture_->setPicture(c.displayPath.get(), ratio, translate(QStringLiteral("处理后的图片加载失败")));
    } else {
        content_->setCurrentWidget(imagePanel_);
        const QString failure = AiBackgroundRemovalController::validateImage(c.sourcePath());
        // If the source can't be decoded, the view names the file problem when there is one, such
        // as a missing file, and otherwise gives the general text.
        picture_->setPicture(c.sourcePath(), ratio,
                             failure.isEmpty() ? translate(QStringLiteral("图片加载失败")) : failure);
    }
    toolMenu_->setVisible(kind == QLatin1String("result"));
    const int state = c.state.get();
    const bool shown = state == AiBackgroundRemovalController::resultShown
        || state == AiBackgroundRemovalController::croppedShown;
    // The tools need a finished result and no effect run in progress. The undo button gets this
    // value too and is narrowed to the cropped state just below.
    for (int i = 0; i < tools_.size(); ++i)
        tools_[i]->setEnabled(shown && !c.applying.get());
    tools_[4]->setVisible(state == AiBackgroundRemovalController::croppedShown);
    tools_[4]->setEnabled(state == AiBackgroundRemovalController::croppedShown && !c.applying.get());
    // The sweep runs over the source during the cut-out and over the result while effects are
    // computed; an error on show stops both.
    scanning_->setScanning((kind == QLatin1String("source") && state == AiBackgroundRemovalController::cuttingOut)
                           || (kind == QLatin1String("result") && c.applying.get()));
    if (bottomText_)
        bottomText_->setText(bottomLabel());
    bottom_->confirmButton()->setEnabled(!c.applying.get() && state != AiBackgroundRemovalController::cuttingOut);
    update();
}

void AiBackgroundRemovalDialog::onBottomPressed()
{
    const AiBackgroundRemovalController &c = *controller_;
    // Return calls this method directly, past the disabled button, so the running states are
    // tested again here.
    if (c.applying.get())
        return;
    switch (c.state.get()) {
    case AiBackgroundRemovalController::ready:
        controller_->startBackgroundRemoval();
        return;
    case AiBackgroundRemovalController::cuttingOut:
        return;
    // A plain and a cropped result are both confirmed in the same way.
    default:
        confirm();
    }
}

void AiBackgroundRemovalDialog::confirm()
{
    const QString path = controller_->displayPath.get();
    // With no picture to return the dialog stays open.
    if (path.isEmpty())
        return;
    // The caller may now read, upload or replace with this file.
    OwnImageFiles::remember(path);
    closeZyDialog(this, QVariant(path));
}

void AiBackgroundRemovalDialog::closeWithoutResult()
{
    closeZyDialog(this);
}

void AiBackgroundRemovalDialog::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    PageKit::fillRounded(painter, QRectF(rect()), standardThemeAt(this).schemeSurface, kCutoutDialogRadius);
}

void AiBackgroundRemovalDialog::keyPressEvent(QKeyEvent *event)
{
    // The dialog is opened with a barrier that does not dismiss it, so Escape is handled here and
    // ends like the close button, without a result.
    if (event->key() == Qt::Key_Escape) {
        closeWithoutResult();
        return;
    }
    // Repeats are ignored: a Return held down would start the cut-out and then confirm the result
    // as soon as it appeared.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat()) {
        onBottomPressed();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Opens the dialog and waits for the chosen file's path; closing without a choice gives nullopt.
QCoro::Task<std::optional<QString>> AiBackgroundRemovalDialog::show(QWidget *context, QString sourcePath)
{
    QWidget *place = context ? context : zyRootContext();
    QWidget *window = place ? place->window() : nullptr;
    // Without a window a room of 800 × 600 is assumed, which makes the upper limits 720 × 480.
    const QSize room = window ? window->size() : QSize(800, 600);
    auto *dialog = new AiBackgroundRemovalDialog(std::move(sourcePath));
    ZyDialogOptions options;
    options.showHeader = false;
    options.backgroundColor = Qt::transparent;
    options.barrierDismissible = false;
    const double width = room.width() * 0.9;
    const double height = room.height() * 0.8;
    // A window of 1000 × 700 gives a width from 560 to 900 and a height from 520 to 560. In a
    // small window std::min lowers the lower limit to the upper one, so the two never cross: 500 ×
    // 500 gives exactly 450 × 400.
    options.constraints = SizeLimits {std::min(width, 560.0), width, std::min(height, 520.0), height};
    const std::optional<QVariant> answer = co_await showZyDialog(place, dialog, std::move(options));
    // No answer, an answer that is no text and an empty path all count as no choice.
    if (!answer || !answer->canConvert<QString>() || answer->toString().isEmpty())
        co_return std::nullopt;
    co_return answer->toString();
}
