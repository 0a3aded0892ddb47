#pragma once

#include "core/beans/profile/bill_setting.h"
#include "core/db/beans/bill_bean.h"
#include "core/db/beans/bill_book_bean.h"
#include "core/db/beans/cash_bean.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

struct BillMembers;
struct InvoiceBean;
struct PaymentCashGroup;

// The decisions behind the bill editor's parameter strip and transfer view,
// kept apart from the widgets so that each rule reads (and is checked) on
// plain records.
namespace BillParamRules {

// The rows of the strip for the configured edit menu, in order: the book's
// kind (AA, shared) and the bill's kind remove the rows that do not apply,
// and a contact or merchant the bill still carries brings its row back.
QList<BillEditMenu> stripMenus(const QList<BillEditMenu> &editMenu, const BillBookBean &book, const BillBean &bill);

// The height of the strip's buttons for the configured height.
double buttonHeight(int menuButtonHeight);

// ---- labels (already translated) ----

QString moreLabel(const BillBean &bill);
QString baoxiaoLabel(const BillBean &bill);
// "项目-" and the project's name, or "无" without one.
QString reimburseGroupLabel(const std::optional<QString> &projectName);
QString bnplLabel(const BillBean &bill);
// The invoice row: none while nothing is linked or loaded.
QString invoiceLabel(const std::optional<InvoiceBean> &invoice);
// The fee row; `feeFromAmount` picks the bill currency over the pay currency.
QString feeLabel(const BillBean &bill, double feeAmount, bool feeFromAmount);
QString cashLabel(const BillBean &bill, const std::optional<CashBean> &cash,
                  const std::optional<PaymentCashGroup> &group);
QString payerLabel(const BillBean &bill);
QString memberLabel(const BillBean &bill);
QString discountLabel(const BillBean &bill, const std::optional<PaymentCashGroup> &group);
// The bill's time; hours and minutes only with `showTime` and a time of day.
QString timeLabel(const BillBean &bill, bool showTime);
// A pending or paid bill: its pay-later button is highlighted.
bool isHighlightedBnpl(const BillBean &bill);

// ---- exclusions, reimbursement ----

// Flips `canReimbursement`; a new bill whose statistics flag the user left
// alone follows it when `reckonOut` (the "kv_baoxiao_reckon_out" setting,
// none when unset) allows.
void toggleReimbursement(BillBean &bill, bool noStatisticsTouched, std::optional<bool> reckonOut);

// ---- buy now, pay later ----

enum class BnplAction { clear, pending, paid };

struct BnplOutcome
{
    // False: the bill is left as it was (`toast` says why).
    bool applied = false;
    // The combined payment goes with the transition.
    bool dropsPaymentGroup = false;
    QString toast;
};

// Whether the pay-later menu entry of `action` is the bill's state now.
bool isBnplState(const BillBean &bill, BnplAction action);
// Applies a menu entry to `bill`; `shownCid` is the account shown for the
// bill before, `paidTime` the chosen payment time (paid only).
BnplOutcome applyBnpl(BillBean &bill, BnplAction action, std::optional<qint64> shownCid,
                      std::optional<QDateTime> paidTime = std::nullopt);
// Whether "已支付" may ask for a date at all.
bool canMarkPaid(std::optional<qint64> shownCid);

// ---- book and members ----

// Why moving the bill into `chosen` is refused (a translated toast), or none.
std::optional<QString> bookChangeRefusal(const BillBean &bill, const BillBookBean &chosen);
// Applies the member chooser's answer; false when it does not count.
bool applyMemberResult(BillBean &bill, const BillMembers &result);

// ---- transfer ----

struct TransferAmounts
{
    double out = 0;
    QString outCode;
    double in = 0;
    QString inCode;
};

TransferAmounts transferAmounts(const BillBean &bill, double amount, double fee, bool feeFromAmount,
                                bool currencyEnable);
// The card number in groups of four, two spaces between groups.
QString formatCardNo(const QString &cardNo);

} // namespace BillParamRules
