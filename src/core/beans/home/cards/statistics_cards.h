/*
 * Declares three cards that show totals and differ in what they select by. Each constructor fixes
 * the card type, and the getters turn the stored texts of BaseCard into typed parameters.
 */
#pragma once

#include "core/beans/home/cards/base_card.h"

// TimeParam and ColorParam are already declared by base_card.h. Incomplete types suffice here,
// since the getters only return shared pointers to them.
class BillTypeParam;
class DataSourceParam;
class MemberParam;

// Income and expense totals of a period.
class IncomeCard : public BaseCard
{
public:
    IncomeCard(qint64 bid, std::optional<Params> params)
        : BaseCard(CardType::income_amount, bid, std::move(params))
    {
    }

    std::shared_ptr<const TimeParam> time() const;
    std::shared_ptr<const ColorParam> colorParam() const { return colorOrWhite(); }
    ParamList configedParams() const override;
};

// Totals of one bill type.
class TypeCard : public BaseCard
{
public:
    TypeCard(qint64 bid, std::optional<Params> params)
        : BaseCard(CardType::type_amount, bid, std::move(params))
    {
    }

    std::shared_ptr<const BillTypeParam> typeParam() const;
    std::shared_ptr<const TimeParam> time() const;
    std::shared_ptr<const ColorParam> colorParam() const { return colorOrWhite(); }
    ParamList configedParams() const override;
};

// Totals of one member.
class MemberCard : public BaseCard
{
public:
    MemberCard(qint64 bid, std::optional<Params> params)
        : BaseCard(CardType::member, bid, std::move(params))
    {
    }

    std::shared_ptr<const MemberParam> member() const;
    std::shared_ptr<const TimeParam> time() const;
    // Which figure of the member to show; never null, unlike the sources of Book3Card.
    std::shared_ptr<const DataSourceParam> sourceParam() const;
    std::shared_ptr<const ColorParam> colorParam() const { return colorOrWhite(); }
    ParamList configedParams() const override;
};
