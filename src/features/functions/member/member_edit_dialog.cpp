/*
 * Edits one member's name and avatar on a copy, `member_`, and stores nothing before onSave().
 * Typing, the random button and the picker all change that copy, and showAvatar() redraws from it.
 * onSave() checks the name, lets prepareImage() replace a picked picture by its uploaded address,
 * then either hands the bean back (share) or writes it through the member manager. The result
 * travels through closeZyDialog() to show(). `member_.image` may hold a random reference, a web
 * address, inline data or a file path, and `pickedFile_` marks the one path that was chosen here.
 */
#include "features/functions/member/member_edit_dialog.h"
#include "widgets/theme_follow.h"

#include "app/data_center.h"
#include "app/profile_sync.h"
#include "app/zy_context_extensions.h"
#include "common/file_logger.h"
#include "common/file_util.h"
#include "common/random_id.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/http/image_apis.h"
#include "core/managers/member_manager.h"
#include "features/functions/member/member_manager_page.h"
#include "widgets/color_palette.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/picker_image.h"
#include "widgets/sheet/chooser_pages.h"
#include "widgets/zy_image.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kMemberInlinePrefix = QStringLiteral("data:image/png;base64,");

// A function-local static is built on first use, so the store can be set at any point of startup.
MemberImageStore &memberImageStoreRef()
{
    static MemberImageStore store;
    return store;
}

// An installed function takes the place of the server call; an empty one falls back to it.
QCoro::Task<QString> uploadAvatar(QByteArray bytes)
{
    if (memberImageStoreRef().uploadImage)
        co_return co_await memberImageStoreRef().uploadImage(std::move(bytes), QStringLiteral("member"));
    co_return co_await Apis::uploadImage(std::move(bytes), QStringLiteral("member"));
}

// Nobody waits for the removal, so a slow or failed one does not hold up the save.
void dropAvatar(std::optional<QString> reference)
{
    QCoro::Task<> removing = memberImageStoreRef().deleteImage ? memberImageStoreRef().deleteImage(std::move(reference))
                                                               : Apis::deleteImage(std::move(reference));
    Q_UNUSED(removing);
}

// Only a reference text: no picture is made or uploaded, and prepareImage() lets it pass
// unchanged.
QString newRandomAvatar()
{
    return QStringLiteral("random://") + randomId(8);
}

// The avatar circle; a click picks a picture.
class MemberAvatarButton : public QWidget
{
public:
    MemberAvatarButton(ZyImage *image, std::function<void()> onTap)
        : onTap_(std::move(onTap))
    {
        setFixedSize(88, 88);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        // The layout makes this button the image's parent, so the image is deleted with it.
        layout->addWidget(image);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // The release must fall inside the button, so dragging off before letting go cancels the
        // tap.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_)
            onTap_();
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        // Space and Return do what a click does; other keys go to the base class so that it can
        // pass them on.
        if ((event->key() == Qt::Key_Space || event->key() == Qt::Key_Return) && onTap_)
            onTap_();
        else
            QWidget::keyPressEvent(event);
    }

private:
    std::function<void()> onTap_;
};

} // namespace

// Replaces the whole store at once. Functions left empty in the new one use the built-in picker,
// upload and removal.
void setMemberImageStore(MemberImageStore store)
{
    memberImageStoreRef() = std::move(store);
}

MemberEditDialog::MemberEditDialog(std::optional<MemberBean> member, bool share, QWidget *parent)
    : QWidget(parent)
    , share_(share)
{
    setObjectName(QStringLiteral("MemberEditDialog"));
    if (member) {
        // A deep copy keeps the opener's member unchanged when the dialog is cancelled.
        member_ = member->deepCopy();
    } else {
        member_.name = QString();
        member_.image = newRandomAvatar();
    }
    // Kept so that onSave() can tell whether the avatar was replaced and drop the former one.
    originImage_ = member_.image;

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(28, 28, 28, 28);
    column->setSpacing(0);
    auto *title = new QLabel(translate(member_.mid ? QStringLiteral("编辑成员") : QStringLiteral("添加成员")));
    PageKit::style(title, PageKit::TextLook {.size = 18, .weight = QFont::Bold});
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    column->addSpacing(28);
    avatar_ = new ZyImage(ZyImageOptions {});
    avatar_->setObjectName(QStringLiteral("memberAvatar"));
    // The callbacks below hold this guarded pointer and do nothing once the dialog is gone.
    QPointer<MemberEditDialog> self(this);
    auto *avatarButton = new MemberAvatarButton(avatar_, [self] {
        if (self)
            self->onImageTap();
    });
    avatarButton->setAccessibleName(translate(QStringLiteral("头像")));
    column->addWidget(avatarButton, 0, Qt::AlignHCenter);
    column->addSpacing(16);
    random_ = new QPushButton(translate(QStringLiteral("随机生成头像")));
    random_->setObjectName(QStringLiteral("memberRandomAvatar"));
    random_->setFlat(true);
    random_->setCursor(Qt::PointingHandCursor);
    ThemeFollow::setStyleSheet(random_, [=](const QWidget *place) {
        return QStringLiteral("QPushButton { border: none; color: %1; }")
            .arg(ZyContextExtensions::tintColor(place).name());
    });
    connect(random_, &QPushButton::clicked, this, &MemberEditDialog::randomAvatar);
    column->addWidget(random_, 0, Qt::AlignHCenter);
    column->addSpacing(28);
    nameField_ = new QLineEdit(member_.name);
    nameField_->setObjectName(QStringLiteral("memberNameField"));
    nameField_->setPlaceholderText(translate(QStringLiteral("输入成员名称...")));
    nameField_->setAlignment(Qt::AlignCenter);
    nameField_->setMinimumHeight(44);
    nameField_->setFont(PageKit::fontOf(PageKit::TextLook {.size = 16, .weight = QFont::Medium}, nameField_->font()));
    ThemeFollow::setStyleSheet(nameField_, [=](const QWidget *place) {
        return QStringLiteral("QLineEdit { border: none; border-radius: 8px; background: %1; }")
            .arg(ZyContextExtensions::secondaryBackgroundColor(place).name());
    });
    // The avatar's text comes from the name, so it is redrawn with each change. The untrimmed text
    // is kept here; onSave() trims it.
    connect(nameField_, &QLineEdit::textChanged, this, [this](const QString &text) {
        member_.name = text;
        showAvatar();
    });
    column->addWidget(nameField_);
    column->addSpacing(28);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    cancel_ = new QPushButton(translate(QStringLiteral("取消")));
    cancel_->setObjectName(QStringLiteral("memberCancel"));
    save_ = new QPushButton(translate(QStringLiteral("保存")));
    save_->setObjectName(QStringLiteral("memberSave"));
    for (QPushButton *button : {cancel_, save_})
        button->setMinimumHeight(40);
    ThemeFollow::setStyleSheet(save_, [=](const QWidget *place) {
        return QStringLiteral("QPushButton { border: none; border-radius: 8px; color: white; background: %1; }")
            .arg(ZyContextExtensions::tintColor(place).name());
    });
    ThemeFollow::setStyleSheet(cancel_, [=](const QWidget *place) {
        return QStringLiteral("QPushButton { border: none; border-radius: 8px; background: %1; }")
            .arg(ZyContextExtensions::secondaryBackgroundColor(place).name());
    });
    // Closes without a value, which show() reports as no member.
    connect(cancel_, &QPushButton::clicked, this, [this] { closeZyDialog(this); });
    connect(save_, &QPushButton::clicked, this, [self] {
        if (self)
            self->onSave();
    });
    connect(nameField_, &QLineEdit::returnPressed, this, [self] {
        if (self)
            self->onSave();
    });
    buttons->addWidget(cancel_, 1);
    buttons->addWidget(save_, 1);
    column->addLayout(buttons);
    // Needs both the avatar widget and the starting image, so it comes after they are set up.
    showAvatar();
    nameField_->setFocus();
}

MemberEditDialog::~MemberEditDialog() = default;

void MemberEditDialog::showAvatar()
{
    // Built from scratch on each call, so nothing of the former picture stays behind.
    ZyImageOptions options;
    const QString image = member_.image.value_or(QString());
    // A picked picture is shown from this dialog's own copy; any other bare
    // path is data and never opened.
    if (pickedFile_ && image == *pickedFile_) {
        QFile file(*pickedFile_);
        // The size is tested before the file is read. A file that is too large or cannot be opened
        // leaves the image unset, and only the text is passed on.
        if (file.size() <= kMaxInlineImageChars && file.open(QIODevice::ReadOnly))
            options.image = QStringLiteral("data:image/png;base64,") + QString::fromLatin1(file.readAll().toBase64());
    } else if (!image.isEmpty()) {
        options.image = image;
    }
    options.text = member_.name.isEmpty() ? translate(QStringLiteral("员")) : member_.name;
    // The colour depends on the id and not the name, so it stays put while the user types; a new
    // member uses id 0.
    options.textBackgroundColor = ColorPalette::staticColorWithId(member_.mid.value_or(0));
    options.width = 88;
    options.height = 88;
    avatar_->setOptions(options);
}

void MemberEditDialog::randomAvatar()
{
    // A file picked earlier is no longer uploaded after this, as `pickedFile_` counts only while
    // `member_.image` equals it.
    member_.image = newRandomAvatar();
    showAvatar();
}

QCoro::Task<> MemberEditDialog::onImageTap()
{
    QPointer<MemberEditDialog> self(this);
    // Given to the picker to clear the avatar. An empty image makes showAvatar() fall back to the
    // name.
    std::function<void()> reset = [self] {
        if (!self)
            return;
        self->member_.image = QString();
        self->showAvatar();
    };
    std::optional<QString> picked;
    if (memberImageStoreRef().pickImage)
        picked = co_await memberImageStoreRef().pickImage(this, reset);
    else
        picked = co_await pickerImage(this, squarePickerOptions({ImagePickerType::Album, ImagePickerType::Camera},
                                                                reset));
    // The dialog may have been closed while the picker was open, so `self` is tested before any
    // member is used. An empty choice keeps the current avatar.
    if (!self || !picked || picked->isEmpty())
        co_return;
    // Only the picker's private copy is taken for a file.
    const std::optional<QString> own = FileUtil::ownTemporaryFile(*picked);
    // A file of our own is remembered in `pickedFile_`, which later permits reading it; inline
    // data needs no file. Anything else is logged and the avatar stays as it was.
    if (own) {
        self->pickedFile_ = *picked;
        self->member_.image = *picked;
    } else if (picked->startsWith(kMemberInlinePrefix)) {
        self->member_.image = *picked;
    } else {
        logInfo(QStringLiteral("a picked picture outside the private folder was ignored"), QStringLiteral("Member"));
        co_return;
    }
    self->showAvatar();
}

// Returns true when `member_.image` can be stored as it stands, either because it needed no upload
// or because it now holds the uploaded address. False means the save must stop: a toast has given
// the reason, or the dialog is gone.
QCoro::Task<bool> MemberEditDialog::prepareImage()
{
    const QString image = member_.image.value_or(QString());
    if (image.isEmpty() || image.startsWith(QStringLiteral("http")) || image.startsWith(QStringLiteral("random:")))
        co_return true;
    const bool inline_ = image.startsWith(kMemberInlinePrefix);
    const bool picked = pickedFile_ && image == *pickedFile_;
    // Any other text came with the member: it is left as it is, never read
    // as a file.
    if (!inline_ && !picked)
        co_return true;
    QPointer<MemberEditDialog> self(this);
    LoadingGuard loading;
    try {
        QByteArray bytes;
        if (inline_) {
            // Inline data over the limit is not decoded; `bytes` stays empty and ends in the
            // processing toast below. The +1 skips the comma before the base64 text.
            if (image.size() <= kMaxInlineImageChars)
                bytes = QByteArray::fromBase64(image.mid(image.indexOf(u',') + 1).toLatin1());
        } else {
            QFile file(image);
            if (file.open(QIODevice::ReadOnly))
                bytes = file.readAll();
        }
        // An unreadable file, undecodable data and a failed compression all arrive here as an
        // empty array and share one message.
        const QByteArray compressed
            = bytes.isEmpty() ? QByteArray() : FileUtil::compressImageToLength(bytes, QSizeF(64, 64), 50000);
        if (compressed.isEmpty()) {
            loading.hide();
            showToast(translate(QStringLiteral("图片处理失败")));
            co_return false;
        }
        const QString address = co_await uploadAvatar(compressed);
        // The upload can outlast the dialog. Without this test the lines below would write to a
        // destroyed object.
        if (!self) {
            loading.hide();
            co_return false;
        }
        if (address.isEmpty()) {
            loading.hide();
            showToast(translate(QStringLiteral("图片上传失败")));
            co_return false;
        }
        member_.image = address;
        // The picked file goes only after the upload succeeded, so after a failure the user can
        // save again with the same picture.
        if (picked) {
            FileUtil::deleteFile(image);
            pickedFile_.reset();
        }
        loading.hide();
        co_return true;
    } catch (const std::exception &error) {
        // Touches no member, because the exception may arrive after the dialog was closed.
        logError(QStringLiteral("member avatar"), error);
        loading.hide();
        showToast(translate(QStringLiteral("成员头像处理失败")));
        co_return false;
    }
}

// Returns the saved member, or nothing when the save was refused or failed; in those cases the
// dialog is not closed from here.
QCoro::Task<std::optional<MemberBean>> MemberEditDialog::onSave()
{
    QPointer<MemberEditDialog> self(this);
    const QString name = nameField_->text().trimmed();
    if (name.isEmpty()) {
        showToast(translate(QStringLiteral("请输入成员名字")));
        nameField_->setFocus();
        co_return std::nullopt;
    }
    member_.name = name;
    // Checked only for a new member outside share mode. Members with an `sMid` are passed over, so
    // a new local member may have the same name as one of them.
    if (!share_ && !member_.mid) {
        for (const MemberBean &other : MemberManager::instance().members()) {
            if (other.name == name && other.sMid.value_or(QString()).isEmpty()) {
                showToast(translate(QStringLiteral("成员名已存在")));
                co_return std::nullopt;
            }
        }
    }
    // The order matters: `self` is tested after the await, since the dialog can vanish during the
    // upload.
    if (!co_await prepareImage() || !self)
        co_return std::nullopt;
    // In share mode nothing is stored and the former avatar is not dropped; the bean goes back to
    // the opener.
    if (share_) {
        const MemberBean edited = member_;
        closeZyDialog(this, QVariant::fromValue(edited));
        co_return edited;
    }
    MemberBean stored;
    try {
        // `stored` is what the manager returned, and it is used from here on instead of the
        // dialog's copy.
        stored = MemberManager::instance().updateMember(member_);
    } catch (const std::exception &error) {
        logError(QStringLiteral("member save"), error);
        showToast(translate(QStringLiteral("保存失败")));
        co_return std::nullopt;
    }
    // The former avatar goes only once the member no longer names it.
    if (originImage_ != stored.image)
        dropAvatar(originImage_);
    // Saving a member also turns on the member entry of the bill editor when it is off. The
    // profile is copied, changed and set back as a whole, and the sync runs without being awaited.
    // With the entry already on, neither happens.
    if (!DataCenter::instance().profile().get().bill_setting.hasMenu(BillEditMenu::member)) {
        ProfileBean profile = DataCenter::instance().profile().get();
        profile.bill_setting.addEditMenu(BillEditMenu::member);
        DataCenter::instance().profile().set(profile);
        QCoro::Task<bool> syncing = DataCenter::instance().profileSync().syncProfile();
        Q_UNUSED(syncing);
    }
    if (self)
        closeZyDialog(this, QVariant::fromValue(stored));
    co_return stored;
}

QCoro::Task<std::optional<MemberBean>> MemberEditDialog::show(QWidget *context, std::optional<MemberBean> member,
                                                              bool share)
{
    ZyDialogOptions options;
    options.showHeader = false;
    options.barrierDismissible = true;
    options.constraintsType = ZyDialogConstraintsType::fixed400x70;
    const std::optional<QVariant> result
        = co_await showZyDialog(context, new MemberEditDialog(std::move(member), share), options);
    // Closing without a value yields no result, and the type test keeps any other value from being
    // read as a member.
    if (result && result->canConvert<MemberBean>())
        co_return result->value<MemberBean>();
    co_return std::nullopt;
}

// Gives the chooser pages their two openers, so it has to run before a chooser first needs the
// editor or the manager page. The editor's result is dropped here: the chooser learns only that
// the dialog has closed.
void installMemberEditDialog()
{
    ChooserPages::setMemberEditorOpener(
        [](QWidget *context, std::optional<MemberBean> member, bool share) -> QCoro::Task<> {
            co_await MemberEditDialog::show(context, std::move(member), share);
        });
    ChooserPages::setMemberManagerOpener(
        [](QWidget *context) -> QCoro::Task<> { co_await MemberManagerPage::show(context); });
}
