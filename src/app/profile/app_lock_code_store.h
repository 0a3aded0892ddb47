#pragma once

#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <cstddef>

class KeyValueStore;

// The application lock's PIN and gesture codes. Only a salted slow hash of
// each code is kept, in this computer's key-value store; the codes never
// enter the profile, so they are neither stored with it nor sent to the
// server. A code that is set turns the application lock on.
class AppLockCodeStore
{
public:
    // The cost of one hash. Interactive by default: hashing a code takes a
    // noticeable fraction of a second, which is what makes guessing slow.
    struct HashCost
    {
        unsigned long long opsLimit;
        std::size_t memLimit;

        static HashCost interactive();
    };

    explicit AppLockCodeStore(KeyValueStore &store);
    AppLockCodeStore(KeyValueStore &store, HashCost cost);

    // An empty code clears it. False when hashing failed (nothing changed then).
    bool setPin(const QString &code);
    bool verifyPin(const QString &code) const;
    void clearPin();
    bool hasPin() const;

    bool setGesture(const QString &code);
    bool verifyGesture(const QString &code) const;
    void clearGesture();
    bool hasGesture() const;

    bool isLockOn() const { return hasPin() || hasGesture(); }

    // The stored hash of the PIN or the gesture code (empty when none), read
    // here so that the slow check can run on a worker: `matchesHash` touches
    // nothing but its arguments.
    QString storedHash(bool gesture) const;
    static bool matchesHash(const QString &hash, const QString &code);

    // Profiles stored before the codes moved here held them in the clear under
    // "ext_setting"/"pcSetting". Hashes such codes (unless a code of that kind
    // is already set) and returns whether any was found; the caller then
    // writes the profile back, which drops them from the stored copy.
    bool adoptStoredProfileCodes(const nlohmann::ordered_json &storedProfile);

private:
    bool set(const QString &key, const QString &code);
    bool verify(const QString &key, const QString &code) const;
    bool has(const QString &key) const;

    KeyValueStore &store_;
    HashCost cost_;
};
