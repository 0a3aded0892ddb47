#pragma once

#include <QString>

#include <optional>

// A stored text that is set and not empty.
inline bool hasText(const std::optional<QString> &text)
{
    return text && !text->isEmpty();
}
