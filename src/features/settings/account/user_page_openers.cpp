/*
 * Holds the one set of page openers that all callers share.
 */
#include "features/settings/account/user_page_openers.h"

UserPageOpeners &userPageOpeners()
{
    static UserPageOpeners openers;
    return openers;
}
