#pragma once

#include "core/beans/home/home_card_bean.h"

#include <functional>

class BaseCard;
class QWidget;

// What a card view is built for: the cell's width, the card's shape, and
// configuration mode (the layout editor and the previews), where taps are
// off and unset parameters show their placeholders.
struct CardBuildArgs
{
    QWidget *context = nullptr;
    double width = 0;
    CardShape shape = CardShape::rectangle;
    bool config = false;
};

// The view of every card type: one builder per type, registered beside the
// card registry. A type without a view of its own shows the empty card.
class CardViews
{
public:
    using Builder = std::function<QWidget *(BaseCard &card, const CardBuildArgs &args)>;

    static CardViews &instance();

    // `readsBook`: false for a view that shows the same whatever the card's
    // book (target days, saving plans, pictures); the dashboard keeps such
    // views, with their results, across a book switch.
    void add(CardType type, Builder builder, bool readsBook = true);
    bool has(CardType type) const;
    // A type without a view of its own reads nothing at all.
    bool readsBook(CardType type) const;
    // The card's view, made a child of `args.context`.
    QWidget *build(BaseCard &card, const CardBuildArgs &args) const;

private:
    struct Entry
    {
        CardType type;
        Builder builder;
        bool readsBook;
    };
    QList<Entry> builders_;
};

// Registers the views this version draws.
void registerCardViews();
