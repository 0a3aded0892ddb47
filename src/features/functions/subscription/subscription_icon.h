#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

#include <nlohmann/json_fwd.hpp>

// One service of the subscription icon library: its name, the address of
// its picture and its category, as the server lists them. For a picture of
// the user's own, `icon` is the picked file and the texts are empty.
struct SubscriptionIcon
{
    QString name;
    QString icon;
    QString category;

    bool operator==(const SubscriptionIcon &) const = default;

    // One element of the server's list: missing or null values read as "";
    // any other value that is no text, or a text longer than kMaxText,
    // throws FormatError. An icon that is no http(s) address with a host
    // reads as "" (the default picture shows).
    static SubscriptionIcon fromJson(const nlohmann::ordered_json &json);

    static constexpr int kMaxText = 1000;
};
Q_DECLARE_METATYPE(SubscriptionIcon)

namespace SubscriptionIcons {

inline constexpr int kMaxEntries = 5000;

// The server's list read whole: throws FormatError for data that is no
// list, nests too deep, has more than kMaxEntries elements or holds one
// element that does not read, so that a bad answer changes nothing.
QList<SubscriptionIcon> readList(const nlohmann::ordered_json &data);

// The address as it may be loaded: an http or https address with a host,
// else "".
QString checkedAddress(const QString &address);

} // namespace SubscriptionIcons
