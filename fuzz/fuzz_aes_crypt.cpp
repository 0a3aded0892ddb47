// AES Crypt files, as a restored backup arrives: the whole file read as a
// stream, and the pieces a restore looks at first (any offset and length).
#include "fuzz_support.h"

#include "common/aes_crypt_file.h"

#include <QBuffer>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // The seeds are encrypted under this password, so the fuzzer also gets
    // past the key check into the data.
    const QString password = QStringLiteral("fuzz-password");
    QByteArray bytes = bytesOf(data, size);
    refusedOrRead([&] { (void)AesCryptFile::decrypt(bytes, password); });
    refusedOrRead([&] {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        AesCryptFile::Reader reader(buffer, password);
        const quint64 plain = reader.plainSize();
        // The last bytes (where an archive keeps its directory) and a piece
        // from the middle that starts and ends inside blocks.
        const QByteArray tail = reader.readAt(plain > 100 ? plain - 100 : 0, 200);
        if (tail.size() > 200)
            __builtin_trap();
        const QByteArray middle = reader.readAt(plain / 2 + 3, 37);
        if (quint64(middle.size()) > std::min<quint64>(37, plain))
            __builtin_trap();
    });
    return 0;
}
