#pragma once

#include "core/db/beans/common_group_bean.h"

// One shopping list: a common-group row of type 3, as the shopping pages
// show it.
class ShoppingGroup
{
public:
    explicit ShoppingGroup(CommonGroupBean group);

    const CommonGroupBean &group() const { return group_; }

private:
    CommonGroupBean group_;
};
