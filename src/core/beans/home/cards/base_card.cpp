/*
 * Holds what the dashboard cards share: lookups in the card type's registration, the stored pairs
 * of key and text, typed reads with fallbacks, and the budget write. The typed getters go through
 * stored(), so a change made by applyParams() shows in the next call. checkAmount() and
 * writeBudget() serve the cards that carry an amount.
 */
#include "core/beans/home/cards/base_card.h"

#include "common/translation_service.h"
#include "core/beans/home/param/background_param.h"
#include "core/beans/home/param/time_param.h"
#include "core/beans/home/param/value_params.h"
#include "core/beans/home/registry/card_registry.h"
#include "core/beans/home/registry/param_keys.h"
#include "core/managers/book_manager.h"
#include "core/managers/budget_manager.h"

#include <algorithm>

BaseCard::BaseCard(CardType type, qint64 bid, std::optional<Params> params)
    : type_(type)
    , bid_(bid)
    , params_(std::move(params))
{
}

BaseCard::~BaseCard() = default;

QString BaseCard::name() const
{
    const CardMeta *meta = cardRegistry().meta(type_);
    return meta ? meta->title : QString();
}

ParamChoices BaseCard::configableParams() const
{
    const CardMeta *meta = cardRegistry().meta(type_);
    return meta ? meta->paramChoices : ParamChoices();
}

QList<CardShape> BaseCard::availableShapesOf() const
{
    const CardMeta *meta = cardRegistry().meta(type_);
    return meta ? meta->shapes : QList<CardShape>();
}

std::optional<QString> BaseCard::checkParams(const ParamList &) const
{
    return std::nullopt;
}

// This version only stores the texts and finishes without suspending. An override that also writes
// a budget calls applyParams() itself.
QCoro::Task<> BaseCard::setParams(ParamList params)
{
    applyParams(params);
    co_return;
}

void BaseCard::applyParams(const ParamList &params)
{
    params_ = storedTexts(params);
}

// Parameters that were never set stay unset, while a map that loses its last entry stays present
// and empty.
void BaseCard::removeUnavailableParams()
{
    if (!params_)
        return;
    const ParamChoices offered = configableParams();
    const auto isOffered = [&offered](const QString &key) {
        return std::any_of(offered.cbegin(), offered.cend(), [&key](const auto &entry) { return entry.first == key; });
    };
    params_->removeIf([&isOffered](const std::pair<QString, QString> &entry) { return !isOffered(entry.first); });
}

std::optional<QString> BaseCard::stored(const QString &key) const
{
    if (!params_)
        return std::nullopt;
    // The pairs form a list, so the first match wins if a key occurs twice.
    for (const auto &[name, value] : *params_) {
        if (name == key)
            return value;
    }
    return std::nullopt;
}

std::shared_ptr<const TimeParam> BaseCard::timeOr(TimeEnum fallback) const
{
    return readOr<TimeParam>(ParamKeys::date, fallback);
}

std::shared_ptr<const BackgroundParam> BaseCard::backgroundParam() const
{
    // An absent key and an empty text give the same background parameter.
    return std::make_shared<const BackgroundParam>(stored(ParamKeys::background).value_or(QString()));
}

std::shared_ptr<const ColorParam> BaseCard::colorOrWhite() const
{
    return readOr<ColorParam>(ParamKeys::color, ColorParam::kOpaqueWhite);
}

void BaseCard::addColorIfStored(ParamList &list) const
{
    if (stored(ParamKeys::color))
        list.append({ParamKeys::color, colorOrWhite()});
}

std::optional<QString> BaseCard::checkAmount(const ParamList &params)
{
    // A missing entry and one of another type both end as null here and so give the message; zero
    // passes.
    const auto amount = std::dynamic_pointer_cast<const AmountParam>(paramOf(params, ParamKeys::amount));
    if (amount && amount->value() >= 0)
        return std::nullopt;
    return translate(QStringLiteral("预算金额不正确"));
}

// The caller's list is held by reference, so it must outlive the task; the setParams() overrides
// keep it in their own frame while they await.
QCoro::Task<> BaseCard::writeBudget(const ParamList &params, bool localOnly, std::optional<qint64> tid,
                                    int periodCode) const
{
    const auto amount = std::dynamic_pointer_cast<const AmountParam>(paramOf(params, ParamKeys::amount));
    if (!amount || amount->value() < 0)
        co_return;
    if (localOnly && BookManager::instance().bookOf(bid_).isShare())
        co_return;
    const BudgetManager manager(true, bid_, periodCode);
    // Period code 0 gives a budget without a date; any other code takes the manager's date.
    const std::optional<QDateTime> periodDate
        = periodCode == 0 ? std::nullopt : std::optional<QDateTime>(manager.date());
    std::optional<BudgetBean> budget
        = tid ? manager.getBookTypeBudget(*tid, periodDate) : manager.getCurrentBookBudget();
    if (!budget) {
        BudgetBean fresh;
        fresh.bid = bid_;
        fresh.type = periodCode;
        fresh.tid = tid;
        fresh.amount = 0;
        fresh.date = periodDate;
        fresh.sort = 0;
        budget = fresh;
    }
    // An unchanged amount writes nothing. With no budget found, the fresh one holds 0, so entering
    // 0 creates no record while 50 does.
    if (budget->amount == amount->value())
        co_return;
    budget->amount = amount->value();
    co_await manager.createOrUpdateBudget(*budget);
}
