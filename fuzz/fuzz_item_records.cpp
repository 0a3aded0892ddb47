// Item records from restored backups: the extra text through the getters the
// item screens read (the list's own readers never raise), a log row read as a
// map, the custom field history over extra texts, and arbitrary location and
// rename lists through the path functions.
#include "fuzz_support.h"

#include "core/db/beans/asset_extra.h"
#include "core/db/beans/asset_log_bean.h"
#include "features/functions/item/custom_field_history.h"
#include "features/functions/item/asset_location_hierarchy.h"
#include "features/functions/item/item_card_texts.h"
#include "features/functions/item/item_extra_reading.h"

#include <nlohmann/json.hpp>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes = bytesOf(data, size);
    const nlohmann::ordered_json map = nlohmann::ordered_json::parse(bytes.constData(), bytes.constData() + bytes.size(),
                                                                     nullptr, false);
    if (map.is_object()) {
        const AssetExtra extra(map);
        refusedOrRead([&] { (void)extra.countAvg(); });
        refusedOrRead([&] { (void)extra.quickUseMode(); });
        refusedOrRead([&] { (void)extra.quickUseStep(); });
        refusedOrRead([&] { (void)extra.unit(); });
        refusedOrRead([&] { (void)extra.avgMode(); });
        refusedOrRead([&] { (void)extra.usedEndDate(); });
        refusedOrRead([&] { (void)extra.notification(); });
        refusedOrRead([&] { (void)extra.customFields(); });
        refusedOrRead([&] { (void)AssetLog::fromJson(map); });
    }
    // What the item list reads of a row never raises, whatever its extra.
    AssetBean item;
    item.type = 4;
    item.name = QStringLiteral("item");
    item.date = QDateTime(QDate(2026, 1, 1), QTime(9, 0));
    item.extra = QString::fromUtf8(bytes);
    refusedOrRead([&] { (void)item.matchKeyword(QStringLiteral("a")); });
    (void)ItemExtraReading::matchKeyword(item, QStringLiteral("a"));
    (void)ItemExtraReading::typeName(item);
    (void)ItemExtraReading::countAvg(item);
    (void)ItemExtraReading::dailyAvgAt(item, QDateTime(QDate(2026, 2, 1), QTime(9, 0)));
    // A card's texts, a coupon's condition and validity included, read any extra.
    const QDateTime seen(QDate(2026, 2, 1), QTime(9, 0));
    for (const qint64 type : {5, 2, 7}) {
        item.type = type;
        item.updateTime = QDateTime(QDate(2026, 2, 5), QTime(8, 0));
        (void)ItemCardData::of(item, seen, 3, QStringLiteral("en_US"));
    }
    (void)ItemCardTexts::couponCondition(QString::fromUtf8(bytes));

    // Lines are stored locations; a line with a tab is a rename (old, new).
    const QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
    // Each line is also one row's extra text of the custom field history.
    (void)customFieldHistoryOf(lines);
    QStringList locations;
    LocationRenames renames;
    for (const QString &line : lines) {
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        if (tab < 0)
            locations.append(line);
        else
            renames.append({line.left(tab), line.mid(tab + 1)});
    }
    const QList<HierarchyNodePtr> roots = buildLocationHierarchyRoots(locations);
    for (const HierarchyNodePtr &root : roots) {
        for (const HierarchyNodePtr &node : collectDescendants(root))
            (void)childrenAtParentLevel(roots, node->parentPath);
    }
    QList<ManagedLocationNode> nodes = ManagedLocationNode::fromLocations(locations);
    for (qsizetype i = 0; i < nodes.size() && i < renames.size(); ++i)
        nodes[i].name = renames.at(i).second;
    LocationPathResolver resolver(nodes);
    const LocationRenames computed = resolver.renames();
    for (const QString &location : locations) {
        (void)AssetLocationPaths::_cleanPath(location, true);
        (void)transformLocationPath(location, renames);
        (void)transformLocationPath(location, computed);
    }
    return 0;
}
