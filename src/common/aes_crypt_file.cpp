#include "common/aes_crypt_file.h"

#include "common/errors.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <memory>

namespace {

constexpr int kBlock = 16;
constexpr int kKeyLength = 32;
constexpr int kHmacLength = 32;
constexpr int kDerivationRounds = 8192;
// Header (5) + extension terminator (2) + IV1 + wrapped IV2/key + HMAC1 +
// size-modulo byte + HMAC2: the least a well-formed file holds.
constexpr int kMinimumSize = 5 + 2 + kBlock + 48 + kHmacLength + 1 + kHmacLength;

struct CipherContextDeleter
{
    void operator()(EVP_CIPHER_CTX *context) const { EVP_CIPHER_CTX_free(context); }
};

// Wipes key material when it goes out of scope.
struct SecretBytes
{
    unsigned char bytes[kKeyLength] = {};
    ~SecretBytes() { OPENSSL_cleanse(bytes, sizeof bytes); }
};

QByteArray passwordBytes(const QString &password)
{
    QByteArray bytes;
    bytes.reserve(password.size() * 2);
    for (const QChar character : password) {
        bytes.append(char(character.unicode() & 0xff));
        bytes.append(char(character.unicode() >> 8));
    }
    return bytes;
}

void deriveKey(const unsigned char *iv, const QByteArray &password, unsigned char *key)
{
    unsigned char digest[kKeyLength] = {};
    std::copy(iv, iv + kBlock, digest);
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    for (int round = 0; round < kDerivationRounds; ++round) {
        unsigned int length = 0;
        if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1
            || EVP_DigestUpdate(context.get(), digest, sizeof digest) != 1
            || EVP_DigestUpdate(context.get(), password.constData(), size_t(password.size())) != 1
            || EVP_DigestFinal_ex(context.get(), digest, &length) != 1)
            throw FormatError(QStringLiteral("key derivation failed"));
    }
    std::copy(digest, digest + kKeyLength, key);
    OPENSSL_cleanse(digest, sizeof digest);
}

// CBC without padding; `length` is a multiple of the block size.
QByteArray cbc(bool encrypting, const unsigned char *key, const unsigned char *iv, const char *data, qsizetype length)
{
    std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter> context(EVP_CIPHER_CTX_new());
    if (!context
        || EVP_CipherInit_ex(context.get(), EVP_aes_256_cbc(), nullptr, key, iv, encrypting ? 1 : 0) != 1
        || EVP_CIPHER_CTX_set_padding(context.get(), 0) != 1)
        throw FormatError(QStringLiteral("cipher set-up failed"));
    QByteArray out(length, Qt::Uninitialized);
    auto *output = reinterpret_cast<unsigned char *>(out.data());
    const auto *input = reinterpret_cast<const unsigned char *>(data);
    // EVP counts in int; feed large files in slices.
    constexpr qsizetype kSlice = 1 << 30;
    qsizetype done = 0;
    while (done < length) {
        const int slice = int(std::min(kSlice, length - done));
        int written = 0;
        if (EVP_CipherUpdate(context.get(), output + done, &written, input + done, slice) != 1 || written != slice)
            throw FormatError(QStringLiteral("cipher failed"));
        done += slice;
    }
    int tail = 0;
    if (EVP_CipherFinal_ex(context.get(), output + done, &tail) != 1 || tail != 0)
        throw FormatError(QStringLiteral("cipher failed"));
    return out;
}

QByteArray hmacSha256(const unsigned char *key, const char *data, qsizetype length)
{
    QByteArray mac(kHmacLength, Qt::Uninitialized);
    unsigned int macLength = 0;
    if (!HMAC(EVP_sha256(), key, kKeyLength, reinterpret_cast<const unsigned char *>(data), size_t(length),
              reinterpret_cast<unsigned char *>(mac.data()), &macLength)
        || macLength != kHmacLength)
        throw FormatError(QStringLiteral("HMAC failed"));
    return mac;
}

void appendExtension(QByteArray &file, const QByteArray &content)
{
    file.append(char(content.size() >> 8));
    file.append(char(content.size() & 0xff));
    file.append(content);
}

bool sameMac(const QByteArray &expected, const char *actual)
{
    return CRYPTO_memcmp(expected.constData(), actual, kHmacLength) == 0;
}

} // namespace

QByteArray AesCryptFile::encrypt(const QByteArray &plain, const QString &password)
{
    const QByteArray passwordUtf16 = passwordBytes(password);
    unsigned char iv1[kBlock];
    unsigned char ivAndKey[kBlock + kKeyLength];
    if (RAND_bytes(iv1, sizeof iv1) != 1 || RAND_bytes(ivAndKey, sizeof ivAndKey) != 1)
        throw FormatError(QStringLiteral("no random bytes"));
    const unsigned char *iv2 = ivAndKey;
    SecretBytes dataKey;
    std::copy(ivAndKey + kBlock, ivAndKey + sizeof ivAndKey, dataKey.bytes);
    SecretBytes passwordKey;
    deriveKey(iv1, passwordUtf16, passwordKey.bytes);

    QByteArray file;
    file.reserve(plain.size() + 512);
    file.append("AES", 3);
    file.append(char(2));
    file.append(char(0));
    appendExtension(file, QByteArray("CREATED_BY") + '\0' + kCreatedBy);
    // The customary empty extension that lets a later tool add one in place.
    appendExtension(file, QByteArray(128, '\0'));
    appendExtension(file, QByteArray());
    file.append(reinterpret_cast<const char *>(iv1), kBlock);

    const QByteArray wrapped
        = cbc(true, passwordKey.bytes, iv1, reinterpret_cast<const char *>(ivAndKey), sizeof ivAndKey);
    OPENSSL_cleanse(ivAndKey + kBlock, kKeyLength);
    file.append(wrapped);
    file.append(hmacSha256(passwordKey.bytes, wrapped.constData(), wrapped.size()));

    const qsizetype fullLength = plain.size() - plain.size() % kBlock;
    QByteArray encrypted = cbc(true, dataKey.bytes, iv2, plain.constData(), fullLength);
    const int remainder = int(plain.size() % kBlock);
    if (remainder > 0) {
        // Version 2 fills the last block and records how much of it is data.
        QByteArray last = plain.right(remainder);
        last.append(QByteArray(kBlock - remainder, char(kBlock - remainder)));
        const auto *chain = encrypted.isEmpty() ? iv2
                                                : reinterpret_cast<const unsigned char *>(encrypted.constData())
                + encrypted.size() - kBlock;
        encrypted.append(cbc(true, dataKey.bytes, chain, last.constData(), kBlock));
    }
    file.append(encrypted);
    file.append(char(remainder));
    file.append(hmacSha256(dataKey.bytes, encrypted.constData(), encrypted.size()));
    return file;
}

QByteArray AesCryptFile::decrypt(const QByteArray &file, const QString &password)
{
    if (file.size() < kMinimumSize || !file.startsWith("AES"))
        throw FormatError(QStringLiteral("not an AES Crypt file"));
    if (file.at(3) != 2)
        throw FormatError(QStringLiteral("unsupported AES Crypt version"));
    qsizetype position = 5;
    for (;;) {
        if (position + 2 > file.size())
            throw FormatError(QStringLiteral("truncated extensions"));
        const int length = (uchar(file.at(position)) << 8) | uchar(file.at(position + 1));
        position += 2 + length;
        if (length == 0)
            break;
    }
    const qsizetype dataStart = position + kBlock + 48 + kHmacLength;
    const qsizetype dataLength = file.size() - dataStart - 1 - kHmacLength;
    if (dataLength < 0 || dataLength % kBlock != 0)
        throw FormatError(QStringLiteral("truncated AES Crypt file"));

    const auto *iv1 = reinterpret_cast<const unsigned char *>(file.constData() + position);
    SecretBytes passwordKey;
    deriveKey(iv1, passwordBytes(password), passwordKey.bytes);
    const char *wrapped = file.constData() + position + kBlock;
    if (!sameMac(hmacSha256(passwordKey.bytes, wrapped, 48), wrapped + 48))
        throw FormatError(QStringLiteral("wrong password or damaged file"));
    QByteArray ivAndKey = cbc(false, passwordKey.bytes, iv1, wrapped, 48);
    unsigned char iv2[kBlock];
    std::copy(ivAndKey.constData(), ivAndKey.constData() + kBlock, reinterpret_cast<char *>(iv2));
    SecretBytes dataKey;
    std::copy(ivAndKey.constData() + kBlock, ivAndKey.constData() + 48, reinterpret_cast<char *>(dataKey.bytes));
    OPENSSL_cleanse(ivAndKey.data(), size_t(ivAndKey.size()));

    const char *data = file.constData() + dataStart;
    const int remainder = uchar(file.at(dataStart + dataLength));
    if (!sameMac(hmacSha256(dataKey.bytes, data, dataLength), data + dataLength + 1))
        throw FormatError(QStringLiteral("damaged AES Crypt file"));
    if (remainder >= kBlock || (dataLength == 0 && remainder != 0))
        throw FormatError(QStringLiteral("damaged AES Crypt file"));
    QByteArray plain = cbc(false, dataKey.bytes, iv2, data, dataLength);
    if (remainder > 0)
        plain.chop(kBlock - remainder);
    return plain;
}
