#pragma once

#include "core/db/beans/common_group_bean.h"

// One contact (a common-group row of type 2) as an item of the letter-indexed
// contact lists.
class Contact
{
public:
    explicit Contact(CommonGroupBean group);

    const CommonGroupBean &group() const { return group_; }
    // Whether the item opens a letter group; the list sets it, a new item
    // opens none.
    bool isGroupHeader() const { return isGroupHeader_; }
    void setGroupHeader(bool isHeader) { isGroupHeader_ = isHeader; }

private:
    CommonGroupBean group_;
    bool isGroupHeader_ = false;
};
