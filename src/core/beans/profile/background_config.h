#pragma once

#include <QColor>
#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <optional>

// The background of a page: a picture, a background colour, a text colour
// and a shadow switch, each optional.
struct BackgroundConfig
{
    std::optional<QString> bg;
    std::optional<QColor> bgColor;
    std::optional<QColor> color;
    std::optional<bool> shadow;

    static BackgroundConfig fromJson(const nlohmann::ordered_json &json);
    // The stored JSON text; empty or unreadable text gives a new configuration.
    static BackgroundConfig fromStorage(const QString &text);
    nlohmann::ordered_json toJson() const;

    bool operator==(const BackgroundConfig &) const = default;
};
