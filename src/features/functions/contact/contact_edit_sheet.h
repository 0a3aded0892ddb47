#pragma once

#include "core/beans/contact.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <optional>

class GroupEditForm;

// Adds a contact (`current` none) or edits one: avatar, name, phone and
// remark. Edits go to a copy; only a successful save stores them.
class ContactEditSheet : public QWidget
{
    Q_OBJECT
public:
    explicit ContactEditSheet(std::optional<Contact> current = std::nullopt, QWidget *parent = nullptr);
    ~ContactEditSheet() override;

    // Opens the sheet in a dialog 400 wide without title bar; completes
    // with the stored contact, none when it was closed unsaved.
    static QCoro::Task<std::optional<Contact>> show(QWidget *context, std::optional<Contact> current = std::nullopt);

    const Contact &contact() const { return contact_; }
    GroupEditForm *form() const { return form_; }

    // Takes the picked avatar (as the avatar's picker does); none removes it.
    void setPickedIcon(std::optional<QString> icon);
    void setRemark(const QString &remark);
    QCoro::Task<> pickAvatar();
    QCoro::Task<> editRemark();
    // Checks, uploads a picked avatar, stores the row and closes; true when
    // stored. On any failure it shows why and the sheet stays open.
    QCoro::Task<bool> onSave();

private:
    Contact contact_;
    std::optional<QString> initialIcon_;
    std::optional<QString> pickedIcon_;
    GroupEditForm *form_ = nullptr;
    bool saving_ = false;
};
