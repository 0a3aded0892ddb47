#pragma once

#include "core/db/beans/common_group_bean.h"

#include <QString>

#include <optional>

// The extra data of a contact or merchant row, held as JSON text in `ext`:
// the optional keys "phone" and "remark".
struct ContactExt
{
    std::optional<QString> phone;
    std::optional<QString> remark;

    // Each key read on its own: a key that is missing or not text is absent,
    // the other key still counts. Text that is no JSON object gives both
    // absent.
    static ContactExt fromText(const std::optional<QString> &text);
    // An object with "phone" and "remark" where they are non-empty text;
    // "{}" with neither.
    QString toText() const;
    // `text` with "phone" and "remark" set from this extension and every
    // other key it held kept as it was; for text that is no JSON object the
    // same as toText().
    QString mergedInto(const std::optional<QString> &text) const;

    bool operator==(const ContactExt &) const = default;
};

// One contact (a common-group row of type 2) as an item of the letter-indexed
// contact lists.
class Contact
{
public:
    explicit Contact(CommonGroupBean group);

    const CommonGroupBean &group() const { return group_; }
    CommonGroupBean &group() { return group_; }
    // Whether the item opens a letter group; the list sets it, a new item
    // opens none.
    bool isGroupHeader() const { return isGroupHeader_; }
    void setGroupHeader(bool isHeader) { isGroupHeader_ = isHeader; }

    // The name with its Chinese characters as tone-less pinyin, everything
    // else as it stands, lower case ("张三" gives "zhangsan", "Bob" "bob").
    QString pinyin() const;
    // "A" to "Z" or "#" (indexLetter of the name).
    QString letter() const;

    ContactExt ext() const;
    QString phone() const;
    QString remark() const;
    // Rewrite "phone" or "remark" of `ext`, keeping its other keys.
    void setPhone(const QString &phone);
    void setRemark(const QString &remark);

    // A contact over its own copy of the row, not opening a letter group.
    Contact copy() const { return Contact(group_); }

private:
    void writeExt(const ContactExt &ext);

    CommonGroupBean group_;
    bool isGroupHeader_ = false;
};

// The pinyin rule of Contact::pinyin for any name (merchants search by it).
QString namePinyin(const QString &name);
