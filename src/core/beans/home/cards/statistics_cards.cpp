/*
 * Supplies the parameters of the cards for totals by period, bill type and member. The getters
 * fall back to a default when the stored text gives no parameter, so the listed entries other than
 * the colour are present from the start.
 */
#include "core/beans/home/cards/statistics_cards.h"

#include "core/beans/home/param/background_param.h"
#include "core/beans/home/param/record_params.h"
#include "core/beans/home/param/time_param.h"
#include "core/beans/home/param/value_params.h"
#include "core/beans/home/registry/param_keys.h"

std::shared_ptr<const TimeParam> IncomeCard::time() const
{
    // Today is the fallback here, where the type and member cards start from TimeEnum::all.
    return timeOr(TimeEnum::today);
}

ParamList IncomeCard::configedParams() const
{
    ParamList list {{ParamKeys::date, time()}};
    addColorIfStored(list);
    list.append({ParamKeys::background, backgroundParam()});
    return list;
}

std::shared_ptr<const BillTypeParam> TypeCard::typeParam() const
{
    // An empty text stands in for a type that was not chosen.
    return readOr<BillTypeParam>(ParamKeys::billType, QString());
}

std::shared_ptr<const TimeParam> TypeCard::time() const
{
    return timeOr(TimeEnum::all);
}

ParamList TypeCard::configedParams() const
{
    ParamList list {{ParamKeys::billType, typeParam()}, {ParamKeys::date, time()}};
    addColorIfStored(list);
    list.append({ParamKeys::background, backgroundParam()});
    return list;
}

std::shared_ptr<const MemberParam> MemberCard::member() const
{
    return readOr<MemberParam>(ParamKeys::member, QString());
}

std::shared_ptr<const TimeParam> MemberCard::time() const
{
    return timeOr(TimeEnum::all);
}

std::shared_ptr<const DataSourceParam> MemberCard::sourceParam() const
{
    // The one figure uses the same key as the first of Book3Card's three, but falls back to 1
    // where that card shows nothing.
    return readOr<DataSourceParam>(ParamKeys::dataSource1, 1);
}

ParamList MemberCard::configedParams() const
{
    ParamList list {{ParamKeys::member, member()}, {ParamKeys::date, time()}, {ParamKeys::dataSource1, sourceParam()}};
    addColorIfStored(list);
    list.append({ParamKeys::background, backgroundParam()});
    return list;
}
