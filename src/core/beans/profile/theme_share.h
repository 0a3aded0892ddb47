#pragma once

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <string_view>

// The one step of applying a shared theme's settings: a key the theme holds
// (even with null) goes to `set`; a missing key gives `set` the reset value
// when the user chose to reset, and changes nothing otherwise.
void setThemeParameter(const nlohmann::ordered_json &settings, std::string_view key, bool reset,
                       const nlohmann::ordered_json &resetValue,
                       const std::function<void(const nlohmann::ordered_json &)> &set);
