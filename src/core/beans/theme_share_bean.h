#pragma once

#include "core/beans/home/home_card_bean.h"
#include "core/db/beans/bill_type_bean.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>

// Where a theme's JSON came from decides what its picture references may be:
// a server theme (the market, another user) names only pictures on the web
// or built-in assets, a theme of this device's own list may also name
// pictures inside the local picture store.
enum class ThemeOrigin { server, localList };

// The author of a shared theme.
struct ThemeShareUser
{
    QString name;
    QString avatar;
    qint64 uid = -1;

    static ThemeShareUser fromJson(const nlohmann::ordered_json &json);
    nlohmann::ordered_json toJson() const;
    bool operator==(const ThemeShareUser &) const = default;
};

// One bill type inside a shared theme; ids are meaningful only inside it.
struct ThemeShareBillType
{
    QString name;
    // The icon is the first character of the name.
    bool useWord = true;
    std::optional<QString> icon;
    QString id;
    // The parent's id; empty for a top-level type.
    QString pid;
    qint64 income = 2;

    static ThemeShareBillType fromJson(const nlohmann::ordered_json &json);
    // All six keys, "icon" null when there is none.
    nlohmann::ordered_json toJson() const;

    // The name without its icon letter (the first grapheme) when the icon is
    // a letter and something is left after it: the name local types are
    // matched by.
    QString realName() const;
    // A new, unsaved bill type with this one's name, icon and kind, for the
    // ordinary bill-type icon view to draw.
    BillTypeBean toBillType() const;
    bool operator==(const ThemeShareBillType &) const = default;
};

// A theme from the theme market, one the user shared, or one saved on this
// device.
struct ThemeShareBean
{
    // Review status codes; any other code is shown as taken off the market.
    static constexpr qint64 kUnderReview = 0;
    static constexpr qint64 kPublished = 1;
    static constexpr qint64 kRefused = 2;
    static constexpr qint64 kTakenOff = 3;

    qint64 id = 0;
    std::optional<QList<qint64>> categories;
    std::optional<QList<QString>> previewImages;
    std::optional<QString> mainImage;
    std::optional<ThemeShareUser> user;
    std::optional<QString> title;
    qint64 status = kUnderReview;
    qint64 likeCount = 0;
    bool isLiked = false;
    // The settings part of the bundle: an object of the settings keys.
    std::optional<nlohmann::ordered_json> settings;
    bool onlyBillTypes = false;
    bool hasBillTypes = false;
    std::optional<QList<HomeCardBean>> layout;
    std::optional<QList<ThemeShareBillType>> billTypes;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> updatedAt;
    // The reviewer's reason for a refusal or a removal.
    std::optional<QString> reason;

    // Reads a theme and passes it through the bundle checker for `origin`.
    // TypeError for a member of the wrong kind (a missing "created_at"
    // included), FormatError for a theme the checker refuses whole.
    static ThemeShareBean fromJson(const nlohmann::ordered_json &json, ThemeOrigin origin = ThemeOrigin::server);
    // The keys in their fixed order, every null member left out.
    nlohmann::ordered_json toJson() const;

    // The local theme list from its stored value: empty for an empty or
    // unreadable value. The bill-type flags are worked out afresh.
    static QList<ThemeShareBean> themesFromZipString(const QString &packed);
    // The stored value of a local theme list.
    static QString themesToZipString(const QList<ThemeShareBean> &themes);

    // The remote pictures of the bill types, the card backgrounds and the
    // covers, in that order of their lists.
    QStringList typeUrls() const;
    QStringList layoutUrls() const;
    QStringList coverUrls() const;

    bool settingsEmpty() const { return !settings || !settings->is_object() || settings->empty(); }
    qsizetype billTypeCount() const { return billTypes ? billTypes->size() : 0; }
};

// The key of the local theme list in the key-value store.
inline constexpr const char *kMyThemesKey = "kv_my_themes";
