#include "core/db/beans/notify_bean.h"

#include "common/errors.h"
#include "core/db/beans/ledger_json.h"

#include <nlohmann/json.hpp>

using namespace LedgerJson;

namespace {

const std::initializer_list<const char *> kTypeNames {"None",    "EveryDay", "SameDay",  "Before1",
                                                      "Before3", "Before7",  "Before15", "Before30"};

int pieceValue(const QString &piece)
{
    bool ok = false;
    const int value = piece.toInt(&ok);
    return ok ? value : 0;
}

} // namespace

nlohmann::ordered_json NotifyBean::toJson() const
{
    Json json = Json::object();
    if (time)
        json["time"] = QStringLiteral("%1:%2").arg(time->hour()).arg(time->minute()).toStdString();
    json["type"] = enumText("NotifyType", kTypeNames, int(type)).toStdString();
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
        notify.time
            = QTime(pieceValue(time->left(colon)), pieceValue(time->mid(colon + 1).section(QLatin1Char(':'), 0, 0)));
    }
    notify.type = NotifyType(enumIndex("NotifyType", kTypeNames, optText(json, "type"), int(NotifyType::None)));
    notify.notifyId = optText(json, "notifyId");
    return notify;
}
