#include "core/accessibility/category_regular.h"

#include "common/errors.h"
#include "core/accessibility/ecma_pattern.h"

#include <nlohmann/json.hpp>

CategoryRegular CategoryRegular::fromJson(const nlohmann::ordered_json &json)
{
    if (!json.is_object())
        throw TypeError(QStringLiteral("a category rule is not an object"));
    CategoryRegular rule;
    if (const auto income = json.find("income"); income != json.end()) {
        if (!income->is_number_integer())
            throw TypeError(QStringLiteral("income is not a whole number"));
        rule.income = income->get<qint64>();
    }
    for (const auto &[key, into] : {std::pair {"reg", &rule.reg}, std::pair {"name", &rule.name}}) {
        const auto found = json.find(key);
        if (found == json.end())
            continue;
        if (!found->is_string())
            throw TypeError(QStringLiteral("%1 is not a text").arg(QString::fromLatin1(key)));
        *into = QString::fromStdString(found->get<std::string>());
    }
    return rule;
}

bool CategoryRegular::isMatched(const QString &text) const
{
    if (reg.isEmpty())
        return false;
    try {
        return EcmaPattern(reg, true).isFoundIn(text);
    } catch (const std::exception &) {
        return false;
    }
}

std::optional<QString> parseCategory(const QList<CategoryRegular> &categories, const QString &text, qint64 income,
                                     const QDateTime &time)
{
    for (const CategoryRegular &rule : categories) {
        if (rule.income != income || !rule.isMatched(text))
            continue;
        if (rule.name != QStringLiteral("三餐"))
            return rule.name;
        const QTime clock = time.time();
        const int minutes = clock.hour() * 60 + clock.minute();
        if (minutes >= 6 * 60 && minutes < 9 * 60 + 40)
            return QStringLiteral("早餐");
        if (minutes >= 9 * 60 + 40 && minutes < 15 * 60 + 45)
            return QStringLiteral("午餐");
        if (minutes >= 15 * 60 + 45 && minutes < 21 * 60 + 30)
            return QStringLiteral("晚餐");
        return QStringLiteral("夜宵");
    }
    return std::nullopt;
}
