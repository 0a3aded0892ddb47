/*
 * Reads a JSON array of texts into a bounded list without repeats, writes such a list back, and
 * keeps one in memory. The list holds the order and the set answers lookups, so every change must
 * reach both.
 */
#include "widgets/not_found_list.h"

#include <nlohmann/json.hpp>

QStringList NotFoundList::parse(const QByteArray &bytes)
{
    if (bytes.isEmpty() || bytes.size() > kMaxFileBytes)
        return {};
    // With exceptions turned off, malformed input gives a discarded value, which the next check
    // turns into an empty list.
    const nlohmann::json json = nlohmann::json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr,
                                                      false);
    if (json.is_discarded() || !json.is_array())
        return {};
    QStringList addresses;
    QSet<QString> seen;
    for (const nlohmann::json &element : json) {
        if (!element.is_string())
            continue;
        const QString address = QString::fromStdString(element.get<std::string>());
        if (address.isEmpty() || address.size() > kMaxAddress || seen.contains(address))
            continue;
        seen.insert(address);
        addresses.append(address);
    }
    // The tail is the newest part: of 2005 addresses the first 5 go.
    if (addresses.size() > kLimit)
        addresses = addresses.mid(addresses.size() - kLimit);
    return addresses;
}

QByteArray NotFoundList::serialize(const QStringList &addresses)
{
    nlohmann::json json = nlohmann::json::array();
    for (const QString &address : addresses)
        json.push_back(address.toStdString());
    return QByteArray::fromStdString(json.dump());
}

void NotFoundList::reset(QStringList addresses)
{
    addresses_ = std::move(addresses);
    set_ = QSet<QString>(addresses_.begin(), addresses_.end());
}

bool NotFoundList::add(const QString &address)
{
    if (address.isEmpty() || address.size() > kMaxAddress || set_.contains(address))
        return false;
    // At 2000 entries 1000 go, leaving 1001 after the append. The set is cleared first, while the
    // list still names what is dropped.
    if (addresses_.size() >= kLimit) {
        const qsizetype dropped = addresses_.size() / 2;
        for (qsizetype i = 0; i < dropped; ++i)
            set_.remove(addresses_[i]);
        addresses_.remove(0, dropped);
    }
    addresses_.append(address);
    set_.insert(address);
    return true;
}
