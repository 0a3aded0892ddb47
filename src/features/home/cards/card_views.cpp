#include "features/home/cards/card_views.h"

#include "core/beans/home/cards/background_card.h"
#include "core/beans/home/cards/bill_list_card.h"
#include "features/home/cards/background_card_view.h"
#include "features/home/cards/bill_list_card_view.h"
#include "features/home/cards/card_frame.h"

#include <algorithm>

CardViews &CardViews::instance()
{
    static CardViews views;
    return views;
}

void CardViews::add(CardType type, Builder builder)
{
    for (auto &[registered, existing] : builders_) {
        if (registered == type) {
            existing = std::move(builder);
            return;
        }
    }
    builders_.append({type, std::move(builder)});
}

bool CardViews::has(CardType type) const
{
    return std::any_of(builders_.cbegin(), builders_.cend(), [type](const auto &entry) { return entry.first == type; });
}

QWidget *CardViews::build(BaseCard &card, const CardBuildArgs &args) const
{
    for (const auto &[registered, builder] : builders_) {
        if (registered == card.type())
            return builder(card, args);
    }
    return new NullCardView(card, args.shape, args.config, args.context);
}

void registerCardViews()
{
    CardViews &views = CardViews::instance();
    views.add(CardType::background, [](BaseCard &card, const CardBuildArgs &args) -> QWidget * {
        return new BackgroundCardView(static_cast<BackgroundCard &>(card), args, args.context);
    });
    views.add(CardType::bills, [](BaseCard &card, const CardBuildArgs &args) -> QWidget * {
        return new BillListCardView(static_cast<BillListCard &>(card), args, args.context);
    });
}
