#pragma once

#include "common/observable.h"
#include "core/db/beans/member_bean.h"

#include <QByteArray>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QLineEdit;
class QPushButton;
class ZyImage;

// Where the member editor puts and drops avatars; the server's picture
// store unless a test replaces it.
struct MemberImageStore
{
    std::function<QCoro::Task<QString>(QByteArray bytes, QString tag)> uploadImage;
    std::function<QCoro::Task<>(std::optional<QString> reference)> deleteImage;
    // Picks a picture (a private copy); none when nothing was picked.
    std::function<QCoro::Task<std::optional<QString>>(QWidget *context, std::function<void()> onReset)> pickImage;
};
void setMemberImageStore(MemberImageStore store);

// The member editor: a name and an avatar (generated, uploaded, or a
// picture picked here). Locally (`share` false) it refuses a new member's
// name already taken and stores the member; for a shared book it stores
// nothing and hands the edited member back.
class MemberEditDialog : public QWidget
{
    Q_OBJECT
public:
    MemberEditDialog(std::optional<MemberBean> member, bool share, QWidget *parent = nullptr);
    ~MemberEditDialog() override;

    // The stored member (locally) or the edited one (shared); none when
    // cancelled, refused or dismissed.
    static QCoro::Task<std::optional<MemberBean>>
    show(QWidget *context, std::optional<MemberBean> member = std::nullopt, bool share = false);
    using QWidget::show;

    // An inline picture's text is decoded only up to this many characters.
    static constexpr qsizetype kMaxInlineImageChars = 4 * 1024 * 1024;

    const MemberBean &member() const { return member_; }
    QLineEdit *nameField() const { return nameField_; }
    ZyImage *avatar() const { return avatar_; }
    QPushButton *randomButton() const { return random_; }
    QPushButton *saveButton() const { return save_; }
    QPushButton *cancelButton() const { return cancel_; }

    QCoro::Task<> onImageTap();
    // Completes with the dialog's result when it closes it; none while it
    // stays open.
    QCoro::Task<std::optional<MemberBean>> onSave();
    void randomAvatar();

private:
    QCoro::Task<bool> prepareImage();
    void showAvatar();

    bool share_;
    MemberBean member_;
    std::optional<QString> originImage_;
    // The private copy of the picture picked in this dialog, the only file
    // it reads, uploads or deletes.
    std::optional<QString> pickedFile_;
    QLineEdit *nameField_ = nullptr;
    ZyImage *avatar_ = nullptr;
    QPushButton *random_ = nullptr;
    QPushButton *save_ = nullptr;
    QPushButton *cancel_ = nullptr;
};

// Makes the member choosers' add tiles open MemberEditDialog::show.
void installMemberEditDialog();
