/*
 * Builds the page on which a new account sets its avatar, nickname and optional password. The
 * avatar widget draws the picture and reports taps; a tap opens the picker, and its result goes
 * through setChosenImage() to showImage(), which also runs when the stored profile changes.
 * Submitting uploads the avatar, stores the nickname, syncs the profile, sets the password and
 * closes the dialog, in that order. The coroutines can outlive the page, so after a wait they work
 * on locals or check a QPointer first.
 */
#include "features/auth/login/name_init_page.h"

#include "app/app_theme.h"
#include "app/data_center.h"
#include "app/profile_sync.h"
#include "app/zy_context_extensions.h"
#include "common/app_folders.h"
#include "common/file_logger.h"
#include "common/file_util.h"
#include "common/http_fetch.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/beans/profile/profile_bean.h"
#include "core/http/apis.h"
#include "core/http/image_apis.h"
#include "features/auth/login/login_parts.h"
#include "widgets/asset_picture.h"
#include "widgets/dialogs/dialog_parts.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/picker_image.h"
#include "widgets/text_controller.h"
#include "widgets/zy_image.h"
#include "widgets/zy_tap_surface.h"
#include "widgets/zy_text_field.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QUrl>
#include <QUuid>
#include <QVBoxLayout>

// The round avatar of the page: the chosen picture, else the profile's
// picture, else the camera.
class NameInitAvatar : public ZyTapSurface
{
public:
    static constexpr int kSide = 120;

    explicit NameInitAvatar(std::function<void()> onTap, QWidget *parent)
        : ZyTapSurface(WithoutAction::disabled, parent)
    {
        setOnTap(std::move(onTap));
        setFocusPolicy(Qt::StrongFocus);
        setFixedSize(kSide, kSide);
        setAccessibleName(translate(QStringLiteral("点击设置头像")));
    }

    // Whether a picture shows (the camera otherwise).
    bool showsPicture() const { return !local_.isNull() || remote_; }

    // A chosen file wins over the profile's address. A file that does not decode gives a null
    // QImage, so the profile's picture shows instead; with neither, both members stay empty and
    // paintEvent() draws the camera.
    void showImage(const std::optional<QString> &chosen, const std::optional<QString> &avatar)
    {
        local_ = chosen ? QImage(*chosen) : QImage();
        delete remote_;
        remote_ = nullptr;
        if (local_.isNull() && avatar && !avatar->isEmpty()) {
            ZyImageOptions options;
            options.image = *avatar;
            options.width = kSide - 4;
            options.height = kSide - 4;
            // Half of 116 is 58, which makes the square a circle. Placed at (2, 2), it lies inside
            // the 2 pixel ring that the parent paints beneath it, so the ring stays visible.
            options.borderRadius = CornerRadii::all((kSide - 4) / 2.0);
            remote_ = new ZyImage(options, this);
            remote_->setGeometry(2, 2, kSide - 4, kSide - 4);
            remote_->setAttribute(Qt::WA_TransparentForMouseEvents);
            remote_->show();
        }
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Inset by 1 so that the 2 pixel pen, centred on the edge, just fits the widget: a circle
        // of 118 plus 1 on each side is 120.
        const QRectF circle = QRectF(rect()).adjusted(1, 1, -1, -1);
        if (!local_.isNull()) {
            QPainterPath clip;
            clip.addEllipse(circle);
            painter.save();
            painter.setClipPath(clip);
            // Scales in device pixels to cover the square, then cuts out the middle. At ratio 1 a
            // 180 by 90 picture becomes 240 by 120, and the 120 wide source runs from x = 60 to
            // 180, so the sides are cropped and nothing is stretched.
            const QImage scaled = local_.scaled(size() * devicePixelRatioF(), Qt::KeepAspectRatioByExpanding,
                                                Qt::SmoothTransformation);
            QRectF source(QPointF(0, 0), QSizeF(size()) * devicePixelRatioF());
            source.moveCenter(QRectF(scaled.rect()).center());
            painter.drawImage(QRectF(rect()), scaled, source);
            painter.restore();
        } else if (!remote_) {
            AssetPicture::paint(painter, QRectF(30, 36, 60, 48), QStringLiteral("assets/images/camera.png"));
        }
        painter.setPen(QPen(hasFocus() ? ZyContextExtensions::tintColor(this) : ZyContextExtensions::color54(this), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(circle);
    }

private:
    QImage local_;
    ZyImage *remote_ = nullptr;
};

namespace {

// The radius of 25 is half the fixed height, which gives round ends. The dark or light background
// is chosen once, when the field is made.
ZyTextField *outlinedField(TextController *controller, const QString &hint, QWidget *parent)
{
    auto *field = new ZyTextField(controller, parent);
    field->setHint(translate(hint));
    field->setTextAlign(Qt::AlignHCenter);
    field->setFixedHeight(50);
    field->setBorderRadius(CornerRadii::all(25));
    field->setBackgroundColor(isLoginDark() ? AppTheme::instance().installed().card
                                                                         : QColor(0xF0, 0xF0, 0xF0));
    return field;
}

} // namespace

// The nickname starts from the stored profile and is not refreshed later: the listener below
// updates the picture alone, so typed text is kept when the profile changes.
NameInitPage::NameInitPage(std::function<void()> onComplete, QWidget *parent)
    : QWidget(parent)
    , onComplete_(std::move(onComplete))
    , nickname_(new TextController(DataCenter::instance().profile().get().nickname.value_or(QString()), this))
    , password_(new TextController(QString(), this))
{
    setObjectName(QStringLiteral("NameInitPage"));
    avatar_ = new NameInitAvatar([this] {
        // QCoro tasks start at once and run on after the handle is dropped, so the callback need
        // not wait.
        QCoro::Task<> run = onImageTap();
        Q_UNUSED(run);
    }, this);
    avatar_->setObjectName(QStringLiteral("NameInitAvatar"));
    avatarHint_ = PageKit::text(QString(),
                                PageKit::TextLook {.size = 16,
                                                   .weight = QFont::Normal,
                                                   .color = ZyContextExtensions::color54,
                                                   .alignment = Qt::AlignCenter,
                                                   .wrap = true});
    avatarHint_->setObjectName(QStringLiteral("NameInitAvatarHint"));
    // A fixed height keeps the fields in place when showImage() empties the hint.
    avatarHint_->setFixedHeight(24);
    nicknameField_ = outlinedField(nickname_, QStringLiteral("昵称"), this);
    nicknameField_->setObjectName(QStringLiteral("NicknameField"));
    passwordField_ = outlinedField(password_, QStringLiteral("(选填)"), this);
    passwordField_->setObjectName(QStringLiteral("InitPasswordField"));
    if (auto *edit = qobject_cast<QLineEdit *>(passwordField_->editor()))
        edit->setEchoMode(QLineEdit::Password);
    const auto submit = [this](const QString &) {
        QCoro::Task<> run = onSubmit();
        Q_UNUSED(run);
    };
    passwordField_->setOnSubmitted(submit);
    nicknameField_->setOnSubmitted([this](const QString &) { passwordField_->editor()->setFocus(); });
    confirm_ = new WideButton(QStringLiteral("确 定"), [this] {
        QCoro::Task<> run = onSubmit();
        Q_UNUSED(run);
    }, this);
    confirm_->setObjectName(QStringLiteral("NameInitConfirm"));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(30, 20, 30, 30);
    column->setSpacing(0);
    column->addWidget(avatar_, 0, Qt::AlignHCenter);
    column->addSpacing(8);
    column->addWidget(avatarHint_);
    column->addSpacing(30);
    column->addWidget(nicknameField_);
    column->addSpacing(15);
    column->addWidget(passwordField_);
    column->addSpacing(50);
    column->addWidget(confirm_);
    column->addStretch();
    // The listener and the first showImage() come last, because they use avatar_ and avatarHint_,
    // which must exist by then.
    DataCenter::instance().profile().listen(this, [this](const ProfileBean &) { showImage(); });
    showImage();
}

QWidget *NameInitPage::avatarView() const
{
    return avatar_;
}

void NameInitPage::setChosenImage(std::optional<QString> path)
{
    chosenImage_ = std::move(path);
    showImage();
}

void NameInitPage::showImage()
{
    avatar_->showImage(chosenImage_, DataCenter::instance().profile().get().avatar);
    avatarHint_->setText(avatar_->showsPicture() ? QString() : translate(QStringLiteral("点击设置头像")));
}

// Asks for a square picture to suit the round avatar. The picker is hung on the root context if
// there is one, else on this page, and the page may be gone when it answers.
QCoro::Task<> NameInitPage::onImageTap()
{
    PickerImageOptions options;
    options.maxWidth = 180;
    options.maxHeight = 180;
    options.cropAspectRatio = 1.0;
    options.title = QStringLiteral("选择头像");
    options.pickerTypes = {ImagePickerType::Album, ImagePickerType::Camera};
    QPointer<NameInitPage> self(this);
    const std::optional<QString> picked = co_await pickerImage(zyRootContext() ? zyRootContext() : this, options);
    // A cancelled picker clears an earlier choice too.
    if (self)
        self->setChosenImage(picked);
}

// Reads members only before its single wait; after the download it uses locals, so it can finish
// when the page is gone. A failure yields empty bytes, which onSubmit() takes as no new avatar.
QCoro::Task<QByteArray> NameInitPage::avatarBytes()
{
    if (chosenImage_) {
        QFile file(*chosenImage_);
        // A local file may weigh 20 MiB, twice the download limit; onSubmit() shrinks it before
        // the upload. A missing file has size 0 and passes this test, but then fails to open. A
        // failed choice does not fall back to the profile's picture.
        if (file.size() <= kMaxOutsideAvatarBytes * 2 && file.open(QIODevice::ReadOnly))
            co_return file.readAll();
        co_return QByteArray();
    }
    const QString avatar = DataCenter::instance().profile().get().avatar.value_or(QString());
    const QUrl address(avatar);
    if (avatar.isEmpty())
        co_return QByteArray();
    if (!(address.scheme() == QLatin1String("https") || address.scheme() == QLatin1String("http"))
        || address.host().isEmpty()) {
        logInfo(QStringLiteral("下载头像失败: not a web address"));
        co_return QByteArray();
    }
    // A plain fetch: the picture's host hears none of the application's
    // headers, and the bytes pass through a private file.
    QNetworkRequest request(address);
    request.setTransferTimeout(15000);
    const QString path = QDir(appTemporaryPath()).filePath(QStringLiteral("name_init_avatar_")
                                                           + QUuid::createUuid().toString(QUuid::Id128));
    const HttpAnswer answer = co_await downloadToFile(request, path, {}, kMaxOutsideAvatarBytes);
    QByteArray bytes;
    // The status alone is not enough: a transfer can break off after a 200 has arrived, and
    // errorString tells.
    if (answer.status == 200 && answer.errorString.isEmpty()) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            bytes = file.readAll();
    } else {
        logInfo(QStringLiteral("下载头像失败: %1").arg(answer.errorString));
    }
    // Removed after success and failure alike; the QFile above is closed by then, since it ended
    // with its block.
    QFile::remove(path);
    co_return bytes;
}

// Sets the guard before the dialog opens, so no early back action slips through. It is onSubmit()
// that calls onComplete, not the closing of the dialog.
QCoro::Task<> NameInitPage::show(QWidget *context, std::function<void()> onComplete)
{
    auto *page = new NameInitPage(std::move(onComplete));
    ZyDialogOptions options;
    options.showHeader = false;
    options.barrierDismissible = false;
    options.dismissWithEsc = false;
    options.constraints = SizeLimits {0, 420, 0, 440};
    // Neither Escape nor the back action leaves the page: only its button.
    setZyDialogDismissGuard(page, []() -> QCoro::Task<bool> { co_return false; });
    co_await showZyDialog(context, page, std::move(options));
}

QCoro::Task<> NameInitPage::onSubmit()
{
    if (submitting_)
        co_return;
    const QString nickname = nickname_->text();
    if (nickname.isEmpty()) {
        showToast(translate(QStringLiteral("请输入昵称")));
        co_return;
    }
    // Stays set, so a second click or Enter during the waits below starts no second run.
    submitting_ = true;
    QPointer<NameInitPage> self(this);
    // The application goes on whatever happens to the picture and the
    // password, also when the page is gone meanwhile.
    const std::function<void()> complete = onComplete_;
    showLoading();
    DataCenter &center = DataCenter::instance();
    const QByteArray bytes = co_await avatarBytes();
    // Only a picture that decodes is stored.
    if (!bytes.isEmpty() && !QImage::fromData(bytes).isNull()) {
        const QByteArray small = FileUtil::compressImageToLength(bytes, QSizeF(200, 200), 50000);
        const QString url = co_await Apis::uploadImage(small, QStringLiteral("head"),
                                                       FileUtil::sniffUploadImageTypeFromBytes(small));
        if (!url.isEmpty()) {
            ProfileBean withAvatar = center.profile().get();
            // Must come before the avatar is overwritten, while the bean still holds the old
            // address. The deletion is not waited for.
            QCoro::Task<> deleting = Apis::deleteImage(withAvatar.avatar);
            Q_UNUSED(deleting);
            withAvatar.avatar = url;
            center.profile().replace(std::move(withAvatar));
        } else {
            // Takes the loading sign down for the toast and puts it up again, since the sync still
            // follows. A failed upload does not stop the submission: the old avatar stays.
            hideLoading();
            showToast(translate(QStringLiteral("图片上传失败")));
            showLoading();
        }
    } else if (!bytes.isEmpty()) {
        logInfo(QStringLiteral("NameInitPage: the avatar is no picture"));
    }
    // Read afresh after the waits, so that the new avatar and changes made meanwhile are not
    // overwritten by an older copy.
    ProfileBean profile = center.profile().get();
    profile.nickname = nickname;
    center.profile().replace(std::move(profile));
    co_await center.profileSync().syncProfile();
    // The password text belongs to the page; with the page gone there is nothing to read, and the
    // password step is skipped.
    const QString password = self ? password_->text() : QString();
    if (!password.isEmpty()) {
        // The new account has no password yet: the old one is the empty
        // text, as the initial-password dialog sends it.
        const ResponseBean answer = co_await Apis::resetPassword(QString(), password);
        hideLoading();
        // A refused password is only reported; the page still closes and the application goes on.
        if (!answer.success())
            showToast(answer.msg);
    } else {
        hideLoading();
    }
    if (self)
        closeZyDialog(self);
    if (complete)
        complete();
}
