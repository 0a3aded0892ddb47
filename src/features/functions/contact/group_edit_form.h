#pragma once

#include "core/db/beans/common_group_bean.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class ZyImage;

// What became of the avatar or logo of a contact or merchant being saved.
struct GroupPictureUpload
{
    enum class Outcome {
        // Nothing to upload: none, a web address, a packaged or generated
        // picture, or a stored path (never read).
        unchanged,
        uploaded,
        // No bytes to send: unreadable or too large.
        processingFailed,
        uploadFailed,
    };
    Outcome outcome = Outcome::unchanged;
    QString address;
    // The picked file the bytes came from, to delete once the row is stored.
    std::optional<QString> pickedFile;
};

// Inline pictures longer than this are refused before they are decoded.
inline constexpr qsizetype kMaxInlinePictureChars = 4 * 1024 * 1024;

// Uploads `icon` under `tag` when it is a picture picked in this edit
// (`picked`, a file in the private temporary folder) or an inline
// "data:image/png;base64," picture within the size bound; shrunk first to
// 64 by 64 and under 50000 bytes.
QCoro::Task<GroupPictureUpload> uploadPickedGroupPicture(std::optional<QString> icon, std::optional<QString> picked,
                                                         QString tag);

// What the square picture picker gave: none when nothing was picked, a
// picture, or the reset entry (an empty optional inside).
using PickedGroupPicture = std::optional<std::optional<QString>>;
QCoro::Task<PickedGroupPicture> pickGroupPicture(QWidget *context);

// The upload step of an editor's save: the loading indicator while a picked
// picture goes up, then the failure toasts ("图片处理失败", "图片上传失败").
// None after a failure; otherwise the outcome to apply.
QCoro::Task<std::optional<GroupPictureUpload>> uploadGroupPictureForSave(std::optional<QString> icon,
                                                                         std::optional<QString> picked,
                                                                         QString logContext);

// The replaced picture of a stored row goes from the image storage, only
// after the row was stored and only when it is a web address.
void deleteReplacedGroupPicture(const std::optional<QString> &before, const std::optional<QString> &after);

// The card both the contact and the merchant editor show: title, avatar
// with its caption, name and phone fields, an optional remark row, and
// "取消" / "保存". The owner fills the texts and handles the actions.
class GroupEditForm : public QWidget
{
    Q_OBJECT
public:
    struct Texts
    {
        QString title;
        // Drawn in the avatar while the name is empty.
        QString emptyAvatarText;
        QString caption;
        QString nameHint;
        bool withRemark = false;
        bool withPhone = true;
        // The primary button; empty: "保存".
        QString saveText;
    };

    GroupEditForm(const Texts &texts, const CommonGroupBean &row, const QString &phone, QWidget *parent = nullptr);

    QLineEdit *nameField() const { return name_; }
    QLineEdit *phoneField() const { return phone_; }
    QWidget *remarkRow() const { return remarkRow_; }
    QWidget *avatarButton() const { return avatar_; }
    QWidget *saveButton() const { return save_; }
    QWidget *cancelButton() const { return cancel_; }

    // Redraws the avatar for the current name and icon.
    void showAvatar(const std::optional<QString> &icon, qint64 id);
    void showRemark(const QString &remark);
    // Puts `row` under the fields, above the two buttons.
    void addRow(QWidget *row);

    // The avatar and save actions of `owner`, which the form's buttons start
    // while `owner` lives; cancelling closes the dialog that holds it.
    template<class Owner>
    void bindActions(Owner *owner, QCoro::Task<> (Owner::*pick)(), QCoro::Task<bool> (Owner::*save)())
    {
        QPointer<Owner> self(owner);
        onAvatar = [self, pick] {
            if (self) {
                QCoro::Task<> picking = (self.data()->*pick)();
                Q_UNUSED(picking);
            }
        };
        onSave = [self, save] {
            if (self) {
                QCoro::Task<bool> saving = (self.data()->*save)();
                Q_UNUSED(saving);
            }
        };
        onCancel = [self] {
            if (self)
                closeOwner(self);
        };
    }
    static void closeOwner(QWidget *owner);

    std::function<void()> onAvatar;
    std::function<void()> onRemark;
    std::function<void()> onSave;
    std::function<void()> onCancel;

private:
    Texts texts_;
    QLineEdit *name_ = nullptr;
    QLineEdit *phone_ = nullptr;
    QWidget *avatar_ = nullptr;
    ZyImage *image_ = nullptr;
    QWidget *remarkRow_ = nullptr;
    QLabel *remark_ = nullptr;
    QWidget *save_ = nullptr;
    QWidget *cancel_ = nullptr;
    class QVBoxLayout *column_ = nullptr;
};
