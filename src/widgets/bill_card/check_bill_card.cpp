/*
 * Adapts the plain bill row for selection lists by translating the selection options into row
 * options and reporting taps through a callback. The card does not flip its own state: toggle()
 * announces the wanted value, and setChecked() has to be called for the row to take it.
 */
#include "widgets/bill_card/check_bill_card.h"

namespace {

// Starts from default options, not the profile's, so fields left unset here ignore the user's
// settings.
NormalBillCardOptions rowOptions(const CheckBillCardOptions &check)
{
    NormalBillCardOptions options;
    options.decoration = check.decoration;
    options.dividerEnable = check.dividerEnable;
    options.previousBill = check.previousBill;
    options.nextBill = check.nextBill;
    options.showTypeFullname = check.showTypeFullname;
    options.style = check.style;
    options.bookEnable = check.bookEnable;
    options.filter = check.filter;
    options.group = check.group;
    options.groupEnable = check.groupEnable;
    options.iconSize = check.iconSize;
    options.level = check.level;
    options.margin = check.margin;
    options.showWeek = check.showWeek;
    options.showDay = false;
    options.showReimurse = check.showReimurse;
    return options;
}

} // namespace

CheckBillCard::CheckBillCard(BillBean bill, CheckBillCardOptions options)
    : NormalBillCard(std::move(bill), rowOptions(options))
    , check_(std::move(options))
{
}

void CheckBillCard::toggle() const
{
    // Repeated calls report the same value until setChecked() changes the state; without a
    // callback nothing happens.
    if (check_.onChanged)
        check_.onChanged(!check_.isChecked);
}

CheckBillCardOptions CheckBillCardOptions::fromRowOptions(const NormalBillCardOptions &row,
                                                          const std::optional<BillBean> &previous,
                                                          const std::optional<BillBean> &next)
{
    // The neighbours come from the arguments, not from the row. Selection state, callback, divider
    // and tap behaviour keep their defaults, so the caller must still set onChanged for toggling
    // to work.
    CheckBillCardOptions check;
    check.previousBill = previous;
    check.nextBill = next;
    check.style = row.style;
    check.showTypeFullname = row.showTypeFullname;
    check.iconSize = row.iconSize;
    check.bookEnable = row.bookEnable;
    check.margin = row.margin;
    check.group = row.group;
    check.groupEnable = row.groupEnable;
    check.showWeek = row.showWeek;
    check.filter = row.filter;
    check.level = row.level;
    check.decoration = row.decoration;
    return check;
}
