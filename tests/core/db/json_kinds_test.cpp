// Integers and times of the record forms: what is kept and what is refused.
#include "core/db/beans/json_kinds.h"

#include "common/errors.h"
#include "core/beans/json_fields.h"
#include "core/db/beans/bill_bean.h"
#include "core/db/beans/ledger_json.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <functional>
#include <limits>

using Json = nlohmann::ordered_json;

namespace {

// One JSON object with the key v, and the number a reader must return for it.
struct IntegerCase
{
    const char *json;
    std::optional<qint64> expected; // none: refused with a TypeError
};

// Runs one reader on one case; the trace names the reader and the JSON, since several readers
// share the same table.
void expectReads(const char *what, const std::function<qint64(const Json &)> &read, const IntegerCase &c)
{
    SCOPED_TRACE(std::string(what) + " " + c.json);
    const Json map = Json::parse(c.json);
    if (c.expected)
        EXPECT_EQ(read(map), *c.expected);
    else
        EXPECT_THROW(read(map), TypeError);
}

} // namespace

TEST(JsonKindsTest, IntegersPastTheSignedRangeAreRefusedNotWrapped)
{
    // The parser holds integers above the signed maximum as unsigned 64-bit values, so these texts
    // parse without error and the refusal has to come from the reader. A bare cast would turn
    // 9223372036854775808 into the lowest qint64 and 18446744073709551615 into -1.
    const IntegerCase cases[] = {
        {R"({"v":0})", 0},
        {R"({"v":-9223372036854775808})", std::numeric_limits<qint64>::min()},
        {R"({"v":9223372036854775807})", std::numeric_limits<qint64>::max()},
        {R"({"v":9223372036854775808})", std::nullopt},
        {R"({"v":18446744073709551614})", std::nullopt},
        {R"({"v":18446744073709551615})", std::nullopt},
    };
    for (const IntegerCase &c : cases) {
        expectReads(
            "JsonKinds", [](const Json &map) { return *JsonKinds::optInt(map, "v"); }, c);
        expectReads(
            "LedgerJson", [](const Json &map) { return LedgerJson::integer(map, "v"); }, c);
        // The fallback 0 is for a missing value; one out of range must still throw and not quietly
        // become 0.
        expectReads(
            "json_fields", [](const Json &map) { return json_fields::intOr(map, "v", 0); }, c);
    }
    // Records read their ids through these: the bill's id is refused, not taken as -2.
    EXPECT_THROW(BillBean::formJson(Json::parse(R"({"rid":18446744073709551614})")), TypeError);
}

TEST(JsonKindsTest, TimesPastTheRangeOfDatesAreRefused)
{
    // The limit itself is accepted on both sides and one millisecond beyond it is refused. It
    // equals 100,000,000 days of 86,400,000 ms.
    constexpr qint64 kLimit = JsonKinds::kMaxTimeMillis;
    const IntegerCase millis[] = {
        {R"({"v":1700000000000})", 1700000000000},    {R"({"v":8640000000000000})", kLimit},
        {R"({"v":-8640000000000000})", -kLimit},      {R"({"v":8640000000000001})", std::nullopt},
        {R"({"v":-8640000000000001})", std::nullopt}, {R"({"v":9223372036854775807})", std::nullopt},
    };
    for (const IntegerCase &c : millis)
        expectReads(
            "millis", [](const Json &map) { return *JsonKinds::optMillis(map, "v"); }, c);

    // Seconds are refused before they are multiplied, so no value overflows.
    const IntegerCase seconds[] = {
        {R"({"v":1700000000})", 1700000000000},         {R"({"v":8640000000000})", kLimit},
        {R"({"v":-8640000000000})", -kLimit},           {R"({"v":8640000000001})", std::nullopt},
        {R"({"v":9223372036854775807})", std::nullopt}, {R"({"v":-9223372036854775808})", std::nullopt},
    };
    // 8640000000000 s times 1000 is exactly the limit; one second more would land 1000 ms past it.
    for (const IntegerCase &c : seconds)
        expectReads(
            "seconds", [](const Json &map) { return *JsonKinds::optSecondsAsMillis(map, "v"); }, c);

    // This value fits a qint64 easily, so it is the time range that refuses it, not the integer
    // check.
    EXPECT_THROW(BillBean::formJson(Json::parse(R"({"billTime":9000000000000000})")), TypeError);
    // An explicit null is no error: it reads as an absent time.
    EXPECT_FALSE(JsonKinds::optMillis(Json::parse(R"({"v":null})"), "v"));
}
