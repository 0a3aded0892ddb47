/*
 * Keeps preferences in memory as one JSON object and mirrors it to a data file and a backup. A
 * change marks the map dirty and starts a zero-delay timer, so all changes made in one turn of the
 * event loop share a single save. Opening a folder tries the data file, then the backup, and
 * finally moves unreadable files out of the way. If such a file cannot be moved, saving stays
 * blocked until the next open.
 */
#include "platform/key_value_store.h"

#include "common/private_files.h"
#include "common/bounded_json.h"
#include "common/file_logger.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

KeyValueStore &KeyValueStore::instance()
{
    // Never deleted, so the store outlives static destruction; the last save hangs on aboutToQuit,
    // not on a destructor.
    static KeyValueStore *store = new KeyValueStore();
    return *store;
}

KeyValueStore::KeyValueStore()
{
    saveTimer_ = new QTimer(this);
    saveTimer_->setSingleShot(true);
    saveTimer_->setInterval(0);
    connect(saveTimer_, &QTimer::timeout, this, &KeyValueStore::save);
    // The quit hook is connected only if the application object exists when instance() is first
    // called.
    if (auto *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &KeyValueStore::save);
}

void KeyValueStore::open(const QString &folder)
{
    // Must run before folder_ changes, or the old store's pending changes would be written into
    // the new folder.
    save();
    folder_ = QDir(folder).absolutePath();
    values_ = Json::object();
    dirty_ = false;
    setAsideFiles_.clear();
    savingBlocked_ = false;
    const QDir dir(folder_);
    if (readMap(dir.filePath(QString::fromLatin1(kDataFileName)), values_))
        return;
    if (readMap(dir.filePath(QString::fromLatin1(kBackupFileName)), values_)) {
        logInfo(QStringLiteral("Preference file unreadable, restored from its backup copy"), QStringLiteral("KV"));
        // Marked dirty although nothing changed, so that the next save rewrites the data file from
        // the restored map.
        dirty_ = true;
        scheduleSave();
        return;
    }
    // Also reached on a first run, when neither file exists; missing files are skipped and the
    // store simply starts empty.
    setAsideUnreadable(dir);
}

void KeyValueStore::setAsideUnreadable(const QDir &dir)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    for (const char *name : {kDataFileName, kBackupFileName}) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        if (!QFileInfo::exists(path))
            continue;
        QString target = path + QStringLiteral(".unreadable-") + stamp;
        // Two set-asides within one second would share a name, so a counter is added:
        // "….unreadable-20250101-120000", then "…-120000-1", then "…-120000-2".
        for (int attempt = 1; QFileInfo::exists(target); ++attempt)
            target = path + QStringLiteral(".unreadable-%1-%2").arg(stamp).arg(attempt);
        if (QFile::rename(path, target)) {
            logError(QStringLiteral("Preference file unreadable, kept aside before starting fresh"),
                     QStringLiteral("%1 -> %2").arg(path, target));
            setAsideFiles_.append(target);
        } else {
            // The next save would overwrite it: better to keep nothing in
            // memory than to lose the file, so nothing is saved this run.
            logError(QStringLiteral("Preference file unreadable and cannot be renamed aside"), path);
            setAsideFiles_.append(path);
            savingBlocked_ = true;
        }
    }
}

QStringList KeyValueStore::takeSetAsideFiles()
{
    return std::exchange(setAsideFiles_, {});
}

// Leaves `into` untouched on failure, so open can try the backup with the same map. A missing file
// and a damaged one both give false.
bool KeyValueStore::readMap(const QString &path, Json &into)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    Json parsed = BoundedJson::parseOrderedOrDiscarded(std::string_view(bytes.constData(), std::size_t(bytes.size())));
    if (parsed.is_discarded() || !parsed.is_object())
        return false;
    into = std::move(parsed);
    return true;
}

bool KeyValueStore::hasData(const QString &key) const
{
    return values_.contains(key.toStdString());
}

KeyValueStore::Json KeyValueStore::read(const QString &key) const
{
    const auto it = values_.find(key.toStdString());
    return it == values_.end() ? Json() : *it;
}

bool KeyValueStore::readBool(const QString &key) const
{
    const Json value = read(key);
    return value.is_boolean() && value.get<bool>();
}

QString KeyValueStore::readString(const QString &key, const QString &fallback) const
{
    const Json value = read(key);
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : fallback;
}

void KeyValueStore::write(const QString &key, Json value)
{
    auto &slot = values_[key.toStdString()];
    // operator[] has just created a null slot if the key was absent, so a null slot cannot prove
    // that the value was already stored. Writing null therefore counts as a change each time,
    // while an equal non-null value causes neither a save nor a signal.
    if (slot == value && !slot.is_null())
        return;
    slot = std::move(value);
    dirty_ = true;
    scheduleSave();
    Q_EMIT keyChanged(key);
}

void KeyValueStore::remove(const QString &key)
{
    if (values_.erase(key.toStdString()) == 0)
        return;
    dirty_ = true;
    scheduleSave();
    Q_EMIT keyChanged(key);
}

// Unlike remove, this emits no keyChanged for the keys it drops.
void KeyValueStore::erase()
{
    if (values_.empty())
        return;
    values_ = Json::object();
    dirty_ = true;
    scheduleSave();
}

void KeyValueStore::scheduleSave()
{
    if (!saveTimer_->isActive())
        saveTimer_->start();
}

bool KeyValueStore::writeFile(const QString &path, const QByteArray &bytes)
{
    return writePrivateFileAtomically(path, bytes);
}

void KeyValueStore::save()
{
    saveTimer_->stop();
    if (!dirty_ || folder_.isEmpty() || savingBlocked_)
        return;
    const QByteArray bytes = QByteArray::fromStdString(values_.dump());
    const QDir dir(folder_);
    // The data file first: a crash between the two writes leaves a good data
    // file and the previous backup, never two broken copies.
    if (!writeFile(dir.filePath(QString::fromLatin1(kDataFileName)), bytes)) {
        // dirty_ stays true here, so a later change, an explicit save or the quit hook tries
        // again.
        logError(QStringLiteral("Saving the preference file failed"), QStringLiteral("write failed"));
        return;
    }
    writeFile(dir.filePath(QString::fromLatin1(kBackupFileName)), bytes);
    dirty_ = false;
}
