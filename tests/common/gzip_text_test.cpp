#include "common/gzip_text.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <zlib.h>

namespace {

constexpr qsizetype kMiB = 1024 * 1024;

// A gzip stream of `size` zero bytes, deflated piece by piece so that the
// test itself never holds the inflated form.
QByteArray gzipOfZeros(qsizetype size)
{
    z_stream stream {};
    deflateInit2(&stream, 1, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
    const QByteArray zeros(kMiB, '\0');
    QByteArray packed;
    char out[64 * 1024];
    for (qsizetype left = size; left >= 0; left -= kMiB) {
        const qsizetype piece = std::min(left, kMiB);
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(zeros.constData()));
        stream.avail_in = uInt(piece);
        const int flush = left <= kMiB ? Z_FINISH : Z_NO_FLUSH;
        do {
            stream.next_out = reinterpret_cast<Bytef *>(out);
            stream.avail_out = sizeof out;
            deflate(&stream, flush);
            packed.append(out, qsizetype(sizeof out - stream.avail_out));
        } while (stream.avail_out == 0);
        if (flush == Z_FINISH)
            break;
    }
    deflateEnd(&stream);
    return packed;
}

long peakResidentKiB()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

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

TEST(GzipTextTest, BoundedGunzipStopsAtTheLimit)
{
    const QByteArray text = QByteArray("0123456789").repeated(100);
    const QByteArray packed = *gzipBytes(text);
    EXPECT_EQ(gunzipBounded(packed, text.size()), text) << "exactly the limit is allowed";
    EXPECT_EQ(gunzipBounded(packed, text.size() - 1), std::nullopt);
    EXPECT_EQ(gunzipBounded(packed.left(packed.size() - 4), text.size()), std::nullopt) << "truncated";
    EXPECT_EQ(gunzipBounded(QByteArray("not gzip"), kMiB), std::nullopt);
    EXPECT_EQ(gunzipText(*gzipBytes(QByteArray("\xff\xfe", 2)), kMiB), std::nullopt) << "not UTF-8";
    EXPECT_EQ(gunzipText(*gzipBytes(QStringLiteral("分类").toUtf8()), kMiB), QStringLiteral("分类"));
}

TEST(GzipTextTest, AGzipBombIsRefusedWithoutInflatingIt)
{
    // 1 GiB of zeros in a body of about a MiB: inflating it whole would raise
    // the peak memory by that much.
    const QByteArray bomb = gzipOfZeros(1024 * kMiB);
    ASSERT_LT(bomb.size(), 8 * kMiB);
    const long before = peakResidentKiB();
    EXPECT_EQ(gunzipBounded(bomb, 32 * kMiB), std::nullopt);
    EXPECT_EQ(unzipString(QString::fromLatin1(bomb.toBase64())), QString());
    // Half the whole: room for the 32 MiB bound and what AddressSanitizer
    // keeps of freed buffers, far from the gigabyte of a whole inflate.
    EXPECT_LT(peakResidentKiB() - before, 512 * 1024) << "peak memory grew as if the bomb were inflated";

    // A stream of exactly the limit still comes back whole.
    const std::optional<QByteArray> fits = gunzipBounded(gzipOfZeros(kUnzipStringLimit), kUnzipStringLimit);
    ASSERT_TRUE(fits.has_value());
    EXPECT_EQ(fits->size(), kUnzipStringLimit);
}

} // namespace
