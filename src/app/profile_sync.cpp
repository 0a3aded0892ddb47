/*
 * Works out which top-level profile entries differ from the copy in the key-value store and hands
 * them to the installed sender. syncProfile refreshes the live profile first, then has
 * profileRequestBody compare it with the stored copy. The sender's answer becomes the result, and
 * its message is shown only on failure and when tips are wanted.
 */
#include "app/profile_sync.h"

#include "app/data_center.h"
#include "common/file_logger.h"
#include "common/toast.h"
#include "core/controllers/user_controller.h"
#include "platform/key_value_store.h"

#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::ordered_json;

// The profile as the server last took it.
const QString kStorageServerProfile = QStringLiteral("key_storage_profile");

KeyValueStore &profileStore()
{
    return KeyValueStore::instance();
}

} // namespace

ProfileSync::ProfileSync(DataCenter &center)
    : center_(center)
{
}

Json ProfileSync::profileRequestBody(const Json &base, const Json &current)
{
    Json body = Json::object();
    for (auto it = current.begin(); it != current.end(); ++it) {
        const auto old = base.find(it.key());
        if (old == base.end()) {
            body[it.key()] = it.value();
            continue;
        }
        const bool nested = (old->is_object() && it->is_object()) || (old->is_array() && it->is_array());
        if (!nested) {
            if (*old != *it)
                body[it.key()] = it.value();
            continue;
        }
        // A value nested on both sides is sent only for these three sections. diff compares by
        // key, so an ordered_json section whose keys merely changed order yields an empty patch
        // and stays out.
        const bool isSection = it.key() == "bill_setting" || it.key() == "ext_setting" || it.key() == "app_setting";
        if (isSection && !Json::diff(*old, *it).empty())
            body[it.key()] = it.value();
    }
    // Set after the loop, so it replaces any cards value copied above.
    body["cards"] = "[]";
    return body;
}

QCoro::Task<bool> ProfileSync::syncProfile(bool tip)
{
    const Json storedBase = profileStore().read(kStorageServerProfile);
    // Without a stored object every current entry counts as new.
    const Json base = storedBase.is_object() ? storedBase : Json::object();
    center_.profile().refresh();
    const Json current = center_.profile().get().toJson();
    Json body;
    try {
        body = profileRequestBody(base, current);
    } catch (const std::exception &error) {
        logError(QStringLiteral("syncProfile diff"), error);
        body = current;
    }
    if (!UserController::instance().logined() || !profileSender_)
        co_return true;
    const auto [ok, message] = co_await profileSender_(body);
    if (!ok && tip)
        showToast(message);
    co_return ok;
}
