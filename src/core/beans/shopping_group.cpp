/*
 * Takes the group by value and moves it into the member.
 */
#include "core/beans/shopping_group.h"

ShoppingGroup::ShoppingGroup(CommonGroupBean group)
    : group_(std::move(group))
{
}
