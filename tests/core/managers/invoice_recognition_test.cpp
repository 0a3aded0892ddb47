/*
 * Checks the rules that turn invoice text and a server result into invoice fields, without a
 * database or network. Text is split into lines and joined with bars, and the extractors search
 * that joined text for an amount, a number and a tax id. The server's result is then laid over
 * these local values, with a rule that decides whether seller or buyer is the merchant. The last
 * step writes the parsed values into an invoice and leaves existing fields alone where nothing was
 * read.
 */
#include "core/managers/invoice_recognition.h"

#include <gtest/gtest.h>

namespace {

// One text, with bars where lines were joined, and the amount expected from it. A null amount
// means nothing may be extracted.
struct AmountCase
{
    const char *text;
    std::optional<double> amount;
};

// Precedence goes by pattern and not by position: in the first case 1,100.00 stands earlier in the
// text, yet the labelled total 1,234.50 is returned, with its comma removed. Full-width yen signs
// and ideographic spaces are accepted like their ASCII forms.
TEST(InvoiceRecognitionTest, AmountPatternsTriedInOrder)
{
    const AmountCase cases[] = {
        // The total after 价税合计 wins over an earlier 合计 line.
        {"合计|¥1,100.00|价税合计(大写)壹仟|(小写)¥1,234.50", 1234.5},
        {"合 计 ¥ 88.00", 88.0},
        {"合\u3000计\u3000￥\u300088", 88.0},
        {"金额 ¥12.30", 12.3},
        // Without a label the amount needs two decimals.
        {"金额 ¥12.3", std::nullopt},
        {"no amount here", std::nullopt},
        // The first matching pattern decides even when its digits do not parse.
        {"价税合计 ¥,, 合计 ¥ 55.00", std::nullopt},
        // Digits are ASCII only.
        {"价税合计 ¥\u0661\u0662.00 ¥ 7.00", 7.0},
        // Too many digits to be a finite number.
        {"", std::nullopt},
    };
    for (const AmountCase &entry : cases)
        EXPECT_EQ(InvoiceRecognition::extractAmount(QString::fromUtf8(entry.text)), entry.amount) << entry.text;
    // 400 nines exceed the largest double, about 1.8e308, so the pattern matches but the value is
    // not finite and is refused.
    const QString huge = QStringLiteral("价税合计¥") + QString(400, QLatin1Char('9'));
    EXPECT_FALSE(InvoiceRecognition::extractAmount(huge));
}

// Both extractors need their label, with an ASCII or a full-width colon, followed by a run of
// bounded length.
TEST(InvoiceRecognitionTest, NumberAndTaxIdPatterns)
{
    // Numbers have 8 to 20 digits: 7 are refused, and of 25 the first 20 are taken.
    const QString twenty = QStringLiteral("12345678901234567890");
    const std::pair<QString, std::optional<QString>> numbers[] = {
        {QStringLiteral("发票号码：1234567"), std::nullopt},
        {QStringLiteral("发票号码:12345678"), QStringLiteral("12345678")},
        {QStringLiteral("发票号码：\u3000") + twenty, twenty},
        {QStringLiteral("发票号码：") + twenty + QStringLiteral("12345"), twenty},
        // The bar between lines is not white space.
        {QStringLiteral("发票号码：|12345678"), std::nullopt},
    };
    for (const auto &[text, expected] : numbers)
        EXPECT_EQ(InvoiceRecognition::extractInvoiceNumber(text), expected) << text.toStdString();

    // Tax ids have 15 to 20 letters or digits: 14 characters are refused, and a 21st is cut off.
    const QString fifteen = QStringLiteral("91310000ABCDE12");
    const QString taxTwenty = QStringLiteral("91310000ABCDE1234567");
    const std::pair<QString, std::optional<QString>> taxes[] = {
        {QStringLiteral("纳税人识别号：91310000ABCDE1"), std::nullopt},
        {QStringLiteral("纳税人识别号：") + fifteen, fifteen},
        {QStringLiteral("纳税人识别号:") + taxTwenty, taxTwenty},
        {QStringLiteral("纳税人识别号:") + taxTwenty + QStringLiteral("8"), taxTwenty},
        {QStringLiteral("纳税人识别号：|") + fifteen, std::nullopt},
        // The first label wins, whichever party it belongs to.
        {QStringLiteral("购买方|纳税人识别号：111111111111111|销售方|纳税人识别号：222222222222222"),
         QStringLiteral("111111111111111")},
    };
    for (const auto &[text, expected] : taxes)
        EXPECT_EQ(InvoiceRecognition::extractTaxNumber(text), expected) << text.toStdString();
}

// Follows text from raw layer to joined form. Blank lines vanish on the way, so the bars separate
// lines that have content.
TEST(InvoiceRecognitionTest, PlainTextBecomesTrimmedLinesJoinedWithBars)
{
    const QStringList lines =
        InvoiceRecognition::ocrLinesFromPlainText(QStringLiteral("  发票号码：\r\n\r\n12345678 \n\n \r 价税合计 ¥1.00\n"));
    EXPECT_EQ(lines, (QStringList {QStringLiteral("发票号码："), QStringLiteral("12345678"),
                                   QStringLiteral("价税合计 ¥1.00")}));
    EXPECT_EQ(InvoiceRecognition::joinedText(lines), QStringLiteral("发票号码：|12345678|价税合计 ¥1.00"));
    // The label and its digits stood on different lines, so a bar now lies between them and no
    // number is found.
    EXPECT_FALSE(InvoiceRecognition::extractInvoiceNumber(InvoiceRecognition::joinedText(lines)));
    // Recognized texts lose their blank entries but keep outer spaces, unlike lines split from
    // plain text.
    EXPECT_EQ(InvoiceRecognition::linesFromRecognizedTexts({QStringLiteral(" a "), QStringLiteral("  "), {}}),
              QStringList {QStringLiteral(" a ")});
    EXPECT_TRUE(InvoiceRecognition::ocrLinesFromPlainText(QStringLiteral("\r\n \n")).isEmpty());
    // Text layers often carry radicals for the common characters of the same shape.
    EXPECT_EQ(InvoiceRecognition::foldRadicals(QStringLiteral("纳税\u2F08识别号：\u2F42")), QStringLiteral("纳税人识别号：文"));
    // Letter case is ignored, and the last extension decides.
    EXPECT_TRUE(InvoiceRecognition::isPdfPath(QStringLiteral("/x/A.PDF")));
    EXPECT_FALSE(InvoiceRecognition::isPdfPath(QStringLiteral("/x/a.pdf.png")));
}

// A seller name makes the seller the merchant. Without one, any buyer detail makes it the buyer; a
// seller tax id standing alone still means seller, and an empty result means buyer.
TEST(InvoiceRecognitionTest, ServerMergeFollowsThePartyRule)
{
    const QDateTime fallback(QDate(2024, 5, 6), QTime(8, 0));
    // Pairs a server result with the party, merchant and tax id expected after the merge.
    struct PartyCase
    {
        EInvoiceOcrResult server;
        InvoicePartyType party;
        std::optional<QString> merchant;
        std::optional<QString> tax;
    };
    EInvoiceOcrResult both;
    both.sellerName = QStringLiteral(" Shop ");
    both.sellerTaxNo = QStringLiteral("S1");
    both.buyerName = QStringLiteral("Me");
    both.buyerTaxNo = QStringLiteral("B1");
    // With no name on either side the tax ids decide. This one alone gives seller, but adding a
    // buyer tax id below turns the result to buyer with B1.
    EInvoiceOcrResult sellerTaxOnly;
    sellerTaxOnly.sellerTaxNo = QStringLiteral("S1");
    EInvoiceOcrResult sellerTaxAndBuyerTax;
    sellerTaxAndBuyerTax.sellerTaxNo = QStringLiteral("S1");
    sellerTaxAndBuyerTax.buyerTaxNo = QStringLiteral("B1");
    EInvoiceOcrResult buyerOnly;
    buyerOnly.buyerName = QStringLiteral("Me");
    // A seller name made of spaces counts as missing, so this case must end like buyerOnly.
    EInvoiceOcrResult blankSeller;
    blankSeller.sellerName = QStringLiteral("   ");
    blankSeller.buyerName = QStringLiteral("Me");
    const PartyCase cases[] = {
        {both, InvoicePartyType::seller, QStringLiteral("Shop"), QStringLiteral("S1")},
        {sellerTaxOnly, InvoicePartyType::seller, std::nullopt, QStringLiteral("S1")},
        {sellerTaxAndBuyerTax, InvoicePartyType::buyer, std::nullopt, QStringLiteral("B1")},
        {buyerOnly, InvoicePartyType::buyer, QStringLiteral("Me"), QStringLiteral("LOCALTAX")},
        {blankSeller, InvoicePartyType::buyer, QStringLiteral("Me"), QStringLiteral("LOCALTAX")},
        {EInvoiceOcrResult {}, InvoicePartyType::buyer, std::nullopt, QStringLiteral("LOCALTAX")},
    };
    // Where the chosen party has no tax id, the locally read one fills in. The chosen party's own
    // id takes precedence over it.
    for (const PartyCase &entry : cases) {
        const InvoiceOcrParsed parsed = InvoiceRecognition::parsedFromServer(
            entry.server, 12.5, QStringLiteral("LOCALNO"), QStringLiteral("LOCALTAX"), fallback);
        EXPECT_EQ(parsed.party, entry.party);
        EXPECT_EQ(parsed.merchantName, entry.merchant);
        EXPECT_EQ(parsed.taxNumber, entry.tax);
        // Without server amount, time and number the local ones stand.
        EXPECT_EQ(parsed.amount, 12.5);
        EXPECT_EQ(parsed.invoiceTime, fallback);
        EXPECT_EQ(parsed.number, QStringLiteral("LOCALNO"));
    }

    // Now the server supplies everything, and its values replace the local amount, number and
    // time.
    EInvoiceOcrResult full = both;
    full.amountTotal = 99.0;
    full.invoiceNo = QStringLiteral(" 0042 ");
    full.invoiceTime = QDateTime(QDate(2023, 1, 2), QTime(0, 0));
    InvoiceOcrParsed parsed = InvoiceRecognition::parsedFromServer(full, 12.5, QStringLiteral("LOCALNO"),
                                                                   std::nullopt, fallback);
    EXPECT_EQ(parsed.amount, 99.0);
    EXPECT_EQ(parsed.number, QStringLiteral("0042"));
    EXPECT_EQ(parsed.invoiceTime, full.invoiceTime);
    EXPECT_EQ(parsed.sellerName, QStringLiteral("Shop"));
    // A number of spaces alone counts as absent, so the local number returns.
    full.invoiceNo = QStringLiteral("  ");
    EXPECT_EQ(InvoiceRecognition::parsedFromServer(full, {}, QStringLiteral("LOCALNO"), {}, fallback).number,
              QStringLiteral("LOCALNO"));

    // The dialog's two switches are independent; `party` follows the merchant.
    EXPECT_TRUE(InvoiceRecognition::hasPartySwitch(parsed));
    // The first argument picks whose name is used and the second whose tax id. Here the buyer's
    // name is combined with the seller's S1.
    const InvoiceOcrParsed swapped =
        InvoiceRecognition::withParties(parsed, InvoicePartyType::buyer, InvoicePartyType::seller);
    EXPECT_EQ(swapped.merchantName, QStringLiteral("Me"));
    EXPECT_EQ(swapped.taxNumber, QStringLiteral("S1"));
    EXPECT_EQ(swapped.party, InvoicePartyType::buyer);
    // One seller tax id leaves no second party to choose, so no switch is offered.
    const InvoiceOcrParsed sellerOnly =
        InvoiceRecognition::parsedFromServer(sellerTaxOnly, {}, {}, {}, fallback);
    EXPECT_FALSE(InvoiceRecognition::hasPartySwitch(sellerOnly));
}

// Merging overwrites a field when something was read for it, and sets the status to 1 in each case
// here, even when the attachment is not taken.
TEST(InvoiceRecognitionTest, MergeKeepsThreeAttachmentsAndMarksIssued)
{
    InvoiceOcrParsed parsed;
    parsed.amount = 8.0;
    parsed.number = QStringLiteral(" 7788 ");
    // A blank tax id counts as not read, so the invoice's "KEEP" survives.
    parsed.taxNumber = QStringLiteral("  ");
    parsed.invoiceTime = QDateTime(QDate(2024, 2, 3), QTime(0, 0));

    InvoiceBean invoice;
    invoice.taxNumber = QStringLiteral("KEEP");
    InvoiceRecognition::mergeParsedIntoInvoice(invoice, parsed, QStringLiteral("/a.pdf"));
    EXPECT_EQ(invoice.files, QStringLiteral("/a.pdf"));
    EXPECT_EQ(invoice.amount, 8.0);
    EXPECT_EQ(invoice.number, QStringLiteral("7788"));
    EXPECT_EQ(invoice.taxNumber, QStringLiteral("KEEP"));
    EXPECT_EQ(invoice.status, 1);

    InvoiceBean full;
    full.amount = 3.0;
    // The list already holds three entries, so the new path is dropped without an error.
    full.files = QStringLiteral("https://x/1.pdf,https://x/2.pdf,/c.png");
    // Nothing was read, so the amount of 3.0 stays and the missing time stays null.
    InvoiceOcrParsed noAmount;
    InvoiceRecognition::mergeParsedIntoInvoice(full, noAmount, QStringLiteral("/d.png"));
    EXPECT_EQ(full.fileUrls().size(), 3);
    EXPECT_FALSE(full.fileUrls().contains(QStringLiteral("/d.png")));
    EXPECT_EQ(full.amount, 3.0);
    EXPECT_FALSE(full.invoiceTime);
    EXPECT_EQ(full.status, 1);

    // A path with commas would come back from the stored list as several
    // attachments, none of them the file.
    InvoiceBean one;
    one.files = QStringLiteral("https://x/1.pdf");
    // "/scans/a,b,c,d.pdf" would split into four entries. The attachment is left out, while the
    // amount is still merged.
    InvoiceRecognition::mergeParsedIntoInvoice(one, parsed, QStringLiteral("/scans/a,b,c,d.pdf"));
    EXPECT_EQ(one.fileUrls(), QStringList {QStringLiteral("https://x/1.pdf")});
    EXPECT_EQ(one.amount, 8.0);
    EXPECT_EQ(one.status, 1);
}

} // namespace
