/*
 * Looks a key up in a settings object and passes at most one value to the callback: the stored
 * one, else the reset value on request.
 */
#include "core/beans/profile/theme_share.h"

#include <nlohmann/json.hpp>

void setThemeParameter(const nlohmann::ordered_json &settings, std::string_view key, bool reset,
                       const nlohmann::ordered_json &resetValue,
                       const std::function<void(const nlohmann::ordered_json &)> &set)
{
    if (settings.is_object()) {
        const auto it = settings.find(key);
        if (it != settings.end()) {
            set(*it);
            return;
        }
    }
    if (reset)
        set(resetValue);
}
