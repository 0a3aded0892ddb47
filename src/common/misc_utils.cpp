/*
 * Collects independent helpers for text packing, image references, number lists, arithmetic input,
 * window feedback and recognised invoices. zipString and unzipString are inverses for non-empty
 * text, through gzip and Base64. The invoice reader takes each field through one of three small
 * readers for text, amounts and times. Bad input mostly comes back as empty text or no value
 * rather than as an error; an invoice time out of range is the exception and throws.
 */
#include "common/misc_utils.h"

#include "common/errors.h"
#include "common/file_util.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QFileInfo>
#include <QPointer>
#include <QStringDecoder>
#include <QTimer>
#include <QWidget>

#include <muParser.h>
#include <zlib.h>

#include <cmath>

// Hashes the UTF-8 bytes of the text and gives 32 lower-case hex digits.
QString generateMD5(const QString &text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

namespace {

// 15 is zlib's largest window, 32 KiB; adding 16 selects the gzip header and trailer instead of
// zlib's own.
constexpr int kGzipWindowBits = 15 + 16;

std::optional<QByteArray> gzip(const QByteArray &input)
{
    z_stream stream {};
    if (deflateInit2(&stream, 6, Z_DEFLATED, kGzipWindowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return std::nullopt;
    // deflateBound needs the initialised stream and gives the worst-case size, so the single
    // deflate call below can finish without growing the buffer.
    QByteArray output(qsizetype(deflateBound(&stream, uLong(input.size()))), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(input.constData()));
    stream.avail_in = uInt(input.size());
    stream.next_out = reinterpret_cast<Bytef *>(output.data());
    stream.avail_out = uInt(output.size());
    const int result = deflate(&stream, Z_FINISH);
    const qsizetype written = qsizetype(stream.total_out);
    deflateEnd(&stream);
    // Anything but Z_STREAM_END means that the output is incomplete, so none of it is returned.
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
    // The unpacked size is not known beforehand, so output is gathered in 16 KiB pieces. The loop
    // goes on while inflate reports progress and ends at the trailer or at the first error.
    while (result == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef *>(chunk);
        stream.avail_out = sizeof chunk;
        result = inflate(&stream, Z_NO_FLUSH);
        if (result == Z_OK || result == Z_STREAM_END)
            output.append(chunk, qsizetype(sizeof chunk - stream.avail_out));
        // With no input left and room still in the chunk, inflate has nothing more to give. A full
        // chunk may still have output waiting behind it, so that case goes round again.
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
    // An empty result stands for a failed compression as well as for empty text.
    return packed ? QString::fromLatin1(packed->toBase64()) : QString();
}

QString unzipString(const QString &packed)
{
    if (packed.isEmpty())
        return packed;
    // toLatin1 turns characters outside Latin-1 into '?', which is not Base64 and stops the
    // decoding. The length test also demands the padding, which the decoder alone would let pass
    // when missing.
    const auto decoded = QByteArray::fromBase64Encoding(packed.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || packed.size() % 4 != 0)
        return QString();
    const std::optional<QByteArray> bytes = gunzip(*decoded);
    if (!bytes)
        return QString();
    // Stateless makes a character cut off at the end count as an error instead of being held for a
    // next call. hasError is meaningful once the decoding into text has run.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(*bytes);
    return utf8.hasError() ? QString() : text;
}

ImageSource getImageProvider(const QString &reference, const std::optional<QString> &defAsset)
{
    // The prefixes are tried in order and the first match decides; "http" covers "https" too.
    if (reference.startsWith(QLatin1String("http")))
        return {ImageSource::Kind::network, reference};
    if (reference.startsWith(QLatin1String("assets")))
        return {ImageSource::Kind::asset, reference};
    if (reference.startsWith(QLatin1String("webdav://")))
        return {ImageSource::Kind::webDav, reference.mid(9)};
    if (reference.startsWith(QLatin1String(FileUtil::kLocalImagePrefix))) {
        // "file:" names a picture in the store and nothing else.
        if (const std::optional<QString> file = FileUtil::localImageFile(reference))
            return {ImageSource::Kind::file, *file};
    } else if (!reference.isEmpty() && QFileInfo(reference).isFile()) {
        return {ImageSource::Kind::file, reference};
    }
    // Reached by an empty reference, a path that is no file and a store reference without a
    // picture.
    return {ImageSource::Kind::asset, defAsset.value_or(QLatin1String(kDefaultImageAsset))};
}

QList<double> calculateMaxMin(QList<double> &values)
{
    // Sorts the caller's own list, largest first, and the steps below may remove values from it.
    // The order lets the largest be read at the front and the smallest at the back.
    std::stable_sort(values.begin(), values.end(), std::greater<double>());
    auto sum = [&values] {
        double total = 0;
        for (const double value : values)
            total += value;
        return total;
    };
    // The largest value goes when the mean of all exceeds three times the mean of the others. For
    // 100, 1, 1, 1 the means are 25.75 and 1, so 100 is dropped.
    if (values.size() > 2) {
        const double n = double(values.size());
        const double s = sum();
        const double largest = values.first();
        if (s / n > 3 * ((s - largest) / (n - 1)))
            values.removeFirst();
    }
    if (values.size() > 2) {
        const double n = double(values.size());
        const double s = sum();
        const double smallest = values.last();
        if (smallest < 0.3 * ((s - smallest) / n - 1))
            values.removeLast();
    }
    if (values.isEmpty())
        return {0.0, 0.0};
    // The maximum comes first, then the minimum; a single value is returned as both.
    return {values.first(), values.last()};
}

void playReorderGrabFeedback()
{
    // Runs from the event loop, so the caller finishes its own work before the beep and the first
    // move.
    QTimer::singleShot(0, [] {
        QApplication::beep();
        QPointer<QWidget> window = QApplication::activeWindow();
        if (!window)
            return;
        const QPoint origin = window->pos();
        window->move(origin + QPoint(4, 0));
        // The window is the timer's context, so a window destroyed in the meantime cancels the
        // remaining moves. It goes 4 pixels right, 22 ms later 4 pixels left of the origin, and
        // after another 22 ms back to it.
        QTimer::singleShot(22, window, [window, origin] {
            window->move(origin - QPoint(4, 0));
            QTimer::singleShot(22, window, [window, origin] { window->move(origin); });
        });
    });
}

std::optional<double> StringExt::calculate(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    // One trailing sign is dropped so that a sum still being typed has a value: "12+" gives 12.
    QString expression = text;
    if (expression.endsWith(QLatin1Char('+')) || expression.endsWith(QLatin1Char('-')))
        expression.chop(1);
    try {
        mu::Parser parser;
        parser.SetExpr(expression.toStdString());
        const double value = parser.Eval();
        // A division by zero or an overflow must not reach the caller as infinity or NaN.
        if (!std::isfinite(value))
            return std::nullopt;
        return value;
    } catch (const mu::Parser::exception_type &) {
        return std::nullopt;
    }
}

namespace {

std::optional<QString> trimmedText(const nlohmann::ordered_json &json, const char *key)
{
    const auto found = json.find(key);
    if (found == json.end() || found->is_null())
        return std::nullopt;
    // A value that is not a string is taken as its JSON text, so an invoice number sent as the
    // number 12345 reads "12345".
    const QString text = (found->is_string() ? QString::fromStdString(found->get<std::string>())
                                             : QString::fromStdString(found->dump()))
                             .trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

std::optional<double> amountOf(const nlohmann::ordered_json &json, const char *key)
{
    const auto found = json.find(key);
    if (found == json.end())
        return std::nullopt;
    if (found->is_number())
        return found->get<double>();
    if (found->is_string()) {
        bool ok = false;
        // Commas are removed as thousands separators, so "1,234.50" gives 1234.5. Text that is
        // still no number gives no amount.
        const double value = QString::fromStdString(found->get<std::string>()).remove(QLatin1Char(',')).trimmed().toDouble(&ok);
        if (ok)
            return value;
    }
    return std::nullopt;
}

std::optional<QDateTime> timeOf(const nlohmann::ordered_json &json, const char *key)
{
    const auto found = json.find(key);
    if (found == json.end())
        return std::nullopt;
    std::optional<qint64> number;
    if (found->is_number_integer())
        number = found->get<qint64>();
    else if (found->is_number())
        number = qint64(std::trunc(found->get<double>()));
    else if (found->is_string()) {
        // Text that is a whole number is treated like a JSON number; other text has to be an ISO
        // date and time.
        const QString text = QString::fromStdString(found->get<std::string>()).trimmed();
        bool ok = false;
        const qint64 value = text.toLongLong(&ok);
        if (ok) {
            number = value;
        } else {
            const QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
            if (!parsed.isValid())
                return std::nullopt;
            return parsed.toLocalTime();
        }
    }
    if (!number)
        return std::nullopt;
    // The range of dates the rest of the application can handle.
    constexpr qint64 kLimit = 8'640'000'000'000'000LL;
    // The size tells the unit: 1700000000 is taken as seconds and 1700000000000 as milliseconds.
    const bool isSeconds = *number <= 1'000'000'000'000LL;
    // One bound per unit is enough: seconds are at most 10^12 and stay below the upper limit once
    // multiplied, and milliseconds are above 10^12 and so never too low. Testing before the
    // multiplication also keeps it from overflowing.
    if ((isSeconds && *number < -kLimit / 1000) || (!isSeconds && *number > kLimit))
        throw ArgumentError(QStringLiteral("invoice time out of range: %1").arg(*number));
    const qint64 milliseconds = isSeconds ? *number * 1000 : *number;
    return QDateTime::fromMSecsSinceEpoch(milliseconds).toLocalTime();
}

} // namespace

EInvoiceOcrResult EInvoiceOcrResult::fromJson(const nlohmann::ordered_json &json)
{
    // Fields are read independently, so a missing or unreadable one stays empty without affecting
    // the others. JSON that is not an object gives a result with nothing filled in.
    EInvoiceOcrResult result;
    if (!json.is_object())
        return result;
    result.sellerName = trimmedText(json, "seller_name");
    result.sellerTaxNo = trimmedText(json, "seller_tax_no");
    result.buyerName = trimmedText(json, "buyer_name");
    result.buyerTaxNo = trimmedText(json, "buyer_tax_no");
    result.amountTotal = amountOf(json, "amount_total");
    // The ArgumentError for a time out of range is not caught here, so the caller then gets no
    // result at all.
    result.invoiceTime = timeOf(json, "invoice_time");
    result.invoiceNo = trimmedText(json, "invoice_no");
    return result;
}
