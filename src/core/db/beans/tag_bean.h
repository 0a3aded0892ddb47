/*
 * Holds one tag as a plain copyable value, with a pair of JSON conversions for the full row and
 * another for the server's smaller form.
 */
#pragma once

#include <QColor>
#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <optional>

// One row of `tag`.
struct TagBean
{
    std::optional<qint64> tagId;
    // This default remains on a tag read by fromSeverJson, which takes no type from the JSON.
    qint64 type = 1;
    std::optional<qint64> bookId;
    QString name;
    std::optional<QColor> color;
    std::optional<qint64> del;
    std::optional<qint64> sort;
    std::optional<qint64> father;
    std::optional<QString> sBid;
    std::optional<QString> sTagId;
    std::optional<QString> spTagId;

    TagBean() = default;
    // Explicit, so that a bare text is not silently converted into a tag.
    explicit TagBean(QString tagName)
        : name(std::move(tagName))
    {
    }

    bool isShare() const;
    TagBean copy() const { return *this; }

    nlohmann::ordered_json toJson() const;
    // "tagId", "type" and "name" are required.
    static TagBean formJson(const nlohmann::ordered_json &json);
    static TagBean fromSeverJson(const nlohmann::ordered_json &json);
    nlohmann::ordered_json toServerJson() const;
};
