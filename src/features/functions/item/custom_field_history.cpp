/*
 * Counts how often a custom attribute name occurs over a list of JSON extra texts: one pass
 * gathers names with their first value, then a sort ranks them by count.
 */
#include "features/functions/item/custom_field_history.h"

#include <QHash>

#include <nlohmann/json.hpp>

#include <algorithm>

QList<CustomFieldItem> customFieldHistoryOf(const QStringList &extras)
{
    QList<CustomFieldItem> items;
    QHash<QString, int> indexOf;
    for (const QString &text : extras) {
        if (text.isEmpty() || text.size() > kMaxCustomFieldExtraLength)
            continue;
        const nlohmann::ordered_json map = nlohmann::ordered_json::parse(text.toStdString(), nullptr, false);
        if (!map.is_object())
            continue;
        const auto fields = map.find("custom_fields");
        if (fields == map.end())
            continue;
        if (!fields->is_object())
            continue;
        for (auto it = fields->begin(); it != fields->end(); ++it) {
            const QString name = QString::fromStdString(it.key());
            if (name.isEmpty())
                continue;
            // A known name gains a count and keeps its first value: colour "red" in one text and
            // "blue" in the next gives colour, red, 2.
            if (const auto known = indexOf.find(name); known != indexOf.end()) {
                ++items[*known].count;
                continue;
            }
            // A JSON null leaves the value empty; a number, boolean or nested value is kept as its
            // JSON text.
            QString value;
            if (it->is_string())
                value = QString::fromStdString(it->get<std::string>());
            else if (!it->is_null())
                value = QString::fromStdString(it->dump());
            indexOf.insert(name, int(items.size()));
            items.append({name, value, 1});
        }
    }
    // Sorting comes last because the positions in indexOf stop matching items once it has run.
    std::stable_sort(items.begin(), items.end(),
                     [](const CustomFieldItem &a, const CustomFieldItem &b) { return a.count > b.count; });
    return items;
}
