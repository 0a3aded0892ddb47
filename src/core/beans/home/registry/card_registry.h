#pragma once

#include "core/beans/home/home_card_bean.h"
#include "core/beans/home/param/base_param.h"

#include <functional>
#include <memory>
#include <optional>

class BaseCard;

struct CardMeta
{
    using Factory = std::function<std::unique_ptr<BaseCard>(qint64 bid, std::optional<HomeCardBean::Params> params)>;

    // Translated when registered.
    QString title;
    // The allowed shapes, in the registered order.
    QList<CardShape> shapes;
    ParamChoices paramChoices;
    Factory factory;
};

// Every card type: its title, its shapes, the parameters it offers and how
// its card object is made. Filled once at start; a type registered later
// (or again) needs nothing else of this class.
class CardRegistry
{
public:
    static CardRegistry &instance();

    // Replaces an earlier registration; the type keeps its first place.
    void registerCard(CardType type, const QString &title, QList<CardShape> shapes, CardMeta::Factory factory,
                      ParamChoices paramChoices);

    const CardMeta *meta(CardType type) const;
    QList<CardType> types() const;

    // The card object of the type for the book, holding `params`. An
    // unregistered type is a StateError.
    std::unique_ptr<BaseCard> create(CardType type, qint64 bid, std::optional<HomeCardBean::Params> params) const;

    void clear();

private:
    QList<std::pair<CardType, CardMeta>> entries_;
};

CardRegistry &cardRegistry();

// The card object of `type` (CardRegistry::create).
std::unique_ptr<BaseCard> instanceOf(CardType type, qint64 bid, std::optional<HomeCardBean::Params> params);
// The types whose cards may take `shape`, in declaration order.
QList<CardType> supportTypes(CardShape shape);
