#pragma once

#include <QDateTime>
#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <optional>

// An announcement record from the server filled into the packaged page
// template. Everything in the record is outside input.
struct AnnounceTemplate
{
    // The most the web view is given.
    static constexpr qsizetype kMaxPageBytes = 2 * 1024 * 1024;

    // The template with the record filled in, in one pass: every
    // "{{TITLE}}", the first of each other placeholder; texts are
    // HTML-escaped, the colour checked ("#fff" otherwise), the picture only
    // an https address, the extra script always empty. Empty when the page
    // would pass kMaxPageBytes.
    static QString fill(const QString &html, const nlohmann::ordered_json &record, const QString &languageCode,
                        const QDateTime &now);
    // "#rgb", "#rrggbb" or "#aarrggbb"; none otherwise.
    static std::optional<QString> checkedColor(const QString &text);
    // The record's text under `key`; empty when it is missing or no text.
    static QString text(const nlohmann::ordered_json &record, const char *key);
};
