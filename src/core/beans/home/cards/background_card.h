/*
 * Declares a card whose single parameter is its picture.
 */
#pragma once

#include "core/beans/home/cards/base_card.h"

class BackgroundParam;

// The picture-only card.
class BackgroundCard : public BaseCard
{
public:
    BackgroundCard(qint64 bid, std::optional<Params> params)
        : BaseCard(CardType::background, bid, std::move(params))
    {
    }

    // Makes the protected backgroundParam() of BaseCard public under another name.
    std::shared_ptr<const BackgroundParam> background() const { return backgroundParam(); }
    ParamList configedParams() const override;
};
