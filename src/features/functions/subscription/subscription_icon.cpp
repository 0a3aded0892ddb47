/*
 * Reads the server's subscription icon list from parsed JSON into plain values, all or nothing:
 * the first entry that does not read throws and no list is returned. The list's size and depth are
 * checked before its entries, and each entry passes its texts through one bounded reader and its
 * picture address through a further check.
 */
#include "features/functions/subscription/subscription_icon.h"

#include "common/bounded_json.h"
#include "common/errors.h"

#include <QUrl>

#include <nlohmann/json.hpp>

namespace {

QString subscriptionIconText(const nlohmann::ordered_json &json, const char *key)
{
    const auto found = json.find(key);
    if (found == json.end() || found->is_null())
        return QString();
    if (!found->is_string())
        throw FormatError(QStringLiteral("a subscription icon's \"%1\" is no text").arg(QLatin1String(key)));
    const std::string &text = found->get_ref<const std::string &>();
    // A UTF-8 text of this many bytes holds at least a quarter as many
    // characters: refuse the huge ones before converting them.
    if (text.size() > std::size_t(SubscriptionIcon::kMaxText) * 4)
        throw FormatError(QStringLiteral("a subscription icon's \"%1\" is too long").arg(QLatin1String(key)));
    QString value = QString::fromStdString(text);
    // The byte test alone lets 4000 ASCII characters through, so the converted length is checked
    // as well.
    if (value.size() > SubscriptionIcon::kMaxText)
        throw FormatError(QStringLiteral("a subscription icon's \"%1\" is too long").arg(QLatin1String(key)));
    return value;
}

} // namespace

SubscriptionIcon SubscriptionIcon::fromJson(const nlohmann::ordered_json &json)
{
    if (!json.is_object())
        throw FormatError(QStringLiteral("a subscription icon is no object"));
    SubscriptionIcon icon;
    icon.name = subscriptionIconText(json, "name");
    // A text of the wrong kind or length throws, but an unusable address only becomes empty, so
    // one bad picture does not cost the whole list.
    icon.icon = SubscriptionIcons::checkedAddress(subscriptionIconText(json, "icon"));
    icon.category = subscriptionIconText(json, "category");
    return icon;
}

QList<SubscriptionIcon> SubscriptionIcons::readList(const nlohmann::ordered_json &data)
{
    if (!data.is_array())
        throw FormatError(QStringLiteral("the subscription icons are no list"));
    // Checked before the reserve below, so the sender's count cannot demand unbounded memory.
    if (data.size() > std::size_t(kMaxEntries))
        throw FormatError(QStringLiteral("the subscription icon list is too long"));
    BoundedJson::checkDepth(data);
    QList<SubscriptionIcon> icons;
    icons.reserve(qsizetype(data.size()));
    for (const nlohmann::ordered_json &entry : data)
        icons.append(SubscriptionIcon::fromJson(entry));
    return icons;
}

QString SubscriptionIcons::checkedAddress(const QString &address)
{
    if (address.isEmpty())
        return QString();
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty())
        return QString();
    // The text is returned as it came, not as QUrl would write it.
    return address;
}
