#pragma once

#include "core/beans/theme_share_bean.h"

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>

// Themes come from other users through the server and from restored backups,
// so everything of a theme is bounded and checked before anything reads it
// further. A theme that breaks a size bound is refused whole (FormatError);
// a single value that is of the wrong kind or names a picture it may not is
// left out.
namespace ThemeBundleChecker {

inline constexpr qsizetype kMaxThemeJsonBytes = 1024 * 1024;
inline constexpr qsizetype kMaxLocalThemes = 10;
inline constexpr qsizetype kMaxTitle = 200;
inline constexpr qsizetype kMaxReason = 500;
inline constexpr qsizetype kMaxName = 64;
inline constexpr qsizetype kMaxPictures = 20;
inline constexpr qsizetype kMaxAddress = 2048;
inline constexpr qsizetype kMaxCategories = 50;
inline constexpr qsizetype kMaxCards = 50;
inline constexpr qsizetype kMaxCardParams = 32;
inline constexpr qsizetype kMaxParamBytes = 4096;
inline constexpr qsizetype kMaxBillTypes = 500;
inline constexpr qsizetype kMaxTypeId = 64;
inline constexpr qsizetype kMaxInlineIcon = 64 * 1024;
inline constexpr qsizetype kMaxPages = 15;

// Throws FormatError when the JSON text of a theme is above the bound.
void checkJsonSize(const nlohmann::ordered_json &json);
// Refuses (FormatError) or cleans the read theme in place.
void check(ThemeShareBean &theme, ThemeOrigin origin);

// A picture a theme may name: an https address with a host, a built-in
// asset, or (local list only) a picture inside the local picture store.
bool isAllowedPicture(const QString &reference, ThemeOrigin origin);
// A bill-type icon a theme may carry: an https address, one built-in icon
// name, an inline picture that decodes, or (local list only) a stored picture.
bool isAllowedTypeIcon(const QString &icon, ThemeOrigin origin);

// The keys of `settings` whose values are not of their kind and range, and
// the keys the bundle does not know; empty when the map is sound.
QStringList settingsFaults(const nlohmann::ordered_json &settings, ThemeOrigin origin);
// The map without those keys (an object; empty for anything else).
nlohmann::ordered_json checkedSettings(const nlohmann::ordered_json &settings, ThemeOrigin origin);

// The settings keys the bundle knows, in the table's order.
const QStringList &settingsKeys();

} // namespace ThemeBundleChecker

// The translated title of a theme settings key; "未知" for a key the bundle
// gives no title.
QString settingsTitle(const QString &key);
