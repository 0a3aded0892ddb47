// The preference store reading its data file (and the backup copy) at start.
#include "fuzz_support.h"

#include "platform/key_value_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {
// Created once before the first input and kept for the whole process; every input rewrites the
// same two files in it.
QTemporaryDir *folder = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // Static, so the application object outlives this call and still exists while inputs run.
    static QCoreApplication application(*argc, *argv);
    folder = new QTemporaryDir();
    qputenv("XDG_CACHE_HOME", folder->filePath(QStringLiteral("cache")).toUtf8());
    qputenv("XDG_DATA_HOME", folder->filePath(QStringLiteral("data")).toUtf8());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QDir dir(folder->path());
    // The same bytes in both copies, so the backup path is taken too.
    for (const char *name : {KeyValueStore::kDataFileName, KeyValueStore::kBackupFileName}) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        // The file is closed when it leaves scope at the end of each pass, so both copies are
        // flushed before the store opens the folder.
        file.write(bytesOf(data, size));
    }
    KeyValueStore &store = KeyValueStore::instance();
    // The store is one instance shared by all inputs, so it is opened again after each rewrite.
    store.open(dir.path());
    for (const char *key : {"kStorageProfile", "launch_completed", "key_language"}) {
        const QString name = QString::fromLatin1(key);
        (void)store.hasData(name);
        (void)store.read(name).dump();
        (void)store.readBool(name);
        (void)store.readString(name);
    }
    return 0;
}
