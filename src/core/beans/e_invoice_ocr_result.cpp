/*
 * Reads the result of an invoice recognition from JSON, field by field and forgivingly. fromJson
 * hands each key to one of three helpers, for text, amount and time, and a value they cannot read
 * becomes an absent field. The exception is a numeric time out of range, which throws and so loses
 * the fields already read too.
 */
#include "core/beans/e_invoice_ocr_result.h"

#include "common/errors.h"

#include <cmath>

namespace {

std::optional<QString> trimmedText(const nlohmann::ordered_json &json, const char *key)
{
    const auto found = json.find(key);
    if (found == json.end() || found->is_null())
        return std::nullopt;
    // Values that are not text are kept as their JSON text, so an invoice number sent as 12345
    // becomes "12345". Text of blanks only counts as absent.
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
    std::optional<double> value;
    if (found->is_number())
        value = found->get<double>();
    else if (found->is_string()) {
        bool ok = false;
        // Commas are dropped as thousands separators: " 1,234.50 " reads as 1234.5.
        const double read
            = QString::fromStdString(found->get<std::string>()).remove(QLatin1Char(',')).trimmed().toDouble(&ok);
        if (ok)
            value = read;
    }
    // A number past what a double holds ("1e400") arrives as infinity, and
    // the texts "inf" and "nan" read as such: no amount of money at all, as
    // unreadable as any other text.
    if (value && !std::isfinite(*value))
        return std::nullopt;
    return value;
}

// Accepts a number, a number written as text, or an ISO date, and returns local time. Numbers may
// be seconds or milliseconds since the epoch; their size decides which.
std::optional<QDateTime> timeOf(const nlohmann::ordered_json &json, const char *key)
{
    const auto found = json.find(key);
    if (found == json.end())
        return std::nullopt;
    std::optional<qint64> number;
    if (found->is_number_integer())
        number = found->get<qint64>();
    else if (found->is_number()) {
        // Past ±2^63 a number of milliseconds is no time at all, and its
        // conversion would be undefined.
        const double value = std::trunc(found->get<double>());
        // The bound lies just below 2^63, about 9.22e18, so the cast that follows always fits.
        if (!std::isfinite(value) || std::fabs(value) >= 9.2e18)
            throw ArgumentError(QStringLiteral("invoice time out of range: %1").arg(value));
        number = qint64(value);
    }
    else if (found->is_string()) {
        const QString text = QString::fromStdString(found->get<std::string>()).trimmed();
        bool ok = false;
        const qint64 value = text.toLongLong(&ok);
        if (ok) {
            number = value;
        } else {
            // Reached only by text that is no whole number, such as "2024-01-31T10:00:00"; digits
            // alone were already taken as a number.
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
    // 1700000000 is taken as seconds and multiplied to 1700000000000; that larger number, sent
    // directly, is above the threshold and stays as it is, so both give the same moment.
    const bool isSeconds = *number <= 1'000'000'000'000LL;
    // One bound for each unit is enough: seconds reach at most 10^12, which is 10^15 milliseconds
    // and within the limit, and milliseconds are always positive here. Checking before the
    // multiplication also keeps it from overflowing.
    if ((isSeconds && *number < -kLimit / 1000) || (!isSeconds && *number > kLimit))
        throw ArgumentError(QStringLiteral("invoice time out of range: %1").arg(*number));
    const qint64 milliseconds = isSeconds ? *number * 1000 : *number;
    return QDateTime::fromMSecsSinceEpoch(milliseconds).toLocalTime();
}

} // namespace

EInvoiceOcrResult EInvoiceOcrResult::fromJson(const nlohmann::ordered_json &json)
{
    EInvoiceOcrResult result;
    // JSON that is no object gives a result with every field absent, not an error.
    if (!json.is_object())
        return result;
    result.sellerName = trimmedText(json, "seller_name");
    result.sellerTaxNo = trimmedText(json, "seller_tax_no");
    result.buyerName = trimmedText(json, "buyer_name");
    result.buyerTaxNo = trimmedText(json, "buyer_tax_no");
    result.amountTotal = amountOf(json, "amount_total");
    result.invoiceTime = timeOf(json, "invoice_time");
    result.invoiceNo = trimmedText(json, "invoice_no");
    return result;
}
