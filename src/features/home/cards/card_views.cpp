/*
 * Maps a card type to the function that builds its widget and to a flag telling whether that
 * widget depends on the card's book. registerCardViews fills the one shared table, and build looks
 * a card's type up in it, falling back to the empty card when nothing matches. Until the
 * registration has run, every card therefore comes out as the empty one. The table is a plain list
 * searched from the front, and nothing here locks it.
 */
#include "features/home/cards/card_views.h"

#include "core/beans/home/cards/account_cards.h"
#include "core/beans/home/cards/background_card.h"
#include "core/beans/home/cards/bill_list_card.h"
#include "core/beans/home/cards/book_cards.h"
#include "core/beans/home/cards/budget_cards.h"
#include "core/beans/home/cards/statistics_cards.h"
#include "core/beans/home/cards/target_day_cards.h"
#include "features/home/cards/account_card_views.h"
#include "features/home/cards/background_card_view.h"
#include "features/home/cards/bill_list_card_view.h"
#include "features/home/cards/book_card_views.h"
#include "features/home/cards/budget_card_views.h"
#include "features/home/cards/card_frame.h"
#include "features/home/cards/statistics_card_views.h"
#include "features/home/cards/target_day_card_views.h"

#include <algorithm>

CardViews &CardViews::instance()
{
    static CardViews views;
    return views;
}

void CardViews::add(CardType type, Builder builder, bool readsBook)
{
    // A type registered again has its builder and flag replaced in place, so the list holds at
    // most one entry per type and the lookups may stop at the first match.
    for (Entry &entry : builders_) {
        if (entry.type == type) {
            entry.builder = std::move(builder);
            entry.readsBook = readsBook;
            return;
        }
    }
    builders_.append({type, std::move(builder), readsBook});
}

bool CardViews::has(CardType type) const
{
    return std::any_of(builders_.cbegin(), builders_.cend(), [type](const Entry &entry) { return entry.type == type; });
}

bool CardViews::readsBook(CardType type) const
{
    for (const Entry &entry : builders_) {
        if (entry.type == type)
            return entry.readsBook;
    }
    return false;
}

QWidget *CardViews::build(BaseCard &card, const CardBuildArgs &args) const
{
    for (const Entry &entry : builders_) {
        // The builders registered below downcast the card without a check, so type() must name the
        // card's real class.
        if (entry.type == card.type())
            return entry.builder(card, args);
    }
    return new NullCardView(card, args.shape, args.config, args.context);
}

void registerCardViews()
{
    CardViews &views = CardViews::instance();
    // This view and the bill list take a mutable card, while addView casts to a const one, so
    // these two are registered by hand.
    views.add(
        CardType::background,
        [](BaseCard &card, const CardBuildArgs &args) -> QWidget * {
            return new BackgroundCardView(static_cast<BackgroundCard &>(card), args, args.context);
        },
        false);
    views.add(CardType::bills, [](BaseCard &card, const CardBuildArgs &args) -> QWidget * {
        return new BillListCardView(static_cast<BillListCard &>(card), args, args.context);
    });
    // The card and view classes appear in no argument and cannot be deduced, hence the explicit
    // operator() calls. The builder it stores captures nothing, so it stays valid after `views`
    // and `type` go out of scope.
    const auto addView = [&views]<class Card, class View>(CardType type, bool readsBook = true) {
        views.add(
            type,
            [](BaseCard &card, const CardBuildArgs &args) -> QWidget * {
                return new View(static_cast<const Card &>(card), args, args.context);
            },
            readsBook);
    };
    addView.operator()<BookCard, BookCardView>(CardType::book);
    addView.operator()<Book3Card, Book3CardView>(CardType::book3);
    addView.operator()<BudgetCard, BudgetCardView>(CardType::budget);
    addView.operator()<TypeBudgetCard, TypeBudgetCardView>(CardType::type_budget);
    addView.operator()<MemberBudgetCard, MemberBudgetCardView>(CardType::member_budget);
    addView.operator()<IncomeCard, IncomeCardView>(CardType::income_amount);
    addView.operator()<TypeCard, TypeCardView>(CardType::type_amount);
    addView.operator()<MemberCard, MemberCardView>(CardType::member);
    addView.operator()<CashCard, CashCardView>(CardType::cash);
    addView.operator()<SavingBankCard, SavingBankCardView>(CardType::saving_bank, false);
    addView.operator()<TargetDayCard, TargetDayCardView>(CardType::target_day, false);
    addView.operator()<ShareTargetDayCard, ShareTargetDayCardView>(CardType::share_target_day, false);
}
