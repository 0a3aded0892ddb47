/*
 * Keeps one process-wide list of facilities that is matched by key when one is registered and by
 * type when one is fetched.
 */
#include "platform/platform_registry.h"

#include "common/errors.h"

PlatformPlugin::~PlatformPlugin() = default;

PlatformRegistry &PlatformRegistry::instance()
{
    static PlatformRegistry registry;
    return registry;
}

void PlatformRegistry::registerPlugin(std::shared_ptr<PlatformPlugin> plugin)
{
    if (!plugin)
        return;
    for (auto &existing : plugins_) {
        if (existing->registrationKey() == plugin->registrationKey()) {
            // References from get() do not own the facility, so one taken before this replacement
            // stays valid only while something else holds the old shared_ptr.
            existing = std::move(plugin);
            return;
        }
    }
    plugins_.push_back(std::move(plugin));
}

void PlatformRegistry::clear()
{
    plugins_.clear();
}

QStringList PlatformRegistry::registrationKeys() const
{
    QStringList keys;
    for (const auto &plugin : plugins_)
        keys.append(plugin->registrationKey());
    return keys;
}

void PlatformRegistry::throwMissing(const char *typeName)
{
    throw StateError(QStringLiteral("Platform facility not registered: %1").arg(QString::fromLatin1(typeName)));
}
