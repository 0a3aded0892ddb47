/*
 * Lets the user obtain a picture from one of several sources and answers it as an optional string:
 * a file path, several paths joined by commas, a web address or an icon reference. The main
 * `pickerImage` overload drives it; it settles on one source, either directly or through the
 * `PickActions` chooser, and hands over to the coroutine or hook for that source. Album pictures
 * are copied before use and photo-search pictures are downloaded, and a single picture from either
 * may then go through cropping. The hooks are one shared object read anew on each call, so a
 * source whose hook is unset is neither offered nor run. Cancelling and failing look alike to the
 * caller: both give `std::nullopt`.
 */
#include "widgets/picker_image.h"

#include "app/app_lock.h"
#include "app/app_theme.h"
#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/app_folders.h"
#include "common/app_settings.h"
#include "common/clock.h"
#include "common/file_logger.h"
#include "common/file_util.h"
#include "common/http_fetch.h"
#include "common/own_image_files.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/http/photo_apis.h"
#include "platform/key_value_store.h"
#include "platform/photo_library.h"
#include "platform/platform_registry.h"
#include "widgets/app_icons.h"
#include "widgets/crop_image_by_platform.h"
#include "widgets/dialogs/dialog_parts.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/photo_grid_dialog.h"
#include "widgets/zy_cupertino_button.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QNetworkRequest>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <exception>

namespace {

const QString kTag = QStringLiteral("ImagePicker");
// The photo-search download is a picture of the outside: bounded.
constexpr qint64 kMaxDownloadBytes = 20 * 1024 * 1024;

// Resumes the application lock on every way out of the picker.
class LockPause
{
public:
    // `pickerImage` holds one of these as its first local, so it lives in the coroutine frame
    // across each `co_await` and is destroyed when the body ends, whether by `co_return` or by an
    // exception.
    LockPause() { DataCenter::instance().lock().securePause(); }
    ~LockPause() { DataCenter::instance().lock().secureUnpause(); }
    // A copy would run the destructor a second time and unpause more often than was paused.
    LockPause(const LockPause &) = delete;
    LockPause &operator=(const LockPause &) = delete;
};

// A private copy of a picked picture in the temporary folder, so later steps
// (compression, upload, deletion) only ever touch a file this run made.
std::optional<QString> privateCopy(const QString &picked)
{
    // Only the suffix after the last dot counts, in lower case: "Trip.JPG" gives "jpg". A missing
    // suffix, one over five characters or one with other signs becomes "png"; that changes the
    // name alone, the bytes are copied as they are.
    QString extension = QFileInfo(picked).suffix().toLower();
    static const QRegularExpression plainExtension(QStringLiteral("^[a-z0-9]{1,5}$"));
    if (!plainExtension.match(extension).hasMatch())
        extension = QStringLiteral("png");
    const QString copy = FileUtil::generateCacheFilePath(extension);
    // `QFile::copy` refuses to overwrite, so a file already at the generated path has to go first.
    QFile::remove(copy);
    if (!QFile::copy(picked, copy)) {
        logInfo(QStringLiteral("the picked picture could not be copied"), kTag);
        return std::nullopt;
    }
    // `QFile::copy` carries the permissions of the source over. Setting them here makes a copy of
    // a read-only picture writable for its owner and closes it to other users.
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    OwnImageFiles::remember(copy);
    return copy;
}

void logPicked(const QString &prefix, const QString &path)
{
    const QFileInfo info(path);
    logInfo(prefix
                + QStringList {path, info.suffix(), info.fileName(), QString::number(info.size()),
                               info.lastModified().toString(Qt::ISODate)}
                      .join(QStringLiteral(", ")),
            kTag);
}

QString styleWord()
{
    // The icon style's number is the index into this list, so the order of the words must follow
    // the enum's values. A number outside the list falls back to "lineal".
    static const QStringList words {QStringLiteral("lineal"), QStringLiteral("flat"), QStringLiteral("outline"),
                                    QStringLiteral("3d"), QStringLiteral("filled")};
    return words.value(int(DataCenter::instance().iconStyle()), words.first());
}

void tooMany(int maxNum)
{
    showToast(translate(QStringLiteral("最多能选择")) + QLatin1Char(' ') + QString::number(maxNum) + QLatin1Char(' ')
              + translate(QStringLiteral("张图片")));
}

// The album: private copies of the picked pictures, the limit applied.
QCoro::Task<std::optional<QString>> pickFromAlbum(const PickerImageOptions &options, bool &single)
{
    // `single` tells the caller that the answer is one path which may be cropped, not a list. It
    // and `options` are references held across a `co_await`, so the caller must keep both alive
    // until this coroutine ends; `pickerImage` does so by awaiting it at once.
    single = false;
    auto *library = PlatformRegistry::instance().find<PhotoLibrary>();
    if (!library) {
        logInfo(QStringLiteral("pickerImage: no photo library"), kTag);
        co_return std::nullopt;
    }
    if (options.maxNum > 1) {
        // Asked for more than allowed, so that the limit can be told.
        const std::optional<QStringList> picked = co_await library->pickImages(options.maxNum * 4 + 16);
        if (!picked)
            co_return std::nullopt;
        // The limit counts finished copies, not picked paths, so a failed copy makes room for a
        // later picture. With a limit of 3 and five pictures of which the second fails, the first,
        // third and fourth are kept.
        QStringList copies;
        for (const QString &path : *picked) {
            if (copies.size() == options.maxNum)
                break;
            if (const std::optional<QString> copy = privateCopy(path)) {
                logPicked(QStringLiteral("pickerImage path: "), *copy);
                copies.append(*copy);
            }
        }
        // Compares what was picked, not what was copied: with a limit of 9 the library is asked
        // for up to 9 * 4 + 16 = 52, and 12 picked pictures give at most 9 copies plus the
        // message.
        if (picked->size() > options.maxNum)
            tooMany(options.maxNum);
        // `single` is still false here, so `pickerImage` returns the list without cropping.
        co_return copies.join(QLatin1Char(','));
    }
    const std::optional<QString> picked = co_await library->pickImage();
    if (!picked || picked->isEmpty())
        co_return std::nullopt;
    const std::optional<QString> copy = privateCopy(*picked);
    if (!copy)
        co_return std::nullopt;
    logPicked(QStringLiteral("pickerImage image: "), *copy);
    single = true;
    co_return copy;
}

int albumPickerLabType()
{
    // Any stored value that is not an integer number counts as 1. `pickerImage` opens the in-app
    // grid for 2 and the platform's library for every other number.
    const auto value = KeyValueStore::instance().read(QStringLiteral("album_picker_lab"));
    return value.is_number_integer() ? value.get<int>() : 1;
}

// The in-app grid over the Pictures folder: private copies of the ticked
// pictures, the limit applied. A picture that cannot be copied is skipped.
QCoro::Task<std::optional<QString>> pickFromPhotoGrid(QWidget *context, const PickerImageOptions &options,
                                                      bool &single)
{
    single = false;
    const QString root = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    const QStringList chosen = co_await PhotoGridDialog::show(context, root, options.maxNum);
    QStringList copies;
    for (const QString &path : chosen) {
        if (copies.size() == options.maxNum)
            break;
        const std::optional<QString> copy = privateCopy(path);
        if (!copy) {
            logInfo(QStringLiteral("pickerImage asset: ") + path, kTag);
            continue;
        }
        const QFileInfo info(path);
        logInfo(QStringLiteral("pickerImage asset: ") + path + QStringLiteral(" -> ") + *copy + QStringLiteral(", ")
                    + info.suffix() + QStringLiteral(", ") + info.fileName(),
                kTag);
        copies.append(*copy);
    }
    // The dialog already limits the ticks to `maxNum`; this check and the break in the loop keep
    // the limit even if it should answer more.
    if (chosen.size() > options.maxNum)
        tooMany(options.maxNum);
    // Closing the dialog, ticking nothing and failing to copy each picture all end here as "no
    // picture".
    if (copies.isEmpty())
        co_return std::nullopt;
    if (options.maxNum > 1)
        co_return copies.join(QLatin1Char(','));
    // Set only where exactly one path is answered, because the caller takes it as leave to crop.
    single = true;
    co_return copies.first();
}

// The photo-search download, bounded and checked to be a picture.
QCoro::Task<std::optional<QString>> downloadPhoto(const QString &address)
{
    // Only an absolute http or https address with a host goes on; a local file or another scheme
    // is turned away before anything is requested. `QUrl` stores the scheme in lower case, so the
    // plain comparison also covers "HTTPS".
    const QUrl url(address);
    if (!url.isValid() || url.host().isEmpty()
        || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")))
        co_return std::nullopt;
    // The folder must exist before the download writes into it. The file name is the current time
    // in milliseconds, and it ends in ".jpg" whatever format arrives.
    QDir().mkpath(appTemporaryPath());
    const QString path
        = QDir(appTemporaryPath()).filePath(QStringLiteral("%1.jpg").arg(Clock::nowMSecsSinceEpoch()));
    LoadingGuard loading;
    HttpAnswer answer;
    // Caught here and not left to the handler in `pickerImage`, so that the loading sign is still
    // hidden and the answer still goes through the checks below.
    try {
        answer = co_await downloadToFile(QNetworkRequest(url), path, {}, kMaxDownloadBytes);
    } catch (const std::exception &error) {
        logError(QStringLiteral("pickerImage download"), error);
    }
    loading.hide();
    // Anything but a whole picture with status 200 is not kept.
    if (answer.status != 200 || !answer.errorString.isEmpty() || readCroppableImage(path).isNull()) {
        // Clears away whatever a refused or broken download has left on disk; nothing happens if
        // no file was written.
        QFile::remove(path);
        showToast(translate(QStringLiteral("网络错误！")));
        co_return std::nullopt;
    }
    // Reached only after the file has passed the checks, so a rejected download is not remembered.
    OwnImageFiles::remember(path);
    co_return path;
}

QCoro::Task<std::optional<QString>> cropIfAsked(QWidget *context, const PickerImageOptions &options, QString path)
{
    // Without an aspect ratio the picture is returned untouched, and the maximum width and height
    // are then not applied here either.
    if (path.isEmpty() || !options.cropAspectRatio)
        co_return path;
    const CropImagePlatformResult cropped
        = co_await cropImageByPlatform(context, options.maxHeight, options.maxWidth, path, options.cropAspectRatio);
    // The cropped picture is a file of its own, so it is remembered separately from the copy or
    // download it was made from.
    if (cropped.path) {
        OwnImageFiles::remember(*cropped.path);
        co_return cropped.path;
    }
    // A crop that is cancelled or fails gives no picture at all; the uncropped one is not used in
    // its place.
    showToast(translate(cropped.isCancelled ? QStringLiteral("操作已取消") : QStringLiteral("裁剪失败，请重试")));
    co_return std::nullopt;
}

AppIcon iconFor(ImagePickerType type)
{
    // There is no default case, so a compiler that warns about unhandled enum values can point
    // here when a source is added. The return below the switch serves numbers outside the enum.
    switch (type) {
    case ImagePickerType::Album:
        return AppIcon::photo;
    case ImagePickerType::Assets:
        return AppIcon::viewModule;
    case ImagePickerType::Favorite:
        return AppIcon::favorite;
    case ImagePickerType::Unsplash:
        return AppIcon::search;
    case ImagePickerType::Camera:
        return AppIcon::cameraAlt;
    }
    return AppIcon::image;
}

} // namespace

PickerImageHooks &pickerImageHooks()
{
    // Created on first use and shared by all callers. The reference is mutable, so a hook set
    // later takes effect at the next pick.
    static PickerImageHooks hooks;
    return hooks;
}

QList<ImagePickerType> offeredPickerTypes(const QList<ImagePickerType> &asked)
{
    // The result follows the fixed order of the loop, not the order of `asked`, and holds no
    // duplicates. With all hooks set and the photo search available, {Unsplash, Album, Album,
    // Camera} becomes {Album, Unsplash}; Camera is not in the loop and so is never offered.
    const PickerImageHooks &hooks = pickerImageHooks();
    QList<ImagePickerType> offered;
    for (ImagePickerType type :
         {ImagePickerType::Album, ImagePickerType::Assets, ImagePickerType::Favorite, ImagePickerType::Unsplash}) {
        if (!asked.contains(type))
            continue;
        if ((type == ImagePickerType::Assets && !hooks.iconLibrary)
            || (type == ImagePickerType::Favorite && !hooks.favorites)
            // The photo search needs its host and key, which an installation may lack.
            || (type == ImagePickerType::Unsplash && (!hooks.photoSearch || !PhotoApis::isAvailable())))
            continue;
        offered.append(type);
    }
    return offered;
}

std::optional<QString> iconLibraryReference(const QString &name, const QString &styleWord)
{
    if (name.isEmpty())
        return std::nullopt;
    // The pattern admits no slash, backslash or colon, so the name stays a single path segment.
    // Dots are allowed for file extensions, which is why ".." needs its own test below.
    static const QRegularExpression safeSegment(QStringLiteral("^[A-Za-z0-9_.\\-]+$"));
    if (name.startsWith(QLatin1String("http:"))) {
        // The "http:" here marks a picture on the static site and is followed by a bare file name,
        // not by a full address. "http:cat.png" in style "flat" gives the `static_site` value plus
        // "/types/flat/cat.png", whereas a real address keeps its slashes after the removal and is
        // refused.
        QString bare = name;
        bare.remove(QStringLiteral("http:"));
        if (!safeSegment.match(bare).hasMatch() || bare.contains(QLatin1String("..")))
            return std::nullopt;
        QString host = AppSettings::instance().value(QStringLiteral("static_site"));
        // Trailing slashes go, however many the setting has, so that exactly one stands before
        // "types".
        while (host.endsWith(QLatin1Char('/')))
            host.chop(1);
        return host + QStringLiteral("/types/") + styleWord + QLatin1Char('/') + bare;
    }
    if (!safeSegment.match(name).hasMatch() || name.contains(QLatin1String("..")))
        return std::nullopt;
    // A bundled icon: "cat" in style "flat" becomes "assets/flat/cat.webp". The name must come
    // without an extension, as ".webp" is added regardless.
    return QStringLiteral("assets/") + styleWord + QLatin1Char('/') + name + QStringLiteral(".webp");
}

QCoro::Task<std::optional<QString>> pickerImage(QWidget *context, PickerImageOptions options)
{
    // Has to come before the first `co_await`, so that the lock stays paused while dialogs and
    // downloads are open.
    const LockPause pause;
    try {
        std::optional<ImagePickerType> source;
        // A single source needs no chooser, unless there is a reset callback, since the reset
        // button is found only there. This path skips `offeredPickerTypes`, so the switch below
        // tests the hooks again, and it is the only way for Camera to reach the switch.
        if (options.pickerTypes.size() == 1 && !options.onResetCallback) {
            source = options.pickerTypes.first();
        } else {
            const QList<ImagePickerType> offered = offeredPickerTypes(options.pickerTypes);
            // Filtering may leave one source: {Album, Assets} without an icon library goes
            // straight to the album.
            if (offered.size() == 1 && !options.onResetCallback)
                source = offered.first();
            else
                source = co_await PickActions::show(context, options.title.value_or(translate(QStringLiteral("选择图片"))),
                                                    options.onResetCallback, offered);
        }
        if (!source)
            co_return std::nullopt;
        const PickerImageHooks &hooks = pickerImageHooks();
        switch (*source) {
        case ImagePickerType::Camera:
            logInfo(QStringLiteral("pickerImage: there is no camera on this platform"), kTag);
            co_return std::nullopt;
        case ImagePickerType::Album: {
            bool single = false;
            // The desktop asks no permission for the Pictures folder.
            const std::optional<QString> picked = albumPickerLabType() == 2
                ? co_await pickFromPhotoGrid(context, options, single)
                : co_await pickFromAlbum(options, single);
            // No picture and a list both pass through as they are; only a single picture can be
            // cropped.
            if (!picked || !single)
                co_return picked;
            co_return co_await cropIfAsked(context, options, *picked);
        }
        case ImagePickerType::Unsplash: {
            if (!hooks.photoSearch)
                co_return std::nullopt;
            // The hook answers a web address, not a file, so the picture has to be downloaded
            // before it can be cropped.
            const std::optional<QString> regular = co_await hooks.photoSearch(context);
            if (!regular || regular->isEmpty())
                co_return std::nullopt;
            const std::optional<QString> downloaded = co_await downloadPhoto(*regular);
            if (!downloaded)
                co_return std::nullopt;
            co_return co_await cropIfAsked(context, options, *downloaded);
        }
        case ImagePickerType::Assets: {
            if (!hooks.iconLibrary)
                co_return std::nullopt;
            const std::optional<QString> name = co_await hooks.iconLibrary(context);
            if (!name)
                co_return std::nullopt;
            // The answer is a reference built from the name, not a local file, so it is neither
            // copied nor cropped. The style is read after the user has chosen.
            co_return iconLibraryReference(*name, styleWord());
        }
        case ImagePickerType::Favorite: {
            if (!hooks.favorites)
                co_return std::nullopt;
            const std::optional<QString> answer = co_await hooks.favorites(context, options.pickTypeIcon ? 2 : 1);
            // Answers are data: a web address or a file of our own folders.
            if (!answer || answer->isEmpty())
                co_return std::nullopt;
            if (answer->startsWith(QLatin1String("https://")) || FileUtil::localImageFile(*answer)
                || FileUtil::ownTemporaryFile(*answer))
                co_return answer;
            logInfo(QStringLiteral("pickerImage: a favourite that is no picture of ours was refused"), kTag);
            co_return std::nullopt;
        }
        }
    } catch (const std::exception &error) {
        // Any `std::exception` from a hook, a dialog or a copy ends here as a log entry, and the
        // caller sees the same empty answer as after a cancel.
        logError(QStringLiteral("pickerImage"), error);
    }
    co_return std::nullopt;
}

PickerImageOptions squarePickerOptions(QList<ImagePickerType> types, std::function<void()> onResetCallback)
{
    // The ratio of 1.0 is what makes `cropIfAsked` open the cropper. `maxNum` keeps its default.
    PickerImageOptions options;
    options.pickerTypes = std::move(types);
    options.cropAspectRatio = 1.0;
    options.maxWidth = 128;
    options.maxHeight = 128;
    options.onResetCallback = std::move(onResetCallback);
    return options;
}

QCoro::Task<std::optional<QString>> pickerImage(ImagePickerType type)
{
    // One type and no reset callback means that the source opens directly, without the chooser.
    // The source itself receives a null context.
    PickerImageOptions options;
    options.pickerTypes = {type};
    co_return co_await pickerImage(nullptr, std::move(options));
}

QCoro::Task<std::optional<QString>> pickerImage(QWidget *context, std::function<void()> onResetCallback,
                                                ImagePickerType type)
{
    // A non-empty callback brings up the chooser even for this one type; with an empty one the
    // source opens directly.
    PickerImageOptions options;
    options.pickerTypes = {type};
    options.onResetCallback = std::move(onResetCallback);
    co_return co_await pickerImage(context, std::move(options));
}

// --- the chooser -------------------------------------------------------------

PickActions::PickActions(QString title, std::function<void()> onResetCallback, QList<ImagePickerType> pickerTypes,
                         QWidget *parent)
    : QWidget(parent)
    , pickerTypes_(std::move(pickerTypes))
    , onResetCallback_(std::move(onResetCallback))
{
    setObjectName(QStringLiteral("PickActions"));
    // `paintEvent` fills a rounded shape, so the corners outside it must stay see-through.
    setAttribute(Qt::WA_TranslucentBackground);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);
    auto *header = new QHBoxLayout;
    header->addWidget(PageKit::text(title,
                                    PageKit::TextLook {.size = 16,
                                                       .weight = QFont::DemiBold,
                                                       .color = ZyContextExtensions::color87,
                                                       .alignment = Qt::AlignLeft | Qt::AlignVCenter,
                                                       .wrap = true}));
    header->addStretch();
    // The button exists only if there is something to call; `pickerImage` relies on this chooser
    // being shown whenever a callback is set.
    if (onResetCallback_) {
        QLabel *resetLabel = PageKit::text(translate(QStringLiteral("重置")),
                                           PageKit::TextLook {.size = 13,
                                                              .weight = QFont::Normal,
                                                              .color = ZyContextExtensions::tintColor,
                                                              .alignment = Qt::AlignCenter,
                                                              .wrap = true});
        resetLabel->setWordWrap(false);
        ZyCupertinoButtonOptions options;
        options.padding = QMargins(10, 4, 10, 4);
        auto *reset = new ZyCupertinoButton(resetLabel, [this] { this->reset(); }, options);
        reset->setObjectName(QStringLiteral("PickReset"));
        reset->setFocusPolicy(Qt::StrongFocus);
        header->addWidget(reset);
    }
    // Adding the header to the column gives its widgets this chooser as their parent, and with it
    // their owner.
    column->addLayout(header);
    const QColor primary = ZyContextExtensions::tintColor(this);
    QColor cardFill = ZyContextExtensions::backgroundColor();
    cardFill.setAlphaF(0.2);
    for (ImagePickerType type : std::as_const(pickerTypes_)) {
        auto *content = new QWidget;
        // The icon and the text lie on top of the button; letting the mouse through makes a click
        // on them reach the button.
        content->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto *row = new QHBoxLayout(content);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(10);
        row->addStretch();
        auto *icon = new QLabel;
        icon->setPixmap(AppIcons::pixmap(iconFor(type), 22, primary, devicePixelRatioF()));
        row->addWidget(icon);
        QLabel *name = PageKit::text(
            label(type),
            PageKit::TextLook {
                .size = 15, .weight = QFont::Medium, .color = primary, .alignment = Qt::AlignCenter, .wrap = true});
        name->setWordWrap(false);
        row->addWidget(name);
        row->addStretch();
        ZyCupertinoButtonOptions options;
        options.padding = QMargins(16, 0, 16, 0);
        // An alpha of 51 out of 255 is a 20 % tint, so the icon and text in the full colour stand
        // out against it.
        options.color = QColor(primary.red(), primary.green(), primary.blue(), 51);
        // `type` is captured by value because the loop variable is gone by the time the card is
        // clicked.
        auto *card = new ZyCupertinoButton(content, [this, type] { choose(type); }, options);
        card->setObjectName(QStringLiteral("PickCard%1").arg(int(type)));
        card->setFixedHeight(60);
        card->setMinimumWidth(300);
        card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        card->setFocusPolicy(Qt::StrongFocus);
        // `cards_` and `pickerTypes_` run in parallel: `keyPressEvent` uses a card's index to look
        // up its type, so each type must add exactly one card, in order.
        cards_.append(card);
        column->addWidget(card);
    }
}

void PickActions::showEvent(QShowEvent *event)
{
    // Moving the focus waits for the next turn of the event loop. A card that already has the
    // focus keeps it, while focus on the reset button moves to the first card. With `this` as the
    // timer's context, nothing runs if the chooser is destroyed before then.
    QWidget::showEvent(event);
    // The first card takes the keys once the dialog is up.
    QTimer::singleShot(0, this, [this] {
        if (!cards_.isEmpty() && !cards_.contains(focusWidget()))
            cards_.first()->setFocus(Qt::OtherFocusReason);
    });
}

QString PickActions::label(ImagePickerType type)
{
    switch (type) {
    case ImagePickerType::Album:
        return translate(QStringLiteral("图片"));
    case ImagePickerType::Assets:
        return translate(QStringLiteral("图标库"));
    case ImagePickerType::Favorite:
        return translate(QStringLiteral("主题收藏"));
    case ImagePickerType::Unsplash:
        return translate(QStringLiteral("获取更多背景"));
    case ImagePickerType::Camera:
        return {};
    }
    return {};
}

void PickActions::choose(ImagePickerType type)
{
    // The type travels as its enum number, which `show` turns back into an `ImagePickerType`.
    closeZyDialog(this, QVariant(int(type)));
}

void PickActions::reset()
{
    // The callback runs before the dialog closes. The dialog is closed without a type, so the
    // callback is how the caller learns of the reset.
    if (onResetCallback_)
        onResetCallback_();
    closeZyDialog(this);
}

void PickActions::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    PageKit::fillRounded(painter, QRectF(rect()), ZyContextExtensions::backgroundColor(), 10);
}

void PickActions::keyPressEvent(QKeyEvent *event)
{
    // This is -1 when no card has the focus, for instance while it is on the reset button.
    const qsizetype at = cards_.indexOf(focusWidget());
    if ((event->key() == Qt::Key_Down || event->key() == Qt::Key_Up) && !cards_.isEmpty()) {
        // Moves with wrap-around. With three cards, Down from the last is (2 + 1) % 3 = 0 and Up
        // from the first is (0 + 2) % 3 = 2; adding size - 1 instead of subtracting 1 keeps the
        // number from going negative. Without a focused card, both keys go to the first.
        const qsizetype next = at < 0 ? 0 : (at + (event->key() == Qt::Key_Down ? 1 : cards_.size() - 1)) % cards_.size();
        cards_[next]->setFocus(Qt::TabFocusReason);
        return;
    }
    // Enter picks a type only while a card has the focus; otherwise it goes to the base class like
    // the other keys.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && at >= 0) {
        choose(pickerTypes_[at]);
        return;
    }
    QWidget::keyPressEvent(event);
}

QCoro::Task<std::optional<ImagePickerType>> PickActions::show(QWidget *context, QString title,
                                                               std::function<void()> onResetCallback,
                                                               QList<ImagePickerType> pickerTypes)
{
    auto *chooser = new PickActions(std::move(title), std::move(onResetCallback), std::move(pickerTypes));
    ZyDialogOptions options;
    // The chooser draws its own title row and, in `paintEvent`, its own background, so the
    // dialog's header is off and its background transparent.
    options.showHeader = false;
    options.barrierColor = AppTheme::instance().isAppAppearanceDark() ? QColor(255, 255, 255, 61) : QColor(0, 0, 0, 66);
    options.backgroundColor = Qt::transparent;
    // The first number fits the layout: cards at least 300 wide plus a margin of 20 on either side
    // make 340. Changing the margins or the card width means changing it too.
    options.constraints = SizeLimits {340, 420, 0, 600};
    const std::optional<QVariant> chosen = co_await showZyDialog(context ? context : zyRootContext(), chooser, options);
    // Closed without a type; `pickerImage` then ends without a picture.
    if (!chosen)
        co_return std::nullopt;
    co_return ImagePickerType(chosen->toInt());
}
