#pragma once

#include "platform/platform_plugin.h"

#include <QStringList>

#include <memory>
#include <vector>

class StateError;

// The registered platform facilities, in registration order.
class PlatformRegistry
{
public:
    static PlatformRegistry &instance();

    // Registers a facility; one registered again under the same key replaces
    // the earlier one and keeps its place in the order.
    void registerPlugin(std::shared_ptr<PlatformPlugin> plugin);
    void clear();

    QStringList registrationKeys() const;

    template<class T>
    T *find() const
    {
        for (const auto &plugin : plugins_) {
            if (auto *typed = dynamic_cast<T *>(plugin.get()))
                return typed;
        }
        return nullptr;
    }

    // The registered facility of the given interface; throws StateError when
    // the host registered none.
    template<class T>
    T &get() const
    {
        if (auto *typed = find<T>())
            return *typed;
        throwMissing(typeid(T).name());
    }

private:
    PlatformRegistry() = default;
    [[noreturn]] static void throwMissing(const char *typeName);

    std::vector<std::shared_ptr<PlatformPlugin>> plugins_;
};
