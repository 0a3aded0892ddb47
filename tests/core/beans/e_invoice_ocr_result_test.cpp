/*
 * Checks how an invoice recognition result is read from loosely typed JSON. Each check passes a
 * small object to fromJson and looks at the optional fields that come back. Texts are trimmed,
 * numbers and digit texts can stand in for one another, and a value that cannot be used leaves its
 * field empty. Times are the exception at the far end: a number too large for a date raises
 * ArgumentError instead.
 */
#include "core/beans/e_invoice_ocr_result.h"

#include "common/errors.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(EInvoiceOcrResultTest, InvoiceResultReadsLooseValues)
{
    const auto result = EInvoiceOcrResult::fromJson(nlohmann::ordered_json::parse(R"({
        "seller_name": "  Shop  ", "seller_tax_no": "   ", "buyer_name": 42,
        "amount_total": "1,234.50", "invoice_time": 1700000000, "invoice_no": null
    })"));
    // Outer blanks are cut off, and a text of blanks alone counts as absent rather than as an
    // empty name.
    EXPECT_EQ(result.sellerName, QStringLiteral("Shop"));
    EXPECT_FALSE(result.sellerTaxNo);
    EXPECT_EQ(result.buyerName, QStringLiteral("42"));
    EXPECT_EQ(result.amountTotal, 1234.5);
    ASSERT_TRUE(result.invoiceTime);
    EXPECT_EQ(result.invoiceTime->toMSecsSinceEpoch(), 1700000000000LL);
    EXPECT_FALSE(result.invoiceNo);

    // The size of the number decides its unit: 1700000000 is taken as seconds and multiplied by
    // 1000, while 1700000000000 is kept as milliseconds. The fraction of 1700000000.9 is dropped
    // before scaling, so the result ends in 000 and not 900.
    const std::pair<nlohmann::ordered_json, std::optional<qint64>> times[] = {
        {1700000000000LL, 1700000000000LL}, {1700000000.9, 1700000000000LL},
        {"1700000000", 1700000000000LL},    {"", std::nullopt},
        {"not a date", std::nullopt},       {true, std::nullopt},
    };
    for (const auto &[value, expected] : times) {
        const auto read = EInvoiceOcrResult::fromJson({{"invoice_time", value}});
        EXPECT_EQ(read.invoiceTime ? std::optional(read.invoiceTime->toMSecsSinceEpoch()) : std::nullopt, expected)
            << value.dump();
    }
    const auto dated = EInvoiceOcrResult::fromJson({{"invoice_time", "2024-03-05"}});
    ASSERT_TRUE(dated.invoiceTime);
    EXPECT_EQ(dated.invoiceTime->date(), QDate(2024, 3, 5));
    // Texts and numbers that are no finite amount read as no amount (the
    // parser refuses "1e400" written as a number; a reader of its own may
    // hand on infinity).
    const nlohmann::ordered_json noAmounts[] = {"12abc",
                                                "1e400",
                                                "inf",
                                                "-inf",
                                                "nan",
                                                std::numeric_limits<double>::infinity(),
                                                std::numeric_limits<double>::quiet_NaN()};
    for (const nlohmann::ordered_json &value : noAmounts)
        EXPECT_FALSE(EInvoiceOcrResult::fromJson({{"amount_total", value}}).amountTotal) << value.dump();
    EXPECT_EQ(EInvoiceOcrResult::fromJson({{"amount_total", 1.7e308}}).amountTotal, 1.7e308);
    // This value still fits a signed 64-bit integer, so the refusal concerns the range of dates,
    // not integer overflow.
    EXPECT_THROW(EInvoiceOcrResult::fromJson({{"invoice_time", 9'000'000'000'000'000'000LL}}), ArgumentError);
    // Numbers past what 64 bits hold arrive as floating point.
    for (const double huge : {9e19, -9e19, 1e308})
        EXPECT_THROW(EInvoiceOcrResult::fromJson({{"invoice_time", huge}}), ArgumentError) << huge;
}

} // namespace
