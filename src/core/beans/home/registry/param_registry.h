#pragma once

#include "common/errors.h"
#include "core/beans/home/param/base_param.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

// What a parameter is for: what a card shows, how it looks, or (for a key
// that has no registration) neither.
enum class ParamGroup { data, style, def };

struct ParamMeta
{
    using Factory = std::function<ParamPtr(const std::optional<QString> &stored)>;

    // Translated when registered.
    QString label;
    // The typed parameter of a stored text, or none when the text does not
    // read.
    Factory factory;
    ParamGroup group = ParamGroup::def;
};

// Every parameter key the cards use: its label, its group and how its stored
// text becomes a typed parameter. Filled once at start, in a fixed order.
class ParamRegistry
{
public:
    static ParamRegistry &instance();

    // Replaces an earlier registration; the key keeps its first place.
    void registerParam(const QString &key, const QString &label, ParamMeta::Factory factory, ParamGroup group);

    const ParamMeta *meta(const QString &key) const;
    QList<QString> keys() const;

    // The typed parameter of `stored` under `key`, or none when the text does
    // not read. An unregistered key is a StateError; a parameter of another
    // class than T a TypeError.
    template<class T> std::shared_ptr<const T> build(const QString &key, const std::optional<QString> &stored) const
    {
        const ParamPtr param = buildAny(key, stored);
        if (!param)
            return nullptr;
        auto typed = std::dynamic_pointer_cast<const T>(param);
        if (!typed)
            throw TypeError(QStringLiteral("Parameter key %1 holds another kind of parameter").arg(key));
        return typed;
    }
    ParamPtr buildAny(const QString &key, const std::optional<QString> &stored) const;

    void clear();

private:
    QList<std::pair<QString, ParamMeta>> entries_;
};

ParamRegistry &paramRegistry();
