/*
 * Keeps the rows of app_kv as a vector of entries plus a hash from key to index, and answers reads
 * from these two alone. The write overloads turn their value into text or JSON and meet in
 * queueWrite, which takes the lock and calls runWrite to change the row and then the entry. After
 * init a query on the table replaces the entries whenever rows are delivered, so changes made
 * elsewhere arrive too. A hash over the entries, compared with a recorded one, tells whether the
 * data changed since.
 */
#include "core/managers/kv_manager.h"

#include "common/bounded_json.h"
#include "common/digests.h"
#include "common/file_logger.h"
#include "common/log_redaction.h"
#include "common/random_id.h"
#include "core/db/app_database.h"
#include "core/db/beans/app_kv_bean.h"
#include "core/db/daos/app_kv_dao.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "platform/credential_store.h"

#include <QCoro/QCoroSignal>
#include <QSet>
#include <QStringList>

#include <cmath>
#include <limits>

namespace {

const QString kTable = QStringLiteral("app_kv");
const QString kPasswordField = QStringLiteral("password");

// Values too large for a log line; their digest still shows a change.
bool isDigestedInDump(const QString &key)
{
    static const QStringList kKeys = {QStringLiteral("kv_all_book_layout"), QStringLiteral("kv_my_themes"),
                                      QStringLiteral("ai_type"), QStringLiteral("kv_recently_colors")};
    return kKeys.contains(key);
}

// Asked for at each use and not kept, because init also runs after the database file was replaced.
AppKVDao &kvDao()
{
    return dbInstance().dao<AppKVDao>();
}

} // namespace

KVManager &KVManager::instance()
{
    static KVManager manager;
    return manager;
}

KVManager::KVManager() = default;

QCoro::Task<> KVManager::init()
{
    // Unsubscribed first, so that the earlier query cannot refill the entries while this call
    // reloads them or waits for the password to move.
    tableQuery_.reset();
    if (!DB::instance().isOpen()) {
        // Bound to no database, the manager holds nothing of the last one.
        replaceEntries({});
        refreshFlags();
        referenceHash_.reset();
    }
    // A closed database does not return above: it gets here with empty entries, and this call
    // raises the StateError.
    reload();
    // Must come before getHash: the move rewrites an entry, and a reference taken earlier would
    // make hasChanged true right after start-up.
    co_await moveLoadedWebDavPassword();
    referenceHash_ = getHash();
    logDump(QStringLiteral("init"));
    // An init that overlapped this one may have subscribed meanwhile.
    tableQuery_.reset();
    // Each delivery replaces all entries, which also drops keys whose rows were deleted elsewhere.
    // The reference hash is left alone, so hasChanged notices such changes.
    tableQuery_ = kvDao().allStream();
    tableQuery_->listen(nullptr, [this](const QList<AppKVBean> &rows) {
        replaceEntries(rows);
        refreshFlags();
        logDump(QStringLiteral("kvDao"));
    });
}

void KVManager::reload()
{
    // The rows are fetched before replaceEntries clears anything; if the query throws, the old
    // entries stay.
    replaceEntries(kvDao().all());
    refreshFlags();
}

// True for a key stored with a null value as well, although read gives none for it.
bool KVManager::contain(const QString &key) const
{
    return indexByKey_.contains(key);
}

// The set lives as long as the process, so a key stays silent after a reload or another bad value.
void KVManager::noteOutOfRange(const QString &key)
{
    static QSet<QString> logged;
    if (logged.contains(key))
        return;
    logged.insert(key);
    logInfo(QStringLiteral("The stored value of '%1' is out of range; its default holds").arg(key),
            QStringLiteral("KV"));
}

// Null means the key is missing; a pointer to an empty optional means it is stored as null. The
// pointer leads into entries_, so it must not be used after an entry was added, removed or
// replaced, nor across a co_await.
const std::optional<QString> *KVManager::storedValue(const QString &key) const
{
    const auto found = indexByKey_.constFind(key);
    if (found == indexByKey_.constEnd())
        return nullptr;
    return &entries_[*found].value;
}

std::optional<KVManager::Json> KVManager::storedJson(const QString &key) const
{
    const std::optional<QString> *stored = storedValue(key);
    if (!stored || !stored->has_value())
        return std::nullopt;
    return BoundedJson::parseOrdered((*stored)->toStdString());
}

// The forgiving counterpart of storedJson, for the live queries: text that is empty or not JSON
// counts as no value and does not throw.
std::optional<KVManager::Json> KVManager::parsedJson(const std::optional<QString> &value)
{
    if (!value || value->isEmpty())
        return std::nullopt;
    Json json = BoundedJson::parseOrderedOrDiscarded(value->toStdString());
    if (json.is_discarded())
        return std::nullopt;
    return json;
}

// Reads the row and not the entries, so a live query does not depend on whether the entries have
// caught up. A missing row and a null value look the same here.
std::optional<QString> KVManager::readStoredValue(const QString &key)
{
    const std::optional<AppKVBean> row = kvDao().find(key);
    return row ? row->value : std::nullopt;
}

std::optional<double> KVManager::parseNumber(const QString &text)
{
    bool ok = false;
    const double number = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    return number;
}

bool KVManager::isTrueText(const QString &text)
{
    // Nothing is trimmed, unlike in parseNumber: " true" and "1.0" are false, like every text
    // other than these three.
    const QString lower = text.toLower();
    return lower == QLatin1String("true") || lower == QLatin1String("yes") || lower == QLatin1String("1");
}

ChangeStream *KVManager::openStreamOrNull() const
{
    return DB::instance().isOpen() ? &DB::instance().streamController() : nullptr;
}

std::unique_ptr<WatchedQuery<std::optional<QString>>> KVManager::readStream(const QString &key) const
{
    ChangeStream &stream = DB::instance().streamController();
    // The key is captured by value because the query outlives this call.
    return std::make_unique<WatchedQuery<std::optional<QString>>>(&stream, kTable,
                                                                  [key] { return readStoredValue(key); });
}

QCoro::Task<bool> KVManager::write(const QString &key, const QString &value)
{
    return writeText(key, value);
}

QCoro::Task<bool> KVManager::write(const QString &key, bool value)
{
    return writeText(key, value ? QStringLiteral("true") : QStringLiteral("false"));
}

QCoro::Task<bool> KVManager::write(const QString &key, double value)
{
    // The shortest digits that read back as the same double: 0.1 is stored as "0.1", not as
    // 0.10000000000000001.
    return writeText(key, QString::number(value, 'g', QLocale::FloatingPointShortest));
}

// Stores the four-letter text, not SQL NULL: contain stays true and read as text gives "null",
// while readObject gives none because JSON null is no object.
QCoro::Task<bool> KVManager::write(const QString &key, std::nullopt_t)
{
    return writeText(key, QStringLiteral("null"));
}

// Not a coroutine itself, so the flag below changes before the caller gets its task back.
QCoro::Task<bool> KVManager::writeText(const QString &key, QString text)
{
    // The bill cards follow the flag at once; the row comes after.
    if (key == QLatin1String(kBillCardShowCashIconKey))
        billCardShowCashIcon_.set(isTrueText(text));
    return queueWrite(WriteKind::write, key, std::move(text), std::nullopt);
}

QCoro::Task<bool> KVManager::writeObject(const QString &key, std::optional<Json> object)
{
    return queueWrite(WriteKind::writeObject, key, std::nullopt, std::move(object));
}

QCoro::Task<bool> KVManager::writeList(const QString &key, Json array)
{
    return queueWrite(WriteKind::writeList, key, std::nullopt, std::move(array));
}

QCoro::Task<bool> KVManager::remove(const QString &key)
{
    return queueWrite(WriteKind::remove, key, std::nullopt, std::nullopt);
}

// Text, key and JSON are taken by value: they must survive in the coroutine while it waits for the
// lock.
QCoro::Task<bool> KVManager::queueWrite(WriteKind kind, QString key, std::optional<QString> text,
                                        std::optional<Json> json)
{
    // Counted before the first suspension. A QCoro task starts at once, so waitForPendingWrites
    // called right after a write already sees it.
    ++queuedWrites_;
    bool written = false;
    {
        // The inner block releases the lock before the finished count rises, so whoever that wakes
        // does not find this write still holding it.
        const AsyncMutex::Guard held = co_await writeLock_.lock();
        written = co_await runWrite(kind, std::move(key), std::move(text), std::move(json));
    }
    // Failed writes must count too, or the waiters would never end; runWrite turns standard
    // exceptions into false, so this line is reached.
    finishedWrites_.set(finishedWrites_.get() + 1);
    co_return written;
}

QCoro::Task<bool> KVManager::runWrite(WriteKind kind, QString key, std::optional<QString> text,
                                      std::optional<Json> json)
{
    try {
        // Row first, entry second: when deleteFn throws, the entry stays and still matches the
        // table.
        if (kind == WriteKind::remove) {
            kvDao().deleteFn({key, std::nullopt});
            removeEntry(key);
            co_return true;
        }
        // dump() throws on text that is not valid UTF-8; inside the try that becomes a logged
        // failure.
        if (kind != WriteKind::write)
            text = json ? std::optional<QString>(QString::fromStdString(json->dump())) : std::nullopt;
        // Has to happen before the upsert. If storing the password throws, the row is not written
        // at all, and the lock held across the wait keeps later writes from overtaking this one.
        if (key == QLatin1String(kWebDavConfigKey))
            text = co_await withoutWebDavPassword(std::move(text));
        // Looked up again: the database may have closed while the password
        // was being stored.
        kvDao().upsertFn({key, text});
        // Takes the same text as the row, with the password already gone, so the entries, the hash
        // and the dump do not see it.
        setEntry(key, text);
        co_return true;
    } catch (const std::exception &error) {
        // Indexed by the value of WriteKind, so both must keep the same order: writeList is 2 and
        // picks the third label.
        static const char *const kLabels[] = {"KV write ", "KV writeObject ", "KV writeList ", "KV remove "};
        logError(QString::fromLatin1(kLabels[int(kind)]) + key, error);
        co_return false;
    }
}

// User "ann" on host "nas" gives "webdav:ann@nas". Reading the password back needs exactly the
// same host and user name.
QString KVManager::webDavCredentialKey(const QString &host, const QString &userName)
{
    return QStringLiteral("webdav:") + userName + QLatin1Char('@') + host;
}

// {"host":"nas","username":"ann","password":"x"} comes back with "password":"", and x is stored
// under "webdav:ann@nas". Text that is no JSON object, or has no password member, comes back
// untouched.
QCoro::Task<std::optional<QString>> KVManager::withoutWebDavPassword(std::optional<QString> text)
{
    if (!text)
        co_return text;
    Json config = BoundedJson::parseOrderedOrDiscarded(text->toStdString());
    if (!config.is_object() || !config.contains("password"))
        co_return text;
    const Json &password = config["password"];
    if (password.is_string() && !password.get<std::string>().empty()) {
        // A missing host or user name counts as empty, but one that is present and not a string
        // makes value() throw, which fails the whole write in runWrite.
        const QString host = QString::fromStdString(config.value("host", std::string()));
        const QString userName = QString::fromStdString(config.value("username", std::string()));
        co_await credentialStore().write(webDavCredentialKey(host, userName),
                                         QString::fromStdString(password.get<std::string>()));
    } else if (password.is_string() || password.is_null()) {
        // An empty or null password leaves the credential store alone, so saving the settings
        // again does not erase the password kept there.
        co_return text;
    }
    // Whatever else stood there was no password this system wrote: dropped.
    config["password"] = "";
    co_return QString::fromStdString(config.dump());
}

QCoro::Task<> KVManager::moveLoadedWebDavPassword()
{
    const std::optional<QString> *stored = storedValue(QString::fromLatin1(kWebDavConfigKey));
    if (!stored || !stored->has_value())
        co_return;
    const Json config = BoundedJson::parseOrderedOrDiscarded((*stored)->toStdString());
    if (!config.is_object() || !config.contains("password") || config["password"] == "" || config["password"].is_null())
        co_return;
    // The settings came from a file written before passwords left the
    // table: the rewritten row must not leave the old text in freed space.
    SqlConnection &connection = DB::instance().sql();
    connection.rawQuery(QStringLiteral("PRAGMA secure_delete = ON"));
    // Writes the very text that was loaded; runWrite takes the password out on the way.
    const bool moved = co_await write(QString::fromLatin1(kWebDavConfigKey), **stored);
    // The database may have closed during the wait, so the connection is fetched anew and the
    // earlier reference is not used again.
    if (DB::instance().isOpen()) {
        DB::instance().sql().rawQuery(QStringLiteral("PRAGMA secure_delete = OFF"));
        // The write-ahead log still holds the page as it was before: emptied
        // into the file (which takes the rewritten page) and cut to nothing.
        DB::instance().checkpoint();
    }
    if (moved)
        logInfo(QStringLiteral("moved the WebDAV password into the credential store"), QStringLiteral("KV"));
}

// A known key keeps its place. A new one gets the current size as its index, so the hash insert
// must come before the push_back: with three entries the fourth gets index 3.
void KVManager::setEntry(const QString &key, const std::optional<QString> &value)
{
    const auto found = indexByKey_.constFind(key);
    if (found != indexByKey_.constEnd()) {
        entries_[*found].value = value;
        return;
    }
    indexByKey_.insert(key, entries_.size());
    entries_.push_back({key, value});
}

void KVManager::removeEntry(const QString &key)
{
    const auto found = indexByKey_.constFind(key);
    if (found == indexByKey_.constEnd())
        return;
    entries_.erase(entries_.begin() + qsizetype(*found));
    // Erasing shifts all later entries down, so the indexes are rebuilt: removing b from a, b, c
    // moves c from 2 to 1.
    indexByKey_.clear();
    for (std::size_t i = 0; i < entries_.size(); ++i)
        indexByKey_.insert(entries_[i].key, i);
}

void KVManager::replaceEntries(const QList<AppKVBean> &rows)
{
    entries_.clear();
    indexByKey_.clear();
    for (const AppKVBean &row : rows)
        setEntry(row.key, row.value);
}

// Reads the entries, so it must run after they were replaced. A write of the cash layout key does
// not set its flag directly; the flag follows through here.
void KVManager::refreshFlags()
{
    cashChooseLayout_.set(read<bool>(QString::fromLatin1(kCashChooseLayoutKey)).value_or(false));
    billCardShowCashIcon_.set(read<bool>(QString::fromLatin1(kBillCardShowCashIconKey)).value_or(true));
}

QCoro::Task<> KVManager::waitForPendingWrites()
{
    // Checked again after every finished write, since more may have been queued meanwhile: with 5
    // queued and 3 finished it wakes at 4 and waits on.
    while (finishedWrites_.get() < queuedWrites_)
        co_await qCoro(&finishedWrites_, &ObservableBase::changed);
}

QString KVManager::getHash() const
{
    // Exclusive-or of one hash per entry: the order of the entries does not
    // matter, and a value moving to another key still changes the result.
    std::size_t hash = 0;
    for (const Entry &entry : entries_) {
        if (entry.key == QLatin1String(kDataHashKey))
            continue;
        // has_value() keeps a null apart from an empty text, which value_or would make equal. The
        // fixed seed 0 lets two results of one run be compared.
        hash ^= qHashMulti(0, entry.key, entry.value.has_value(), entry.value.value_or(QString()));
    }
    return QString::number(quint64(hash));
}

void KVManager::updateHashCode()
{
    logDump(QStringLiteral("updateHashCode"));
    referenceHash_ = getHash();
}

bool KVManager::hasChanged() const
{
    // Without a reference, as before init has completed, this is true.
    return getHash() != referenceHash_;
}

// Does not affect hasChanged, because getHash leaves this key out.
QCoro::Task<QString> KVManager::resetDataHash()
{
    const QString id = randomId(21);
    co_await write(QString::fromLatin1(kDataHashKey), id);
    co_return id;
}

QString KVManager::dumpText() const
{
    QStringList parts;
    parts.reserve(qsizetype(entries_.size()));
    for (const Entry &entry : entries_) {
        // Must stay ahead of the other cases, so that no part of these settings reaches the line.
        if (entry.key == QLatin1String(kWebDavConfigKey)) {
            parts.append(entry.key);
            continue;
        }
        const QString text = entry.value.value_or(QStringLiteral("null"));
        QString shown = text;
        if (isDigestedInDump(entry.key)) {
            shown = generateMD5(text);
        } else if (text.startsWith(QLatin1Char('{')) || text.startsWith(QLatin1Char('['))) {
            // A stored record that names a secret is shown without it.
            const Json json = BoundedJson::parseOrderedOrDiscarded(text.toStdString());
            // Only a record that redaction alters is rewritten; others keep their stored text.
            if (!json.is_discarded() && redactedForLog(json) != json)
                shown = redactedJsonText(json);
        }
        parts.append(entry.key + QLatin1Char('=') + shown);
    }
    return QStringLiteral("KV: ") + parts.join(QStringLiteral(", "));
}

void KVManager::logDump(const QString &tag) const
{
    QString line;
    // A dump that fails must not break init or the table listener that asked for it, so its error
    // is logged in its place.
    try {
        line = dumpText();
    } catch (const std::exception &error) {
        logInfo(QStringLiteral("tag:") + tag + QStringLiteral(", log error: ") + QString::fromUtf8(error.what()),
                QStringLiteral("KV"));
        return;
    }
    logInfo(line, tag);
}
