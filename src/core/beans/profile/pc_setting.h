#pragma once

#include <QHashFunctions>
#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <optional>

// Settings that only the desktop application uses, kept inside "ext_setting"
// as "pcSetting". The application lock's PIN and gesture codes are not part
// of this record: they stay on this computer as hashes (AppLockCodeStore),
// and lock codes in a stored or server copy are ignored.
struct PcSetting
{
    // Name of the record sound; absent plays none.
    std::optional<QString> audio;
    double fontScale = 1.0;
    int typeChooseStyle = 0;
    bool recentUse = false;
    double typeFontSize = 14.0;

    // TypeError for a value of the wrong kind.
    static PcSetting fromJson(const nlohmann::ordered_json &json);
    // The JSON text of a stored record; never fails (bad text gives the defaults).
    static PcSetting fromStorage(const QString &text);
    static PcSetting copy(const PcSetting *setting);
    // This computer's settings with every key the server's object holds
    // (even with null) taken over; keys it lacks keep the local value.
    static PcSetting mergeFromServerMap(const nlohmann::ordered_json &server, const PcSetting *local);
    // Only the values that differ from the defaults.
    nlohmann::ordered_json toJson() const;

    bool operator==(const PcSetting &) const = default;
};

size_t qHash(const PcSetting &setting, size_t seed = 0);
