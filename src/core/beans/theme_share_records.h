#pragma once

#include "core/beans/theme_share_bean.h"

#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// The theme market's smaller records as its answers carry them. Missing and
// null members take their defaults; a member of the wrong kind throws
// TypeError.

// Which list a theme list controller serves.
enum class ThemeShareSourceType { market, myLike, myShare, billType, approval };

// One category tab of the market; both members are required.
struct ThemeShareCategory
{
    qint64 id = 0;
    QString name;

    static ThemeShareCategory fromJson(const nlohmann::ordered_json &json);
};

// One hit of the bill-type icon search.
struct ThemeBillTypeIconBean
{
    QString name;
    // The theme the icon comes from.
    std::optional<qint64> themeId;
    std::optional<QString> icon;
    bool useWord = false;

    static ThemeBillTypeIconBean fromJson(const nlohmann::ordered_json &json);
};

// A page of the bill-type icon search: how many matched and this page's
// icons.
struct ThemeBillTypeIconResult
{
    qint64 count = 0;
    QList<ThemeBillTypeIconBean> results;

    static ThemeBillTypeIconResult fromJson(const nlohmann::ordered_json &json);
};
