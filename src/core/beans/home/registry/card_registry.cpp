/*
 * Keeps one process-wide table from card type to title, shapes, parameter choices and factory, and
 * builds cards through it. Types must be registered before create() or supportTypes() is called,
 * since an unregistered type throws StateError.
 */
#include "core/beans/home/registry/card_registry.h"

#include "common/errors.h"
#include "core/beans/home/cards/base_card.h"

CardRegistry &CardRegistry::instance()
{
    static CardRegistry registry;
    return registry;
}

CardRegistry &cardRegistry()
{
    return CardRegistry::instance();
}

void CardRegistry::registerCard(CardType type, const QString &title, QList<CardShape> shapes,
                                CardMeta::Factory factory, ParamChoices paramChoices)
{
    CardMeta meta {title, std::move(shapes), std::move(paramChoices), std::move(factory)};
    // Registering a type again replaces its entry in place, so types() keeps the original order
    // and never lists a type twice.
    for (auto &[registered, entry] : entries_) {
        if (registered == type) {
            entry = std::move(meta);
            return;
        }
    }
    entries_.append({type, std::move(meta)});
}

const CardMeta *CardRegistry::meta(CardType type) const
{
    for (const auto &[registered, entry] : entries_) {
        // The pointer leads into entries_, so do not keep it across a later registerCard() or
        // clear().
        if (registered == type)
            return &entry;
    }
    return nullptr;
}

QList<CardType> CardRegistry::types() const
{
    QList<CardType> types;
    for (const auto &entry : entries_)
        types.append(entry.first);
    return types;
}

std::unique_ptr<BaseCard> CardRegistry::create(CardType type, qint64 bid,
                                               std::optional<HomeCardBean::Params> params) const
{
    const CardMeta *found = meta(type);
    if (!found)
        throw StateError(QStringLiteral("Card type ") + cardTypeText(type) + QStringLiteral(" not registered"));
    return found->factory(bid, std::move(params));
}

void CardRegistry::clear()
{
    entries_.clear();
}

std::unique_ptr<BaseCard> instanceOf(CardType type, qint64 bid, std::optional<HomeCardBean::Params> params)
{
    return cardRegistry().create(type, bid, std::move(params));
}

QList<CardType> supportTypes(CardShape shape)
{
    QList<CardType> types;
    // The bound relies on member being the last CardType; a type declared after it would not be
    // offered.
    for (int index = 0; index <= int(CardType::member); ++index) {
        const auto type = CardType(index);
        // Builds a throwaway card of every type, with book id 0 and no parameters, so each factory
        // must accept both.
        if (instanceOf(type, 0, std::nullopt)->availableShapesOf().contains(shape))
            types.append(type);
    }
    return types;
}
