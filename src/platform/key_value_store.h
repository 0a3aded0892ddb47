#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

class QDir;
class QTimer;

// The device-local preference store: one JSON map in a data file plus a
// backup copy of it, both in the application folder. Reads see writes at
// once; the files are written atomically (mode 0600) on the next turn of the
// event loop after a change, and again when the application quits.
class KeyValueStore : public QObject
{
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;

    static constexpr const char *kDataFileName = "preferences.json";
    static constexpr const char *kBackupFileName = "preferences.json.bak";

    static KeyValueStore &instance();

    // Loads the store from `folder` (data file first, the backup copy when
    // the data file is missing or unreadable). When neither can be read, both
    // are logged and renamed aside ("<name>.unreadable-<yyyyMMdd-HHmmss>")
    // before the store starts empty, so the next save cannot overwrite them.
    // Pending changes of a store opened before are saved first.
    void open(const QString &folder);
    // The files the last open renamed aside, once: the start-up tells the
    // user about them before starting fresh.
    QStringList takeSetAsideFiles();
    bool isOpen() const { return !folder_.isEmpty(); }
    QString folder() const { return folder_; }

    bool hasData(const QString &key) const;
    // The stored value, or null when the key is absent.
    Json read(const QString &key) const;
    // True only for a stored boolean true.
    bool readBool(const QString &key) const;
    QString readString(const QString &key, const QString &fallback = QString()) const;

    void write(const QString &key, Json value);
    void remove(const QString &key);
    void erase();

    // Writes pending changes now.
    void save();

Q_SIGNALS:
    void keyChanged(const QString &key);

private:
    KeyValueStore();
    void scheduleSave();
    static bool readMap(const QString &path, Json &into);
    void setAsideUnreadable(const QDir &dir);
    static bool writeFile(const QString &path, const QByteArray &bytes);

    QString folder_;
    Json values_ = Json::object();
    bool dirty_ = false;
    QStringList setAsideFiles_;
    bool savingBlocked_ = false;
    QTimer *saveTimer_ = nullptr;
};
