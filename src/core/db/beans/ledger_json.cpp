#include "core/db/beans/ledger_json.h"

#include "core/db/beans/json_kinds.h"

#include "common/bounded_json.h"
#include "common/errors.h"
#include "core/db/beans/bill_bean.h"
#include "core/db/structured_converters.h"
#include "core/db/type_converters.h"

#include <nlohmann/json.hpp>

namespace LedgerJson {

namespace {

[[noreturn]] void wrongKind(const char *key, const char *kind)
{
    throw TypeError(QStringLiteral("\"%1\" must be %2").arg(QLatin1String(key), QLatin1String(kind)));
}

} // namespace

std::optional<qint64> optInteger(const Json &json, const char *key)
{
    return JsonKinds::optInt(json, key);
}

qint64 integer(const Json &json, const char *key)
{
    const std::optional<qint64> found = optInteger(json, key);
    if (!found)
        wrongKind(key, "an integer");
    return *found;
}

double floating(const Json &json, const char *key)
{
    const std::optional<double> found = JsonKinds::optReal(json, key);
    if (!found)
        wrongKind(key, "a floating number");
    return *found;
}

QString text(const Json &json, const char *key)
{
    const std::optional<QString> found = optText(json, key);
    if (!found)
        wrongKind(key, "text");
    return *found;
}

std::optional<QDateTime> optDate(const Json &json, const char *key)
{
    return DateTimeConverter::instance().decode(JsonKinds::optMillis(json, key));
}

Json millis(const std::optional<QDateTime> &value)
{
    return LedgerJson::value(DateTimeConverter::instance().encode(value));
}

namespace {

Json parse(const QString &text)
{
    return BoundedJson::parseOrdered(text.toStdString());
}

} // namespace

Json parseObject(const QString &text)
{
    Json json = parse(text);
    if (!json.is_object())
        throw FormatError(QStringLiteral("A JSON object was expected"));
    return json;
}

Json parseArray(const QString &text)
{
    Json json = parse(text);
    if (!json.is_array())
        throw FormatError(QStringLiteral("A JSON array was expected"));
    return json;
}

QString compactText(const Json &json)
{
    return QString::fromStdString(json.dump());
}

BillBean storedBill(const QString &text)
{
    return BillBean::formJson(BillConverter::instance().decode(text));
}

QString storedBillText(const BillBean &bill)
{
    return BillConverter::instance().encode(bill.toJson());
}

QString enumText(const char *type, std::initializer_list<const char *> names, int index)
{
    return QLatin1String(type) + QLatin1Char('.') + QLatin1String(*(names.begin() + index));
}

int enumIndex(const char *type, std::initializer_list<const char *> names, const std::optional<QString> &text,
              int fallback)
{
    if (!text)
        return fallback;
    for (int index = 0; index < int(names.size()); ++index)
        if (*text == enumText(type, names, index))
            return index;
    return fallback;
}

} // namespace LedgerJson
