#pragma once

#include "core/beans/home/cards/base_card.h"

class AmountParam;
class BillTypeParam;
class MemberParam;

// The book's budget.
class BudgetCard : public BaseCard
{
public:
    BudgetCard(qint64 bid, std::optional<Params> params)
        : BaseCard(CardType::budget, bid, std::move(params))
    {
    }

    std::shared_ptr<const TimeParam> time() const;
    std::shared_ptr<const AmountParam> amount() const;
    // None unless set.
    std::shared_ptr<const ColorParam> colorParam() const;

    ParamList configedParams() const override;
    std::optional<QString> checkParams(const ParamList &params) const override;
    // Also writes the book's budget of the period, for local books.
    QCoro::Task<> setParams(ParamList params) override;
};

// The budget of one expense type.
class TypeBudgetCard : public BaseCard
{
public:
    TypeBudgetCard(qint64 bid, std::optional<Params> params)
        : BaseCard(CardType::type_budget, bid, std::move(params))
    {
    }

    std::shared_ptr<const TimeParam> time() const;
    std::shared_ptr<const BillTypeParam> typeParam() const;
    std::shared_ptr<const AmountParam> amount() const;
    std::shared_ptr<const ColorParam> colorParam() const { return colorOrWhite(); }

    ParamList configedParams() const override;
    std::optional<QString> checkParams(const ParamList &params) const override;
    // Also writes the type's budget of the period, for local books.
    QCoro::Task<> setParams(ParamList params) override;
};

// The budget of one member.
class MemberBudgetCard : public BaseCard
{
public:
    MemberBudgetCard(qint64 bid, std::optional<Params> params)
        : BaseCard(CardType::member_budget, bid, std::move(params))
    {
    }

    std::shared_ptr<const TimeParam> time() const;
    std::shared_ptr<const MemberParam> memberParam() const;
    std::shared_ptr<const AmountParam> amount() const;
    std::shared_ptr<const ColorParam> colorParam() const { return colorOrWhite(); }

    ParamList configedParams() const override;
    std::optional<QString> checkParams(const ParamList &params) const override;
};
