#include "features/functions/item/item_extra_reading.h"

#include "common/file_logger.h"
#include "common/translation_service.h"
#include "core/db/beans/asset_extra.h"

#include <QSet>

#include <exception>

namespace ItemExtraReading {

namespace {

template<class T, class Getter> T readOr(const AssetBean &item, Getter getter, T fallback)
{
    try {
        return (item.extraInfo().get()->*getter)();
    } catch (const std::exception &error) {
        static QSet<qint64> logged;
        const qint64 aid = item.aid.value_or(0);
        if (!logged.contains(aid)) {
            logged.insert(aid);
            logError(QStringLiteral("item %1 holds a mistyped extra value").arg(aid), error);
        }
        return fallback;
    }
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

} // namespace ItemExtraReading
