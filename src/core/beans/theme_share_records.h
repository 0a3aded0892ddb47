#pragma once

#include "core/beans/theme_share_bean.h"

#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

// The theme market's records as its answers carry them. Missing and null
// members take their defaults; a member of the wrong kind throws TypeError.

// One category tab of the market.
struct ThemeShareCategory
{
    qint64 id = 0;
    QString name;

    static ThemeShareCategory fromJson(const nlohmann::ordered_json &json);
};

// A page of the bill-type icon search: how many matched and this page's
// icons, each an object of the answer as it stands.
struct ThemeBillTypeIconResult
{
    qint64 count = 0;
    QList<nlohmann::ordered_json> results;

    static ThemeBillTypeIconResult fromJson(const nlohmann::ordered_json &json);
};

// A theme of the market.
ThemeShareBean themeShareBeanFromJson(const nlohmann::ordered_json &json);
