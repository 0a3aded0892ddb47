#pragma once

#include "core/db/beans/asset_bean.h"

#include <QColor>
#include <QDateTime>
#include <QString>

#include <optional>

// The texts of the item cards, read from the item alone.
namespace ItemCardTexts {

// A coupon's spending condition as its card shows it: "无门槛" without one
// or at 0, as written when it says "满"/"超过" or holds no plain number,
// else "满<n>元可用" with at most 2 decimals.
QString couponCondition(const QString &condition);

enum class CouponState { open, used, expired };
struct CouponValidity
{
    QString text;
    CouponState state = CouponState::open;
};
// Dates and times in `language` ("zh_CN"; empty: the current translation's).
CouponValidity couponValidity(const AssetBean &coupon, const QDateTime &now, const QString &language = {});

// Calendar days from `now`'s date to `date`'s date.
qint64 calendarDaysTo(const QDateTime &date, const QDateTime &now);
// At most 6 decimals, no trailing zeros.
QString stockText(double stock);

struct TargetBar
{
    // Clipped to 0..1.
    double progress = 0;
    bool reached = false;
    // "目标日均" and so on.
    QString label;
    // "已达成" or the unclipped percentage ("50%").
    QString trailing;
};
// None without a cost target.
std::optional<TargetBar> targetBar(const AssetBean &item);

} // namespace ItemCardTexts

// Everything a card paints, read once per item (extra values of the wrong
// kind read as their defaults).
struct ItemCardData
{
    qint64 aid = 0;
    qint64 type = 2;
    QString name;
    double totalAmount = 0;
    double stock = 0;
    QString unit;
    int avgMode = 1;
    double dailyAvg = 0;
    double countAvg = 0;
    int usedDays = 0;
    int usedCount = 0;
    bool hasExpiry = false;
    QString validText;
    std::optional<QColor> validColor;
    bool archived = false;
    bool quickUse = false;
    QString quickUseText;
    std::optional<ItemCardTexts::TargetBar> target;
    QString photo;
    // Coupons only.
    QString condition;
    QString rule;
    ItemCardTexts::CouponValidity validity;

    static ItemCardData of(const AssetBean &item, const QDateTime &now, int usedCount = 0, const QString &language = {});
    bool isCoupon() const { return type == 5; }

    // Texts of the list row and the grid tile.
    QString summaryText() const;
    QString gridLineText() const;
    QString gridCostText() const;
    QString gridCostUnit() const;
};

