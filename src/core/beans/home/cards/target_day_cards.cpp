/*
 * Supplies two target day cards: one stores a reference into the local list, the other the day
 * itself. Both build a fallback when nothing usable is stored.
 */
#include "core/beans/home/cards/target_day_cards.h"

#include "common/clock.h"
#include "core/beans/home/param/background_param.h"
#include "core/beans/home/param/record_params.h"
#include "core/beans/home/param/value_params.h"
#include "core/beans/home/registry/param_keys.h"

std::shared_ptr<const TargetDayParam> TargetDayCard::targetDayParam() const
{
    return readOr<TargetDayParam>(ParamKeys::targetDay, 0);
}

ParamList TargetDayCard::configedParams() const
{
    // This card lists no background entry, unlike the shared one.
    ParamList list {{ParamKeys::targetDay, targetDayParam()}};
    addColorIfStored(list);
    return list;
}

std::shared_ptr<const ShareTargetDayParam> ShareTargetDayCard::targetDayParam() const
{
    if (auto stored = read<ShareTargetDayParam>(ParamKeys::shareTargetDay))
        return stored;
    // The fallback is made anew on each call and not stored, so its date moves with the clock
    // until a day is saved.
    TargetDayBean day;
    day.date = Clock::now();
    return std::make_shared<const ShareTargetDayParam>(day);
}

std::shared_ptr<const ColorParam> ShareTargetDayCard::colorParam() const
{
    return read<ColorParam>(ParamKeys::color);
}

ParamList ShareTargetDayCard::configedParams() const
{
    ParamList list {{ParamKeys::shareTargetDay, targetDayParam()}};
    if (auto colour = colorParam())
        list.append({ParamKeys::color, colour});
    list.append({ParamKeys::background, backgroundParam()});
    return list;
}
