#pragma once

#include "core/db/beans/bill_bean.h"
#include "core/db/beans/shopping_bean.h"

#include <QColor>
#include <QDateTime>
#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <optional>

// The priority colour and label of a shopping entry (0 to 3).
QColor highColor(std::optional<qint64> high);
QString highDescription(std::optional<qint64> high);

namespace ShoppingRecords {
std::optional<double> total(const ShoppingBean &entry);
QString shoppingDescription(const ShoppingBean &entry);
// An unreadable template gives an empty bill rather than an error.
BillBean templateBill(const ShoppingBean &entry);
void setTemplateBill(ShoppingBean &entry, const BillBean &bill);
bool isBillSetted(const ShoppingBean &entry);
// The price total with the base currency's symbol, for an entry not bought yet.
std::optional<QString> unboughtTotalPrice(const ShoppingBean &entry);
// The entry's price text: for a bought entry the real amount of its bill,
// fully loaded, in the bill's own currency (none when the bill is gone);
// else unboughtTotalPrice.
std::optional<QString> totalPrice(const ShoppingBean &entry);
// Raises a TypeError for a value of the wrong kind; "sid" and "name" are required.
ShoppingBean formJson(const nlohmann::ordered_json &json);
} // namespace ShoppingRecords

// One cloud backup the server knows of.
struct BackupBean
{
    std::optional<QString> fileMd5;
    std::optional<QString> clientUuid;
    std::optional<QString> deviceName;
    std::optional<QDateTime> updateTime;
    std::optional<QString> url;
    qint64 billCount = 0;

    // Raises a TypeError for a kept or checked key of another kind.
    static BackupBean fromJson(const nlohmann::ordered_json &json);
    QString backDate() const;
    QString device() const;
    bool isValid() const { return url && !url->isEmpty(); }
};

// One announcement from the server. `extraJs` is kept as it came, but the
// announcement page never runs it: a script from the network is not trusted.
struct AnnounceBean
{
    QString id;
    std::optional<QString> bgColor;
    std::optional<QString> bgImg;
    std::optional<QString> announceTitle;
    std::optional<QString> content;
    std::optional<QString> extraJs;
    std::optional<QDateTime> date;

    static AnnounceBean fromJson(const nlohmann::ordered_json &json);
};
