#pragma once

#include "core/beans/profile/app_setting.h"
#include "core/beans/profile/bill_setting.h"
#include "core/beans/profile/ext_setting.h"
#include "core/beans/home/home_card_bean.h"

#include <QList>
#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <optional>

// The user's whole configuration: stored as one JSON value in the key-value
// store and synchronised with the server section by section. The profile
// owns its three nested records.
struct ProfileBean
{
    IconStyle icon_style = IconStyle::lineal;
    // Frame around bill-type icons: 0 default, 1 rounded corners, 2 circle.
    int icon_decoration = 0;
    // Skips the application lock at start-up.
    bool quick_bill = false;
    bool auto_backup = false;
    BillSetting bill_setting;
    // The all-books dashboard of older profiles: read, never written.
    std::optional<QList<HomeCardBean>> cards;
    std::optional<QString> nickname;
    std::optional<QString> avatar;
    ExtSetting ext_setting;
    AppSetting app_setting;

    // The fresh profile: what reading an empty object gives.
    static ProfileBean fresh();

    // `mergeWith` is the profile held so far; only its desktop settings are
    // used (see ExtSetting::fromJson). TypeError for a value of the wrong kind.
    static ProfileBean fromJson(const nlohmann::ordered_json &json, const ProfileBean *mergeWith = nullptr);
    // A profile that the server sent (the sign-in answer and the profile
    // query alike): always merged with the held one, so that this computer's
    // desktop settings survive an answer that carries none, including one
    // without an "ext_setting" section.
    static ProfileBean fromServerJson(const nlohmann::ordered_json &json, const ProfileBean &held);
    nlohmann::ordered_json toJson() const;

    // Source text of a frame code ("默认" for any unknown code); callers translate it.
    static QString iconDecorationName(int decoration);

    // `cards` takes no part.
    bool operator==(const ProfileBean &other) const;
};
