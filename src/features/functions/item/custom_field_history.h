#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One attribute name used on items: the value first met with it and how
// many attribute entries carry it.
struct CustomFieldItem
{
    QString name;
    QString value;
    int count = 1;
    bool operator==(const CustomFieldItem &) const = default;
};

// The longest extra text read for the history; a longer row is skipped.
constexpr int kMaxCustomFieldExtraLength = 64 * 1024;

// The attribute names over the extra texts, in the order given, most used
// first (ties in the order first met): undecodable rows and a
// "custom_fields" that is not a map are skipped.
QList<CustomFieldItem> customFieldHistoryOf(const QStringList &extras);
