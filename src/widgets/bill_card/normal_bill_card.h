#pragma once

#include "core/beans/sql_income_bean.h"
#include "widgets/bill_card/base_bill_card.h"
#include "widgets/corner_radii.h"

#include <QColor>
#include <QDateTime>
#include <QMargins>

#include <functional>
#include <optional>

// The card background of a row group. None colour: the theme's card colour.
struct BillRowDecoration
{
    std::optional<QColor> color;
};

// The named parameters of a bill row besides the bill.
struct NormalBillCardOptions
{
    std::optional<int> level;
    std::optional<BillQueryFilter> filter;
    bool showTypeFullname = true;
    std::optional<bool> showCashIcon;
    std::optional<QFont> numStyle;
    bool bookEnable = true;
    bool cashEnable = true;
    bool amountExtEnable = false;
    bool dateEnable = false;
    bool dividerEnable = true;
    std::optional<BillRowDecoration> decoration;
    std::optional<QMargins> margin;
    // Replaces the row's own tap.
    std::function<void(const BillBean &)> onTap;
    bool totalEnable = true;
    // Load the bill's relations before showing them.
    bool future = false;
    int style = 0;
    std::optional<BillBean> previousBill;
    std::optional<BillBean> nextBill;
    GroupUnit group = GroupUnit::day;
    bool groupEnable = true;
    bool showDay = true;
    double iconSize = 24;
    bool showWeek = false;
    bool showSplitFlag = true;
    // Off: no "待报销" mark in the sub-title.
    bool showReimurse = true;

    // The list form of the profile's bill settings: style, full type names,
    // weekdays and icon size.
    static NormalBillCardOptions fromProfile();
};

// The period and display of a header's totals: from `begin` up to `end`,
// exclusive (the next period's first instant).
struct BillTotalsPeriod
{
    QDateTime begin;
    QDateTime end;
    GroupUnit unit = GroupUnit::day;

    bool operator==(const BillTotalsPeriod &) const = default;
};

// One piece of the header totals: a small label followed by an amount.
struct BillTotalsPiece
{
    // "收", "支" or "结余" (translation keys).
    QString label;
    QString amount;
    BillTone tone = BillTone::secondary;
};

// Which row kind the painter draws.
enum class BillRowKind { normal, cash, check, loan };

// The bill row lists place one per bill: the parts of BaseBillCard arranged
// in one of five styles, grouped with the neighbours under day or month
// headers, with rounded group corners, dividers and live totals.
class NormalBillCard : public BaseBillCard
{
public:
    explicit NormalBillCard(BillBean bill, NormalBillCardOptions options = {});

    const NormalBillCardOptions &options() const { return options_; }
    NormalBillCardOptions &mutableOptions() { return options_; }
    virtual BillRowKind kind() const { return BillRowKind::normal; }

    bool hasSubTitle() const override;

    // The time the grouping looks at (the bill time here, the money time on
    // the account page).
    virtual std::optional<QDateTime> groupTime(const BillBean &bill) const;
    virtual bool isDayStart() const;
    virtual bool isDayEnd() const;
    virtual bool isMonthStart() const;
    virtual bool isMonthEnd() const;

    // The empty row of a combined-payment sub-bill.
    bool isEmptyRow() const { return isSubCombine(); }
    bool groupsByMonth() const { return options_.group == GroupUnit::month; }
    bool groupsByDay() const { return options_.group == GroupUnit::day; }
    // The corners of the row's frame and whether it is the last of its group.
    virtual CornerRadii corners() const;
    virtual bool isLastRow() const;
    bool showsDayHeader() const;
    bool showsMonthHeader() const;
    bool showsDayColumn() const;
    bool showsDivider() const;
    // The weekday in sub-titles (only where no day header names it).
    bool weekFlag() const;
    // Whether a style 0 row's icon sits at the top.
    bool iconOnTop() const;

    // The sub-titles of the styles.
    BillSubTitle subTitleOfStyle() const;
    // The account text at the right of style 0's second line, when shown.
    bool showsCashInStyle0() const;
    // Timeline rows: whether account texts are allowed at all.
    bool timelineCashAllowed() const;

    // The day header's date text; the month header's.
    virtual QString dayHeaderText() const;
    virtual QString monthHeaderText() const;
    // The time a tap on the day header's date opens the editor on.
    virtual std::optional<QDateTime> headerTime() const { return bill_.billTime; }
    std::optional<QDateTime> monthTime() const;

    // The period of a header's totals for `date`, bounded by the filter's range.
    BillTotalsPeriod totalsPeriod(const QDateTime &date, GroupUnit unit) const;
    // The header totals as shown, from the first row of the totals query.
    QList<BillTotalsPiece> totalsDisplay(const std::optional<SQLIncomeBean> &row, bool showBalance) const;
    // The zero test of the totals (the account row counts within 1e-10).
    virtual bool totalIsZero(double value) const;
    // Whether amounts and day numbers take the row's `numStyle` (the loan
    // row always writes in the application's number style).
    virtual bool usesRowNumStyle() const { return true; }
    // Totals the list hands in instead of a query (the account page's).
    virtual std::optional<SQLIncomeBean> presetDayTotals() const { return std::nullopt; }

protected:
    NormalBillCardOptions options_;
};

// Same calendar day / month of two optional times; false when either is missing.
bool sameBillDay(const std::optional<QDateTime> &a, const std::optional<QDateTime> &b);
bool sameBillMonth(const std::optional<QDateTime> &a, const std::optional<QDateTime> &b);
