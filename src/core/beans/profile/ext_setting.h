#pragma once

#include "core/beans/profile/background_config.h"
#include "core/beans/profile/pc_setting.h"

#include <QColor>
#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <optional>

// The extra settings ("ext_setting" of the profile), with this computer's
// desktop settings nested in it. A default-constructed record holds the
// fresh settings. Lock codes that a stored or server copy carries are
// neither kept nor written back: the lock's codes live in AppLockCodeStore.
struct ExtSetting
{
    std::optional<QColor> allBookColor;
    std::optional<QString> allBookImage;
    // Background of the accounts page.
    std::optional<BackgroundConfig> cashBackgroudConfig;
    // Base currency code; absent stands for "CNY".
    std::optional<QString> currency;
    bool currencyEnable = false;
    bool allBook = true;
    bool blur = false;
    bool lockImmediately = false;
    std::optional<QString> userBg;
    std::optional<QColor> userColor;
    std::optional<QString> savingBg;
    std::optional<QString> itemBg;
    bool pullSync = true;
    bool autoSync = false;
    std::optional<PcSetting> pcSetting;

    // `local` is the extra settings held so far; only its desktop settings are
    // used, so that a copy without them keeps this computer's. TypeError for a
    // value of the wrong kind.
    static ExtSetting fromJson(const nlohmann::ordered_json &json, const ExtSetting *local = nullptr);
    nlohmann::ordered_json toJson() const;

    // The accounts page's text colour, kept in its background configuration.
    std::optional<QColor> cashColor() const;
    void setCashColor(const std::optional<QColor> &color);
    void setCashImage(const std::optional<QString> &image);

    bool operator==(const ExtSetting &) const = default;

private:
    void dropEmptyCashBackground();
};
