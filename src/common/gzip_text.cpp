#include "common/gzip_text.h"

#include <QByteArray>
#include <QStringDecoder>

#include <zlib.h>

#include <optional>

namespace {

constexpr int kGzipWindowBits = 15 + 16;

std::optional<QByteArray> gzip(const QByteArray &input)
{
    z_stream stream {};
    if (deflateInit2(&stream, 6, Z_DEFLATED, kGzipWindowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return std::nullopt;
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

std::optional<QByteArray> gunzip(const QByteArray &input)
{
    z_stream stream {};
    if (inflateInit2(&stream, kGzipWindowBits) != Z_OK)
        return std::nullopt;
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(input.constData()));
    stream.avail_in = uInt(input.size());
    QByteArray output;
    char chunk[16384];
    int result = Z_OK;
    while (result == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef *>(chunk);
        stream.avail_out = sizeof chunk;
        result = inflate(&stream, Z_NO_FLUSH);
        if (result == Z_OK || result == Z_STREAM_END)
            output.append(chunk, qsizetype(sizeof chunk - stream.avail_out));
        if (result == Z_OK && stream.avail_in == 0 && stream.avail_out != 0)
            result = Z_DATA_ERROR; // the stream ended before its trailer
    }
    inflateEnd(&stream);
    if (result != Z_STREAM_END)
        return std::nullopt;
    return output;
}

} // namespace

QString zipString(const QString &text)
{
    if (text.isEmpty())
        return QString();
    const std::optional<QByteArray> packed = gzip(text.toUtf8());
    return packed ? QString::fromLatin1(packed->toBase64()) : QString();
}

QString unzipString(const QString &packed)
{
    if (packed.isEmpty())
        return packed;
    const auto decoded = QByteArray::fromBase64Encoding(packed.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || packed.size() % 4 != 0)
        return QString();
    const std::optional<QByteArray> bytes = gunzip(*decoded);
    if (!bytes)
        return QString();
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(*bytes);
    return utf8.hasError() ? QString() : text;
}
