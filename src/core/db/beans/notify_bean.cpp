/*
 * Turns reminder settings into JSON and back, and gives their kind a translated label. Writing and
 * reading share the kind names in kTypeNames, through enumText one way and enumIndex the other, so
 * both directions depend on one table. A missing time is left out on writing and stays unset on
 * reading.
 */
#include "core/db/beans/notify_bean.h"

#include "common/translation_service.h"
#include "common/errors.h"
#include "core/db/beans/ledger_json.h"

#include <nlohmann/json.hpp>

using namespace LedgerJson;

namespace {

// The position in this list is the enum's number, so the order must match NotifyType: Before7 is 5
// in both.
const std::initializer_list<const char *> kTypeNames {"None",    "EveryDay", "SameDay",  "Before1",
                                                      "Before3", "Before7",  "Before15", "Before30"};

int pieceValue(const QString &piece)
{
    // Unreadable text counts as 0, so "8:xx" becomes 08:00 instead of an error.
    bool ok = false;
    const int value = piece.toInt(&ok);
    return ok ? value : 0;
}

} // namespace

QString notifyTypeText(NotifyType type)
{
    return enumText("NotifyType", kTypeNames, int(type));
}

NotifyType notifyTypeFromText(const std::optional<QString> &text)
{
    return NotifyType(enumIndex("NotifyType", kTypeNames, text, int(NotifyType::None)));
}

nlohmann::ordered_json NotifyBean::toJson() const
{
    Json json = Json::object();
    // Numbers are not padded: 07:05 is written as "7:5", which fromJson reads back as 07:05.
    if (time)
        json["time"] = QStringLiteral("%1:%2").arg(time->hour()).arg(time->minute()).toStdString();
    json["type"] = notifyTypeText(type).toStdString();
    json["notifyId"] = value(notifyId);
    return json;
}

NotifyBean NotifyBean::fromJson(const nlohmann::ordered_json &json)
{
    NotifyBean notify;
    if (const std::optional<QString> time = optText(json, "time")) {
        const int colon = time->indexOf(QLatin1Char(':'));
        if (colon < 0)
            throw TypeError(QStringLiteral("\"time\" must hold hour:minute"));
        // The minute ends at a second colon, so "7:05:30" gives 07:05 and the seconds are dropped.
        notify.time
            = QTime(pieceValue(time->left(colon)), pieceValue(time->mid(colon + 1).section(QLatin1Char(':'), 0, 0)));
    }
    notify.type = notifyTypeFromText(optText(json, "type"));
    notify.notifyId = optText(json, "notifyId");
    return notify;
}

QString NotifyBean::typeDesc() const
{
    switch (type) {
    case NotifyType::None:
        break;
    case NotifyType::EveryDay:
        return translate(QStringLiteral("每天1"));
    case NotifyType::SameDay:
        return translate(QStringLiteral("当天"));
    case NotifyType::Before1:
        return translate(QStringLiteral("提前1天"));
    case NotifyType::Before3:
        return translate(QStringLiteral("提前3天"));
    case NotifyType::Before7:
        return translate(QStringLiteral("提前7天"));
    case NotifyType::Before15:
        return translate(QStringLiteral("提前15天"));
    case NotifyType::Before30:
        return translate(QStringLiteral("提前30天"));
    }
    // None leaves the switch by its break and gets its label here.
    return translate(QStringLiteral("不提醒"));
}
