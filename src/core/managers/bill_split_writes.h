#pragma once

#include "core/db/beans/bill_bean.h"

#include <QList>
#include <QString>

#include <optional>

// The writes of a split family: a parent bill keeps what was not split off,
// each part is a bill of its own naming the parent in `splitFrom`, and the
// family's discounts are spread over all of them in proportion to their net
// amounts. Every write here runs in one transaction, so a failure leaves the
// family as it was; the bill events and the "bill_record" announcement go
// out after the commit. A refused check raises AppException with the text
// to show (untranslated); database errors reach the caller.
namespace BillSplitWrites {

// `currencyAmount`, else `amount`, else 0.
double netAmount(const BillBean &bill);
// `discount`, else 0.
double discountOf(const BillBean &bill);
// Net amount plus discount.
double grossAmount(const BillBean &bill);

// The discount of each bill in cents for a family whose net amounts are
// `nets` (the parent first): the total in cents, shared in proportion to the
// nets in whole cents, the rest on the first bill. Counted in integer cents
// throughout, so the shares add up to the total exactly. Empty when the
// total is not above 0 or the nets do not add up to more than 0.
QList<qint64> discountShares(const QList<double> &nets, double totalDiscount);

// The parent's discount plus those of its parts as stored; `fallback` when
// the parent is not stored (or `parentRid` is none).
double familyDiscount(std::optional<qint64> parentRid, double fallback);

// Spreads `totalDiscount` over the stored parent `parentRid` and its parts
// (discountShares over their net amounts, which stay as they are). Does
// nothing for a total not above 0, a missing parent or nets not above 0.
void redistributeDiscounts(qint64 parentRid, double totalDiscount);

enum class SplitMode { newPart, editPart, editParent };

// What the split edit dialog hands over when the user saves.
struct SplitSave
{
    // The edited bill (a new part has no `rid`), photos already uploaded.
    BillBean editing;
    // The edited bill as it was opened (none for a new part): the part's old
    // amounts are taken from here, not from the edited copy whose amounts
    // follow the keypad.
    std::optional<BillBean> before;
    // The parent as the dialog was given it.
    BillBean parent;
    // The gross amount typed on the keypad.
    double splitAmount = 0;
    // The family's total discount when the dialog opened.
    double initialTotalDiscount = 0;
    // `canReimbursement` of the bill as it was opened; none for a new part.
    std::optional<bool> initialCanReimbursement;
};

// A stored bill with `splitted` set and no `splitFrom` is edited as a parent.
SplitMode modeOf(const BillBean &editing);
// The largest gross amount the part may take: no limit for a parent, the
// parent's real amount for a new part, that plus the part's own net amount
// when editing it.
double maxSplitAmount(const BillBean &editing, const BillBean &parent);

// The checks of a save after the type is chosen, in order: a type, an
// amount above 0, not below the discount, within maxSplitAmount (not for a
// parent), a type of the bill's kind. Raises the first that fails.
void checkSave(const SplitSave &save);

// Checks, then writes by mode (the parent gives or takes the part's amount),
// re-types the refund bills when the reimbursable flag changed, hands the
// project on to them, and spreads the family's discounts, in one
// transaction. Returns the saved bill.
BillBean save(const SplitSave &save);

// Deletes `part` (as listed: its net amount and discount go back) from the
// family of the stored parent `parentRid`: the part's net amount returns to
// the parent; its discount too when it was the last part (the parent is then
// no longer split), otherwise the family's old total discount is spread
// again. False when the parent is not stored: nothing is deleted.
bool deletePart(qint64 parentRid, const BillBean &part);

} // namespace BillSplitWrites
