#pragma once

#include "core/beans/home/cards/base_card.h"

class ShareTargetDayParam;
class TargetDayParam;

// One target day of the local list; 0 is the nearest day.
class TargetDayCard : public BaseCard
{
public:
    TargetDayCard(qint64 bid, std::optional<Params> params)
        : BaseCard(CardType::target_day, bid, std::move(params))
    {
    }

    std::shared_ptr<const TargetDayParam> targetDayParam() const;
    std::shared_ptr<const ColorParam> colorParam() const { return colorOrWhite(); }
    ParamList configedParams() const override;
};

// One target day kept inside the card (shared books).
class ShareTargetDayCard : public BaseCard
{
public:
    ShareTargetDayCard(qint64 bid, std::optional<Params> params)
        : BaseCard(CardType::share_target_day, bid, std::move(params))
    {
    }

    // Unset: a day without a name, dated now.
    std::shared_ptr<const ShareTargetDayParam> targetDayParam() const;
    // None unless set.
    std::shared_ptr<const ColorParam> colorParam() const;
    ParamList configedParams() const override;
};
