// Invoice recognition over outside text and answers: a PDF's text or a
// recogniser's lines through the local patterns, the server's answer through
// its reader, the merge of both and the merge into an invoice row.
#include "fuzz_support.h"

#include "core/managers/invoice_recognition.h"

#include <nlohmann/json.hpp>

// Cuts the input into a server answer and a text, extracts amount and numbers from the text, and
// merges both sources into one parsed result that ends in an invoice row. Values that break a
// range or limit on the way trap.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes = bytesOf(data, size);
    // The first line break parts the server's answer from the file's text.
    const qsizetype split = bytes.indexOf('\n');
    // With no line break, both halves are the whole input, so a lone JSON or text still reaches
    // its reader. "{}\nA\tB" gives the answer "{}" and the text "A\tB".
    const QByteArray answer = split < 0 ? bytes : bytes.left(split);
    const QString text = QString::fromUtf8(split < 0 ? bytes : bytes.mid(split + 1));

    const QStringList lines = InvoiceRecognition::ocrLinesFromPlainText(text);
    // Tabs part the recognised pieces; these lines count only when the plain-text reading yields
    // none.
    const QStringList recognised = InvoiceRecognition::linesFromRecognizedTexts(text.split(QLatin1Char('\t')));
    const QString joined = InvoiceRecognition::joinedText(lines.isEmpty() ? recognised : lines);
    const std::optional<double> amount = InvoiceRecognition::extractAmount(joined);
    if (amount && !std::isfinite(*amount))
        __builtin_trap();
    const std::optional<QString> number = InvoiceRecognition::extractInvoiceNumber(joined);
    if (number && (number->size() < 8 || number->size() > 20))
        __builtin_trap();
    const std::optional<QString> taxNumber = InvoiceRecognition::extractTaxNumber(joined);
    if (taxNumber && (taxNumber->size() < 15 || taxNumber->size() > 20))
        __builtin_trap();

    const QDateTime fallback(QDate(2024, 1, 1), QTime(0, 0));
    // Set from the local finds first, so the steps below have a value when the answer is no JSON
    // object or its reader throws before the assignment.
    InvoiceOcrParsed parsed = InvoiceRecognition::parsedFromLocal(amount, number, taxNumber, fallback);
    // With exceptions off, malformed or empty JSON comes back discarded, which is_object() turns
    // away.
    const nlohmann::ordered_json json =
        nlohmann::ordered_json::parse(answer.constData(), answer.constData() + answer.size(), nullptr, false);
    if (json.is_object()) {
        refusedOrRead([&] {
            const EInvoiceOcrResult server = EInvoiceOcrResult::fromJson(json);
            parsed = InvoiceRecognition::parsedFromServer(server, amount, number, taxNumber, fallback);
        });
    }
    // Covers all four pairings, including the same party for both roles.
    for (const InvoicePartyType merchant : {InvoicePartyType::seller, InvoicePartyType::buyer}) {
        for (const InvoicePartyType tax : {InvoicePartyType::seller, InvoicePartyType::buyer})
            (void)InvoiceRecognition::withParties(parsed, merchant, tax);
    }
    (void)InvoiceRecognition::hasPartySwitch(parsed);

    InvoiceBean invoice;
    // Input text as the existing attachments makes the merge face arbitrary lists.
    invoice.files = text.left(200);
    InvoiceRecognition::mergeParsedIntoInvoice(invoice, parsed, lines.value(0));
    // A row that already starts with too many commas is exempt: under a limit of N, at most N - 1
    // commas means at most N comma-separated entries before the merge.
    if (invoice.fileUrls().size() > InvoiceRecognition::kMaxAttachments && !lines.value(0).isEmpty()
        && text.left(200).count(QLatin1Char(',')) < InvoiceRecognition::kMaxAttachments)
        __builtin_trap();
    if (invoice.status != 1)
        __builtin_trap();
    return 0;
}
