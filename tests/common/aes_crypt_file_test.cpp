// The backup-file format checked against the second implementation of AES
// Crypt version 2 in support/reference_aes_crypt.h.
#include "common/aes_crypt_file.h"
#include "common/app_settings.h"
#include "common/errors.h"
#include "common/file_util.h"
#include "common/file_util_fixture.h"
#include "platform/standard_directories.h"

#include "support/reference_aes_crypt.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

using namespace reference_aes;

// --- fixture -----------------------------------------------------------------

class AesCryptFileTest : public ::testing::Test
{
protected:
    // A fatal assertion here keeps the test body from running, so no test works without the cipher
    // library or with an empty password. The temporary folder is emptied first because several
    // tests compare its listing before and after a call, and leftovers would blur that.
    void SetUp() override
    {
        ASSERT_TRUE(aes.isLoaded());
        password = AppSettings::instance().backupFilePassword();
        ASSERT_FALSE(password.isEmpty()) << "no app_settings.json beside the test program";
        temporary = directories().temporaryPath();
        QDir(temporary).removeRecursively();
        temporary = directories().temporaryPath();
    }

    // Hidden files are included so that output under a dotted name is noticed too. Subfolders are
    // neither listed nor searched.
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

// Encrypts with the production code and decrypts with the reference, so an error made alike in
// both production directions cannot cancel itself out. The lengths give every kind of ending: 0
// and 16 leave no remainder, 15 and 17 sit on either side of a block, and 4103 is 256 blocks plus
// 7 bytes.
TEST_F(AesCryptFileTest, ReferenceReaderOpensProductionFiles)
{
    // Lengths around the block size: the size-modulo byte and the last block.
    for (const int length : {0, 1, 15, 16, 17, 4096 + 7}) {
        const QByteArray plain = randomBytes(length);
        const QString source = writeTestFile(QDir(temporary).filePath(QStringLiteral("archive.zip")), plain);
        const QString encrypted = FileUtil::encryptFile(source);
        EXPECT_EQ(encrypted, source + QStringLiteral(".velnor"));
        // Encrypting replaces the source: only the file with the added suffix remains.
        EXPECT_FALSE(QFileInfo::exists(source));
        const QByteArray file = readTestFile(encrypted);
        // The explicit length 5 matters, as the last header byte is a NUL at which a plain C
        // string would end.
        EXPECT_EQ(file.left(5), QByteArray("AES\x02\x00", 5));
        EXPECT_TRUE(file.contains(QByteArray("CREATED_BY") + '\0'));
        const std::optional<QByteArray> opened = referenceDecrypt(aes, file, password);
        // Fatal, because the next line dereferences the optional.
        ASSERT_TRUE(opened) << "length " << length;
        EXPECT_EQ(*opened, plain) << "length " << length;
        EXPECT_FALSE(referenceDecrypt(aes, file, password + QLatin1Char('x')));
    }
}

// The reverse direction: the reference writes and the production code reads. Unlike encryptFile,
// decryptFile keeps its source and puts the result in the temporary folder under a name ending in
// .tmp.
TEST_F(AesCryptFileTest, ProductionReaderOpensReferenceFiles)
{
    for (const int length : {0, 5, 16, 33, 1000}) {
        const QByteArray plain = randomBytes(length);
        const QString path = writeTestFile(QDir(temporary).filePath(QStringLiteral("reference.zip.velnor")),
                                           referenceEncrypt(aes, plain, password));
        const QString decrypted = FileUtil::decryptFile(path);
        EXPECT_TRUE(decrypted.endsWith(QStringLiteral(".tmp")));
        EXPECT_TRUE(decrypted.startsWith(temporary + QLatin1Char('/')));
        EXPECT_EQ(readTestFile(decrypted), plain) << "length " << length;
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
    // By the format a file ends with one size-modulo byte and a 32-byte HMAC, 33 bytes in all. The
    // 40th byte from the end therefore lies in the last ciphertext block, and the file's length
    // stays correct.
    flipped[flipped.size() - 40] = char(flipped[flipped.size() - 40] ^ 0x01);
    QByteArray flippedKeyBlock = good;
    // The search starts at 7, past the 5-byte header and the first 2-byte extension length, to
    // find the zero length that closes the extensions. Adding 2 skips that length, 16 skips the
    // initialization vector, and 3 lands inside the encrypted key block.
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
        {"another format",
         QByteArray("PK\x03\x04 not encrypted at all, long enough to pass the size test........"
                    "................................................................")},
        {"empty", QByteArray()},
    };
    for (const auto &testCase : cases) {
        const QString path = writeTestFile(QDir(temporary).filePath(QStringLiteral("bad.zip.velnor")), testCase.bytes);
        // Taken after the damaged input is written, so the later comparison shows both that no
        // partial output remains and that the input is still there.
        const QStringList before = temporaryFiles();
        try {
            FileUtil::decryptFile(path);
            // Not fatal, so the remaining cases still run. All cases expect the same message,
            // whatever the cause of the failure.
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
        // FAIL returns from the test at once, so the check after the try block runs only when the
        // exception was caught.
        FAIL() << "encrypted a missing file";
    } catch (const AppException &error) {
        EXPECT_EQ(error.message(), QStringLiteral("加密文件失败"));
    }
    EXPECT_FALSE(QFileInfo::exists(QDir(temporary).filePath(QStringLiteral("missing.zip.velnor"))));
}

// decryptFile does not look at what it decrypts, so a text passes through it, and the failure
// comes only from unzipFile.
TEST_F(AesCryptFileTest, DecryptedNonZipPayloadFailsToUnzip)
{
    const QString path = writeTestFile(QDir(temporary).filePath(QStringLiteral("plain.zip.velnor")),
                                       referenceEncrypt(aes, "this is no archive", password));
    const QString decrypted = FileUtil::decryptFile(path);
    // The listing already holds the encrypted file and its decrypted copy, so equality afterwards
    // means that unzipping added and removed nothing.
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

// Same text and same password, yet the bytes must differ, since each call draws new random values.
// Decrypting the second result shows that these values travel inside the file.
TEST_F(AesCryptFileTest, EveryFileGetsFreshVectors)
{
    const QByteArray plain = randomBytes(64);
    const QByteArray first = AesCryptFile::encrypt(plain, password);
    const QByteArray second = AesCryptFile::encrypt(plain, password);
    EXPECT_NE(first, second);
    EXPECT_EQ(AesCryptFile::decrypt(second, password), plain);
}

} // namespace
