/*
 * Declares the account and saving plan cards, which pass their fixed card type to BaseCard and add
 * typed getters over its stored parameters.
 */
#pragma once

#include "core/beans/home/cards/base_card.h"

// Forward declarations are enough for the shared_ptr return types; code that reads a parameter's
// value includes the header of its class.
class CashParam;
class SavingBankParam;

// One account, or the net assets.
class CashCard : public BaseCard
{
public:
    CashCard(qint64 bid, std::optional<Params> params)
        : BaseCard(CardType::cash, bid, std::move(params))
    {
    }

    std::shared_ptr<const CashParam> cashParam() const;
    std::shared_ptr<const ColorParam> colorParam() const { return colorOrWhite(); }
    ParamList configedParams() const override;
};

// One saving plan; below 1 all plans.
class SavingBankCard : public BaseCard
{
public:
    SavingBankCard(qint64 bid, std::optional<Params> params)
        : BaseCard(CardType::saving_bank, bid, std::move(params))
    {
    }

    std::shared_ptr<const SavingBankParam> savingBankParam() const;
    std::shared_ptr<const ColorParam> colorParam() const { return colorOrWhite(); }
    ParamList configedParams() const override;
};
