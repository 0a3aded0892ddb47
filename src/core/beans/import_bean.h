#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <nlohmann/json_fwd.hpp>

// One completed file import: what the management page lists and what
// "删除导入记录和账单" removes again.
struct ImportBean
{
    QString name;
    QDateTime date;
    qint64 count = 0;
    // The inserted bills' rids, joined with ",".
    QString rids;

    // Missing texts read as empty, a missing date or count as 0; a value of
    // the wrong type raises a TypeError.
    static ImportBean fromJson(const nlohmann::ordered_json &json);
    nlohmann::ordered_json toJson() const;

    bool operator==(const ImportBean &) const = default;
};

// The stored history: a list of entries. Raises FormatError or TypeError for
// anything else (too deep, not a list, an entry that does not read).
QList<ImportBean> importHistoryFromJson(const nlohmann::ordered_json &json);
