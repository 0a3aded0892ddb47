/*
 * Wraps reads of an item's extra values so that an exception from a getter turns into a usable
 * answer. Simple values go through `readOr`, which answers a fixed default, while the daily cost
 * and the keyword search run again on a copy without its extra. Both routes meet in `guarded`,
 * which also keeps the log short.
 */
#include "features/functions/item/item_extra_reading.h"

#include "common/file_logger.h"
#include "common/translation_service.h"
#include "core/db/beans/asset_extra.h"

#include <QSet>

#include <exception>

namespace ItemExtraReading {

namespace {

// Runs `read`; on a mistyped value logs the row once and answers `fallback()`.
template<class Read, class Fallback> auto guarded(const AssetBean &item, Read read, Fallback fallback)
{
    try {
        return read();
    } catch (const std::exception &error) {
        // The set belongs to one template instance, so kinds of read with different lambda types
        // log the same item separately. Items without an id share the entry 0.
        static QSet<qint64> logged;
        const qint64 aid = item.aid.value_or(0);
        if (!logged.contains(aid)) {
            logged.insert(aid);
            logError(QStringLiteral("item %1 holds a mistyped extra value").arg(aid), error);
        }
        return fallback();
    }
}

template<class T, class Getter> T readOr(const AssetBean &item, Getter getter, T fallback)
{
    // `extraInfo()` is called inside the closure, so an exception from it is caught as well as one
    // from the getter.
    return guarded(
        item, [&]() -> T { return (item.extraInfo().get()->*getter)(); }, [&] { return fallback; });
}

// The item as it reads with an empty extra.
AssetBean withoutExtra(const AssetBean &item)
{
    // Works on a copy, so the caller's item keeps its extra.
    AssetBean plain = item.copy();
    plain.extra.reset();
    return plain;
}

} // namespace

int quickUseMode(const AssetBean &item)
{
    return readOr(item, &AssetExtra::quickUseMode, -1);
}

double quickUseStep(const AssetBean &item)
{
    return readOr(item, &AssetExtra::quickUseStep, 1.0);
}

QString unit(const AssetBean &item)
{
    return readOr(item, &AssetExtra::unit, QStringLiteral("件"));
}

double countAvg(const AssetBean &item)
{
    return readOr(item, &AssetExtra::countAvg, 0.0);
}

QString assetType(const AssetBean &item)
{
    return readOr(item, &AssetExtra::assetType, translate(QStringLiteral("其他")));
}

QString typeName(const AssetBean &item)
{
    // Type 4 takes its name from the extra; other types are named by number and never reach the
    // guard.
    return item.type == 4 ? assetType(item) : AssetType::name(item.type);
}

double dailyAvgAt(const AssetBean &item, const QDateTime &now)
{
    // A mistyped used-up day counts as none: the days run up to now.
    return guarded(
        item, [&] { return item.dailyAvgAt(now); }, [&] { return withoutExtra(item).dailyAvgAt(now); });
}

bool matchKeyword(const AssetBean &item, const QString &keyword)
{
    return guarded(
        item, [&] { return item.matchKeyword(keyword); }, [&] { return withoutExtra(item).matchKeyword(keyword); });
}

} // namespace ItemExtraReading
