// Writes the binary seeds (AES Crypt files, ZIP archives) with the program's
// own writers, so the committed corpus starts from files it really reads.
// Run from the fuzz build: fuzz/make_seeds <fuzz/corpus folder>.
#include "common/aes_crypt_file.h"
#include "common/zip_archive.h"

#include <QDir>
#include <QFile>

#include <cstdio>

namespace {

// Truncate makes a rerun replace an older seed instead of leaving its tail behind. The folder must
// exist already, because opening a file doesn't create one; main() sees to that. False means the
// open failed or fewer bytes were taken than given.
bool writeSeed(const QDir &folder, const QString &name, const QByteArray &bytes)
{
    QFile file(folder.filePath(name));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(bytes) == bytes.size();
}

} // namespace

int main(int argc, char **argv)
{
    // Wrong usage exits with 2, so it can be told from 1, a seed that could not be written.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    const QDir corpus(QString::fromLocal8Bit(argv[1]));
    const QString password = QStringLiteral("fuzz-password");
    const QByteArray backup = R"({"version":50,"bills":[{"rid":1,"amount":12.5}]})";
    const QByteArray zipped = ZipArchive::packOne(QStringLiteral("backup.json"), backup);
    const QByteArray encrypted = AesCryptFile::encrypt(zipped, password);

    // A QDir may name a folder that doesn't exist yet; mkpath(".") below then creates it together
    // with its parents.
    QDir aes(corpus.filePath(QStringLiteral("fuzz_aes_crypt")));
    QDir zip(corpus.filePath(QStringLiteral("fuzz_zip_archive")));
    aes.mkpath(QStringLiteral("."));
    zip.mkpath(QStringLiteral("."));
    // The chain stops at the first failure: later seeds are not written, while earlier ones stay
    // on disk. The 16-byte content is exactly one AES block, and the truncated archives are cut
    // from the good ones above.
    const bool written = writeSeed(aes, QStringLiteral("backup.aes"), encrypted)
        && writeSeed(aes, QStringLiteral("empty.aes"), AesCryptFile::encrypt(QByteArray(), password))
        && writeSeed(aes, QStringLiteral("block.aes"), AesCryptFile::encrypt(QByteArray(16, 'x'), password))
        && writeSeed(aes, QStringLiteral("other_password.aes"), AesCryptFile::encrypt(backup, QStringLiteral("x")))
        && writeSeed(aes, QStringLiteral("truncated.aes"), encrypted.left(encrypted.size() - 20))
        && writeSeed(zip, QStringLiteral("backup.zip"), zipped)
        && writeSeed(zip, QStringLiteral("empty_entry.zip"), ZipArchive::packOne(QStringLiteral("a"), QByteArray()))
        && writeSeed(zip, QStringLiteral("chinese_name.zip"),
                     ZipArchive::packOne(QStringLiteral("备份.json"), QByteArray(300, '7')))
        && writeSeed(zip, QStringLiteral("truncated.zip"), zipped.left(zipped.size() / 2));
    return written ? 0 : 1;
}
