/*
 * Lists the background as the card's one parameter, present even when nothing is stored.
 */
#include "core/beans/home/cards/background_card.h"

#include "core/beans/home/param/background_param.h"
#include "core/beans/home/registry/param_keys.h"

ParamList BackgroundCard::configedParams() const
{
    return {{ParamKeys::background, background()}};
}
