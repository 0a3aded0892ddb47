/*
 * Encrypts bytes into a password-protected file image and decrypts such an image again. The
 * password and the first IV give a wrapping key, which protects a second IV and a random data key;
 * those two encrypt the contents. Both ciphertexts carry an HMAC under the key that encrypted
 * them, and reading checks it before decrypting. A BlockCipher must report isLoaded before its
 * other methods are called.
 */
#pragma once

// A second implementation of AES Crypt version 2 written from the format's
// description, to read and write backup files independently of the
// application's own. Only the block cipher comes from libcrypto (resolved at
// run time); the layout, the key derivation, the key wrapping and both HMACs
// are this file's own.

#include <QByteArray>
#include <QCryptographicHash>
#include <QLibrary>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QString>

#include <optional>

namespace reference_aes {

class BlockCipher
{
public:
    // The first resolve loads the library, major version 3. A library or symbol that is not found
    // leaves its pointer null, which isLoaded reports.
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
        // With padding on, a decrypting update would hold the block back for a final call that is
        // not made here; off, 16 bytes in give 16 bytes out.
        padding_(context, 0);
        QByteArray output(16, '\0');
        int written = 0;
        update_(context, reinterpret_cast<unsigned char *>(output.data()), &written,
                reinterpret_cast<const unsigned char *>(input.constData()), 16);
        freeContext_(context);
        return output;
    }

    // The plain text must be a multiple of 16 bytes, since each block is read in full. The IV is a
    // copy that then holds the latest cipher block, to be mixed into the next one.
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
            // The next block is chained to the cipher bytes, not to the decrypted ones.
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

// Writes each UTF-16 code unit low byte first whatever the host's byte order, with no mark or
// terminator: "A" becomes 41 00.
inline QByteArray utf16le(const QString &password)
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
inline QByteArray referenceKey(const QByteArray &iv, const QString &password)
{
    QByteArray digest = iv + QByteArray(16, '\0');
    const QByteArray secret = utf16le(password);
    for (int i = 0; i < 8192; ++i)
        digest = QCryptographicHash::hash(digest + secret, QCryptographicHash::Sha256);
    return digest;
}

inline QByteArray hmac(const QByteArray &key, const QByteArray &data)
{
    // Qt takes the message first and the key second, the reverse of this function's order.
    return QMessageAuthenticationCode::hash(data, key, QCryptographicHash::Sha256);
}

inline QByteArray randomBytes(int count)
{
    QByteArray bytes(count, '\0');
    for (char &byte : bytes)
        byte = char(QRandomGenerator::global()->bounded(256));
    return bytes;
}

inline QByteArray referenceEncrypt(const BlockCipher &aes, const QByteArray &plain, const QString &password)
{
    const QByteArray iv1 = randomBytes(16);
    const QByteArray iv2 = randomBytes(16);
    const QByteArray dataKey = randomBytes(32);
    const QByteArray key = referenceKey(iv1, password);
    QByteArray file("AES\x02\x00", 5);
    const QByteArray extension = QByteArray("CREATED_BY") + '\0' + "reference test writer";
    // High byte of the big-endian length: the extension has 10 + 1 + 21 = 32 bytes, so it is 0.
    file.append(char(0));
    file.append(char(extension.size()));
    file.append(extension);
    // A zero length ends the extensions; the reader's loop stops on it.
    file.append("\x00\x00", 2);
    file.append(iv1);
    // 16 bytes of IV and 32 of key make three whole blocks, so no padding is needed.
    const QByteArray wrapped = aes.cbcEncrypt(key, iv1, iv2 + dataKey);
    file.append(wrapped);
    file.append(hmac(key, wrapped));
    QByteArray padded = plain;
    // For 20 bytes the remainder is 4 and 12 zeros follow, giving 32. A multiple of 16, empty
    // input included, stores 0 and gains nothing.
    const int remainder = int(plain.size() % 16);
    if (remainder)
        padded.append(QByteArray(16 - remainder, '\0')); // padding content is not part of the format
    const QByteArray encrypted = aes.cbcEncrypt(dataKey, iv2, padded);
    file.append(encrypted);
    file.append(char(remainder));
    file.append(hmac(dataKey, encrypted));
    return file;
}

inline std::optional<QByteArray> referenceDecrypt(const BlockCipher &aes, const QByteArray &file,
                                                  const QString &password)
{
    if (file.size() < 5 || file.left(3) != "AES" || file.at(3) != 2)
        return std::nullopt;
    qsizetype at = 5;
    for (;;) {
        // Also ends the walk when an extension's length runs past the end of the file.
        if (at + 2 > file.size())
            return std::nullopt;
        const int length = (uchar(file[at]) << 8) | uchar(file[at + 1]);
        at += 2 + length;
        if (length == 0)
            break;
    }
    // For a file from referenceEncrypt, at is 5 + 34 + 2 = 41 here. In a file cut short, mid
    // returns fewer bytes and the HMAC comparison below fails.
    const QByteArray iv1 = file.mid(at, 16);
    const QByteArray wrapped = file.mid(at + 16, 48);
    const QByteArray mac1 = file.mid(at + 64, 32);
    const QByteArray key = referenceKey(iv1, password);
    // A wrong password derives another key and is noticed here, before anything is decrypted.
    if (hmac(key, wrapped) != mac1)
        return std::nullopt;
    const QByteArray ivAndKey = aes.cbcDecrypt(key, iv1, wrapped);
    // IV, wrapped keys and HMAC take 16 + 48 + 32 = 96 bytes; after the data come one remainder
    // byte and a 32-byte HMAC, the 33 below.
    const qsizetype dataStart = at + 96;
    const qsizetype dataLength = file.size() - dataStart - 33;
    if (dataLength < 0 || dataLength % 16)
        return std::nullopt;
    const QByteArray encrypted = file.mid(dataStart, dataLength);
    const int remainder = uchar(file[dataStart + dataLength]);
    if (hmac(ivAndKey.mid(16), encrypted) != file.right(32))
        return std::nullopt;
    QByteArray plain = aes.cbcDecrypt(ivAndKey.mid(16), ivAndKey.left(16), encrypted);
    // A remainder of 4 drops the 12 padding bytes; 0 means the last block is full and nothing is
    // dropped.
    if (remainder)
        plain.chop(16 - remainder);
    return plain;
}

// Decrypts with a cipher of its own; none for anything that is not a valid
// file for this password.
inline std::optional<QByteArray> referenceDecrypt(const QByteArray &file, const QString &password)
{
    const BlockCipher aes;
    if (!aes.isLoaded())
        return std::nullopt;
    return referenceDecrypt(aes, file, password);
}

} // namespace reference_aes
