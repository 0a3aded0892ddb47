#pragma once

#include <QDateTime>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// What the invoice recognition read from an invoice.
struct EInvoiceOcrResult
{
    std::optional<QString> sellerName;
    std::optional<QString> sellerTaxNo;
    std::optional<QString> buyerName;
    std::optional<QString> buyerTaxNo;
    std::optional<double> amountTotal;
    std::optional<QDateTime> invoiceTime;
    std::optional<QString> invoiceNo;

    // Tolerates missing and wrongly typed values; throws ArgumentError for
    // an integer time beyond the range of dates.
    static EInvoiceOcrResult fromJson(const nlohmann::ordered_json &json);
};
