#pragma once

#include "core/beans/e_invoice_ocr_result.h"
#include "core/beans/invoice_ocr_parsed.h"
#include "core/db/beans/invoice_bean.h"

#include <QStringList>

// The pure half of invoice recognition: text to lines, the local patterns over
// the joined lines, the merge with the server's answer, and folding the result
// into an invoice record. Nothing here reads files or talks to the network.
class InvoiceRecognition
{
public:
    // Most attachments an invoice keeps.
    static constexpr int kMaxAttachments = 3;
    // Longest text taken from one file; the rest is dropped before splitting.
    static constexpr qsizetype kMaxTextChars = 4 * 1024 * 1024;
    // Most lines taken from one file.
    static constexpr qsizetype kMaxLines = 20000;

    static bool isPdfPath(const QString &path);

    // Splits at every run of CR and LF, trims, drops empty pieces.
    static QStringList ocrLinesFromPlainText(const QString &text);
    // Replaces the Kangxi radicals (and the few supplementary ones with a
    // compatibility form) that PDF text layers
    // often carry for the common characters of the same shape (⼈ for 人), so
    // that the labels of the patterns are found.
    static QString foldRadicals(const QString &text);
    // Keeps the entries of a recogniser's answer that are not blank, as they are.
    static QStringList linesFromRecognizedTexts(const QStringList &texts);
    // The lines joined with "|", so that a pattern may run from a label on one
    // line to a value on a later one.
    static QString joinedText(const QStringList &lines);

    static std::optional<double> extractAmount(const QString &joined);
    static std::optional<QString> extractInvoiceNumber(const QString &joined);
    static std::optional<QString> extractTaxNumber(const QString &joined);

    // Which party is the merchant: the seller when it has a name, or a tax id
    // while the buyer has none; the buyer otherwise.
    static InvoicePartyType partyOf(const EInvoiceOcrResult &server);
    // The server's values where it gives them, the local ones elsewhere.
    static InvoiceOcrParsed parsedFromServer(const EInvoiceOcrResult &server, std::optional<double> localAmount,
                                             const std::optional<QString> &localNumber,
                                             const std::optional<QString> &localTaxNumber, const QDateTime &defaultDate);
    // The local values alone, for a picture the server gave nothing for.
    static InvoiceOcrParsed parsedFromLocal(std::optional<double> localAmount, const std::optional<QString> &localNumber,
                                            const std::optional<QString> &localTaxNumber, const QDateTime &defaultDate);

    // Adds the file (up to three attachments), the amount, date, number and tax
    // id to `invoice` and marks it issued. Writes nothing.
    static void mergeParsedIntoInvoice(InvoiceBean &invoice, const InvoiceOcrParsed &parsed, const QString &filePath);

    // Whether both parties carry a name or a tax id, so either may be chosen.
    static bool hasPartySwitch(const InvoiceOcrParsed &parsed);
    // The merchant name of `merchantParty` and the tax id of `taxParty`, each
    // falling back to the recognised value when that party has none.
    static QString merchantNameFor(const InvoiceOcrParsed &parsed, InvoicePartyType merchantParty);
    static QString taxNumberFor(const InvoiceOcrParsed &parsed, InvoicePartyType taxParty);
    // The record as confirmed with the chosen parties; `party` follows the merchant.
    static InvoiceOcrParsed withParties(const InvoiceOcrParsed &parsed, InvoicePartyType merchantParty,
                                        InvoicePartyType taxParty);
};
