/*
 * Reads and writes the JSON of ledger records, with a fast path for bills kept as text inside
 * other rows. The single-value readers delegate kind and range checks to JsonKinds and add an
 * error where a value is required. A stored bill is first matched against a fixed table of key
 * prefixes, in one pass and without building a tree; on the first mismatch the partial result is
 * dropped and the whole text goes through the full reader. The two paths have to agree, so the
 * table, the bill's writer and the full reader must change together.
 */
#include "core/db/beans/ledger_json.h"

#include "core/db/beans/json_kinds.h"

#include "common/bounded_json.h"
#include "common/errors.h"
#include "core/db/beans/bill_bean.h"
#include "core/db/structured_converters.h"
#include "core/db/type_converters.h"
#include "core/db/written_json_scanner.h"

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
    // Reached for an absent key or a null; a value of another kind has already raised inside the
    // JsonKinds reader.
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

namespace {

// The fields of a stored bill in the order BillBean::toJson writes them,
// each with how its value is read.
enum class BillFieldKind { integer, real, amount, text, date, flag, income, members };

// One step of the fast bill reader. `kind` says which member pointer is set; income, amount and
// members set none, because readWrittenBillValue handles them by name.
struct BillField
{
    // Separator, quoted key and colon together, so one comparison checks the punctuation, the key
    // and its place in the order.
    const char16_t *prefix;
    BillFieldKind kind;
    std::optional<qint64> BillBean::*integer = nullptr;
    std::optional<double> BillBean::*real = nullptr;
    std::optional<QString> BillBean::*text = nullptr;
    std::optional<QDateTime> BillBean::*date = nullptr;
    std::optional<bool> BillBean::*flag = nullptr;
};

// The helpers fill BillField by position: reordering its pointers means changing the nullptr
// padding in them as well.
constexpr BillField integerField(const char16_t *prefix, std::optional<qint64> BillBean::*member)
{
    return {prefix, BillFieldKind::integer, member};
}
constexpr BillField realField(const char16_t *prefix, std::optional<double> BillBean::*member)
{
    return {prefix, BillFieldKind::real, nullptr, member};
}
constexpr BillField textField(const char16_t *prefix, std::optional<QString> BillBean::*member)
{
    return {prefix, BillFieldKind::text, nullptr, nullptr, member};
}
constexpr BillField dateField(const char16_t *prefix, std::optional<QDateTime> BillBean::*member)
{
    return {prefix, BillFieldKind::date, nullptr, nullptr, nullptr, member};
}
constexpr BillField flagField(const char16_t *prefix, std::optional<bool> BillBean::*member)
{
    return {prefix, BillFieldKind::flag, nullptr, nullptr, nullptr, nullptr, member};
}

// Matched strictly from top to bottom. A key that the bill's writer gains, loses or moves needs
// the same change here; otherwise the match fails at that key and reading falls back to the slower
// full reader, with no error to show it.
const BillField kWrittenBillFields[] = {
    integerField(u"{\"rid\":", &BillBean::rid),
    integerField(u",\"bid\":", &BillBean::bid),
    integerField(u",\"cid\":", &BillBean::cid),
    integerField(u",\"toCid\":", &BillBean::toCid),
    integerField(u",\"tid\":", &BillBean::tid),
    {u",\"income\":", BillFieldKind::income},
    dateField(u",\"billTime\":", &BillBean::billTime),
    {u",\"amount\":", BillFieldKind::amount},
    textField(u",\"remark\":", &BillBean::remark),
    textField(u",\"photos\":", &BillBean::photos),
    dateField(u",\"createTime\":", &BillBean::createTime),
    dateField(u",\"modifyTime\":", &BillBean::modifyTime),
    textField(u",\"extend1\":", &BillBean::extend1),
    textField(u",\"extend2\":", &BillBean::extend2),
    textField(u",\"extend3\":", &BillBean::extend3),
    textField(u",\"extra\":", &BillBean::extra),
    integerField(u",\"payState\":", &BillBean::payState),
    integerField(u",\"bnplPreCid\":", &BillBean::bnplPreCid),
    dateField(u",\"bnplPaidTime\":", &BillBean::bnplPaidTime),
    integerField(u",\"merchantId\":", &BillBean::merchantId),
    flagField(u",\"canReimbursement\":", &BillBean::canReimbursement),
    realField(u",\"refundAmount\":", &BillBean::refundAmount),
    flagField(u",\"excludeBudget\":", &BillBean::excludeBudget),
    flagField(u",\"noStatistics\":", &BillBean::noStatistics),
    integerField(u",\"rbid\":", &BillBean::rbid),
    textField(u",\"tags\":", &BillBean::tags),
    {u",\"members\":", BillFieldKind::members},
    realField(u",\"discount\":", &BillBean::discount),
    textField(u",\"baseCode\":", &BillBean::baseCode),
    textField(u",\"currencyCode\":", &BillBean::currencyCode),
    realField(u",\"exchangerate\":", &BillBean::exchangerate),
    realField(u",\"currencyAmount\":", &BillBean::currencyAmount),
    textField(u",\"payCode\":", &BillBean::payCode),
    realField(u",\"payAmount\":", &BillBean::payAmount),
    textField(u",\"sRid\":", &BillBean::sRid),
    textField(u",\"cRid\":", &BillBean::cRid),
    textField(u",\"sBid\":", &BillBean::sBid),
    integerField(u",\"unsync\":", &BillBean::unsync),
    integerField(u",\"updator\":", &BillBean::updator),
    integerField(u",\"creator\":", &BillBean::creator),
    textField(u",\"payer\":", &BillBean::payer),
    textField(u",\"combine\":", &BillBean::combine),
    integerField(u",\"insId\":", &BillBean::insId),
    integerField(u",\"isAuto\":", &BillBean::isAuto),
    integerField(u",\"reimburseGroup\":", &BillBean::reimburseGroup),
    integerField(u",\"contact\":", &BillBean::contact),
    integerField(u",\"splitFrom\":", &BillBean::splitFrom),
    flagField(u",\"splitted\":", &BillBean::splitted),
    textField(u",\"relationId\":", &BillBean::relationId),
};

// One value of `field` into `bill`, taken as BillBean::formJson takes it;
// false where that reader would raise or the value is not in the written
// form.
bool readWrittenBillValue(WrittenJsonScanner &scan, const BillField &field, BillBean &bill)
{
    // null is tried first for all kinds, and each case decides what it means: none, zero or
    // expense. Trying several forms in turn relies on a failed attempt leaving the scanner where
    // it was.
    const bool isNull = scan.literal(u"null");
    switch (field.kind) {
    case BillFieldKind::integer: {
        qint64 value = 0;
        if (isNull)
            bill.*field.integer = std::nullopt;
        else if (scan.integer(value))
            bill.*field.integer = value;
        else
            return false;
        return true;
    }
    case BillFieldKind::income: {
        qint64 value = BillKind::expense;
        if (!isNull && !scan.integer(value))
            return false;
        bill.income = int(value);
        return true;
    }
    case BillFieldKind::real:
    case BillFieldKind::amount: {
        double value = 0.0;
        // For an amount, field.real is null and must not be followed; the conditional evaluates
        // just the chosen side. A null amount becomes 0.0, while other reals become none.
        std::optional<double> &target = field.kind == BillFieldKind::amount ? bill.amount : bill.*field.real;
        if (isNull)
            target = field.kind == BillFieldKind::amount ? std::optional(0.0) : std::nullopt;
        else if (scan.real(value))
            target = value;
        else
            return false;
        return true;
    }
    case BillFieldKind::text:
    case BillFieldKind::members: {
        std::optional<QString> value;
        if (!isNull) {
            QString read;
            if (!scan.string(read))
                return false;
            value = std::move(read);
        }
        // Members travel as a string holding encoded text, so they share the string reading and
        // are decoded afterwards; a null reaches the decoder as none.
        if (field.kind == BillFieldKind::members)
            bill.members = BillMembersConverter::instance().decode(value);
        else
            bill.*field.text = std::move(value);
        return true;
    }
    case BillFieldKind::date: {
        qint64 value = 0;
        if (isNull) {
            bill.*field.date = std::nullopt;
            return true;
        }
        // The same inclusive bounds as optMillis. A number past them gives false, which sends the
        // text to the full reader instead of converting it here.
        if (!scan.integer(value) || value > JsonKinds::kMaxTimeMillis || value < -JsonKinds::kMaxTimeMillis)
            return false;
        bill.*field.date = DateTimeConverter::instance().decode(value);
        return true;
    }
    // Accepts true, false or an integer, the kinds lenientFlag accepts: 0 is false and 2 is true.
    case BillFieldKind::flag: {
        qint64 value = 0;
        if (isNull)
            bill.*field.flag = std::nullopt;
        else if (scan.literal(u"true"))
            bill.*field.flag = true;
        else if (scan.literal(u"false"))
            bill.*field.flag = false;
        else if (scan.integer(value))
            bill.*field.flag = value != 0;
        else
            return false;
        return true;
    }
    }
    return false;
}

} // namespace

std::optional<BillBean> readWrittenBill(QStringView text)
{
    WrittenJsonScanner scan(text);
    BillBean bill;
    for (const BillField &field : kWrittenBillFields) {
        // The prefix is consumed before the value. A missing key or keys in another order fail
        // here, and the half-filled bill is discarded.
        if (!scan.literal(field.prefix) || !readWrittenBillValue(scan, field, bill))
            return std::nullopt;
    }
    // The closing brace must end the text, so a bill with an additional key or trailing characters
    // is not taken.
    if (!scan.literal(u"}") || !scan.atEnd())
        return std::nullopt;
    bill.normalizeMembers();
    return bill;
}

// None from the fast reader is no error: the full reader starts over from the same text and
// decides whether it is a bill.
BillBean storedBill(const QString &text)
{
    // A periodic bill list reads a thousand of these at a time; nearly all
    // are in the form storedBillText wrote.
    if (std::optional<BillBean> written = readWrittenBill(text))
        return std::move(*written);
    return BillBean::formJson(BillConverter::instance().decode(text));
}

QString storedBillText(const BillBean &bill)
{
    return BillConverter::instance().encode(bill.toJson());
}

// `index` must lie within `names`, as it is used unchecked. With type "Kind" and names "a", "b",
// index 1 gives "Kind.b".
QString enumText(const char *type, std::initializer_list<const char *> names, int index)
{
    return QLatin1String(type) + QLatin1Char('.') + QLatin1String(*(names.begin() + index));
}

int enumIndex(const char *type, std::initializer_list<const char *> names, const std::optional<QString> &text,
              int fallback)
{
    if (!text)
        return fallback;
    // The whole text is compared, case included: with type "Kind" and names "a", "b", the text
    // "Kind.b" gives 1, while "b" or "kind.b" gives the fallback. The order of `names` defines the
    // indices, so it must match the order enumText was given when writing.
    for (int index = 0; index < int(names.size()); ++index)
        if (*text == enumText(type, names, index))
            return index;
    return fallback;
}

} // namespace LedgerJson
