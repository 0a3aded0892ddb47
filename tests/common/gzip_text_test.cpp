#include "common/gzip_text.h"

#include <gtest/gtest.h>

namespace {

TEST(GzipTextTest, ZipStringRoundTripsAndIsGzip)
{
    const QString text = QStringLiteral("{\"categories\":[\"餐饮\",\"交通\"]} ").repeated(50);
    const QString packed = zipString(text);
    ASSERT_FALSE(packed.isEmpty());
    EXPECT_EQ(unzipString(packed), text);
    const QByteArray raw = QByteArray::fromBase64(packed.toLatin1());
    EXPECT_EQ(raw.left(3), QByteArray("\x1f\x8b\x08", 3)) << "gzip header, deflate";

    // A gzip stream laid out by hand (one stored deflate block) unpacks too.
    const QByteArray input = QStringLiteral("hello 你好").toUtf8();
    QByteArray reference("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10);
    reference.append(char(0x01));
    reference.append(char(input.size() & 0xff)).append(char(input.size() >> 8));
    reference.append(char(~input.size() & 0xff)).append(char((~input.size() >> 8) & 0xff));
    reference.append(input);
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : input) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    crc = ~crc;
    for (const quint32 value : {crc, quint32(input.size())})
        for (int shift = 0; shift < 32; shift += 8)
            reference.append(char((value >> shift) & 0xff));
    EXPECT_EQ(unzipString(QString::fromLatin1(reference.toBase64())), QStringLiteral("hello 你好"));
}

TEST(GzipTextTest, UnzipStringFailuresGiveEmptyText)
{
    const QString packed = zipString(QStringLiteral("some text worth packing"));
    const QString cases[] = {
        QStringLiteral("not base64 at all!"),
        QString::fromLatin1(QByteArray("plain bytes, not gzip").toBase64()),
        packed.left(packed.size() - 8), // truncated stream
        QString::fromLatin1(QByteArray::fromBase64(packed.toLatin1()).left(20).toBase64()),
    };
    for (const QString &input : cases)
        EXPECT_EQ(unzipString(input), QString()) << input.toStdString();
    EXPECT_EQ(zipString(QString()), QString());
    EXPECT_EQ(unzipString(QString()), QString());
}

} // namespace
