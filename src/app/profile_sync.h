#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <utility>

class DataCenter;

// Sends the changes of the user's profile to the server.
class ProfileSync
{
public:
    explicit ProfileSync(DataCenter &center);

    // Stores the profile and sends what changed to the server when signed in;
    // true when nothing needed sending or the server took it.
    QCoro::Task<bool> syncProfile(bool tip = true);

    // The body sent to the server for the profile: what changed against
    // `base`, each changed settings section whole, "cards" as "[]".
    static nlohmann::ordered_json profileRequestBody(const nlohmann::ordered_json &base,
                                                     const nlohmann::ordered_json &current);

    // The profile upload the network layer installs; without it nothing is
    // sent.
    using ProfileSender = std::function<QCoro::Task<std::pair<bool, QString>>(nlohmann::ordered_json)>;
    void setProfileSender(ProfileSender sender) { profileSender_ = std::move(sender); }

private:
    DataCenter &center_;
    ProfileSender profileSender_;
};
