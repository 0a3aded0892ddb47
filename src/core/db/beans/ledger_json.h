#pragma once

#include "core/db/beans/json_kinds.h"

#include <QDateTime>
#include <QString>
#include <QStringView>

#include <initializer_list>
#include <optional>

struct BillBean;

// Reading and writing the JSON forms of the side-ledger records. Readers take
// an absent key and a JSON null alike as "no value" and raise a TypeError when
// the value has another kind than the form asks.
namespace LedgerJson {

using Json = nlohmann::ordered_json;

std::optional<qint64> optInteger(const Json &json, const char *key);
qint64 integer(const Json &json, const char *key);
// The same readers as the record maps' (a file may use both namespaces).
using JsonKinds::optBool;
using JsonKinds::optNumber;
using JsonKinds::optText;
using JsonKinds::value;
// A number that must have been written with a fraction part (100.0).
double floating(const Json &json, const char *key);
QString text(const Json &json, const char *key);
std::optional<QDateTime> optDate(const Json &json, const char *key);

Json millis(const std::optional<QDateTime> &value);

// Parses text that must hold a JSON object (or array); raises a FormatError
// for anything else.
Json parseObject(const QString &text);
Json parseArray(const QString &text);
QString compactText(const Json &json);

// The bill that a recurring bill, an installment plan or a template keeps in
// its column, as the bill's own JSON text. Reading raises for text that is no
// bill object.
BillBean storedBill(const QString &text);
QString storedBillText(const BillBean &bill);
// The bill when `text` is exactly in the form storedBillText writes, read
// without a JSON tree; none for any other text, which storedBill leaves to
// the full reader (the two give the same bill).
std::optional<BillBean> readWrittenBill(QStringView text);

// Enumerations are written as "<Type>.<value>".
QString enumText(const char *type, std::initializer_list<const char *> names, int index);
// The index whose text equals `text`, or `fallback`.
int enumIndex(const char *type, std::initializer_list<const char *> names, const std::optional<QString> &text,
              int fallback);

} // namespace LedgerJson
