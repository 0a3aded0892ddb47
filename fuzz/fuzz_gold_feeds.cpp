// The gold price feeds as the server answers them, and a holding's extra
// values as a restored backup brings them: read, filtered to a range,
// turned into the change figures, the holding's state and the totals.
#include "fuzz_support.h"

#include "core/db/beans/asset_bean.h"
#include "core/db/beans/asset_extra.h"
#include "core/db/beans/gold_price.h"
#include "core/managers/gold_holdings.h"
#include "core/managers/gold_trend.h"

#include <nlohmann/json.hpp>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view text = textOf(data, size);
    const nlohmann::ordered_json json = nlohmann::ordered_json::parse(text, nullptr, false);
    if (!json.is_discarded()) {
        refusedOrRead([&] { (void)GoldPrice::fromRealtime(json); });
        refusedOrRead([&] {
            const QList<GoldPrice> history = GoldPrice::fromHistory(json);
            const QDateTime now = QDateTime(QDate(2025, 3, 31), QTime(12, 0));
            for (const int range : {1, 2, 3, 0}) {
                const QList<GoldPrice> points = GoldTrend::inRange(history, range, now);
                const GoldTrend::Change change = GoldTrend::changeOf(points);
                (void)GoldTrend::changeText(change);
                (void)GoldTrend::changePercentText(change);
                (void)GoldTrend::priceRange(points);
            }
        });
    }
    // The extra is handled as the pages handle it: never an uncaught error.
    AssetBean gold;
    gold.aid = 1;
    gold.type = 1;
    gold.quantity = 10;
    gold.totalCost = 4000;
    gold.extra = QString::fromUtf8(text.data(), qsizetype(text.size()));
    const GoldExtra extra = GoldHoldings::extraOf(gold);
    (void)extra.statusDescription(gold);
    (void)extra.statusColor(gold);
    (void)GoldHoldings::estimatedAmount(gold, 450);
    (void)GoldHoldings::linkedBillIds(gold);
    (void)GoldHoldings::Totals::of({gold, gold}, 450);
    refusedOrRead([&] { (void)gold.cacluteEstimatedAmount(450); });
    return 0;
}
