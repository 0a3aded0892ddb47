#pragma once

#include "core/beans/bill_query_filter.h"
#include "core/beans/home/cards/base_card.h"

#include <memory>

class BillRepository;

// The list of recent bills. Unlike the other cards it owns a resource: its
// paged bill source, alive from initConfig to dispose.
class BillListCard : public BaseCard
{
public:
    BillListCard(qint64 bid, std::optional<Params> params);
    ~BillListCard() override;

    // The MD5 of the card's compact JSON followed by the book id: equal cards
    // of one book share a tag, and any change of the card gives a new one.
    static QString getCardTag(const HomeCardBean &card, qint64 bid);

    std::shared_ptr<const TimeParam> timeParam() const;
    // The time parameter's range, with the book's month start day.
    BillDateRange dateRange() const;
    ParamList configedParams() const override;

    // Takes the tag of `card` for `bid` and starts the card's bill source
    // over its book and range (sub-types included; refunds, reimbursements
    // and fees left out).
    void initConfig(const HomeCardBean &card, qint64 bid);
    void dispose();

    const QString &tag() const { return tag_; }
    // None before initConfig and after dispose.
    BillRepository *repository() const { return repository_.get(); }

private:
    std::unique_ptr<BillRepository> repository_;
    QString tag_;
};
