/*
 * Turns PIN and gesture codes into libsodium password hashes and checks entered codes against
 * them. The public methods for the two kinds differ only in the store key they pass to set(),
 * verify() and has(). Checking goes through the static matchesHash(), which needs no store, so a
 * caller can fetch storedHash() first and run the slow part elsewhere. adoptStoredProfileCodes()
 * feeds codes from an older profile through the same set().
 */
#include "app/profile/app_lock_code_store.h"

#include "common/bounded_json.h"
#include "common/file_logger.h"
#include "platform/key_value_store.h"

#include <nlohmann/json.hpp>

#include <sodium.h>

#include <mutex>

namespace {
using Json = nlohmann::ordered_json;

const QString kPinHashKey = QStringLiteral("kStorageAppLockPinHash");
const QString kGestureHashKey = QStringLiteral("kStorageAppLockGestureHash");

// call_once makes this usable from several threads at once, such as a worker in matchesHash().
// sodium_init() returns 1 when the library was already started, so that counts as ready too. A
// failure is remembered for the rest of the run.
bool ensureSodium()
{
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] { ready = sodium_init() >= 0; });
    return ready;
}

// A code held in the clear by an older stored profile, or empty.
QString olderCode(const Json &profile, const char *key)
{
    // value() throws on anything but an object, so each level is checked before it is entered; a
    // profile of another shape yields an empty code.
    if (!profile.is_object())
        return QString();
    const Json ext = profile.value("ext_setting", Json());
    if (!ext.is_object())
        return QString();
    Json pc = ext.value("pcSetting", Json());
    // "pcSetting" may be a nested object or a string holding JSON text; the text is parsed first
    // so that both forms take the same path below.
    if (pc.is_string())
        pc = BoundedJson::parseOrderedOrDiscarded(pc.get_ref<const std::string &>());
    if (!pc.is_object())
        return QString();
    const Json code = pc.value(key, Json());
    return code.is_string() ? QString::fromStdString(code.get<std::string>()) : QString();
}
} // namespace

AppLockCodeStore::HashCost AppLockCodeStore::HashCost::interactive()
{
    return {crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE};
}

AppLockCodeStore::AppLockCodeStore(KeyValueStore &store)
    : AppLockCodeStore(store, HashCost::interactive())
{
}

AppLockCodeStore::AppLockCodeStore(KeyValueStore &store, HashCost cost)
    : store_(store)
    , cost_(cost)
{
}

bool AppLockCodeStore::setPin(const QString &code)
{
    return set(kPinHashKey, code);
}

bool AppLockCodeStore::verifyPin(const QString &code) const
{
    return verify(kPinHashKey, code);
}

void AppLockCodeStore::clearPin()
{
    store_.remove(kPinHashKey);
}

bool AppLockCodeStore::hasPin() const
{
    return has(kPinHashKey);
}

bool AppLockCodeStore::setGesture(const QString &code)
{
    return set(kGestureHashKey, code);
}

bool AppLockCodeStore::verifyGesture(const QString &code) const
{
    return verify(kGestureHashKey, code);
}

void AppLockCodeStore::clearGesture()
{
    store_.remove(kGestureHashKey);
}

bool AppLockCodeStore::hasGesture() const
{
    return has(kGestureHashKey);
}

bool AppLockCodeStore::adoptStoredProfileCodes(const Json &storedProfile)
{
    bool found = false;
    const struct
    {
        const char *profileKey;
        const QString &hashKey;
    } kinds[] = {{"pinCode", kPinHashKey}, {"gestureCode", kGestureHashKey}};
    for (const auto &kind : kinds) {
        const QString code = olderCode(storedProfile, kind.profileKey);
        if (code.isEmpty())
            continue;
        found = true;
        // A hash that is already set wins, so a stale code in an old profile cannot replace a
        // newer one. The old code still counts as found.
        if (!has(kind.hashKey))
            set(kind.hashKey, code);
    }
    return found;
}

bool AppLockCodeStore::set(const QString &key, const QString &code)
{
    // Clearing needs no hashing, so it succeeds even where libsodium cannot start.
    if (code.isEmpty()) {
        store_.remove(key);
        return true;
    }
    if (!ensureSodium()) {
        logError(QStringLiteral("Setting a lock code failed"), QStringLiteral("libsodium did not start"));
        return false;
    }
    QByteArray bytes = code.toUtf8();
    char hash[crypto_pwhash_STRBYTES];
    // The result is a null-terminated text that carries its own salt and cost. Verifying therefore
    // needs no cost_, and hashes made at another cost keep working after a change.
    const int result
        = crypto_pwhash_str(hash, bytes.constData(), quint64(bytes.size()), cost_.opsLimit, cost_.memLimit);
    // Wipes the UTF-8 copy before the result is looked at, so the failure path is covered as well.
    sodium_memzero(bytes.data(), std::size_t(bytes.size()));
    if (result != 0) {
        logError(QStringLiteral("Setting a lock code failed"), QStringLiteral("hashing ran out of memory"));
        return false;
    }
    store_.write(key, std::string(hash));
    return true;
}

bool AppLockCodeStore::verify(const QString &key, const QString &code) const
{
    return matchesHash(store_.readString(key), code);
}

QString AppLockCodeStore::storedHash(bool gesture) const
{
    return store_.readString(gesture ? kGestureHashKey : kPinHashKey);
}

bool AppLockCodeStore::matchesHash(const QString &hash, const QString &code)
{
    // No stored hash means no code is set, and then nothing matches; an empty entry does not match
    // either. Both are settled before any slow hashing.
    if (hash.isEmpty() || code.isEmpty() || !ensureSodium())
        return false;
    QByteArray bytes = code.toUtf8();
    const QByteArray stored = hash.toLatin1();
    const bool matches = crypto_pwhash_str_verify(stored.constData(), bytes.constData(), quint64(bytes.size())) == 0;
    sodium_memzero(bytes.data(), std::size_t(bytes.size()));
    return matches;
}

bool AppLockCodeStore::has(const QString &key) const
{
    // A missing key and an empty string both count as no code set.
    return !store_.readString(key).isEmpty();
}
