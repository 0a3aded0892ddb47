/*
 * Edits a working copy of a merchant row and stores it through CommonGroupManager. The form's
 * fields write into the copy as the user types, and a picked picture goes into it as a local path.
 * onSave() then checks the name, has the picture uploaded, stores the row and only afterwards
 * cleans up picture files, so a failure at any step leaves the dialog open with its input. The
 * stored row reaches show() through a shared outcome that outlives the dialog.
 */
#include "features/functions/merchant/merchant_edit_dialog.h"

#include "common/clock.h"
#include "common/file_logger.h"
#include "common/own_image_files.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/managers/common_group_manager.h"
#include "features/functions/contact/group_edit_form.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/picker_image.h"

#include <QLineEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace {

// The row type that means merchant. New rows get it, and onSave() counts by it.
constexpr qint64 kMerchant = 4;

// Leaves `cmgid` unset; that is what marks the row as new for the title, the name check and the
// sort position.
CommonGroupBean newMerchant(const QString &name)
{
    CommonGroupBean row;
    row.type = kMerchant;
    row.name = name;
    return row;
}

} // namespace

// extras_ and initialIcon_ are read from working_, which works because the header declares
// working_ before them. initialIcon_ remembers the stored picture so that it can be compared with
// the new one after a save.
MerchantEditDialog::MerchantEditDialog(std::optional<CommonGroupBean> merchant, QString initialName, QWidget *parent)
    : QWidget(parent)
    , working_(merchant ? *merchant : newMerchant(initialName))
    , extras_(ContactExt::fromText(working_.ext))
    , initialIcon_(working_.icon)
{
    setObjectName(QStringLiteral("MerchantEditDialog"));
    GroupEditForm::Texts texts;
    texts.title = translate(working_.cmgid ? QStringLiteral("编辑商家") : QStringLiteral("添加商家"));
    texts.emptyAvatarText = translate(QStringLiteral("商"));
    texts.caption = translate(QStringLiteral("点击修改 Logo"));
    texts.nameHint = translate(QStringLiteral("输入商家名称..."));
    form_ = new GroupEditForm(texts, working_, extras_.phone.value_or(QString()));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(form_);

    QPointer<MerchantEditDialog> self(this);
    // Connected after the form was filled, so the initial texts do not echo back. The text is kept
    // as typed; onSave() trims it.
    connect(form_->nameField(), &QLineEdit::textChanged, this, [self](const QString &text) {
        if (self)
            self->working_.name = text;
    });
    connect(form_->phoneField(), &QLineEdit::textChanged, this, [self](const QString &text) {
        if (self)
            self->extras_.phone = text;
    });
    form_->bindActions(this, &MerchantEditDialog::onImageTap, &MerchantEditDialog::onSave);
}

MerchantEditDialog::~MerchantEditDialog() = default;

// Keeps the picked picture twice: working_.icon is what will be stored, pickedIcon_ tells the
// upload that it was chosen in this dialog. The copy must come before the move.
void MerchantEditDialog::setPickedIcon(std::optional<QString> icon)
{
    pickedIcon_ = icon;
    working_.icon = std::move(icon);
    form_->showAvatar(working_.icon, working_.cmgid.value_or(0));
}

QCoro::Task<> MerchantEditDialog::onImageTap()
{
    QPointer<MerchantEditDialog> self(this);
    const std::optional<QString> picked = co_await pickerImage(this, squarePickerOptions({ImagePickerType::Album}));
    // A cancelled or empty pick keeps the present picture. The dialog may have been closed while
    // the picker was open.
    if (self && picked && !picked->isEmpty())
        self->setPickedIcon(*picked);
}

QCoro::Task<bool> MerchantEditDialog::onSave()
{
    // The upload below suspends and lets events through, so a second press can arrive during a
    // save. It is turned away here.
    if (saving_)
        co_return false;
    saving_ = true;
    QPointer<MerchantEditDialog> self(this);
    // Frees the flag on every way out, early returns included, unless the dialog is already gone.
    const auto release = qScopeGuard([self] {
        if (self)
            self->saving_ = false;
    });
    CommonGroupManager &manager = CommonGroupManager::instance();
    const QString name = form_->nameField()->text().trimmed();
    if (name.isEmpty()) {
        showToast(translate(QStringLiteral("请输入商家名字")));
        form_->nameField()->setFocus();
        co_return false;
    }
    working_.name = name;
    // A row may keep its own name: editing id 5 finds id 5 and passes. A new row has no id, so any
    // stored match counts as taken.
    if (const std::optional<CommonGroupBean> taken = manager.groupOfName(name);
        taken && taken->cmgid != working_.cmgid) {
        showToast(translate(QStringLiteral("商家名已存在")));
        co_return false;
    }

    // True for a local path only; an empty icon, a web address or a "random:" icon gives false. It
    // only sets up the loading guard: the upload helper is awaited either way and reports its own
    // outcome.
    const bool uploads = working_.icon && !working_.icon->isEmpty() && !working_.icon->startsWith(QLatin1String("http"))
        && !working_.icon->startsWith(QLatin1String("random:"));
    LoadingGuard loading(QString(), uploads);
    GroupPictureUpload upload;
    // The failure is noted and handled below, so the loading state is hidden and the dialog known
    // to be alive before any toast appears.
    bool failed = false;
    try {
        upload = co_await uploadPickedGroupPicture(working_.icon, pickedIcon_, QStringLiteral("merchant"));
    } catch (const std::exception &error) {
        logError(QStringLiteral("merchant logo not prepared"), error);
        failed = true;
    }
    loading.hide();
    if (!self)
        co_return false;
    if (failed) {
        showToast(translate(QStringLiteral("商家Logo处理失败")));
        co_return false;
    }
    switch (upload.outcome) {
    case GroupPictureUpload::Outcome::processingFailed:
        showToast(translate(QStringLiteral("处理失败")));
        co_return false;
    case GroupPictureUpload::Outcome::uploadFailed:
        showToast(translate(QStringLiteral("上传图片失败")));
        co_return false;
    case GroupPictureUpload::Outcome::uploaded:
        // From here the copy holds the uploaded address and no pending pick. If storing fails, the
        // next try starts from that address instead of the local file.
        working_.icon = upload.address;
        pickedIcon_.reset();
        break;
    case GroupPictureUpload::Outcome::unchanged:
        break;
    }
    // Position, date and extras go into a second copy, so a failed store leaves working_ without
    // them.
    CommonGroupBean row = working_;
    if (!row.cmgid) {
        // Puts a new merchant at the end: with three merchants numbered 0 to 2 it gets 3. An
        // edited row keeps its sort and date.
        qint64 merchants = 0;
        for (const CommonGroupBean &group : manager.groups())
            merchants += group.type == kMerchant ? 1 : 0;
        row.sort = merchants;
        row.date = Clock::now();
    }
    extras_.phone = form_->phoneField()->text().trimmed();
    row.ext = extras_.mergedInto(row.ext);
    try {
        working_ = manager.updateGroup(row);
    } catch (const std::exception &error) {
        logError(QStringLiteral("merchant not saved"), error);
        showToast(translate(QStringLiteral("保存失败")));
        co_return false;
    }
    // Files are removed only once the row is stored. Earlier, a failed save could leave a row or
    // this dialog pointing at a deleted picture.
    if (upload.pickedFile)
        OwnImageFiles::removeOwn(*upload.pickedFile);
    deleteReplacedGroupPicture(initialIcon_, working_.icon);
    initialIcon_ = working_.icon;
    *outcome_ = working_;
    // The outcome has to be filled before closing, because show() reads it as soon as it sees a
    // result.
    closeZyDialog(this, QVariant(true));
    co_return true;
}

QCoro::Task<std::optional<CommonGroupBean>> MerchantEditDialog::show(QWidget *context,
                                                                     std::optional<CommonGroupBean> merchant,
                                                                     QString initialName)
{
    ZyDialogOptions options;
    options.showHeader = false;
    options.barrierDismissible = true;
    options.barrierColor = QColor(Qt::transparent);
    options.constraintsType = ZyDialogConstraintsType::fixed400x70;
    auto *dialog = new MerchantEditDialog(std::move(merchant), std::move(initialName));
    // Taken before the await: the dialog must not be touched once it has closed, but this shared
    // pointer stays valid.
    const std::shared_ptr<std::optional<CommonGroupBean>> outcome = dialog->outcome_;
    const std::optional<QVariant> result = co_await showZyDialog(context, dialog, options);
    // No result means the dialog was dismissed without saving; onSave() closes it with a value.
    if (!result)
        co_return std::nullopt;
    co_return *outcome;
}
