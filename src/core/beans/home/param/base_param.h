#pragma once

#include <QList>
#include <QString>

#include <concepts>
#include <memory>
#include <typeinfo>
#include <utility>

// One typed card parameter. A card stores its parameters as texts; the
// parameter page and the card views work on these objects, which know their
// stored text, the text the user sees and when two of them are alike.
class BaseParam
{
public:
    virtual ~BaseParam() = default;

    // The text shown to the user; by default the stored text.
    virtual QString displayName() const { return toString(); }
    // The text the card's parameter map keeps.
    virtual QString toString() const = 0;
    virtual bool equals(const BaseParam &other) const = 0;

    friend bool operator==(const BaseParam &a, const BaseParam &b) { return a.equals(b); }
};

using ParamPtr = std::shared_ptr<const BaseParam>;
// Parameters by key, in the order the parameter page lists them.
using ParamList = QList<std::pair<QString, ParamPtr>>;
// Preset values by key, in the order a card type offers them; an empty list
// means that the value is chosen in a picker of its own.
using ParamChoices = QList<std::pair<QString, QList<ParamPtr>>>;

// A parameter holding one value fixed when it is made. Two parameters are
// alike when they are of the same class and hold equal values.
template<class T> class TypedParam : public BaseParam
{
public:
    using ValueType = T;

    explicit TypedParam(T value)
        : value_(std::move(value))
    {
    }

    const T &value() const { return value_; }

    bool equals(const BaseParam &other) const override
    {
        if (typeid(other) != typeid(*this))
            return false;
        if constexpr (std::equality_comparable<T>)
            return static_cast<const TypedParam &>(other).value_ == value_;
        else
            return this == &other;
    }

protected:
    T value_;
};

// The first parameter under `key`, or none.
ParamPtr paramOf(const ParamList &params, const QString &key);

// Every key and stored text, in order.
QList<std::pair<QString, QString>> storedTexts(const ParamList &params);
