/*
 * Ties a dashboard card to a bill source of its own. initConfig() turns the book and the time
 * parameter into a query and starts the source; dispose() ends it, and the destructor calls that
 * too.
 */
#include "core/beans/home/cards/bill_list_card.h"

#include "common/digests.h"
#include "core/beans/home/param/time_param.h"
#include "core/beans/home/registry/param_keys.h"
#include "core/managers/bill_repository.h"
#include "core/managers/book_manager.h"

#include <nlohmann/json.hpp>

BillListCard::BillListCard(qint64 bid, std::optional<Params> params)
    : BaseCard(CardType::bills, bid, std::move(params))
{
}

// Defined here, where BillRepository can be a complete type, because unique_ptr needs that to
// delete it.
BillListCard::~BillListCard()
{
    dispose();
}

QString BillListCard::getCardTag(const HomeCardBean &card, qint64 bid)
{
    // The JSON keeps the stored order of the parameters, so the same pairs in another order give
    // another tag.
    return generateMD5(QString::fromStdString(card.toJson().dump()) + QString::number(bid));
}

std::shared_ptr<const TimeParam> BillListCard::timeParam() const
{
    return timeOr(TimeEnum::nearly3);
}

BillDateRange BillListCard::dateRange() const
{
    return timeParam()->dateRange(std::nullopt, BookManager::instance().bookOf(bid()).startDay());
}

ParamList BillListCard::configedParams() const
{
    return {{ParamKeys::date, timeParam()}};
}

void BillListCard::initConfig(const HomeCardBean &card, qint64 bid)
{
    tag_ = getCardTag(card, bid);
    BillQueryFilter filter;
    filter.bids = {bid};
    filter.range = dateRange();
    filter.includeSubType = true;
    filter.chartIncomeList = false;
    BillRepositoryOptions options;
    options.excludeRefund = true;
    options.excludeShouxufei = true;
    // The old source is shut down before a new one replaces it, so a second initConfig() leaves
    // just one alive.
    dispose();
    repository_ = std::make_unique<BillRepository>(std::move(filter), options);
    repository_->init();
}

void BillListCard::dispose()
{
    if (!repository_)
        return;
    repository_->dispose();
    repository_.reset();
}
