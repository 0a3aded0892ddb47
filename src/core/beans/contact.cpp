#include "core/beans/contact.h"

Contact::Contact(CommonGroupBean group)
    : group_(std::move(group))
{
}
