/*
 * Moves money between a split parent and its parts in two stages: net amounts first, discounts
 * second. save and deletePart write the changed bills through BillController, then
 * redistributeDiscounts reads the family back from the database and rewrites its discounts, so it
 * has to run after those writes and inside the same transaction. discountShares does the
 * arithmetic in whole cents without touching the database. The amount helpers treat a bill as net
 * plus discount, and setAmount is given that gross figure together with the discount.
 */
#include "core/managers/bill_split_writes.h"

#include "common/errors.h"
#include "common/num_extension.h"
#include "core/db/change_stream.h"
#include "core/db/daos/placeholders.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/managers/bill_controller.h"
#include "core/managers/bill_type_manager.h"

#include <cmath>
#include <limits>

namespace BillSplitWrites {

namespace {

// Absorbs the noise of double arithmetic while staying far below one cent: 0.1 + 0.2 - 0.3 counts
// as zero, 0.01 does not.
constexpr double kSplitZero = 0.000001;

bool isZeroAmount(double value)
{
    return std::abs(value) <= kSplitZero;
}

// The final llround matters because a rounded amount times 100 can fall just short of the integer:
// 0.29 * 100.0 is slightly below 29 in doubles, and truncation would lose a cent.
qint64 toCents(double value)
{
    // Halves away from zero, as the amounts were rounded when stored.
    return std::llround(NumExtension::roundHalfAway(value, 2) * 100.0);
}

// Runs a query on each call, so the result reflects the parts as stored at that moment; the parent
// itself is not in the list.
QList<BillBean> partsOf(qint64 parentRid)
{
    return BillController::instance().queryBills(BillQuery {.where = {.splitFrom = parentRid}});
}

// save and deletePart call this once their transaction has returned; an exception thrown inside it
// skips the announcement.
void announceBills()
{
    DB::instance().streamController().announce(QStringLiteral("bill_record"));
}

BillBean saveBill(const BillBean &bill)
{
    return BillController::instance().createOrUpdateBill(bill);
}

} // namespace

// A `currencyAmount` that is set wins even when it is 0, since presence is tested and not the
// value.
double netAmount(const BillBean &bill)
{
    if (bill.currencyAmount)
        return *bill.currencyAmount;
    return bill.amount.value_or(0.0);
}

double discountOf(const BillBean &bill)
{
    return bill.discount.value_or(0.0);
}

double grossAmount(const BillBean &bill)
{
    return netAmount(bill) + discountOf(bill);
}

QList<qint64> discountShares(const QList<double> &nets, double totalDiscount)
{
    const qint64 totalCents = toCents(totalDiscount);
    if (totalCents <= 0 || nets.isEmpty())
        return {};
    QList<qint64> netCents;
    netCents.reserve(nets.size());
    qint64 netSum = 0;
    for (const double net : nets) {
        netCents.append(toCents(net));
        netSum += netCents.last();
    }
    // Also guards the divisions below, which need a divisor above 0.
    if (netSum <= 0)
        return {};
    // A part of 29 in 100 takes 29 cents of 1.00: the product is counted in
    // whole cents, where a floor of 0.29 × 1.00 × 100 in doubles gives 28.
    QList<qint64> shares;
    shares.reserve(nets.size());
    qint64 given = 0;
    for (const qint64 net : netCents) {
        // Two 64-bit cent counts are multiplied, so the product is held in 128 bits and cannot
        // overflow.
        const __int128 product = __int128(net) * totalCents;
        __int128 share = product / netSum;
        // Integer division cuts toward zero, so a negative net needs one less to become a floor:
        // -3.3 gives -4, not -3. With floors throughout, `given` never exceeds the total and the
        // rest below is never negative.
        if (product % netSum != 0 && product < 0)
            share -= 1;
        shares.append(qint64(share));
        given += shares.last();
    }
    // Nets of 70.00 and 30.00 with a discount of 5.01 give floors of 350 and 150 cents; the cent
    // left over makes the first share 351.
    if (totalCents - given > 0)
        shares.first() += totalCents - given;
    return shares;
}

// An id of 0 or below counts as no parent.
double familyDiscount(std::optional<qint64> parentRid, double fallback)
{
    if (!parentRid || *parentRid <= 0)
        return fallback;
    const std::optional<BillBean> parent = BillController::instance().billOf(*parentRid);
    if (!parent)
        return fallback;
    double total = discountOf(*parent);
    for (const BillBean &part : partsOf(*parentRid))
        total += discountOf(part);
    return total;
}

void redistributeDiscounts(qint64 parentRid, double totalDiscount)
{
    if (toCents(totalDiscount) <= 0)
        return;
    std::optional<BillBean> parent = BillController::instance().billOf(parentRid);
    if (!parent)
        return;
    // The parent goes first because discountShares puts the leftover cents on the first entry;
    // `family`, `nets` and `shares` are then matched by index.
    QList<BillBean> family {*parent};
    family += partsOf(parentRid);
    QList<double> nets;
    nets.reserve(family.size());
    for (const BillBean &bill : family)
        nets.append(netAmount(bill));
    const QList<qint64> shares = discountShares(nets, totalDiscount);
    if (shares.isEmpty())
        return;
    SqlConnection &sql = DB::instance().sql();
    sql.transaction([&] {
        SqlBatch batch = sql.batch();
        for (qsizetype index = 0; index < family.size(); ++index) {
            BillBean &bill = family[index];
            const double share = double(shares[index]) / 100.0;
            bill.setAmount(nets[index] + share, share);
            bill.discount = share;
            batch.update(QStringLiteral("bill_record"),
                         {{QStringLiteral("amount"), bill.amount},
                          {QStringLiteral("currencyAmount"), bill.currencyAmount},
                          {QStringLiteral("payAmount"), bill.payAmount},
                          {QStringLiteral("discount"), share}},
                         QStringLiteral("rid=?"), {bill.rid.value_or(0)});
        }
        batch.commit();
    });
}

// The order of the tests matters: a bill without `rid` is a new part whatever its flags, and a
// stored bill that is not a split parent ends up as editPart.
SplitMode modeOf(const BillBean &editing)
{
    if (!editing.rid)
        return SplitMode::newPart;
    if (editing.splitted.value_or(false) && !editing.splitFrom)
        return SplitMode::editParent;
    return SplitMode::editPart;
}

double maxSplitAmount(const BillBean &editing, const BillBean &parent)
{
    switch (modeOf(editing)) {
    case SplitMode::editParent:
        return std::numeric_limits<double>::infinity();
    case SplitMode::newPart:
        return parent.realAmount();
    case SplitMode::editPart:
        break;
    }
    return parent.realAmount() + netAmount(editing);
}

void checkSave(const SplitSave &save)
{
    const BillBean &bill = save.editing;
    if (!bill.tid)
        throw AppException(QStringLiteral("请选择分类"));
    if (save.splitAmount < 0 || isZeroAmount(save.splitAmount))
        throw AppException(QStringLiteral("金额必须大于0"));
    if (save.splitAmount < discountOf(bill))
        throw AppException(QStringLiteral("优惠金额不能大于账单金额"));
    if (modeOf(bill) != SplitMode::editParent) {
        // The limit comes from the bill as opened where there is one; a new part has none, and its
        // own copy selects the newPart limit. An excess within kSplitZero is accepted as rounding
        // noise.
        const double excess = save.splitAmount - maxSplitAmount(save.before.value_or(bill), save.parent);
        if (excess > 0 && !isZeroAmount(excess))
            throw AppException(QStringLiteral("拆分金额不能大于原账单金额"));
    }
    // Reading `*bill.tid` relies on the first check having refused a bill without a type.
    if (BillTypeManager::instance().typeOfTid(*bill.tid).income != bill.income)
        throw AppException(bill.income == BillKind::income ? QStringLiteral("请选择收入类别")
                                                           : QStringLiteral("请选择支出类别"));
}

BillBean save(const SplitSave &input)
{
    checkSave(input);
    const SplitMode mode = modeOf(input.editing);
    BillBean bill = input.editing;
    BillBean parent = input.parent;
    const BillController &controller = BillController::instance();
    SqlConnection &sql = DB::instance().sql();

    // Refused before anything is written: the parent would owe money.
    double remaining = 0;
    if (mode == SplitMode::editPart) {
        const BillBean &before = input.before.value_or(bill);
        // What the parent keeps is its net less the growth of the part: with a parent net of 70
        // and a part going from 30 to 40 gross, 60 remains. A smaller part gives the difference
        // back.
        remaining = netAmount(parent) - (input.splitAmount - grossAmount(before));
        if (remaining < 0 && !isZeroAmount(remaining))
            throw AppException(QStringLiteral("拆分后原账单金额必须大于0"));
    }

    BillBean saved;
    sql.transaction([&] {
        switch (mode) {
        case SplitMode::editParent:
            bill.setAmount(input.splitAmount, discountOf(bill));
            saved = saveBill(bill);
            controller.resetMemberAndTag(saved);
            break;
        case SplitMode::newPart: {
            bill.splitFrom = parent.rid;
            bill.splitted = true;
            bill.setAmount(input.splitAmount);
            saved = saveBill(bill);
            if (!saved.rid)
                throw AppException(QStringLiteral("拆分账单保存失败"));
            controller.resetMemberAndTag(saved);
            const double parentDiscount = discountOf(parent);
            // The parent's discount is added because setAmount takes the gross: net 100 with
            // discount 5 and a split of 30 passes 75 and 5, leaving a net of 70.
            parent.setAmount(netAmount(parent) - input.splitAmount + parentDiscount, parentDiscount);
            parent.splitted = true;
            saveBill(parent);
            break;
        }
        case SplitMode::editPart: {
            bill.setAmount(input.splitAmount);
            saved = saveBill(bill);
            controller.resetMemberAndTag(saved);
            const double parentDiscount = discountOf(parent);
            parent.setAmount(parentDiscount + remaining, parentDiscount);
            saveBill(parent);
            break;
        }
        }

        // Both sides are optional, so none and false count as different and also run the update.
        // The refund bills are found by `extend2`, which holds the saved bill's id as text.
        if (saved.rid && saved.canReimbursement != input.initialCanReimbursement) {
            const qint64 tid = saved.canReimbursement.value_or(false) ? SystemTid::reimbursement : SystemTid::refund;
            sql.execute(QStringLiteral("UPDATE bill_record SET tid = ?1 WHERE extend2 = ?2"),
                        {tid, QString::number(*saved.rid)});
        }
        const QList<qint64> refunds = saved.refundRids();
        if (!refunds.isEmpty()) {
            sql.execute(
                QStringLiteral(
                    "UPDATE bill_record SET reimburseGroup = ?1 WHERE rid IN (SELECT value FROM json_each(?2))"),
                {saved.reimburseGroup, idListJson(refunds)});
        }

        // A saved parent is the head of its own family; a part's family is reached through the
        // parent.
        const std::optional<qint64> familyRid = mode == SplitMode::editParent ? saved.rid : parent.rid;
        if (familyRid)
            redistributeDiscounts(*familyRid, input.initialTotalDiscount);
    });
    announceBills();
    return saved;
}

bool deletePart(qint64 parentRid, const BillBean &part)
{
    const BillController &controller = BillController::instance();
    if (!controller.billOf(parentRid))
        return false;
    bool deleted = false;
    DB::instance().sql().transaction([&] {
        // Read before the deletion, while the part's own discount still counts in the sum.
        const double totalDiscount = familyDiscount(parentRid, 0.0);
        const double partNet = netAmount(part);
        const double partDiscount = discountOf(part);
        controller.deleteBill(part);
        deleted = true;
        // Read again after the deletion, so the amounts are added to the parent as it is stored
        // now. If it is gone, the deletion stands and the result is still true.
        std::optional<BillBean> parent = controller.billOf(parentRid);
        if (!parent)
            return;
        if (partsOf(parentRid).isEmpty()) {
            // The last part gives its discount back too: the parent is whole again.
            const double discount = discountOf(*parent) + partDiscount;
            parent->splitted = false;
            parent->discount = discount;
            // netAmount does not read `discount`, so setting that field first does not change the
            // sum: a parent of net 70 and discount 7 with a last part of net 30 and discount 3
            // gets a gross of 110 and a discount of 10.
            parent->setAmount(netAmount(*parent) + partNet + discount, discount);
            saveBill(*parent);
            return;
        }
        const double discount = discountOf(*parent);
        parent->setAmount(netAmount(*parent) + partNet + discount, discount);
        saveBill(*parent);
        // Needs the parent saved just before, since the shares follow the stored nets. A total of
        // 0 leaves the discounts untouched.
        redistributeDiscounts(parentRid, totalDiscount);
    });
    announceBills();
    return deleted;
}

} // namespace BillSplitWrites
