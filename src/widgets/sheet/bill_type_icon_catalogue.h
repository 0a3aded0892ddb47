#pragma once

#include <QList>
#include <QString>

#include <nlohmann/json_fwd.hpp>

// The icon groups the category icon sheet lists: the built-in group of the
// packaged pictures, then the groups downloaded from the server.
namespace BillTypeIconCatalogue {

struct Entry
{
    QString name;
    QString icon;

    bool operator==(const Entry &) const = default;
};
struct Group
{
    QString name;
    QList<Entry> subs;
};

// The packaged pictures: Chinese name and picture name, in the sheet's order.
const QList<Entry> &builtInTable();
// "默认" with every packaged picture, names translated now.
Group builtInGroup();
// Whether an icon reference from the server may be shown: a packaged
// picture's name, "http:" and a name, a web address or an asset; never a
// local file, nor anything else.
bool isAcceptedDownloadedIcon(const QString &icon);
// The downloaded groups that hold a name and a list; entries without a name
// or with an icon that is not accepted are left out.
QList<Group> downloadedGroups(const nlohmann::ordered_json &groups);
// Every entry whose name contains `keyword` (case-sensitive), group by group.
QList<Entry> search(const QList<Group> &groups, const QString &keyword);

} // namespace BillTypeIconCatalogue
