#pragma once

#include "core/beans/home/home_card_bean.h"
#include "core/beans/home/param/base_param.h"
#include "core/beans/home/registry/param_registry.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class BackgroundParam;
class ColorParam;
class TimeParam;
enum class TimeEnum;

// The card object behind one dashboard card: the book it shows, its stored
// parameters and what its type's registration says about it. The views draw
// from it; the layout editor and the parameter page configure it.
class BaseCard
{
public:
    using Params = HomeCardBean::Params;

    BaseCard(CardType type, qint64 bid, std::optional<Params> params);
    virtual ~BaseCard();
    BaseCard(const BaseCard &) = delete;
    BaseCard &operator=(const BaseCard &) = delete;

    CardType type() const { return type_; }
    // The book whose data the card shows; 0 is the all-books view.
    qint64 bid() const { return bid_; }
    const std::optional<Params> &params() const { return params_; }

    // What the type's registration says; empty for an unregistered type.
    QString name() const;
    ParamChoices configableParams() const;
    QList<CardShape> availableShapesOf() const;

    // The current typed parameters with their defaults, in the order the
    // parameter page lists them.
    virtual ParamList configedParams() const = 0;
    // None when `params` may be applied, else the message to show.
    virtual std::optional<QString> checkParams(const ParamList &params) const;
    // Stores the stored texts of `params` in place of the card's parameters
    // (keys not given are gone). Budget cards also write the budget.
    virtual QCoro::Task<> setParams(ParamList params);
    // Drops stored keys that the type does not offer.
    void removeUnavailableParams();

    // The stored text under `key`.
    std::optional<QString> stored(const QString &key) const;

protected:
    void applyParams(const ParamList &params);
    template<class T> std::shared_ptr<const T> read(const QString &key) const
    {
        return paramRegistry().build<T>(key, stored(key));
    }
    template<class T, class V> std::shared_ptr<const T> readOr(const QString &key, V fallback) const
    {
        if (auto param = read<T>(key))
            return param;
        return std::make_shared<const T>(std::move(fallback));
    }
    std::shared_ptr<const TimeParam> timeOr(TimeEnum fallback) const;
    // The background entry: the stored text, or the empty text.
    std::shared_ptr<const BackgroundParam> backgroundParam() const;
    // The colour of cards whose text is white unless set.
    std::shared_ptr<const ColorParam> colorOrWhite() const;
    // Adds the colour entry when the stored map has the key.
    void addColorIfStored(ParamList &list) const;

    // The budget that a card's amount stands for: written for the card's
    // book, the stored period and bill type `tid` (none: the book's budget),
    // unless the amount is missing or negative, or (`localOnly`) the book is
    // shared. `periodCode` is the budget period of the stored time.
    QCoro::Task<> writeBudget(const ParamList &params, bool localOnly, std::optional<qint64> tid, int periodCode) const;
    // The message of a missing or negative amount.
    static std::optional<QString> checkAmount(const ParamList &params);

private:
    CardType type_;
    qint64 bid_;
    std::optional<Params> params_;
};
