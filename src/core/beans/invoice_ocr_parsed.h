#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// Which party of an invoice is taken as the merchant.
enum class InvoicePartyType
{
    seller,
    buyer,
};

// The recognised fields of one invoice.
struct InvoiceOcrParsed
{
    std::optional<QString> merchantName;
    std::optional<double> amount;
    std::optional<QDateTime> invoiceTime;
    std::optional<QString> number;
    std::optional<QString> taxNumber;
    std::optional<QString> sellerName;
    std::optional<QString> sellerTaxNo;
    std::optional<QString> buyerName;
    std::optional<QString> buyerTaxNo;
    InvoicePartyType party = InvoicePartyType::seller;
    // Only what the program read from the file itself, without the
    // recognition service: shown for the user to check.
    bool readLocallyOnly = false;
};

// What the recognition dialog hands back when the user confirms.
struct InvoiceOcrSheetResult
{
    InvoiceOcrParsed parsed;
    QString filePath;
    // Only for a PDF opened from outside whose user chose invoice and bill.
    bool recognizeBill = false;
    // The PDF's lines for the bill step; present only with recognizeBill.
    std::optional<QStringList> textLines;
};
