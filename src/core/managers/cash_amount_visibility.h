#pragma once

// Whether account balances are shown or masked as "＊＊＊＊": one switch of
// the account overview, kept on this device, that every view listing
// balances follows.
namespace CashAmountVisibility {

inline constexpr const char *kStorageCashShowAmountFlag = "kStorageCashShowAmountFlag";
inline constexpr const char *kMaskedAmount = "＊＊＊＊";

// True unless the user hid the amounts (also when nothing is stored).
bool isShown();
void setShown(bool shown);

} // namespace CashAmountVisibility
