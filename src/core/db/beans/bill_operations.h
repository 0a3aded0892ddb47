#pragma once

#include "core/db/beans/bill_bean.h"
#include "core/db/beans/bill_members.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <nlohmann/json.hpp>

#include <optional>

class SqlBatch;

// Operations on one bill record beyond its columns: the share form, split
// and related-bill totals, currency and loan amounts, refund links, order,
// and the member-split edits.
namespace BillOperations {

nlohmann::ordered_json toShareJson(const BillBean &bill);
// The whole split: its parent and all loaded parts.
double splitTotalAmount(const BillBean &bill);
bool isRelatedBill(const BillBean &bill);
bool isCombineBill(const BillBean &bill);
int relatedBillsCount(const BillBean &bill);
bool relatedBillsHasMultipleCurrencies(const BillBean &bill);
// Signed sum of the bill and its related bills (expenses negative), in the
// base currency when the group mixes currencies.
double relatedBillsTotalAmountWithSelfMultiCurrency(const BillBean &bill);
QString relatedBillsTotalAmountCurrencyCode(const BillBean &bill);
// The loan the bill belongs to (`extend3`), if any.
std::optional<qint64> lid(const BillBean &bill);
// The amount before the discount.
double sourceAmount(const BillBean &bill);
// The bill currency follows the payment currency until it has one of its own.
void setPayCodeWithDefaultCurrencyCode(BillBean &bill, const std::optional<QString> &code);
// Sets the payment currency and amount of a loan bill. With multi-currency on
// and two different currencies the rate comes from the server; when it cannot
// be had the bill is left as it was and an AppException with the reason is
// raised, so no amount is ever converted at a made-up rate.
QCoro::Task<> setLoanAmount(BillBean &bill, std::optional<QString> payCode, double amount);
// Adds a saved refund or reimbursement bill to the bill's `extend2` links;
// false (nothing changed) for an unsaved bill or one of another type.
bool linkRefund(BillBean &bill, const BillBean &refund);
// Bills of the combined payment the bill belongs to: the loaded parts of a
// main bill, else the parts of the main bill a part names; empty otherwise.
QList<BillBean> getCommbines(const BillBean &bill);
// Links a saved refund or reimbursement bill and saves every bill whose
// refunded share changed, this one included.
void processRefundOrBaoxiao(BillBean &bill, const BillBean &refund);
// Rewrites the bill's `bill_tag_rel` links from `tags` (ids of existing tags
// only, each bound as a value). In `batch` when given, which the caller
// commits; else in a batch of its own, committed here.
void buildTagRel(const BillBean &bill, SqlBatch *batch = nullptr, bool rebuild = true);

// Newest first; equal times by rid, larger first; bills without a time last.
void sort(QList<BillBean> &bills);

void setMember(BillMembers &split, qint64 mid, bool recompute, double value);
void addMember(BillMembers &split, qint64 mid);
void removeMember(BillMembers &split, qint64 mid);
// A fresh settlement row for the settlement plan: no server id, working value 0.
MemberSettle copy(const MemberSettle &row);

} // namespace BillOperations
