#pragma once

#include <QString>

// How the background dialog prepares a picture chosen as the background of
// the accounts page or one of its sections before it uploads it: compressed
// to fit `width` × `height` and at most `maxLength` bytes, uploaded under
// `tag`. The defaults are those of the accounts page.
struct BackgroundUploadConfig
{
    double width = 400;
    double height = 200;
    int maxLength = 50000;
    QString tag;

    // The upload tags of the accounts page and of its sections.
    static constexpr const char *kCashTag = "cash";
    static constexpr const char *kLoanTag = "cash_loan_bg";
    static constexpr const char *kReimburseTag = "cash_reimburse_bg";
    static constexpr const char *kGoldTag = "cash_gold_bg";
    static constexpr const char *kFixedDepositTag = "cash_fixed_deposit_bg";
};
