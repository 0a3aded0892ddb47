#pragma once

#include <QString>

#include <string>

// JSON text nested far past any reader's bound: enough levels to overflow the
// stack of a reader that copies or walks it recursively.
inline constexpr int kStackBreakingDepth = 20000;

inline std::string deepArrayText(int depth = kStackBreakingDepth)
{
    return std::string(std::size_t(depth), '[') + std::string(std::size_t(depth), ']');
}

// {"key": [[[...]]]}: an object, so readers that only ask for an object
// accept its outer level.
inline std::string objectWithDeepMember(const char *key, int depth = kStackBreakingDepth)
{
    return std::string("{\"") + key + "\":" + deepArrayText(depth) + "}";
}

inline QString deepText(const std::string &text)
{
    return QString::fromStdString(text);
}
