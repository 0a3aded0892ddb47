#pragma once

#include <QList>

#include <optional>

// A fresh list holding the replacement's elements when given, else the
// current list's, else none: copies never share a list with their source.
template<typename T>
std::optional<QList<T>> copyList(const std::optional<QList<T>> &replacement, const std::optional<QList<T>> &current)
{
    const std::optional<QList<T>> &chosen = replacement ? replacement : current;
    if (!chosen)
        return std::nullopt;
    QList<T> copy(chosen->cbegin(), chosen->cend());
    return copy;
}
