/*
 * Packs and unpacks gzip data in memory through zlib, with text helpers layered on top. Packing is
 * a single call into a buffer sized for the worst case; unpacking goes through a fixed chunk and
 * checks the limit before it appends. The text functions wrap these two in UTF-8 and Base64.
 */
#include "common/gzip_text.h"

#include <QStringDecoder>

#include <zlib.h>

#include <algorithm>

namespace {

// In zlib, adding 16 to the window bits selects the gzip header and trailer instead of the zlib
// ones.
constexpr int kGzipWindowBits = 15 + 16;
constexpr qsizetype kChunkSize = 64 * 1024;

} // namespace

std::optional<QByteArray> gzipBytes(const QByteArray &input)
{
    z_stream stream {};
    if (deflateInit2(&stream, 6, Z_DEFLATED, kGzipWindowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return std::nullopt;
    // deflateBound gives the upper limit for this input, so one Z_FINISH call can complete the
    // stream; a result other than Z_STREAM_END means it did not.
    QByteArray output(qsizetype(deflateBound(&stream, uLong(input.size()))), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(input.constData()));
    stream.avail_in = uInt(input.size());
    stream.next_out = reinterpret_cast<Bytef *>(output.data());
    stream.avail_out = uInt(output.size());
    const int result = deflate(&stream, Z_FINISH);
    const qsizetype written = qsizetype(stream.total_out);
    deflateEnd(&stream);
    if (result != Z_STREAM_END)
        return std::nullopt;
    output.resize(written);
    return output;
}

std::optional<QByteArray> gunzipBounded(const QByteArray &input, qsizetype limit)
{
    if (limit < 0)
        return std::nullopt;
    z_stream stream {};
    if (inflateInit2(&stream, kGzipWindowBits) != Z_OK)
        return std::nullopt;
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(input.constData()));
    stream.avail_in = uInt(input.size());
    QByteArray output;
    char chunk[kChunkSize];
    int result = Z_OK;
    while (result == Z_OK) {
        // One byte more than the room left: getting it proves the stream is
        // larger than allowed without inflating any further.
        const qsizetype room = limit - output.size();
        // With limit 10 and 10 bytes held, room is 0 and one byte is asked for: a finished stream
        // yields none and ends, a longer one yields it and is refused.
        const qsizetype ask = std::min<qsizetype>(kChunkSize, room + 1);
        stream.next_out = reinterpret_cast<Bytef *>(chunk);
        stream.avail_out = uInt(ask);
        result = inflate(&stream, Z_NO_FLUSH);
        if (result != Z_OK && result != Z_STREAM_END)
            break;
        const qsizetype produced = ask - qsizetype(stream.avail_out);
        if (produced > room) {
            result = Z_BUF_ERROR;
            break;
        }
        output.append(chunk, produced);
        if (result == Z_OK && stream.avail_in == 0 && stream.avail_out != 0)
            result = Z_DATA_ERROR; // the stream ended before its trailer
    }
    inflateEnd(&stream);
    if (result != Z_STREAM_END)
        return std::nullopt;
    return output;
}

std::optional<QString> utf8Text(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Storing into a QString runs the decoding, which hasError below depends on; Stateless makes a
    // sequence cut off at the end an error.
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        return std::nullopt;
    return text;
}

std::optional<QString> gunzipText(const QByteArray &input, qsizetype limit)
{
    const std::optional<QByteArray> bytes = gunzipBounded(input, limit);
    if (!bytes)
        return std::nullopt;
    return utf8Text(*bytes);
}

QString zipString(const QString &text)
{
    if (text.isEmpty())
        return QString();
    const std::optional<QByteArray> packed = gzipBytes(text.toUtf8());
    return packed ? QString::fromLatin1(packed->toBase64()) : QString();
}

QString unzipString(const QString &packed)
{
    if (packed.isEmpty())
        return packed;
    const auto decoded = QByteArray::fromBase64Encoding(packed.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // The decoder accepts missing padding, so the length is checked too: "QQ" decodes to one byte
    // but is refused because 2 is not a multiple of 4.
    if (!decoded || packed.size() % 4 != 0)
        return QString();
    return gunzipText(*decoded, kUnzipStringLimit).value_or(QString());
}
