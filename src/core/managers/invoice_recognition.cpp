/*
 * Turns the text of an invoice into fields and folds them into an invoice record. Text first
 * becomes a bounded list of lines, which is joined into one string so that label patterns can pick
 * out an amount, a number and a tax id. Those local values either fill the gaps in the server's
 * answer or stand alone in an InvoiceOcrParsed. That value can then be pointed at the seller or
 * the buyer before it is merged into an InvoiceBean. No state is kept between calls except the
 * patterns, which are built once on first use.
 */
#include "core/managers/invoice_recognition.h"

#include "common/errors.h"
#include "common/file_logger.h"
#include "core/accessibility/ecma_pattern.h"

#include <QRegularExpression>

#include <cmath>

namespace {

// The patterns keep ECMAScript meaning without Unicode properties: digits are
// ASCII only, white space is ECMAScript's set (the ideographic space included)
// and "." stops at line terminators.
const QString kInvoiceWs = QStringLiteral(
    "[\\t\\n\\u000B\\f\\r \\u00A0\\u1680\\u2000-\\u200A\\u2028\\u2029\\u202F\\u205F\\u3000\\uFEFF]");
const QString kInvoiceDot = QStringLiteral("[^\\n\\r\\u2028\\u2029]");

// Written with "\\s" for ECMAScript white space, "." for any character but a
// line terminator and "\\d" for an ASCII digit, also inside brackets.
EcmaPattern invoicePattern(const QString &pattern)
{
    // Example: "[\\d,]+\\.?\\d*" becomes "[0-9,]+\\.?[0-9]*". Only "\\d" has a form for use inside
    // brackets; "\\s" and "." expand to a whole bracketed class, so a pattern must keep those two
    // outside brackets.
    QString expanded;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == QLatin1Char('\\') && i + 1 < pattern.size()) {
            const QChar next = pattern.at(++i);
            if (next == QLatin1Char('s')) {
                expanded += kInvoiceWs;
            } else if (next == QLatin1Char('d')) {
                // Inside a class when the nearest "[" to the left is closer than the nearest "]";
                // a missing bracket counts as -1.
                const bool inBrackets =
                    pattern.lastIndexOf(QLatin1Char('['), i) > pattern.lastIndexOf(QLatin1Char(']'), i);
                expanded += inBrackets ? QStringLiteral("0-9") : QStringLiteral("[0-9]");
            } else {
                // Other escapes pass through as a pair, so "\\." stays a literal dot and is not
                // expanded by the branch below.
                expanded += c;
                expanded += next;
            }
        } else if (c == QLatin1Char('.')) {
            expanded += kInvoiceDot;
        } else {
            expanded += c;
        }
    }
    return EcmaPattern(expanded);
}

// `index` must be 0 to 2; it is not checked. The patterns are built on the first call and read the
// QString constants above, so this must not run from another file's static initialiser.
const EcmaPattern &invoiceAmountPattern(int index)
{
    // Order matters, from the most specific label to none. In "合计|¥100.00|¥6.00|价税合计|¥106.00" the
    // first pattern gives 106.00, while the second alone would give 100.00. The last has no label
    // to rely on and therefore insists on two decimals.
    static const EcmaPattern patterns[] = {
        invoicePattern(QStringLiteral("价税合计.*?[¥￥]\\s*([\\d,]+\\.?\\d*)")),
        invoicePattern(QStringLiteral("合\\s*计.*?[¥￥]\\s*([\\d,]+\\.?\\d*)")),
        invoicePattern(QStringLiteral("[¥￥]\\s*([\\d,]+\\.\\d{2})")),
    };
    return patterns[index];
}

// The first match's group 1; a text that exhausts the match budget counts as
// no match.
std::optional<QString> firstInvoiceGroup(const EcmaPattern &expression, const QString &joined)
{
    try {
        const std::optional<EcmaPattern::Match> match = expression.firstMatch(joined);
        if (!match || match->groups.size() < 2)
            return std::nullopt;
        // A group that took no part in the match yields an empty string, which still counts as a
        // match for the caller.
        return match->groups.at(1).value_or(QString());
    } catch (const FormatError &) {
        return std::nullopt;
    }
}

// Turns blank text into none, so that a server field holding only spaces does not override a local
// value or one already in the record.
std::optional<QString> trimmedPresent(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    QString trimmed = text->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

} // namespace

bool InvoiceRecognition::isPdfPath(const QString &path)
{
    // Judged by the name alone, in any letter case; the file is not opened.
    return path.toLower().endsWith(QStringLiteral(".pdf"));
}

QStringList InvoiceRecognition::ocrLinesFromPlainText(const QString &text)
{
    static const QRegularExpression breaks(QStringLiteral("[\\r\\n]+"));
    // The cut comes before the split, so the last line of an overlong text may be incomplete.
    const QString bounded = text.size() > kMaxTextChars ? text.left(kMaxTextChars) : text;
    QStringList lines;
    for (const QString &piece : bounded.split(breaks)) {
        QString line = piece.trimmed();
        if (line.isEmpty())
            continue;
        lines.append(std::move(line));
        // Counts kept lines only; blank pieces do not use up the limit.
        if (lines.size() >= kMaxLines)
            break;
    }
    return lines;
}

QString InvoiceRecognition::foldRadicals(const QString &text)
{
    QString folded = text;
    for (qsizetype i = 0; i < folded.size(); ++i) {
        const char16_t unit = folded.at(i).unicode();
        // Covers the CJK Radicals Supplement and Kangxi Radicals blocks. Normalising the whole
        // text instead would also rewrite other characters, such as full-width "：" to ":".
        if (unit < 0x2E80 || unit > 0x2FDF)
            continue;
        const QString decomposed = QString(QChar(unit)).normalized(QString::NormalizationForm_KC);
        // Replacing one unit by exactly one keeps the length, so the loop index stays valid.
        if (decomposed.size() == 1)
            folded[i] = decomposed.at(0);
    }
    return folded;
}

QStringList InvoiceRecognition::linesFromRecognizedTexts(const QStringList &texts)
{
    QStringList lines;
    qsizetype chars = 0;
    for (const QString &text : texts) {
        if (text.trimmed().isEmpty())
            continue;
        // The entry that crosses the limit is dropped whole and ends the loop, unlike plain text,
        // which is cut in the middle.
        chars += text.size();
        if (chars > kMaxTextChars || lines.size() >= kMaxLines)
            break;
        lines.append(text);
    }
    return lines;
}

QString InvoiceRecognition::joinedText(const QStringList &lines)
{
    // "|" is not a line terminator, so "." in the amount patterns can cross it; a line feed would
    // stop them.
    return lines.join(QLatin1Char('|'));
}

std::optional<double> InvoiceRecognition::extractAmount(const QString &joined)
{
    for (int index = 0; index < 3; ++index) {
        const std::optional<QString> group = firstInvoiceGroup(invoiceAmountPattern(index), joined);
        if (!group)
            continue;
        // The first pattern that matches decides, even when its digits do not parse.
        QString digits = *group;
        digits.remove(QLatin1Char(','));
        bool ok = false;
        const double value = digits.toDouble(&ok);
        if (!ok || !std::isfinite(value))
            return std::nullopt;
        return value;
    }
    return std::nullopt;
}

std::optional<QString> InvoiceRecognition::extractInvoiceNumber(const QString &joined)
{
    // Only white space may stand between the colon and the digits, so a "|" there prevents a
    // match. Of a run longer than 20 digits, the first 20 are taken.
    static const EcmaPattern pattern = invoicePattern(QStringLiteral("发票号码[：:]\\s*(\\d{8,20})"));
    return firstInvoiceGroup(pattern, joined);
}

std::optional<QString> InvoiceRecognition::extractTaxNumber(const QString &joined)
{
    // Takes the first labelled id in the text without knowing whose it is, seller's or buyer's.
    static const EcmaPattern pattern =
        invoicePattern(QStringLiteral("纳税人识别号[：:]\\s*([A-Za-z0-9]{15,20})"));
    return firstInvoiceGroup(pattern, joined);
}

InvoicePartyType InvoiceRecognition::partyOf(const EInvoiceOcrResult &server)
{
    const bool sellerName = trimmedPresent(server.sellerName).has_value();
    const bool sellerTax = trimmedPresent(server.sellerTaxNo).has_value();
    const bool buyerTax = trimmedPresent(server.buyerTaxNo).has_value();
    // With both tax ids but no seller name the buyer is chosen, and likewise when all three fields
    // are blank.
    return sellerName || (sellerTax && !buyerTax) ? InvoicePartyType::seller : InvoicePartyType::buyer;
}

InvoiceOcrParsed InvoiceRecognition::parsedFromServer(const EInvoiceOcrResult &server,
                                                      std::optional<double> localAmount,
                                                      const std::optional<QString> &localNumber,
                                                      const std::optional<QString> &localTaxNumber,
                                                      const QDateTime &defaultDate)
{
    InvoiceOcrParsed parsed;
    parsed.sellerName = trimmedPresent(server.sellerName);
    parsed.sellerTaxNo = trimmedPresent(server.sellerTaxNo);
    parsed.buyerName = trimmedPresent(server.buyerName);
    parsed.buyerTaxNo = trimmedPresent(server.buyerTaxNo);
    parsed.party = partyOf(server);
    const bool seller = parsed.party == InvoicePartyType::seller;
    parsed.merchantName = seller ? parsed.sellerName : parsed.buyerName;
    // A NaN or infinite server amount counts as missing.
    parsed.amount = server.amountTotal && std::isfinite(*server.amountTotal) ? server.amountTotal : localAmount;
    parsed.invoiceTime = server.invoiceTime ? server.invoiceTime : std::optional(defaultDate);
    const std::optional<QString> serverNumber = trimmedPresent(server.invoiceNo);
    parsed.number = serverNumber ? serverNumber : localNumber;
    // When the chosen party has no tax id, the local one is used, not that of the other party.
    const std::optional<QString> &partyTax = seller ? parsed.sellerTaxNo : parsed.buyerTaxNo;
    parsed.taxNumber = partyTax ? partyTax : localTaxNumber;
    return parsed;
}

InvoiceOcrParsed InvoiceRecognition::parsedFromLocal(std::optional<double> localAmount,
                                                     const std::optional<QString> &localNumber,
                                                     const std::optional<QString> &localTaxNumber,
                                                     const QDateTime &defaultDate)
{
    InvoiceOcrParsed parsed;
    parsed.amount = localAmount;
    parsed.number = localNumber;
    parsed.taxNumber = localTaxNumber;
    parsed.invoiceTime = defaultDate;
    // The local patterns cannot tell the parties apart, so the seller is fixed here, whereas
    // partyOf falls back to the buyer.
    parsed.party = InvoicePartyType::seller;
    return parsed;
}

void InvoiceRecognition::mergeParsedIntoInvoice(InvoiceBean &invoice, const InvoiceOcrParsed &parsed,
                                                const QString &filePath)
{
    // The attachments are stored as one comma-separated text: a path that
    // holds a comma would come back as several attachments, none of them
    // the file, so it is not attached.
    if (!filePath.isEmpty() && filePath.contains(QLatin1Char(',')))
        logInfo(QStringLiteral("an attachment path with a comma is not attached"), QStringLiteral("invoice"));
    else if (!filePath.isEmpty()) {
        QStringList files = invoice.fileUrls();
        files.append(filePath);
        // Existing attachments come first: if three are present, the new file is the one cut off,
        // and the fields below are still merged.
        invoice.setFileUrls(files.mid(0, kMaxAttachments));
    }
    if (parsed.amount)
        invoice.amount = parsed.amount;
    // Overwrites the date unconditionally, unlike the other fields, which keep the record's value
    // when nothing was recognised. Both parsedFrom methods set it, at least to the default date.
    invoice.invoiceTime = parsed.invoiceTime;
    if (const std::optional<QString> number = trimmedPresent(parsed.number))
        invoice.number = number;
    if (const std::optional<QString> taxNumber = trimmedPresent(parsed.taxNumber))
        invoice.taxNumber = taxNumber;
    invoice.status = 1;
}

bool InvoiceRecognition::hasPartySwitch(const InvoiceOcrParsed &parsed)
{
    const bool seller = trimmedPresent(parsed.sellerName) || trimmedPresent(parsed.sellerTaxNo);
    const bool buyer = trimmedPresent(parsed.buyerName) || trimmedPresent(parsed.buyerTaxNo);
    return seller && buyer;
}

QString InvoiceRecognition::merchantNameFor(const InvoiceOcrParsed &parsed, InvoicePartyType merchantParty)
{
    const std::optional<QString> &name =
        merchantParty == InvoicePartyType::buyer ? parsed.buyerName : parsed.sellerName;
    // Tests presence, not blankness, and so relies on parsedFromServer storing none for blank
    // names. The fallback may be the other party's name: with only seller "A" known, asking for
    // the buyer returns "A".
    return name ? *name : parsed.merchantName.value_or(QString());
}

QString InvoiceRecognition::taxNumberFor(const InvoiceOcrParsed &parsed, InvoicePartyType taxParty)
{
    const std::optional<QString> &tax = taxParty == InvoicePartyType::buyer ? parsed.buyerTaxNo : parsed.sellerTaxNo;
    return tax ? *tax : parsed.taxNumber.value_or(QString());
}

InvoiceOcrParsed InvoiceRecognition::withParties(const InvoiceOcrParsed &parsed, InvoicePartyType merchantParty,
                                                 InvoicePartyType taxParty)
{
    // The copy keeps the names and tax ids of both parties, so another choice can still be made
    // from it. Merchant and tax party are independent: the seller's name may go with the buyer's
    // tax id.
    InvoiceOcrParsed confirmed = parsed;
    const QString name = merchantNameFor(parsed, merchantParty);
    const QString tax = taxNumberFor(parsed, taxParty);
    confirmed.merchantName = name.isEmpty() ? std::nullopt : std::optional(name);
    confirmed.taxNumber = tax.isEmpty() ? std::nullopt : std::optional(tax);
    confirmed.party = merchantParty;
    return confirmed;
}
