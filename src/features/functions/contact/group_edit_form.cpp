/*
 * Builds the edit form shared by groups and carries a group's picture from the picker to the
 * server. The form only shows values and reports taps through its callbacks; its owner keeps the
 * data and does the saving. pickGroupPicture yields a new reference, showAvatar displays it, and
 * uploadGroupPictureForSave turns it into an address or tells the owner to stop.
 * deleteReplacedGroupPicture then compares the old reference with the new one. Throughout, icon is
 * the current reference and picked the one chosen in this edit; their being equal is what permits
 * a local file to be read.
 */
#include "features/functions/contact/group_edit_form.h"
#include "widgets/theme_follow.h"

#include "app/zy_context_extensions.h"
#include "common/file_logger.h"
#include "common/file_util.h"
#include "common/own_image_files.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/http/image_apis.h"
#include "widgets/app_icons.h"
#include "widgets/color_palette.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/picker_image.h"
#include "widgets/plain_tap_box.h"
#include "widgets/zy_card.h"
#include "widgets/zy_image.h"
#include "widgets/zy_text_button.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// Only PNG data counts as inline; any other data URL takes the file path branch below.
const QString kInlinePrefix = QStringLiteral("data:image/png;base64,");

// References that are usable as they stand. The "http" test covers https too, and the comparison
// is case sensitive.
bool needsNoUpload(const QString &icon)
{
    return icon.isEmpty() || icon.startsWith(QLatin1String("http")) || icon.startsWith(QLatin1String("assets"))
        || icon.startsWith(QLatin1String("random:"));
}

// A label that runs an action on a click, and on Enter or Space with the
// keyboard on it.
class GroupTapBox : public PlainTapBox
{
public:
    // Strong focus lets both Tab and a click put the keyboard on the box.
    explicit GroupTapBox(std::function<void()> onTap)
        : PlainTapBox(std::move(onTap))
    {
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    // The box paints nothing but its focus ring, inset by one point so that the pen is not cut at
    // the widget's edge.
    void paintEvent(QPaintEvent *) override
    {
        if (!hasFocus())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(ZyContextExtensions::tintColor(this), 1.5));
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);
    }
};

// The field has no parent yet; the layout it is added to gives it one.
QLineEdit *formField(const QString &text, const QString &hint)
{
    auto *field = new QLineEdit(text);
    field->setPlaceholderText(hint);
    field->setMinimumHeight(40);
    field->setFrame(false);
    field->setFont(PageKit::fontOf(PageKit::TextLook {.size = 15}, field->font()));
    return field;
}

} // namespace

// The arguments are copies because they must outlive the suspension at the upload. Failure is
// reported through the outcome, but an exception from a helper passes through;
// uploadGroupPictureForSave catches it.
QCoro::Task<GroupPictureUpload> uploadPickedGroupPicture(std::optional<QString> icon, std::optional<QString> picked,
                                                         QString tag)
{
    GroupPictureUpload result;
    const QString reference = icon.value_or(QString());
    if (needsNoUpload(reference))
        co_return result;
    QByteArray bytes;
    if (reference.startsWith(kInlinePrefix)) {
        const QString encoded = reference.mid(reference.indexOf(QLatin1Char(',')) + 1);
        // The limit is tested on the encoded text, so an oversized picture is never decoded.
        if (encoded.size() > kMaxInlinePictureChars) {
            result.outcome = GroupPictureUpload::Outcome::processingFailed;
            co_return result;
        }
        // Text that decodes to nothing leaves the bytes empty and ends as a processing failure
        // below.
        bytes = QByteArray::fromBase64(encoded.toLatin1());
    } else {
        // Only the file picked in this edit, inside our temporary folder, is
        // read; a path that came with the stored row is kept as it is.
        const std::optional<QString> own = picked == icon ? FileUtil::ownTemporaryFile(reference) : std::nullopt;
        if (!own || !OwnImageFiles::isOwn(reference)) {
            // A picked file that fails the checks is an error the user should hear of. A stored
            // path that was not picked is left alone and returns the result as it was created.
            if (picked == icon) {
                result.outcome = GroupPictureUpload::Outcome::processingFailed;
                co_return result;
            }
            co_return result;
        }
        QFile file(*own);
        if (file.open(QIODevice::ReadOnly))
            bytes = file.readAll();
        // Recorded before compression and upload, so the result names the file in every outcome
        // from here on. A file that could not be opened leaves the bytes empty.
        result.pickedFile = *own;
    }
    // Empty bytes skip the compressor, so unreadable and incompressible input share one failure.
    const QByteArray small = bytes.isEmpty() ? QByteArray()
                                             : FileUtil::compressImageToLength(bytes, QSizeF(64, 64), 50000);
    if (small.isEmpty()) {
        result.outcome = GroupPictureUpload::Outcome::processingFailed;
        co_return result;
    }
    const QString address = co_await Apis::uploadImage(small, tag);
    // An empty address is how a failed upload shows itself.
    if (address.isEmpty()) {
        result.outcome = GroupPictureUpload::Outcome::uploadFailed;
        co_return result;
    }
    result.outcome = GroupPictureUpload::Outcome::uploaded;
    result.address = address;
    co_return result;
}

// Three answers are possible: a path for a new picture, an inner empty optional for a reset to no
// picture, and nullopt when nothing was chosen and the present picture stays. Callers must tell
// the last two apart.
QCoro::Task<PickedGroupPicture> pickGroupPicture(QWidget *context)
{
    // The reset callback writes to this variable by reference, which holds because the coroutine
    // frame lives on while the picker is awaited.
    bool reset = false;
    const std::optional<QString> picked = co_await pickerImage(
        context, squarePickerOptions({ImagePickerType::Album, ImagePickerType::Camera, ImagePickerType::Assets},
                                     [&reset] { reset = true; }));
    // Tested first, so a reset wins over any path returned with it.
    if (reset)
        co_return std::optional<QString>();
    if (picked && !picked->isEmpty())
        co_return std::optional<QString>(*picked);
    co_return std::nullopt;
}

// nullopt means the save must stop and the user has already been told. Otherwise the outcome says
// whether a new address is there to store or the icon stays as it was.
QCoro::Task<std::optional<GroupPictureUpload>> uploadGroupPictureForSave(std::optional<QString> icon,
                                                                         std::optional<QString> picked,
                                                                         QString logContext)
{
    // True only when the icon is the one picked in this edit; saving an untouched or reset picture
    // does not count as an upload.
    const bool uploads = picked && icon == picked;
    LoadingGuard loading(QString(), uploads);
    GroupPictureUpload upload;
    try {
        upload = co_await uploadPickedGroupPicture(icon, picked, QStringLiteral("group"));
    } catch (const std::exception &error) {
        logError(logContext, error);
        upload.outcome = GroupPictureUpload::Outcome::processingFailed;
    }
    // The loading indicator goes before a toast can appear.
    loading.hide();
    switch (upload.outcome) {
    case GroupPictureUpload::Outcome::processingFailed:
        showToast(translate(QStringLiteral("图片处理失败")));
        co_return std::nullopt;
    case GroupPictureUpload::Outcome::uploadFailed:
        showToast(translate(QStringLiteral("图片上传失败")));
        co_return std::nullopt;
    case GroupPictureUpload::Outcome::uploaded:
    case GroupPictureUpload::Outcome::unchanged:
        break;
    }
    co_return upload;
}

// Only a picture with a web address is removed, and only if the reference really changed; a reset
// to none counts as a change. Call it once the row with the new reference is stored, because a
// save that fails afterwards would leave the row pointing at a deleted picture.
void deleteReplacedGroupPicture(const std::optional<QString> &before, const std::optional<QString> &after)
{
    if (!before || before->isEmpty() || before == after || !before->startsWith(QLatin1String("http")))
        return;
    // Nobody waits for the removal, so the caller does not learn whether it worked.
    QCoro::Task<> removal = Apis::deleteImage(before);
    Q_UNUSED(removal);
}

void GroupEditForm::closeOwner(QWidget *owner)
{
    closeZyDialog(owner);
}

// Builds the column from top to bottom with the button row last, which addRow depends on. Phone
// and remark widgets exist only if the texts ask for them, so later code has to test their
// pointers. The handlers hold the form weakly and look up the owner's callback on each tap, so
// callbacks can be set after construction.
GroupEditForm::GroupEditForm(const Texts &texts, const CommonGroupBean &row, const QString &phone, QWidget *parent)
    : QWidget(parent)
    , texts_(texts)
{
    QPointer<GroupEditForm> self(this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column_ = column;
    column->setContentsMargins(16, 12, 16, 16);
    column->setSpacing(10);

    auto *titleRow = new QHBoxLayout;
    auto *title = new QLabel(texts.title);
    title->setObjectName(QStringLiteral("GroupEditTitle"));
    PageKit::style(title, PageKit::TextLook {.size = 17, .weight = QFont::DemiBold});
    titleRow->addWidget(title, 1);
    auto *closeLabel = new QLabel(AppIcons::glyph(AppIcon::close));
    closeLabel->setFont(AppIcons::font(20));
    auto *close = new ZyTextButton(closeLabel, [self] {
        if (self && self->onCancel)
            self->onCancel();
    });
    close->setObjectName(QStringLiteral("GroupEditClose"));
    close->setAccessibleName(translate(QStringLiteral("关闭")));
    titleRow->addWidget(close);
    column->addLayout(titleRow);

    avatar_ = new GroupTapBox([self] {
        if (self && self->onAvatar)
            self->onAvatar();
    });
    avatar_->setObjectName(QStringLiteral("GroupEditAvatar"));
    avatar_->setAccessibleName(texts.caption);
    // The 88 point picture plus a margin of 4 on each side, which leaves the focus ring visible
    // around it.
    avatar_->setFixedSize(96, 96);
    auto *avatarLayout = new QVBoxLayout(avatar_);
    avatarLayout->setContentsMargins(4, 4, 4, 4);
    ZyImageOptions imageOptions;
    imageOptions.width = 88;
    imageOptions.height = 88;
    image_ = new ZyImage(imageOptions);
    // Lets the click through to the tap box underneath.
    image_->setAttribute(Qt::WA_TransparentForMouseEvents);
    avatarLayout->addWidget(image_);
    column->addWidget(avatar_, 0, Qt::AlignHCenter);
    auto *caption = new QLabel(texts.caption);
    PageKit::style(caption, PageKit::TextLook {.size = 12, .weight = -1});
    caption->setAlignment(Qt::AlignCenter);
    ThemeFollow::setColor(caption, QPalette::WindowText, ZyContextExtensions::color54);
    column->addWidget(caption);

    name_ = formField(row.name, texts.nameHint);
    name_->setObjectName(QStringLiteral("GroupEditName"));
    name_->setAlignment(Qt::AlignCenter);
    column->addWidget(name_);
    if (texts.withPhone) {
        phone_ = formField(phone, translate(QStringLiteral("联系方式（选填）")));
        phone_->setObjectName(QStringLiteral("GroupEditPhone"));
        // This guides on-screen keyboards only; typed or pasted text is not checked here.
        phone_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
        auto *phoneIcon = phone_->addAction(QIcon(), QLineEdit::LeadingPosition);
        Q_UNUSED(phoneIcon);
        column->addWidget(phone_);
        // Enter in the name moves on to the phone field and does not save.
        connect(name_, &QLineEdit::returnPressed, phone_, [self] {
            if (self)
                self->phone_->setFocus();
        });
    }
    // The name doubles as the avatar's text, so each keystroke refreshes it while the present
    // picture is kept. The captured id keeps the background colour steady during typing.
    connect(name_, &QLineEdit::textChanged, this, [self, id = row.cmgid.value_or(0)](const QString &) {
        if (self)
            self->showAvatar(self->image_->options().image, id);
    });

    if (texts.withRemark) {
        remarkRow_ = new GroupTapBox([self] {
            if (self && self->onRemark)
                self->onRemark();
        });
        remarkRow_->setObjectName(QStringLiteral("GroupEditRemark"));
        remarkRow_->setMinimumHeight(44);
        auto *remarkLayout = new QHBoxLayout(remarkRow_);
        remarkLayout->setContentsMargins(10, 4, 10, 4);
        auto *note = new QLabel(AppIcons::glyph(AppIcon::formatQuote));
        note->setFont(AppIcons::font(18));
        remarkLayout->addWidget(note);
        remark_ = new QLabel;
        remark_->setWordWrap(true);
        // The user's remark is shown literally even if it looks like markup.
        remark_->setTextFormat(Qt::PlainText);
        remarkLayout->addWidget(remark_, 1);
        auto *chevron = new QLabel(AppIcons::glyph(AppIcon::chevronRight));
        chevron->setFont(AppIcons::font(18));
        remarkLayout->addWidget(chevron);
        column->addWidget(remarkRow_);
    }

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    // Both buttons get the same stretch and so the same width. The helper captures locals by
    // reference and must not be kept beyond the constructor.
    const auto button = [&](const QString &text, const QString &key, bool primary, std::function<void()> onTap) {
        auto *label = new QLabel(text);
        label->setAlignment(Qt::AlignCenter);
        PageKit::style(label, PageKit::TextLook {.size = 15, .weight = primary ? QFont::DemiBold : QFont::Normal});
        auto *b = new ZyTextButton(label, std::move(onTap));
        b->setObjectName(key);
        b->setMinimumHeight(40);
        buttons->addWidget(b, 1);
        return b;
    };
    cancel_ = button(translate(QStringLiteral("取消")), QStringLiteral("GroupEditCancel"), false, [self] {
        if (self && self->onCancel)
            self->onCancel();
    });
    // An empty save text selects the standard label.
    save_ = button(texts.saveText.isEmpty() ? translate(QStringLiteral("保存")) : texts.saveText, QStringLiteral("GroupEditSave"), true, [self] {
        if (self && self->onSave)
            self->onSave();
    });
    column->addLayout(buttons);

    ZyCardOptions card;
    card.margin = QMargins(0, 0, 0, 0);
    card.borderRadius = CornerRadii::all(16);
    if (!ZyContextExtensions::isDarkAt(this))
        card.color = QColor(0xFFF7F7F9);
    outer->addWidget(new ZyCard(body, card));
    if (phone_)
        setTabOrder(name_, phone_);
    // Comes last because it reads both the name field and the image widget. A row without an id
    // uses 0, as in the typing handler above, so the colour does not jump at the first keystroke.
    showAvatar(row.icon, row.cmgid.value_or(0));
}

// An empty icon counts as none. The text is the trimmed name, or the form's placeholder when only
// spaces are left, and the background colour follows from the id alone.
void GroupEditForm::showAvatar(const std::optional<QString> &icon, qint64 id)
{
    ZyImageOptions options = image_->options();
    options.image = icon && !icon->isEmpty() ? icon : std::nullopt;
    const QString name = name_->text().trimmed();
    options.text = name.isEmpty() ? texts_.emptyAvatarText : name;
    options.textBackgroundColor = ColorPalette::staticColorWithId(id);
    image_->setOptions(options);
}

void GroupEditForm::addRow(QWidget *row)
{
    // The buttons are the last item of the column.
    column_->insertWidget(column_->count() - 1, row);
}

void GroupEditForm::showRemark(const QString &remark)
{
    // Forms built without a remark row ignore the call.
    if (!remark_)
        return;
    QPalette palette = remark_->palette();
    if (remark.isEmpty()) {
        remark_->setText(translate(QStringLiteral("备注（选填）")));
        palette.setColor(QPalette::WindowText, ZyContextExtensions::color54(this));
    } else {
        const QFontMetrics metrics(remark_->font());
        // Two lines at most.
        remark_->setText(metrics.elidedText(remark, Qt::ElideRight, std::max(60, remark_->width()) * 2));
        palette.setColor(QPalette::WindowText, ZyContextExtensions::color87(this));
    }
    remark_->setPalette(palette);
}
