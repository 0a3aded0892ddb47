#pragma once

#include "widgets/bill_card/normal_bill_card.h"

#include <functional>

// What a selectable row is made from besides the bill.
struct CheckBillCardOptions
{
    bool isChecked = false;
    // Receives the new selection.
    std::function<void(bool)> onChanged;
    std::optional<BillRowDecoration> decoration;
    bool dividerEnable = true;
    std::optional<BillBean> previousBill;
    std::optional<BillBean> nextBill;
    bool showTypeFullname = true;
    int style = 0;
    bool bookEnable = true;
    bool checkEnable = true;
    std::optional<BillQueryFilter> filter;
    GroupUnit group = GroupUnit::day;
    bool groupEnable = true;
    double iconSize = 24;
    std::optional<int> level;
    std::optional<QMargins> margin;
    // Off: the row leaves out its "待报销" mark.
    bool showReimurse = true;
    bool showWeek = false;
    // On: a tap on the content opens the bill; off: it toggles the selection.
    bool tapToDetail = true;

    // The look of a list's plain rows (style, names, icon size, book label,
    // margin, grouping, weekday, filter, level, decoration), for the row
    // between these neighbours.
    static CheckBillCardOptions fromRowOptions(const NormalBillCardOptions &row,
                                               const std::optional<BillBean> &previous,
                                               const std::optional<BillBean> &next);
};

// The row of multi-selection lists: a round check box before the content of
// the chosen style, a full-width divider, and no headers, totals or group
// corners.
class CheckBillCard : public NormalBillCard
{
public:
    CheckBillCard(BillBean bill, CheckBillCardOptions options);

    BillRowKind kind() const override { return BillRowKind::check; }
    const CheckBillCardOptions &checkOptions() const { return check_; }
    void setChecked(bool checked) { check_.isChecked = checked; }

    // What a tap on the content does: open the bill, or toggle the selection.
    enum class ContentTap { open, toggle };
    ContentTap contentTap() const { return check_.tapToDetail ? ContentTap::open : ContentTap::toggle; }
    // Reports the opposite of the current selection.
    void toggle() const;

private:
    CheckBillCardOptions check_;
};
