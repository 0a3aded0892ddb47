#pragma once

#include "common/async_mutex.h"
#include "common/observable.h"
#include "common/stored_list_limit.h"
#include "core/db/watched_query.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <concepts>
#include <limits>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

struct AppKVBean;

// The settings that belong to the user's data rather than to the device:
// table app_kv, mirrored whole in memory so that layout code reads them
// synchronously. Writes go through one lock, one statement at a time, in the
// order they were asked for; the map changes only after the row did. The
// WebDAV settings keep their password in the credential store: app_kv and
// the log only ever see it as the empty text.
class KVManager
{
public:
    using Json = nlohmann::ordered_json;

    static constexpr const char *kDataHashKey = "kv_data_hash";
    static constexpr const char *kWebDavConfigKey = "kStorageWebDavConfig";
    // Set by a restore whose WebDAV settings name another server than the
    // ones configured before: {"previous": the settings before, or null}.
    static constexpr const char *kWebDavHoldKey = "kStorageWebDavHold";
    static constexpr const char *kCashChooseLayoutKey = "kv_cash_choose_layout";
    static constexpr const char *kBillCardShowCashIconKey = "kv_bill_card_show_cash_icon";

    static KVManager &instance();

    // Drops the table subscription of an earlier call, loads the table,
    // records the reference hash, logs the dump ("init") and follows the
    // table again. A WebDAV password found in the loaded settings (an older
    // backup) moves into the credential store first. Runs at start-up and
    // again after the database file was replaced. StateError when the
    // database is not open, after emptying the map.
    QCoro::Task<> init();
    // Replaces the map with the table's rows, then refreshes the two flags.
    void reload();

    bool contain(const QString &key) const;

    // The stored value as T: int (a number truncated toward zero), double,
    // bool (true for "true", "yes" and "1" in any letter case), or the text.
    // None for a missing key, a null value or a number that does not parse.
    // A stored number beyond the range of an integer T reads as none (and
    // is logged once), never as a wrapped or undefined value.
    template<class T = QString> std::optional<T> read(const QString &key) const;
    // An integer or enumeration setting: none (logged once) for a stored
    // number outside [min, max], so the caller's default holds.
    template<std::integral I> std::optional<I> readInRange(const QString &key, I min, I max) const
    {
        const std::optional<I> value = read<I>(key);
        if (value && (*value < min || *value > max)) {
            noteOutOfRange(key);
            return std::nullopt;
        }
        return value;
    }
    // `fromJson` of the stored JSON object; none when the value is missing,
    // null or not an object. FormatError when the value is not JSON.
    template<class F, class T = std::invoke_result_t<F &, const Json &>>
    std::optional<T> readObject(const QString &key, F fromJson) const;
    // `fromJson` of every element of the stored JSON array, in order; none
    // when the value is missing or anything fails to decode.
    template<class F, class T = std::invoke_result_t<F &, const Json &>>
    std::optional<QList<T>> readList(const QString &key, F fromJson) const;

    // Queued writes. Each result says whether the row was written; a failure
    // is logged ("KV write <key>" and so on) and leaves the map unchanged.
    // `write` stores the text form: "true"/"false", decimal numbers, the text
    // itself, "null" for none.
    QCoro::Task<bool> write(const QString &key, const QString &value);
    QCoro::Task<bool> write(const QString &key, const char *value) { return write(key, QString::fromUtf8(value)); }
    QCoro::Task<bool> write(const QString &key, bool value);
    QCoro::Task<bool> write(const QString &key, double value);
    template<std::integral I>
    requires(!std::same_as<I, bool>) QCoro::Task<bool> write(const QString &key, I value)
    {
        return writeText(key, QString::number(value));
    }
    QCoro::Task<bool> write(const QString &key, std::nullopt_t);
    // The JSON text of the object (its toJson(), or the JSON itself); none
    // stores SQL NULL.
    QCoro::Task<bool> writeObject(const QString &key, std::optional<Json> object);
    template<class T>
    requires requires(const T &object) { object.toJson(); }
    QCoro::Task<bool> writeObject(const QString &key, const std::optional<T> &object)
    {
        return writeObject(key, object ? std::optional<Json>(Json(object->toJson())) : std::nullopt);
    }
    // The JSON text of the array (each element's toJson(), or the element).
    QCoro::Task<bool> writeList(const QString &key, Json array);
    template<class T> QCoro::Task<bool> writeList(const QString &key, const QList<T> &list)
    {
        Json array = Json::array();
        for (const T &element : list)
            array.push_back(toJsonElement(element));
        return writeList(key, std::move(array));
    }
    QCoro::Task<bool> remove(const QString &key);

    // Live values, following every change of app_kv; the listener keeps the
    // returned query. readStream: the stored value, none while the row is
    // missing (StateError when the database is not open). readObjectStream:
    // none for a missing, null, empty or non-object value. readListSteam: an
    // empty list unless the value is a non-empty JSON array. These two give
    // a closed query that delivers nothing when the database is not open.
    std::unique_ptr<WatchedQuery<std::optional<QString>>> readStream(const QString &key) const;
    template<class F, class T = std::invoke_result_t<F &, const Json &>>
    std::unique_ptr<WatchedQuery<std::optional<T>>> readObjectStream(const QString &key, F fromJson) const;
    template<class F, class T = std::invoke_result_t<F &, const Json &>>
    std::unique_ptr<WatchedQuery<QList<T>>> readListSteam(const QString &key, F fromJson) const;

    // Completes once no queued write is outstanding, writes queued during
    // the wait included.
    QCoro::Task<> waitForPendingWrites();

    // A hash of every entry but the data hash; independent of entry order.
    QString getHash() const;
    // Logs the dump ("updateHashCode") and records getHash as the reference.
    void updateHashCode();
    bool hasChanged() const;
    // Writes a fresh 21-character random id under "kv_data_hash" and gives it.
    QCoro::Task<QString> resetDataHash();

    // Mirrors of "kv_cash_choose_layout" (false when unset) and
    // "kv_bill_card_show_cash_icon" (true when unset).
    Observable<bool> &cashChooseLayout() { return cashChooseLayout_; }
    Observable<bool> &billCardShowCashIcon() { return billCardShowCashIcon_; }

    // The one diagnostic line: "KV: " and every entry as key=value, large
    // values as their MD5, the WebDAV settings by key alone, secrets
    // redacted.
    QString dumpText() const;
    // Where the WebDAV password of a host and user name is kept in the
    // credential store.
    static QString webDavCredentialKey(const QString &host, const QString &userName);

    // The truth rule of stored texts.
    static bool isTrueText(const QString &text);

private:
    KVManager();

    enum class WriteKind { write, writeObject, writeList, remove };
    struct Entry
    {
        QString key;
        std::optional<QString> value;
    };

    template<class T> static Json toJsonElement(const T &element)
    {
        if constexpr (requires { element.toJson(); })
            return Json(element.toJson());
        else if constexpr (std::is_same_v<T, QString>)
            return Json(element.toStdString());
        else
            return Json(element);
    }

    const std::optional<QString> *storedValue(const QString &key) const;
    // Logs, once per key, that its stored number is out of range.
    static void noteOutOfRange(const QString &key);
    // The stored text parsed as JSON; none when missing or null. FormatError
    // when it is not JSON.
    std::optional<Json> storedJson(const QString &key) const;
    static std::optional<double> parseNumber(const QString &text);
    static std::optional<QString> readStoredValue(const QString &key);
    static std::optional<Json> parsedJson(const std::optional<QString> &value);
    ChangeStream *openStreamOrNull() const;

    QCoro::Task<bool> writeText(const QString &key, QString text);
    QCoro::Task<bool> queueWrite(WriteKind kind, QString key, std::optional<QString> text, std::optional<Json> json);
    QCoro::Task<bool> runWrite(WriteKind kind, QString key, std::optional<QString> text, std::optional<Json> json);
    // Moves a WebDAV password out of the settings' JSON text into the
    // credential store; gives the text to store.
    static QCoro::Task<std::optional<QString>> withoutWebDavPassword(std::optional<QString> text);
    QCoro::Task<> moveLoadedWebDavPassword();
    void setEntry(const QString &key, const std::optional<QString> &value);
    void removeEntry(const QString &key);
    void replaceEntries(const QList<AppKVBean> &rows);
    void refreshFlags();
    void logDump(const QString &tag) const;

    std::unique_ptr<WatchedQuery<QList<AppKVBean>>> tableQuery_;
    std::vector<Entry> entries_; // insertion order
    QHash<QString, std::size_t> indexByKey_;
    AsyncMutex writeLock_;
    quint64 queuedWrites_ = 0;
    // Counts the writes that ended; its notification wakes waitForPendingWrites.
    Observable<quint64> finishedWrites_ {0};
    std::optional<QString> referenceHash_;
    Observable<bool> cashChooseLayout_ {false};
    Observable<bool> billCardShowCashIcon_ {true};
};

template<class T> std::optional<T> KVManager::read(const QString &key) const
{
    const std::optional<QString> *stored = storedValue(key);
    if (!stored || !stored->has_value())
        return std::nullopt;
    const QString &text = **stored;
    if constexpr (std::is_same_v<T, bool>) {
        return isTrueText(text);
    } else if constexpr (std::is_integral_v<T>) {
        const std::optional<double> number = parseNumber(text);
        if (!number)
            return std::nullopt;
        // 2^63 and the like are exact in a double; the next larger one is
        // out of range.
        constexpr double lowest = double(std::numeric_limits<T>::min());
        constexpr double pastHighest = double(std::numeric_limits<T>::max() / 2 + 1) * 2.0;
        if (!std::isfinite(*number) || *number <= lowest - 1.0 || *number >= pastHighest) {
            noteOutOfRange(key);
            return std::nullopt;
        }
        return T(*number);
    } else if constexpr (std::is_floating_point_v<T>) {
        const std::optional<double> number = parseNumber(text);
        if (!number)
            return std::nullopt;
        return T(*number);
    } else {
        return T(text);
    }
}

template<class F, class T> std::optional<T> KVManager::readObject(const QString &key, F fromJson) const
{
    const std::optional<Json> json = storedJson(key);
    if (!json || !json->is_object())
        return std::nullopt;
    return fromJson(*json);
}

template<class F, class T> std::optional<QList<T>> KVManager::readList(const QString &key, F fromJson) const
{
    try {
        const std::optional<Json> json = storedJson(key);
        if (!json || !json->is_array())
            return std::nullopt;
        QList<T> list;
        const qsizetype kept = std::min(qsizetype(json->size()), StoredListLimit::kStoredList);
        if (kept < qsizetype(json->size()))
            StoredListLimit::noteIgnored(key, kept, qsizetype(json->size()));
        list.reserve(kept);
        for (const Json &element : *json) {
            if (list.size() == kept)
                break;
            list.append(fromJson(element));
        }
        return list;
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

template<class F, class T>
std::unique_ptr<WatchedQuery<std::optional<T>>> KVManager::readObjectStream(const QString &key, F fromJson) const
{
    return std::make_unique<WatchedQuery<std::optional<T>>>(
        openStreamOrNull(), QStringLiteral("app_kv"), [key, fromJson]() -> std::optional<T> {
            const std::optional<Json> json = parsedJson(readStoredValue(key));
            if (!json || !json->is_object())
                return std::nullopt;
            return fromJson(*json);
        });
}

template<class F, class T>
std::unique_ptr<WatchedQuery<QList<T>>> KVManager::readListSteam(const QString &key, F fromJson) const
{
    return std::make_unique<WatchedQuery<QList<T>>>(
        openStreamOrNull(), QStringLiteral("app_kv"), [key, fromJson]() -> QList<T> {
            const std::optional<Json> json = parsedJson(readStoredValue(key));
            QList<T> list;
            if (!json || !json->is_array())
                return list;
            if (qsizetype(json->size()) > StoredListLimit::kStoredList)
                StoredListLimit::noteIgnored(key, StoredListLimit::kStoredList, qsizetype(json->size()));
            for (const Json &element : *json) {
                if (list.size() == StoredListLimit::kStoredList)
                    break;
                list.append(fromJson(element));
            }
            return list;
        });
}
