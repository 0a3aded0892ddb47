/*
 * Writes and reads AES Crypt version 2 files. A key derived from the password and IV1 encrypts a
 * random IV2 and data key; the data key then encrypts the content with AES-256-CBC, and each of
 * the two parts carries an HMAC over its ciphertext. Writer sends the header to its sink on
 * construction, blocks during write and the trailer in finish. Reader checks the header and
 * password on construction, after which readAt serves ranges and readAll streams the content and
 * verifies its HMAC. Failures are thrown as FormatError.
 */
#include "common/aes_crypt_file.h"

#include "common/errors.h"

#include <QBuffer>
#include <QIODevice>

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/params.h>
#include <openssl/rand.h>

#include <algorithm>
#include <optional>

namespace {

constexpr int kBlock = 16;
constexpr int kKeyLength = 32;
constexpr int kHmacLength = 32;
// IV2 followed by the data key, 16 + 32 = 48 bytes: three whole blocks, so they encrypt without
// padding.
constexpr int kWrappedLength = kBlock + kKeyLength;
constexpr int kDerivationRounds = 8192;
// Header (5) + extension terminator (2) + IV1 + wrapped IV2/key + HMAC1 +
// size-modulo byte + HMAC2: the least a well-formed file holds.
constexpr int kMinimumSize = 5 + 2 + kBlock + kWrappedLength + kHmacLength + 1 + kHmacLength;
// write and readAll pass whole pieces to Cbc, which cannot take part of a block.
static_assert(AesCryptFile::kPieceSize % kBlock == 0);

struct CipherContextDeleter
{
    void operator()(EVP_CIPHER_CTX *context) const { EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter>;

struct MacContextDeleter
{
    void operator()(EVP_MAC_CTX *context) const { EVP_MAC_CTX_free(context); }
};

// Wipes key material when it goes out of scope.
struct SecretBytes
{
    unsigned char bytes[kKeyLength] = {};
    ~SecretBytes() { OPENSSL_cleanse(bytes, sizeof bytes); }
};

// UTF-16 with the low byte first whatever the host's byte order, without mark or terminator: "A1"
// gives 41 00 31 00. Another encoding would derive another key and lock existing files.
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

// Starts from IV1 followed by 16 zero bytes, then 8192 times replaces the digest with the SHA-256
// of digest and password. The order and the number of rounds belong to the file format; changing
// either makes existing files unreadable.
void deriveKey(const unsigned char *iv, const QByteArray &password, unsigned char *key)
{
    unsigned char digest[kKeyLength] = {};
    std::copy(iv, iv + kBlock, digest);
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    for (int round = 0; round < kDerivationRounds; ++round) {
        unsigned int length = 0;
        // The digest is both input and output: the update has taken it in before the final call
        // overwrites it.
        if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1
            || EVP_DigestUpdate(context.get(), digest, sizeof digest) != 1
            || EVP_DigestUpdate(context.get(), password.constData(), size_t(password.size())) != 1
            || EVP_DigestFinal_ex(context.get(), digest, &length) != 1)
            throw FormatError(QStringLiteral("key derivation failed"));
    }
    std::copy(digest, digest + kKeyLength, key);
    OPENSSL_cleanse(digest, sizeof digest);
}

// CBC without padding, continued across calls; every length is a multiple
// of the block size.
class Cbc
{
public:
    Cbc(bool encrypting, const unsigned char *key, const unsigned char *iv)
        : context_(EVP_CIPHER_CTX_new())
    {
        // With padding left on, decryption would hold back the last block and encryption would
        // append one, so output would no longer match input in length.
        if (!context_ || EVP_CipherInit_ex(context_.get(), EVP_aes_256_cbc(), nullptr, key, iv, encrypting ? 1 : 0) != 1
            || EVP_CIPHER_CTX_set_padding(context_.get(), 0) != 1)
            throw FormatError(QStringLiteral("cipher set-up failed"));
    }

    void run(const char *input, char *output, qint64 length)
    {
        // EVP counts in int; pieces are far below that, whole buffers may not be.
        constexpr qint64 kSlice = qint64(1) << 30;
        for (qint64 done = 0; done < length;) {
            const int slice = int(std::min(kSlice, length - done));
            int written = 0;
            // Slices are multiples of 16, as 2^30 is, so each comes back in full; a different
            // count means a caller passed a partial block.
            if (EVP_CipherUpdate(context_.get(), reinterpret_cast<unsigned char *>(output + done), &written,
                                 reinterpret_cast<const unsigned char *>(input + done), slice)
                    != 1
                || written != slice)
                throw FormatError(QStringLiteral("cipher failed"));
            done += slice;
        }
    }

    QByteArray run(const char *input, qint64 length)
    {
        QByteArray out(length, Qt::Uninitialized);
        run(input, out.data(), length);
        return out;
    }

private:
    CipherContext context_;
};

// HMAC-SHA256 built up in steps: add takes the bytes in file order, and result ends the
// computation, so it is called once per object.
class Hmac
{
public:
    explicit Hmac(const unsigned char *key)
    {
        EVP_MAC *mac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
        if (mac)
            context_.reset(EVP_MAC_CTX_new(mac));
        // The context holds its own reference to the algorithm, so the fetched one can go. Freeing
        // null does nothing, and a failed fetch shows up as the missing context below.
        EVP_MAC_free(mac);
        char digest[] = "SHA256";
        const OSSL_PARAM parameters[]
            = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0), OSSL_PARAM_construct_end()};
        if (!context_ || EVP_MAC_init(context_.get(), key, kKeyLength, parameters) != 1)
            throw FormatError(QStringLiteral("HMAC set-up failed"));
    }

    void add(const char *data, qint64 length)
    {
        if (length > 0
            && EVP_MAC_update(context_.get(), reinterpret_cast<const unsigned char *>(data), size_t(length)) != 1)
            throw FormatError(QStringLiteral("HMAC failed"));
    }

    QByteArray result()
    {
        QByteArray mac(kHmacLength, Qt::Uninitialized);
        size_t length = 0;
        if (EVP_MAC_final(context_.get(), reinterpret_cast<unsigned char *>(mac.data()), &length, kHmacLength) != 1
            || length != kHmacLength)
            throw FormatError(QStringLiteral("HMAC failed"));
        return mac;
    }

private:
    std::unique_ptr<EVP_MAC_CTX, MacContextDeleter> context_;
};

// Two length bytes, high byte first, then the content: 128 zero bytes are preceded by 00 80, and
// empty content gives 00 00, which ends the list. The content must stay below 65536 bytes to fit
// the length.
QByteArray extension(const QByteArray &content)
{
    QByteArray bytes;
    bytes.append(char(content.size() >> 8));
    bytes.append(char(content.size() & 0xff));
    bytes.append(content);
    return bytes;
}

bool sameMac(const QByteArray &expected, const QByteArray &actual)
{
    // The size comes first because the comparison reads 32 bytes from both sides. CRYPTO_memcmp
    // takes the same time wherever the first difference lies.
    return actual.size() == kHmacLength && CRYPTO_memcmp(expected.constData(), actual.constData(), kHmacLength) == 0;
}

} // namespace

// --- writing -------------------------------------------------------------------

struct AesCryptFile::Writer::State
{
    AesCryptFile::Sink sink;
    SecretBytes dataKey;
    // Empty until the constructor has drawn the data key, since both need it to be built.
    std::optional<Cbc> cipher;
    std::optional<Hmac> mac;
    // Fewer than a block's bytes waiting for the rest of their block.
    QByteArray pending;
    // Output buffer kept between calls so that its memory is reused.
    QByteArray encrypted;
    qint64 total = 0;
    bool finished = false;

    // Encrypts, then authenticates the ciphertext, then hands it on; the reader computes its HMAC
    // over the same bytes in the same order. The length must be a multiple of 16.
    void emitBlocks(const char *data, qint64 length)
    {
        encrypted.resize(length);
        cipher->run(data, encrypted.data(), length);
        mac->add(encrypted.constData(), length);
        sink(encrypted.constData(), length);
    }
};

AesCryptFile::Writer::Writer(const QString &password, Sink sink)
    : state_(std::make_unique<State>())
{
    state_->sink = std::move(sink);
    unsigned char iv1[kBlock];
    unsigned char ivAndKey[kWrappedLength];
    if (RAND_bytes(iv1, sizeof iv1) != 1 || RAND_bytes(ivAndKey, sizeof ivAndKey) != 1)
        throw FormatError(QStringLiteral("no random bytes"));
    // Bytes 0 to 15 are IV2, bytes 16 to 47 the data key.
    std::copy(ivAndKey + kBlock, ivAndKey + sizeof ivAndKey, state_->dataKey.bytes);
    SecretBytes passwordKey;
    deriveKey(iv1, passwordBytes(password), passwordKey.bytes);

    // The size is given because the header ends in a zero byte, which a plain string constructor
    // would drop. The byte after "AES" is the version the reader tests.
    QByteArray header("AES\x02\x00", 5);
    header.append(extension(QByteArray("CREATED_BY") + '\0' + kCreatedBy));
    // The customary empty extension that lets a later tool add one in place.
    header.append(extension(QByteArray(128, '\0')));
    header.append(extension(QByteArray()));
    header.append(reinterpret_cast<const char *>(iv1), kBlock);
    const QByteArray wrapped
        = Cbc(true, passwordKey.bytes, iv1).run(reinterpret_cast<const char *>(ivAndKey), kWrappedLength);
    // Keyed by the password, not the data key, so a reader can reject a wrong password before it
    // decrypts anything.
    Hmac keyMac(passwordKey.bytes);
    keyMac.add(wrapped.constData(), wrapped.size());
    header.append(wrapped);
    header.append(keyMac.result());

    // Must come before the wipe, as IV2 is read from the same array; the cipher context keeps its
    // own copy.
    state_->cipher.emplace(true, state_->dataKey.bytes, ivAndKey);
    OPENSSL_cleanse(ivAndKey, sizeof ivAndKey);
    state_->mac.emplace(state_->dataKey.bytes);
    state_->encrypted.reserve(kPieceSize);
    state_->sink(header.constData(), header.size());
}

AesCryptFile::Writer::~Writer() = default;

// Takes pieces of any size and emits whole blocks. With 5 bytes pending and 40 arriving, 11
// complete a block, 16 more go out directly and 13 wait.
void AesCryptFile::Writer::write(const char *data, qint64 size)
{
    State &state = *state_;
    state.total += size;
    if (!state.pending.isEmpty()) {
        const qint64 taken = std::min<qint64>(kBlock - state.pending.size(), size);
        state.pending.append(data, taken);
        data += taken;
        size -= taken;
        if (state.pending.size() < kBlock)
            return;
        state.emitBlocks(state.pending.constData(), kBlock);
        state.pending.clear();
    }
    while (size >= kBlock) {
        // The largest run of whole blocks, capped at one piece so the buffer stays small.
        const qint64 slice = std::min(kPieceSize, size - size % kBlock);
        state.emitBlocks(data, slice);
        data += slice;
        size -= slice;
    }
    // Fewer than 16 bytes are left here, and pending is empty whenever the loop was reached.
    state.pending.append(data, size);
}

// Has to be called after the last write: the destructor emits nothing, and without the trailer a
// file cannot be read. A second call does nothing.
void AesCryptFile::Writer::finish()
{
    State &state = *state_;
    if (state.finished)
        return;
    state.finished = true;
    // Equals the number of pending bytes. After 45 bytes it is 13, and three bytes of value 3 fill
    // the block; after 48 it is 0 and no block is added.
    const int remainder = int(state.total % kBlock);
    if (remainder > 0) {
        // Version 2 fills the last block and records how much of it is data.
        QByteArray last = state.pending;
        last.append(QByteArray(kBlock - remainder, char(kBlock - remainder)));
        state.emitBlocks(last.constData(), kBlock);
        state.pending.clear();
    }
    QByteArray tail(1, char(remainder));
    tail.append(state.mac->result());
    state.sink(tail.constData(), tail.size());
}

// --- reading -------------------------------------------------------------------

struct AesCryptFile::Reader::State
{
    // Borrowed, not owned: the device must outlive the reader and be seekable.
    QIODevice *file = nullptr;
    qint64 dataStart = 0;
    qint64 dataLength = 0;
    int remainder = 0;
    unsigned char iv2[kBlock] = {};
    SecretBytes dataKey;
    QByteArray expectedMac;

    QByteArray readExactly(qint64 position, qint64 length)
    {
        if (!file->seek(position))
            throw FormatError(QStringLiteral("truncated AES Crypt file"));
        const QByteArray bytes = file->read(length);
        if (bytes.size() != length)
            throw FormatError(QStringLiteral("truncated AES Crypt file"));
        return bytes;
    }
};

AesCryptFile::Reader::Reader(QIODevice &file, const QString &password)
    : state_(std::make_unique<State>())
{
    State &state = *state_;
    state.file = &file;
    const qint64 size = file.size();
    if (size < kMinimumSize)
        throw FormatError(QStringLiteral("not an AES Crypt file"));
    const QByteArray header = state.readExactly(0, 5);
    if (!header.startsWith("AES"))
        throw FormatError(QStringLiteral("not an AES Crypt file"));
    if (header.at(3) != 2)
        throw FormatError(QStringLiteral("unsupported AES Crypt version"));
    qint64 position = 5;
    // Each pass skips a length and its content, 2 + 128 bytes for 00 80. A zero length ends the
    // list and leaves position at IV1.
    for (;;) {
        const QByteArray lengthBytes = state.readExactly(position, 2);
        const int length = (uchar(lengthBytes.at(0)) << 8) | uchar(lengthBytes.at(1));
        position += 2 + length;
        if (length == 0)
            break;
        if (position > size)
            throw FormatError(QStringLiteral("truncated extensions"));
    }
    state.dataStart = position + kBlock + kWrappedLength + kHmacLength;
    // What remains between the header and the 33-byte trailer. For the smallest file, 136 bytes
    // with position 7, dataStart is 103 and dataLength 136 - 103 - 33 = 0, an empty content.
    state.dataLength = size - state.dataStart - 1 - kHmacLength;
    if (state.dataLength < 0 || state.dataLength % kBlock != 0)
        throw FormatError(QStringLiteral("truncated AES Crypt file"));

    const QByteArray keyPart = state.readExactly(position, kBlock + kWrappedLength + kHmacLength);
    const auto *iv1 = reinterpret_cast<const unsigned char *>(keyPart.constData());
    const char *wrapped = keyPart.constData() + kBlock;
    SecretBytes passwordKey;
    deriveKey(iv1, passwordBytes(password), passwordKey.bytes);
    Hmac keyMac(passwordKey.bytes);
    keyMac.add(wrapped, kWrappedLength);
    // Checked before unwrapping, so a wrong key never yields a garbage data key. A wrong password
    // and a changed header look the same here.
    if (!sameMac(keyMac.result(), keyPart.mid(kBlock + kWrappedLength)))
        throw FormatError(QStringLiteral("wrong password or damaged file"));
    QByteArray ivAndKey = Cbc(false, passwordKey.bytes, iv1).run(wrapped, kWrappedLength);
    std::copy(ivAndKey.constData(), ivAndKey.constData() + kBlock, reinterpret_cast<char *>(state.iv2));
    std::copy(ivAndKey.constData() + kBlock, ivAndKey.constData() + kWrappedLength,
              reinterpret_cast<char *>(state.dataKey.bytes));
    OPENSSL_cleanse(ivAndKey.data(), size_t(ivAndKey.size()));

    const QByteArray trailer = state.readExactly(state.dataStart + state.dataLength, 1 + kHmacLength);
    state.remainder = uchar(trailer.at(0));
    state.expectedMac = trailer.mid(1);
    // The byte counts the data in the last block, 0 meaning a full one, so 16 or more is
    // impossible, as is a partial block without any blocks.
    if (state.remainder >= kBlock || (state.dataLength == 0 && state.remainder != 0))
        throw FormatError(QStringLiteral("damaged AES Crypt file"));
}

AesCryptFile::Reader::~Reader() = default;

// Subtracts the filler of the last block: 48 stored bytes with remainder 13 give 48 - 3 = 45.
quint64 AesCryptFile::Reader::plainSize() const
{
    const State &state = *state_;
    return quint64(state.dataLength) - (state.remainder > 0 ? quint64(kBlock - state.remainder) : 0);
}

// Reads a range without decrypting what precedes it. A range running past the end is cut short,
// and one starting there is empty. The content's HMAC is not consulted, since that needs the whole
// file.
QByteArray AesCryptFile::Reader::readAt(quint64 offset, qint64 length)
{
    State &state = *state_;
    const quint64 size = plainSize();
    if (length <= 0 || offset >= size)
        return QByteArray();
    const quint64 end = std::min(size, offset + quint64(length));
    // The range widened to whole blocks: offset 20 and length 10 end at 30, so firstBlock is 1 and
    // endBlock 2. Block 0 serves as IV, and 10 bytes are taken from position 4 of the result.
    const quint64 firstBlock = offset / kBlock;
    const quint64 endBlock = (end + kBlock - 1) / kBlock;
    // CBC decrypts a block from itself and the block before it.
    QByteArray iv;
    if (firstBlock == 0)
        iv = QByteArray(reinterpret_cast<const char *>(state.iv2), kBlock);
    else
        iv = state.readExactly(state.dataStart + qint64(firstBlock - 1) * kBlock, kBlock);
    const QByteArray cipherText
        = state.readExactly(state.dataStart + qint64(firstBlock) * kBlock, qint64(endBlock - firstBlock) * kBlock);
    const QByteArray plain = Cbc(false, state.dataKey.bytes, reinterpret_cast<const unsigned char *>(iv.constData()))
                                 .run(cipherText.constData(), cipherText.size());
    return plain.mid(qsizetype(offset - firstBlock * kBlock), qsizetype(end - offset));
}

// Hands the content to the sink piece by piece, in order. The sink must not move the device, for
// instance through readAt, because the loop reads on from the current position.
void AesCryptFile::Reader::readAll(const Sink &sink)
{
    State &state = *state_;
    if (!state.file->seek(state.dataStart))
        throw FormatError(QStringLiteral("truncated AES Crypt file"));
    Cbc cipher(false, state.dataKey.bytes, state.iv2);
    Hmac mac(state.dataKey.bytes);
    QByteArray cipherText(kPieceSize, Qt::Uninitialized);
    QByteArray plain(kPieceSize, Qt::Uninitialized);
    const quint64 plainLength = plainSize();
    quint64 handed = 0;
    for (qint64 done = 0; done < state.dataLength;) {
        const qint64 piece = std::min(kPieceSize, state.dataLength - done);
        if (state.file->read(cipherText.data(), piece) != piece)
            throw FormatError(QStringLiteral("truncated AES Crypt file"));
        mac.add(cipherText.constData(), piece);
        cipher.run(cipherText.constData(), plain.data(), piece);
        done += piece;
        // Keeps the filler from the sink: a last piece of 48 bytes with 45 left to hand out passes
        // on 45.
        const qint64 useful = qint64(std::min<quint64>(quint64(piece), plainLength - handed));
        handed += quint64(useful);
        if (useful > 0)
            sink(plain.constData(), useful);
    }
    OPENSSL_cleanse(plain.data(), size_t(plain.size()));
    // Known only after the last piece, when the sink already has everything; a caller must discard
    // that output if this throws.
    if (!sameMac(mac.result(), state.expectedMac))
        throw FormatError(QStringLiteral("damaged AES Crypt file"));
}

// --- whole files in memory -------------------------------------------------------

QByteArray AesCryptFile::encrypt(const QByteArray &plain, const QString &password)
{
    QByteArray file;
    // Header and trailer take 279 bytes plus kCreatedBy, and the filler at most 15, so a short
    // name leaves the buffer without regrowth.
    file.reserve(plain.size() + 512);
    Writer writer(password, [&file](const char *data, qint64 size) { file.append(data, size); });
    writer.write(plain.constData(), plain.size());
    writer.finish();
    return file;
}

// Returns the content only after readAll has verified it; an exception discards what was gathered.
QByteArray AesCryptFile::decrypt(const QByteArray &file, const QString &password)
{
    QByteArray bytes = file;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    Reader reader(buffer, password);
    QByteArray plain;
    plain.reserve(qsizetype(reader.plainSize()));
    reader.readAll([&plain](const char *data, qint64 size) { plain.append(data, size); });
    return plain;
}
