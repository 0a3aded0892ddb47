/*
 * Decides whether settings from a restored backup may take effect. holdRestoredServer compares
 * them, inside the restored file, with those used before; for a different server it switches off
 * their automatic backup and writes a hold row carrying the earlier settings. While that row is
 * set, takeStored puts what it reads into held_ and empties config_. answerHeldServer ends this
 * state by removing the row, after writing the earlier settings back if the user refused the new
 * ones.
 */
#include "common/bounded_json.h"
#include "common/file_logger.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/managers/kv_manager.h"
#include "core/managers/webdav_manager.h"

// The WebDAV settings a restore brings in: a backup is outside input, and
// settings in it that would send the user's data to a server of its choice
// wait for the user's word.
namespace {

using Json = WebdavConfig::Json;

const QString kTag = QStringLiteral("webdav");

// A missing row and an SQL NULL both give none.
std::optional<QString> storedValue(SqlConnection &connection, const char *key)
{
    const QList<SqlRow> rows
        = connection.rawQuery(QStringLiteral("SELECT value FROM app_kv WHERE `key` = ?1"), {QString::fromLatin1(key)});
    if (rows.isEmpty() || !rows.first().at(0).text())
        return std::nullopt;
    return *rows.first().at(0).text();
}

// Unlike readStored this looks up no password, since sameServer needs only host and user name.
std::optional<WebdavConfig> parsed(const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return std::nullopt;
    return WebdavConfig::fromJson(BoundedJson::parseOrderedOrDiscarded(text->toStdString()));
}

// One server for one account: the address as typed, less a trailing slash,
// and the user name.
bool sameServer(const WebdavConfig &a, const WebdavConfig &b)
{
    const auto address = [](QString host) {
        // Trimming comes first so that slashes followed by a blank are found too: "HOST// " and
        // "host" are equal. The user name is compared exactly.
        host = host.trimmed();
        while (host.endsWith(QLatin1Char('/')))
            host.chop(1);
        return host.toLower();
    };
    return address(a.host) == address(b.host) && a.username == b.username;
}

// The settings before the restore: those of a hold still unanswered when
// the live file has one.
std::optional<QString> settingsBefore(const std::optional<QString> &liveConfig, const std::optional<QString> &liveHold)
{
    // With A configured and B held, a restore of C is compared with A, and A remains what a
    // refusal goes back to; B was never accepted.
    if (!liveHold)
        return liveConfig;
    const Json hold = BoundedJson::parseOrderedOrDiscarded(liveHold->toStdString());
    // holdRestoredServer writes a null "previous" when nothing was configured before, which reads
    // as none here.
    if (!hold.is_object() || !hold.contains("previous") || !hold["previous"].is_string())
        return std::nullopt;
    return QString::fromStdString(hold["previous"].get<std::string>());
}

} // namespace

void WebDavManager::holdRestoredServer(SqlConnection &restored, const std::optional<QString> &liveConfig,
                                       const std::optional<QString> &liveHold)
{
    const std::optional<QString> before = settingsBefore(liveConfig, liveHold);
    const std::optional<QString> restoredText = storedValue(restored, KVManager::kWebDavConfigKey);
    const std::optional<WebdavConfig> incoming = parsed(restoredText);
    const std::optional<WebdavConfig> previous = parsed(before);
    restored.transaction([&] {
        // The backup may bring a hold row of its own, which belongs to an earlier restore. It goes
        // even when the lambda returns early below, and the INSERT then finds no row under that
        // key.
        restored.execute(QStringLiteral("DELETE FROM app_kv WHERE `key` = ?1"),
                         {QString::fromLatin1(KVManager::kWebDavHoldKey)});
        // A blank host has no server to hold back. With nothing configured before, any other host
        // is held.
        if (!incoming || incoming->host.trimmed().isEmpty() || (previous && sameServer(*incoming, *previous)))
            return;
        // The stored text is edited directly, not through WebdavConfig, so keys the struct does
        // not know survive.
        Json held = BoundedJson::parseOrderedOrDiscarded(restoredText->toStdString());
        held["autobackup"] = false;
        Json hold = Json::object();
        hold["previous"] = before ? Json(before->toStdString()) : Json(nullptr);
        restored.execute(QStringLiteral("UPDATE app_kv SET value = ?1 WHERE `key` = ?2"),
                         {QString::fromStdString(held.dump()), QString::fromLatin1(KVManager::kWebDavConfigKey)});
        restored.execute(QStringLiteral("INSERT INTO app_kv (`key`, value) VALUES (?1, ?2)"),
                         {QString::fromLatin1(KVManager::kWebDavHoldKey), QString::fromStdString(hold.dump())});
        logInfo(QStringLiteral("the restored WebDAV settings name another server; they wait for the user's answer"),
                kTag);
    });
}

WebDavManager::LiveServer WebDavManager::liveServer()
{
    SqlConnection &live = DB::instance().sql();
    return {storedValue(live, KVManager::kWebDavConfigKey), storedValue(live, KVManager::kWebDavHoldKey)};
}

void WebDavManager::holdRestoredServer(const QString &path, const LiveServer &live)
{
    SqlConnection restored(path);
    holdRestoredServer(restored, live.config, live.hold);
    // The file is copied into place as it is: nothing of it may wait in a log.
    restored.checkpoint();
    restored.close();
}

std::optional<QString> WebDavManager::heldHost() const
{
    if (!held_)
        return std::nullopt;
    return held_->host;
}

// Whether app_kv holds a hold of restored settings.
bool holdIsSet()
{
    const std::optional<QString> hold = KVManager::instance().read(QString::fromLatin1(KVManager::kWebDavHoldKey));
    return hold && BoundedJson::parseOrderedOrDiscarded(hold->toStdString()).is_object();
}

QCoro::Task<> WebDavManager::takeStored(std::optional<QString> text)
{
    std::optional<WebdavConfig> config = co_await readStored(std::move(text));
    // Checked after the await, with no suspension before the assignments, so the state fits the
    // hold at this moment and held_ and config_ are not both filled.
    if (holdIsSet()) {
        held_ = std::move(config);
        config_.reset();
        co_return;
    }
    held_.reset();
    config_ = std::move(config);
}

QCoro::Task<> WebDavManager::answerHeldServer(bool use)
{
    const QString holdKey = QString::fromLatin1(KVManager::kWebDavHoldKey);
    const QString configKey = QString::fromLatin1(KVManager::kWebDavConfigKey);
    // Read before the row is removed, because the earlier settings are taken from it.
    const std::optional<QString> hold = KVManager::instance().read(holdKey);
    if (!holdIsSet())
        co_return;
    if (use) {
        logInfo(QStringLiteral("the user took the restored WebDAV settings"), kTag);
        // The hold goes first; otherwise takeStored would still see it and put the settings into
        // held_ again.
        co_await KVManager::instance().remove(holdKey);
        co_await takeStored(KVManager::instance().read(configKey));
        co_return;
    }
    logInfo(QStringLiteral("the user kept the WebDAV settings from before the restore"), kTag);
    const std::optional<QString> before = settingsBefore(std::nullopt, hold);
    // Written while the hold is still set: in the reverse order, an interruption in between would
    // leave the restored server in force without an answer.
    if (before)
        co_await KVManager::instance().write(configKey, *before);
    else
        co_await KVManager::instance().write(configKey, std::nullopt);
    co_await KVManager::instance().remove(holdKey);
    co_await takeStored(before);
}
