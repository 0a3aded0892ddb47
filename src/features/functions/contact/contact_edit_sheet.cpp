/*
 * Edits one contact in a form and stores it through CommonGroupManager. Typed text, the picked
 * avatar and the remark flow into contact_, a working copy, so closing the sheet drops them
 * without touching the stored row. onSave takes a trimmed copy of it, uploads the avatar where
 * needed, stores the row and closes the dialog with the row's id, which show turns back into a
 * Contact. The steps that wait hold a QPointer, because the sheet can be deleted while a picker, a
 * dialog or an upload is pending.
 */
#include "features/functions/contact/contact_edit_sheet.h"

#include "common/file_logger.h"
#include "common/own_image_files.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/managers/common_group_manager.h"
#include "features/functions/contact/group_edit_form.h"
#include "widgets/dialogs/text_field_dialog.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/picker_image.h"

#include <QLineEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace {

CommonGroupBean newContactRow()
{
    CommonGroupBean row;
    row.type = 2;
    return row;
}

} // namespace

// initialIcon_ is read from contact_, so contact_ must stay declared before it. It keeps the
// avatar the row came with, which onSave still needs after a new one has taken its place in
// contact_.
ContactEditSheet::ContactEditSheet(std::optional<Contact> current, QWidget *parent)
    : QWidget(parent)
    , contact_(current ? current->copy() : Contact(newContactRow()))
    , initialIcon_(contact_.group().icon)
{
    setObjectName(QStringLiteral("ContactEditSheet"));
    GroupEditForm::Texts texts;
    texts.title = translate(contact_.group().cmgid ? QStringLiteral("编辑联系人") : QStringLiteral("添加联系人"));
    texts.emptyAvatarText = translate(QStringLiteral("联"));
    texts.caption = translate(QStringLiteral("点击修改头像"));
    texts.nameHint = translate(QStringLiteral("输入联系人名称..."));
    texts.withRemark = true;
    form_ = new GroupEditForm(texts, contact_.group(), contact_.phone());
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(form_);
    form_->showRemark(contact_.remark());

    QPointer<ContactEditSheet> self(this);
    // The text is kept as typed, spaces included; onSave trims what it reads from the fields, so
    // nothing changes under the user's cursor.
    connect(form_->nameField(), &QLineEdit::textChanged, this, [self](const QString &text) {
        if (self)
            self->contact_.group().name = text;
    });
    connect(form_->phoneField(), &QLineEdit::textChanged, this, [self](const QString &text) {
        if (self)
            self->contact_.setPhone(text);
    });
    connect(form_->phoneField(), &QLineEdit::returnPressed, this, [self] {
        if (self)
            self->form_->phoneField()->clearFocus();
    });
    form_->bindActions(this, &ContactEditSheet::pickAvatar, &ContactEditSheet::onSave);
    form_->onRemark = [self] {
        if (self) {
            // A QCoro task starts at once and runs on after its Task object is gone, so dropping
            // it here does not end the editing.
            QCoro::Task<> editing = self->editRemark();
            Q_UNUSED(editing);
        }
    };
}

ContactEditSheet::~ContactEditSheet() = default;

void ContactEditSheet::setPickedIcon(std::optional<QString> icon)
{
    // Both are set: contact_ holds the avatar the form shows and the row will get, pickedIcon_
    // tells the upload step of onSave that it was chosen in this sheet.
    pickedIcon_ = icon;
    contact_.group().icon = std::move(icon);
    form_->showAvatar(contact_.group().icon, contact_.group().cmgid.value_or(0));
}

void ContactEditSheet::setRemark(const QString &remark)
{
    contact_.setRemark(remark);
    form_->showRemark(contact_.remark());
}

QCoro::Task<> ContactEditSheet::pickAvatar()
{
    QPointer<ContactEditSheet> self(this);
    const PickedGroupPicture picked = co_await pickGroupPicture(this);
    if (self && picked)
        self->setPickedIcon(*picked);
}

QCoro::Task<> ContactEditSheet::editRemark()
{
    QPointer<ContactEditSheet> self(this);
    form_->nameField()->clearFocus();
    form_->phoneField()->clearFocus();
    TextFieldDialogOptions options;
    options.defaultText = contact_.remark();
    options.maxLines = 5;
    options.showExpandButton = true;
    const std::optional<QString> answer
        = co_await showTextFieldDialog(translate(QStringLiteral("备注")), translate(QStringLiteral("点击输入(选填)")), options);
    // No answer keeps the old remark, while an empty answer is still an answer and replaces it.
    if (self && answer)
        self->setRemark(*answer);
}

QCoro::Task<bool> ContactEditSheet::onSave()
{
    // A second tap while the first save waits for its upload ends here, so two saves do not run
    // side by side.
    if (saving_)
        co_return false;
    saving_ = true;
    QPointer<ContactEditSheet> self(this);
    // Runs on each way out, early returns included, so the sheet can be saved again after a
    // failure.
    const auto release = qScopeGuard([self] {
        if (self)
            self->saving_ = false;
    });
    const QString name = form_->nameField()->text().trimmed();
    if (name.isEmpty()) {
        showToast(translate(QStringLiteral("请输入联系人名字")));
        form_->nameField()->setFocus();
        co_return false;
    }
    Contact stored = contact_.copy();
    stored.group().name = name;
    stored.setPhone(form_->phoneField()->text().trimmed());

    const std::optional<GroupPictureUpload> upload
        = co_await uploadGroupPictureForSave(stored.group().icon, pickedIcon_, QStringLiteral("contact avatar not prepared"));
    if (!self || !upload)
        co_return false;
    if (upload->outcome == GroupPictureUpload::Outcome::uploaded) {
        stored.group().icon = upload->address;
        // A second try does not upload again.
        contact_.group().icon = upload->address;
        pickedIcon_.reset();
    }
    try {
        const CommonGroupBean saved = CommonGroupManager::instance().updateGroup(stored.group());
        // The stored row replaces the working copy, so the id used for closing below is the one
        // the row was stored under.
        contact_ = Contact(saved);
    } catch (const std::exception &error) {
        logError(QStringLiteral("contact not saved"), error);
        showToast(translate(QStringLiteral("保存失败")));
        co_return false;
    }
    // Stored: only now the picked file and the replaced avatar go.
    if (upload->pickedFile)
        OwnImageFiles::removeOwn(*upload->pickedFile);
    // Needs the old avatar beside the new one, so initialIcon_ may move on only after this call.
    deleteReplacedGroupPicture(initialIcon_, contact_.group().icon);
    initialIcon_ = contact_.group().icon;
    closeZyDialog(this, QVariant(contact_.group().cmgid.value_or(0)));
    co_return true;
}

QCoro::Task<std::optional<Contact>> ContactEditSheet::show(QWidget *context, std::optional<Contact> current)
{
    ZyDialogOptions options;
    options.showHeader = false;
    options.barrierDismissible = true;
    options.barrierColor = QColor(Qt::transparent);
    options.constraintsType = ZyDialogConstraintsType::fixed400x70;
    const std::optional<QVariant> saved
        = co_await showZyDialog(context, new ContactEditSheet(std::move(current)), options);
    if (!saved)
        co_return std::nullopt;
    // The dialog hands back only an id. The row is read afresh by it, and a row that is no longer
    // there counts as none.
    const std::optional<CommonGroupBean> row = CommonGroupManager::instance().groupOf(saved->toLongLong());
    if (!row)
        co_return std::nullopt;
    co_return Contact(*row);
}
