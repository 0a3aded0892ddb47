/*
 * Gives three budget cards their typed parameters and checks their amounts. The book and type
 * cards pass a saved amount on to the budget records through BaseCard's writeBudget(); the member
 * card keeps it among its own parameters. setParams() does not call checkParams(): with a bad
 * amount the parameters are still stored and just the budget write is skipped.
 */
#include "core/beans/home/cards/budget_cards.h"

#include "core/beans/home/param/background_param.h"
#include "core/beans/home/param/record_params.h"
#include "core/beans/home/param/time_param.h"
#include "core/beans/home/param/value_params.h"
#include "core/beans/home/registry/param_keys.h"

std::shared_ptr<const TimeParam> BudgetCard::time() const
{
    return timeOr(TimeEnum::all);
}

std::shared_ptr<const AmountParam> BudgetCard::amount() const
{
    return readOr<AmountParam>(ParamKeys::amount, 0.0);
}

std::shared_ptr<const ColorParam> BudgetCard::colorParam() const
{
    return read<ColorParam>(ParamKeys::color);
}

ParamList BudgetCard::configedParams() const
{
    ParamList list {
        {ParamKeys::date, time()}, {ParamKeys::amount, amount()}, {ParamKeys::background, backgroundParam()}};
    // The entry depends on the colour being readable, not just on its key being stored.
    if (auto colour = colorParam())
        list.append({ParamKeys::color, colour});
    return list;
}

std::optional<QString> BudgetCard::checkParams(const ParamList &params) const
{
    return checkAmount(params);
}

QCoro::Task<> BudgetCard::setParams(ParamList params)
{
    // The new parameters go in first because time() reads its period from them; the argument true
    // limits the write to books that are not shared.
    applyParams(params);
    co_await writeBudget(params, true, std::nullopt, time()->budgetType());
}

std::shared_ptr<const TimeParam> TypeBudgetCard::time() const
{
    return timeOr(TimeEnum::all);
}

std::shared_ptr<const BillTypeParam> TypeBudgetCard::typeParam() const
{
    // Reads the key billTypeOnlyPayout, where TypeCard reads billType, so the two cards do not
    // understand each other's entry.
    return readOr<BillTypeParam>(ParamKeys::billTypeOnlyPayout, QString());
}

std::shared_ptr<const AmountParam> TypeBudgetCard::amount() const
{
    return readOr<AmountParam>(ParamKeys::amount, 0.0);
}

ParamList TypeBudgetCard::configedParams() const
{
    ParamList list {{ParamKeys::date, time()}, {ParamKeys::billTypeOnlyPayout, typeParam()}};
    addColorIfStored(list);
    list.append({ParamKeys::background, backgroundParam()});
    list.append({ParamKeys::amount, amount()});
    return list;
}

std::optional<QString> TypeBudgetCard::checkParams(const ParamList &params) const
{
    return checkAmount(params);
}

QCoro::Task<> TypeBudgetCard::setParams(ParamList params)
{
    applyParams(params);
    const qint64 tid = typeParam()->tid();
    // tid becomes a filled optional even when it is 0, so writeBudget() takes the branch for one
    // type and not the one for the whole book.
    co_await writeBudget(params, true, tid, time()->budgetType());
}

std::shared_ptr<const TimeParam> MemberBudgetCard::time() const
{
    return timeOr(TimeEnum::all);
}

std::shared_ptr<const MemberParam> MemberBudgetCard::memberParam() const
{
    return readOr<MemberParam>(ParamKeys::member, QString());
}

std::shared_ptr<const AmountParam> MemberBudgetCard::amount() const
{
    return readOr<AmountParam>(ParamKeys::amount, 0.0);
}

ParamList MemberBudgetCard::configedParams() const
{
    ParamList list {{ParamKeys::date, time()}, {ParamKeys::member, memberParam()}, {ParamKeys::amount, amount()}};
    addColorIfStored(list);
    list.append({ParamKeys::background, backgroundParam()});
    return list;
}

std::optional<QString> MemberBudgetCard::checkParams(const ParamList &params) const
{
    // The amount is checked although this card has no setParams() override: BaseCard stores it and
    // no budget is written.
    return checkAmount(params);
}
