#include "common/png_encoder.h"

#include "common/errors.h"

#include <QImage>
#include <QThread>

#include <zlib.h>

#include <algorithm>
#include <future>
#include <vector>

namespace {

// Below this many rows a strip is not worth a thread of its own.
constexpr int kMinStripRows = 64;
constexpr int kMaxStrips = 8;

void appendBigEndian(QByteArray &out, quint32 value)
{
    const char bytes[4] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
    out.append(bytes, 4);
}

void appendChunk(QByteArray &out, const char (&type)[5], const QByteArray &data)
{
    appendBigEndian(out, quint32(data.size()));
    const qsizetype start = out.size();
    out.append(type, 4);
    out.append(data);
    const uLong crc = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef *>(out.constData() + start),
                            uInt(out.size() - start));
    appendBigEndian(out, quint32(crc));
}

struct DeflatedStrip
{
    QByteArray bytes;
    uLong adler = 1;
    qsizetype rawLength = 0;
    bool ok = false;
};

// Rows [first, last), each led by filter byte 0 ("none"), as raw deflate.
// A strip that is not the last ends on a byte boundary without the final
// block, so the strips can be laid end to end.
DeflatedStrip deflateRows(const QImage &rgba, int first, int last, bool isLast)
{
    DeflatedStrip strip;
    z_stream stream {};
    if (deflateInit2(&stream, 1, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return strip;
    const qsizetype rowBytes = qsizetype(rgba.width()) * 4;
    strip.rawLength = (rowBytes + 1) * (last - first);
    strip.bytes.resize(qsizetype(deflateBound(&stream, uLong(strip.rawLength))) + 64);
    stream.next_out = reinterpret_cast<Bytef *>(strip.bytes.data());
    stream.avail_out = uInt(strip.bytes.size());
    // Runs deflate until it has taken all input and written all it can
    // (to the stream's end for Z_FINISH), growing the output if the bound
    // was ever short.
    auto run = [&](int flush) {
        while (true) {
            if (stream.avail_out == 0) {
                const qsizetype used = strip.bytes.size();
                strip.bytes.resize(used * 2);
                stream.next_out = reinterpret_cast<Bytef *>(strip.bytes.data() + used);
                stream.avail_out = uInt(strip.bytes.size() - used);
            }
            const int result = deflate(&stream, flush);
            if (result == Z_STREAM_ERROR || (result == Z_BUF_ERROR && stream.avail_out != 0))
                return false;
            if (flush == Z_FINISH ? result == Z_STREAM_END : stream.avail_out != 0)
                return true;
        }
    };
    static const Bytef kNoFilter = 0;
    bool ok = true;
    for (int y = first; y < last && ok; ++y) {
        const Bytef *row = rgba.constScanLine(y);
        strip.adler = adler32(adler32(strip.adler, &kNoFilter, 1), row, uInt(rowBytes));
        stream.next_in = const_cast<Bytef *>(&kNoFilter);
        stream.avail_in = 1;
        ok = run(Z_NO_FLUSH);
        stream.next_in = const_cast<Bytef *>(row);
        stream.avail_in = uInt(rowBytes);
        ok = ok && run(Z_NO_FLUSH);
    }
    ok = ok && run(isLast ? Z_FINISH : Z_SYNC_FLUSH);
    strip.bytes.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    strip.ok = ok;
    return strip;
}

} // namespace

QByteArray encodeRgbaPng(const QImage &rgba)
{
    if (rgba.format() != QImage::Format_RGBA8888 || rgba.isNull())
        throw StateError(QStringLiteral("Only an RGBA8888 picture is written as PNG here"));
    const int height = rgba.height();
    const int strips = std::clamp(std::min(QThread::idealThreadCount(), height / kMinStripRows), 1, kMaxStrips);
    std::vector<std::future<DeflatedStrip>> others;
    const auto bound = [&](int index) { return int(qint64(height) * index / strips); };
    for (int index = 1; index < strips; ++index)
        others.push_back(std::async(std::launch::async, deflateRows, std::cref(rgba), bound(index), bound(index + 1),
                                    index == strips - 1));
    std::vector<DeflatedStrip> parts;
    parts.push_back(deflateRows(rgba, 0, bound(1), strips == 1));
    for (std::future<DeflatedStrip> &other : others)
        parts.push_back(other.get());

    // One zlib stream: its header (deflate, 32K window, fastest), the
    // strips, and the checksum of all rows.
    QByteArray data;
    data.append("\x78\x01", 2);
    uLong adler = adler32(0L, Z_NULL, 0);
    for (const DeflatedStrip &part : parts) {
        if (!part.ok)
            throw StateError(QStringLiteral("The picture could not be compressed"));
        data.append(part.bytes);
        adler = adler32_combine(adler, part.adler, z_off_t(part.rawLength));
    }
    appendBigEndian(data, quint32(adler));

    QByteArray header;
    appendBigEndian(header, quint32(rgba.width()));
    appendBigEndian(header, quint32(height));
    // 8 bits a channel, RGBA, deflate, adaptive filtering, not interlaced.
    header.append("\x08\x06\x00\x00\x00", 5);
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    appendChunk(png, "IHDR", header);
    appendChunk(png, "IDAT", data);
    appendChunk(png, "IEND", QByteArray());
    return png;
}
