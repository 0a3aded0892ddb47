// The backup-file format checked against a second implementation of AES
// Crypt version 2 written here from the format's description. Only the block
// cipher comes from libcrypto (resolved at run time); the layout, the key
// derivation, the key wrapping and both HMACs are this file's own.
#include "common/aes_crypt_file.h"
#include "common/app_settings.h"
#include "common/errors.h"
#include "common/file_util.h"
#include "platform/standard_directories.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

// --- the reference implementation -------------------------------------------

class BlockCipher
{
public:
    BlockCipher()
        : library_(QStringLiteral("crypto"), 3)
    {
        newContext_ = reinterpret_cast<void *(*)()>(library_.resolve("EVP_CIPHER_CTX_new"));
        freeContext_ = reinterpret_cast<void (*)(void *)>(library_.resolve("EVP_CIPHER_CTX_free"));
        ecb_ = reinterpret_cast<const void *(*)()>(library_.resolve("EVP_aes_256_ecb"));
        init_ = reinterpret_cast<int (*)(void *, const void *, void *, const unsigned char *, const unsigned char *,
                                         int)>(library_.resolve("EVP_CipherInit_ex"));
        padding_ = reinterpret_cast<int (*)(void *, int)>(library_.resolve("EVP_CIPHER_CTX_set_padding"));
        update_ = reinterpret_cast<int (*)(void *, unsigned char *, int *, const unsigned char *, int)>(
            library_.resolve("EVP_CipherUpdate"));
    }

    bool isLoaded() const { return newContext_ && freeContext_ && ecb_ && init_ && padding_ && update_; }

    // One AES-256 block in ECB; CBC chaining is done by the caller.
    QByteArray block(bool encrypting, const QByteArray &key, const QByteArray &input) const
    {
        void *context = newContext_();
        init_(context, ecb_(), nullptr, reinterpret_cast<const unsigned char *>(key.constData()), nullptr,
              encrypting ? 1 : 0);
        padding_(context, 0);
        QByteArray output(16, '\0');
        int written = 0;
        update_(context, reinterpret_cast<unsigned char *>(output.data()), &written,
                reinterpret_cast<const unsigned char *>(input.constData()), 16);
        freeContext_(context);
        return output;
    }

    QByteArray cbcEncrypt(const QByteArray &key, QByteArray iv, const QByteArray &plain) const
    {
        QByteArray out;
        for (qsizetype at = 0; at < plain.size(); at += 16) {
            QByteArray mixed = plain.mid(at, 16);
            for (int i = 0; i < 16; ++i)
                mixed[i] = char(mixed[i] ^ iv[i]);
            iv = block(true, key, mixed);
            out.append(iv);
        }
        return out;
    }

    QByteArray cbcDecrypt(const QByteArray &key, QByteArray iv, const QByteArray &cipher) const
    {
        QByteArray out;
        for (qsizetype at = 0; at < cipher.size(); at += 16) {
            const QByteArray chunk = cipher.mid(at, 16);
            QByteArray plain = block(false, key, chunk);
            for (int i = 0; i < 16; ++i)
                plain[i] = char(plain[i] ^ iv[i]);
            out.append(plain);
            iv = chunk;
        }
        return out;
    }

private:
    QLibrary library_;
    void *(*newContext_)() = nullptr;
    void (*freeContext_)(void *) = nullptr;
    const void *(*ecb_)() = nullptr;
    int (*init_)(void *, const void *, void *, const unsigned char *, const unsigned char *, int) = nullptr;
    int (*padding_)(void *, int) = nullptr;
    int (*update_)(void *, unsigned char *, int *, const unsigned char *, int) = nullptr;
};

QByteArray utf16le(const QString &password)
{
    QByteArray bytes;
    for (const QChar c : password) {
        bytes.append(char(c.unicode() & 0xff));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

// The format's key: the IV padded to 32 bytes, then 8192 rounds of
// SHA-256 over (digest, password).
QByteArray referenceKey(const QByteArray &iv, const QString &password)
{
    QByteArray digest = iv + QByteArray(16, '\0');
    const QByteArray secret = utf16le(password);
    for (int i = 0; i < 8192; ++i)
        digest = QCryptographicHash::hash(digest + secret, QCryptographicHash::Sha256);
    return digest;
}

QByteArray hmac(const QByteArray &key, const QByteArray &data)
{
    return QMessageAuthenticationCode::hash(data, key, QCryptographicHash::Sha256);
}

QByteArray randomBytes(int count)
{
    QByteArray bytes(count, '\0');
    for (char &byte : bytes)
        byte = char(QRandomGenerator::global()->bounded(256));
    return bytes;
}

QByteArray referenceEncrypt(const BlockCipher &aes, const QByteArray &plain, const QString &password)
{
    const QByteArray iv1 = randomBytes(16);
    const QByteArray iv2 = randomBytes(16);
    const QByteArray dataKey = randomBytes(32);
    const QByteArray key = referenceKey(iv1, password);
    QByteArray file("AES\x02\x00", 5);
    const QByteArray extension = QByteArray("CREATED_BY") + '\0' + "reference test writer";
    file.append(char(0));
    file.append(char(extension.size()));
    file.append(extension);
    file.append("\x00\x00", 2);
    file.append(iv1);
    const QByteArray wrapped = aes.cbcEncrypt(key, iv1, iv2 + dataKey);
    file.append(wrapped);
    file.append(hmac(key, wrapped));
    QByteArray padded = plain;
    const int remainder = int(plain.size() % 16);
    if (remainder)
        padded.append(QByteArray(16 - remainder, '\0')); // padding content is not part of the format
    const QByteArray encrypted = aes.cbcEncrypt(dataKey, iv2, padded);
    file.append(encrypted);
    file.append(char(remainder));
    file.append(hmac(dataKey, encrypted));
    return file;
}

std::optional<QByteArray> referenceDecrypt(const BlockCipher &aes, const QByteArray &file, const QString &password)
{
    if (file.size() < 5 || file.left(3) != "AES" || file.at(3) != 2)
        return std::nullopt;
    qsizetype at = 5;
    for (;;) {
        if (at + 2 > file.size())
            return std::nullopt;
        const int length = (uchar(file[at]) << 8) | uchar(file[at + 1]);
        at += 2 + length;
        if (length == 0)
            break;
    }
    const QByteArray iv1 = file.mid(at, 16);
    const QByteArray wrapped = file.mid(at + 16, 48);
    const QByteArray mac1 = file.mid(at + 64, 32);
    const QByteArray key = referenceKey(iv1, password);
    if (hmac(key, wrapped) != mac1)
        return std::nullopt;
    const QByteArray ivAndKey = aes.cbcDecrypt(key, iv1, wrapped);
    const qsizetype dataStart = at + 96;
    const qsizetype dataLength = file.size() - dataStart - 33;
    if (dataLength < 0 || dataLength % 16)
        return std::nullopt;
    const QByteArray encrypted = file.mid(dataStart, dataLength);
    const int remainder = uchar(file[dataStart + dataLength]);
    if (hmac(ivAndKey.mid(16), encrypted) != file.right(32))
        return std::nullopt;
    QByteArray plain = aes.cbcDecrypt(ivAndKey.mid(16), ivAndKey.left(16), encrypted);
    if (remainder)
        plain.chop(16 - remainder);
    return plain;
}

// --- fixture -----------------------------------------------------------------

class AesCryptFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(aes.isLoaded());
        password = AppSettings::instance().backupFilePassword();
        ASSERT_FALSE(password.isEmpty()) << "no app_settings.json beside the test program";
        temporary = directories().temporaryPath();
        QDir(temporary).removeRecursively();
        temporary = directories().temporaryPath();
    }

    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = QDir(temporary).filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    static QByteArray read(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QStringList temporaryFiles() const { return QDir(temporary).entryList(QDir::Files | QDir::Hidden); }

    BlockCipher aes;
    QString password;
    QString temporary;
};

TEST_F(AesCryptFileTest, PasswordIsFiftyPrintableAsciiCharacters)
{
    ASSERT_EQ(password.size(), 50);
    for (const QChar c : password)
        EXPECT_TRUE(c.unicode() > 0x20 && c.unicode() < 0x7f) << int(c.unicode());
}

TEST_F(AesCryptFileTest, ReferenceReaderOpensProductionFiles)
{
    // Lengths around the block size: the size-modulo byte and the last block.
    for (const int length : {0, 1, 15, 16, 17, 4096 + 7}) {
        const QByteArray plain = randomBytes(length);
        const QString source = writeFile(QStringLiteral("archive.zip"), plain);
        const QString encrypted = FileUtil::encryptFile(source);
        EXPECT_EQ(encrypted, source + QStringLiteral(".velnor"));
        EXPECT_FALSE(QFileInfo::exists(source));
        const QByteArray file = read(encrypted);
        EXPECT_EQ(file.left(5), QByteArray("AES\x02\x00", 5));
        EXPECT_TRUE(file.contains(QByteArray("CREATED_BY") + '\0'));
        const std::optional<QByteArray> opened = referenceDecrypt(aes, file, password);
        ASSERT_TRUE(opened) << "length " << length;
        EXPECT_EQ(*opened, plain) << "length " << length;
        EXPECT_FALSE(referenceDecrypt(aes, file, password + QLatin1Char('x')));
    }
}

TEST_F(AesCryptFileTest, ProductionReaderOpensReferenceFiles)
{
    for (const int length : {0, 5, 16, 33, 1000}) {
        const QByteArray plain = randomBytes(length);
        const QString path = writeFile(QStringLiteral("reference.zip.velnor"), referenceEncrypt(aes, plain, password));
        const QString decrypted = FileUtil::decryptFile(path);
        EXPECT_TRUE(decrypted.endsWith(QStringLiteral(".tmp")));
        EXPECT_TRUE(decrypted.startsWith(temporary + QLatin1Char('/')));
        EXPECT_EQ(read(decrypted), plain) << "length " << length;
        const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
        EXPECT_FALSE(QFileInfo(decrypted).permissions() & others) << "the decrypted copy is private";
        EXPECT_TRUE(QFileInfo::exists(path)) << "the encrypted file stays";
        QFile::remove(decrypted);
    }
}

TEST_F(AesCryptFileTest, DamagedFilesFailWithoutLeavingOutput)
{
    const QByteArray good = referenceEncrypt(aes, randomBytes(100), password);
    QByteArray flipped = good;
    flipped[flipped.size() - 40] = char(flipped[flipped.size() - 40] ^ 0x01);
    QByteArray flippedKeyBlock = good;
    flippedKeyBlock[good.indexOf(QByteArray("\x00\x00", 2), 7) + 2 + 16 + 3] ^= 0x10;
    const struct
    {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"wrong password", referenceEncrypt(aes, randomBytes(100), QStringLiteral("another password"))},
        {"truncated by one byte", good.left(good.size() - 1)},
        {"flipped data byte", flipped},
        {"flipped wrapped key", flippedKeyBlock},
        {"another format", QByteArray("PK\x03\x04 not encrypted at all, long enough to pass the size test........"
                                      "................................................................")},
        {"empty", QByteArray()},
    };
    for (const auto &testCase : cases) {
        const QString path = writeFile(QStringLiteral("bad.zip.velnor"), testCase.bytes);
        const QStringList before = temporaryFiles();
        try {
            FileUtil::decryptFile(path);
            ADD_FAILURE() << testCase.name << " decrypted";
        } catch (const AppException &error) {
            EXPECT_EQ(error.message(), QStringLiteral("解密文件失败")) << testCase.name;
        }
        EXPECT_EQ(temporaryFiles(), before) << testCase.name << " left output behind";
    }
}

TEST_F(AesCryptFileTest, MissingSourceFailsToEncrypt)
{
    try {
        FileUtil::encryptFile(QDir(temporary).filePath(QStringLiteral("missing.zip")));
        FAIL() << "encrypted a missing file";
    } catch (const AppException &error) {
        EXPECT_EQ(error.message(), QStringLiteral("加密文件失败"));
    }
    EXPECT_FALSE(QFileInfo::exists(QDir(temporary).filePath(QStringLiteral("missing.zip.velnor"))));
}

TEST_F(AesCryptFileTest, DecryptedNonZipPayloadFailsToUnzip)
{
    const QString path
        = writeFile(QStringLiteral("plain.zip.velnor"), referenceEncrypt(aes, "this is no archive", password));
    const QString decrypted = FileUtil::decryptFile(path);
    const QStringList before = temporaryFiles();
    try {
        FileUtil::unzipFile(decrypted);
        FAIL() << "unzipped a text";
    } catch (const AppException &error) {
        EXPECT_EQ(error.message(), QStringLiteral("解压文件失败"));
    }
    EXPECT_EQ(temporaryFiles(), before);
    EXPECT_TRUE(QFileInfo::exists(decrypted)) << "the archive stays after a failure";
}

TEST_F(AesCryptFileTest, EveryFileGetsFreshVectors)
{
    const QByteArray plain = randomBytes(64);
    const QByteArray first = AesCryptFile::encrypt(plain, password);
    const QByteArray second = AesCryptFile::encrypt(plain, password);
    EXPECT_NE(first, second);
    EXPECT_EQ(AesCryptFile::decrypt(second, password), plain);
}

} // namespace
