#include "core/beans/home/registry/param_registry.h"

ParamRegistry &ParamRegistry::instance()
{
    static ParamRegistry registry;
    return registry;
}

ParamRegistry &paramRegistry()
{
    return ParamRegistry::instance();
}

void ParamRegistry::registerParam(const QString &key, const QString &label, ParamMeta::Factory factory,
                                  ParamGroup group)
{
    ParamMeta meta {label, std::move(factory), group};
    for (auto &[name, entry] : entries_) {
        if (name == key) {
            entry = std::move(meta);
            return;
        }
    }
    entries_.append({key, std::move(meta)});
}

const ParamMeta *ParamRegistry::meta(const QString &key) const
{
    for (const auto &[name, entry] : entries_) {
        if (name == key)
            return &entry;
    }
    return nullptr;
}

QList<QString> ParamRegistry::keys() const
{
    QList<QString> keys;
    for (const auto &entry : entries_)
        keys.append(entry.first);
    return keys;
}

ParamPtr ParamRegistry::buildAny(const QString &key, const std::optional<QString> &stored) const
{
    const ParamMeta *found = meta(key);
    if (!found)
        throw StateError(QStringLiteral("Parameter key ") + key + QStringLiteral(" not registered"));
    return found->factory(stored);
}

void ParamRegistry::clear()
{
    entries_.clear();
}
