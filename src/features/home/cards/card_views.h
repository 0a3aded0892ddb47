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

    void add(CardType type, Builder builder);
    bool has(CardType type) const;
    // The card's view, made a child of `args.context`.
    QWidget *build(BaseCard &card, const CardBuildArgs &args) const;

private:
    QList<std::pair<CardType, Builder>> builders_;
};

// Registers the views this version draws.
void registerCardViews();
