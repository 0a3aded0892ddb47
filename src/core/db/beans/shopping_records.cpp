/*
 * Works out texts, prices and the bill template of shopping entries, and reads two kinds of server
 * record, backups and announcements. An entry's template travels as JSON text in info:
 * setTemplateBill writes it, templateBill reads it back, and isBillSetted inspects the result.
 * totalPrice takes the bill's amount once the entry has a bill and otherwise builds on total. The
 * JSON readers raise errors on wrong kinds, while templateBill swallows them.
 */
#include "core/db/beans/shopping_records.h"

#include "common/errors.h"
#include "common/translation_service.h"
#include "common/bounded_json.h"
#include "common/num_extension.h"
#include "core/db/beans/json_kinds.h"
#include "core/managers/bill_controller.h"

#include <nlohmann/json.hpp>

using namespace JsonKinds;

QColor highColor(std::optional<qint64> high)
{
    // A missing priority counts as 0, and values outside 1 to 3 look the same. highDescription
    // uses the same cases, so the two must change together.
    switch (high.value_or(0)) {
    case 1:
        return QColor::fromRgba(0xFF42A5F5);
    case 2:
        return QColor::fromRgba(0xFFFFA726);
    case 3:
        return QColor::fromRgba(0xFFE53935);
    default:
        return QColor::fromRgba(0xFFBDBDBD);
    }
}

QString highDescription(std::optional<qint64> high)
{
    switch (high.value_or(0)) {
    case 1:
        return translate(QStringLiteral("不重要但紧急"));
    case 2:
        return translate(QStringLiteral("重要不紧急"));
    case 3:
        return translate(QStringLiteral("重要且紧急"));
    default:
        return translate(QStringLiteral("不重要不紧急"));
    }
}

namespace ShoppingRecords {

std::optional<double> total(const ShoppingBean &entry)
{
    if (!entry.price)
        return std::nullopt;
    // Without a quantity the price stands for one piece: 5 with quantity 3 is 15, 5 alone stays 5.
    return entry.quantity ? *entry.price * *entry.quantity : *entry.price;
}

QString shoppingDescription(const ShoppingBean &entry)
{
    QStringList parts;
    if (entry.price)
        parts.append(translate(QStringLiteral("单价")) + u' '
                     + NumExtension::numCurrencyWithCode(*entry.price, std::nullopt, true));
    // The unit is shown just behind a quantity; an entry with neither price nor quantity gives an
    // empty text even if it has a unit.
    if (entry.quantity) {
        parts.append(translate(QStringLiteral("数量")) + QStringLiteral(" ×")
                     + NumExtension::toStringAsFixedWithoutZero(*entry.quantity, 6)
                     + (entry.unit ? translate(*entry.unit) : QString()));
    }
    return parts.join(QStringLiteral(", "));
}

BillBean templateBill(const ShoppingBean &entry)
{
    if (!entry.info || entry.info->isEmpty())
        return BillBean();
    // Covers both malformed text and a field of the wrong kind, so a damaged template does not
    // stop the caller from handling the entry.
    try {
        const Json json = BoundedJson::parseOrdered(entry.info->toStdString());
        if (!json.is_object())
            return BillBean();
        return BillBean::formJson(json);
    } catch (...) {
        return BillBean();
    }
}

void setTemplateBill(ShoppingBean &entry, const BillBean &bill)
{
    // Unset fields are left out of the stored text instead of being written as null.
    entry.info = QString::fromStdString(withoutNulls(bill.toJson()).dump());
}

bool isBillSetted(const ShoppingBean &entry)
{
    // Just the fields tested below count; a template holding other data alone gives false.
    const BillBean bill = templateBill(entry);
    if (bill.bid || bill.cid)
        return true;
    if ((bill.members && !bill.members->members.isEmpty()) || bill.payerMid() > 0)
        return true;
    if (bill.tags && !bill.tags->isEmpty())
        return true;
    if (bill.noStatistics == true || bill.excludeBudget == true)
        return true;
    return bill.canReimbursement.value_or(false);
}

std::optional<QString> unboughtTotalPrice(const ShoppingBean &entry)
{
    const std::optional<double> sum = total(entry);
    if (!sum)
        return std::nullopt;
    return NumExtension::numCurrencyWithCode(*sum, std::nullopt, true);
}

std::optional<QString> totalPrice(const ShoppingBean &entry)
{
    // rid marks the entry as bought; without it there is no bill to ask.
    if (!entry.rid)
        return unboughtTotalPrice(entry);
    std::optional<BillBean> bill = BillController::instance().billOf(*entry.rid);
    if (!bill)
        return std::nullopt;
    // Must come before realAmount, which works on the loaded bill.
    bill->loadAll();
    return NumExtension::numCurrencyWithCode(bill->realAmount(), bill->currencyCodeOrBaseCode(), true);
}

ShoppingBean formJson(const Json &json)
{
    ShoppingBean entry;
    entry.sid = requiredInt(json, "sid");
    entry.name = requiredText(json, "name");
    entry.rid = optInt(json, "rid");
    entry.cmgid = optInt(json, "cmgid");
    entry.tid = optInt(json, "tid");
    entry.sort = optInt(json, "sort");
    entry.high = optInt(json, "high");
    entry.state = optInt(json, "state");
    // Prices and quantities come as any number; integers are kept as doubles.
    entry.quantity = optNumber(json, "quantity");
    entry.price = optNumber(json, "price");
    entry.unit = optText(json, "unit");
    entry.info = optText(json, "info");
    return entry;
}

} // namespace ShoppingRecords

BackupBean BackupBean::fromJson(const Json &json)
{
    BackupBean backup;
    // Present means a time: a null one is as wrong as a text.
    if (json.is_object() && json.contains("update_time") && json["update_time"].is_null())
        throw TypeError(QStringLiteral("update_time is null"));
    // An absent key leaves updateTime empty, which backDate shows as “?”.
    if (const std::optional<qint64> millis = optMillis(json, "update_time"))
        backup.updateTime = QDateTime::fromMSecsSinceEpoch(*millis).toLocalTime();
    backup.fileMd5 = optText(json, "file_md5");
    backup.clientUuid = optText(json, "client_uuid");
    backup.url = optText(json, "url");
    backup.deviceName = optText(json, "device_name");
    backup.billCount = optInt(json, "bill_count").value_or(0);
    // Checked for their kinds, not kept.
    optText(json, "file_key");
    optBool(json, "encrypted");
    optInt(json, "file_size");
    return backup;
}

QString BackupBean::backDate() const
{
    if (!updateTime)
        return QStringLiteral("?");
    return updateTime->toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

QString BackupBean::device() const
{
    return deviceName && !deviceName->isEmpty() ? *deviceName : translate(QStringLiteral("其他设备"));
}

AnnounceBean AnnounceBean::fromJson(const Json &json)
{
    AnnounceBean announce;
    if (const std::optional<QString> date = optText(json, "date")) {
        QString iso = *date;
        // The ISO parser gets a T between date and time: “2024-05-01 08:30:00” becomes
        // “2024-05-01T08:30:00”. A text that still does not parse leaves the date empty without an
        // error.
        iso.replace(u' ', u'T');
        const QDateTime parsed = QDateTime::fromString(iso, Qt::ISODateWithMs);
        if (parsed.isValid())
            announce.date = parsed;
    }
    // json is const, and operator[] on a const object needs an existing key, hence the contains
    // test. The number 7 becomes “7”, and a missing id becomes the text “null”.
    const Json id = json.contains("id") ? json["id"] : Json(nullptr);
    announce.id = QString::fromStdString(id.is_string() ? id.get<std::string>() : id.dump());
    announce.bgColor = optText(json, "bg_color");
    announce.bgImg = optText(json, "bg_img");
    announce.announceTitle = optText(json, "announce_title");
    announce.content = optText(json, "content");
    announce.extraJs = optText(json, "extra_js");
    // Read for their kind alone: the values are dropped, but a wrong kind still raises an error.
    for (const char *checked : {"title", "type", "banner", "extra_data"})
        optText(json, checked);
    return announce;
}
