#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <optional>

// One of the user's category rules: a merchant or remark text that the
// pattern finds (case-insensitive) gets the category `name` for bills of
// kind `income`.
struct CategoryRegular
{
    qint64 income = 2;
    QString reg;
    QString name;

    // Raises a TypeError for a key of the wrong JSON type.
    static CategoryRegular fromJson(const nlohmann::ordered_json &json);
    // False for an empty or invalid pattern.
    bool isMatched(const QString &text) const;
};

// The name of the first rule of bill kind `income` that finds `text`, none
// without one; "三餐" becomes the meal of the time of day of `time`.
std::optional<QString> parseCategory(const QList<CategoryRegular> &categories, const QString &text, qint64 income,
                                     const QDateTime &time);
