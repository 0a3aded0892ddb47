#pragma once

#include "core/beans/profile/background_config.h"
#include "core/db/beans/cash_bean.h"
#include "core/db/beans/cash_group_bean.h"
#include "core/managers/cash_statistics.h"

#include <QList>
#include <QRectF>
#include <QSet>
#include <QString>

#include <optional>

// Which of the four extra terms the accounts page adds to its totals:
// loans, unreimbursed spending, gold and fixed deposits.
struct CashCountingSwitches
{
    bool loan = true;
    bool reimburse = true;
    bool gold = true;
    bool fixedDeposit = true;

    // The account manager's switches as they are now.
    static CashCountingSwitches current();
    bool operator==(const CashCountingSwitches &) const = default;
};

// The three figures of the net-asset card.
struct CashOverviewFigures
{
    double netAssets = 0;
    double totalAssets = 0;
    double totalDebts = 0;

    static CashOverviewFigures of(const CashStatistics &statistics, const CashCountingSwitches &counting);
};

// The quick blocks of the overview, in their fixed order.
enum class CashQuickBlock { loan, reimburse, gold, fixedDeposit };

// Whether the user shows each block (database key-value switches).
struct CashBlockSwitches
{
    bool loan = true;
    bool reimburse = true;
    bool gold = true;
    bool fixedDeposit = true;

    bool isOn(CashQuickBlock block) const;
    void set(CashQuickBlock block, bool shown);

    // The switches as the database key-value table holds them; a missing
    // one counts as on.
    static CashBlockSwitches stored();
};

// One account group on the overview or the hidden page, with its accounts.
struct CashGroupSection
{
    CashGroupBean group;
    QList<CashBean> cashes;
};

// One line of a quick block: its label and the value shown.
struct CashQuickBlockRow
{
    QString label;
    QString value;
    // The gold price: never masked, drawn in the gold colour.
    bool isPrice = false;

    bool operator==(const CashQuickBlockRow &) const = default;
};

// Where the quick blocks lie in a column of a given width.
struct CashQuickBlockPlacement
{
    QList<QRectF> cells;
    double height = 0;
};

namespace CashOverviewModel {

inline constexpr const char *kShowAmountKey = "kStorageCashShowAmountFlag";
inline constexpr const char *kExpandStateKey = "kStorageCashExpandState";
inline constexpr const char *kArchiveTabKey = "kStorageCashArchiveStat";

inline constexpr double kBlockExtent = 150;
inline constexpr double kBlockHeight = 60;
inline constexpr double kBlockGap = 8;

// The statistics the overview shows for the controller's book (none: unset).
CashStatistics chooseStatistics(std::optional<qint64> bookId);

// The blocks shown, in order: loans, reimbursements and fixed deposits only
// outside shared books; gold everywhere.
QList<CashQuickBlock> shownBlocks(const CashBlockSwitches &switches, bool sharedBook);
// The lines of `block` from `statistics`; every value but the gold price
// masked while amounts are hidden. Labels are translated.
QList<CashQuickBlockRow> blockRows(CashQuickBlock block, const CashStatistics &statistics, double goldPrice,
                                   bool showAmount);
// The key of the block's background in the database key-value table, and
// of its switch.
QString blockBackgroundKey(CashQuickBlock block);
QString blockSwitchKey(CashQuickBlock block);
// The four blocks, in their order.
const QList<CashQuickBlock> &allBlocks();
// The background of `block` as stored; unreadable text gives an empty one.
BackgroundConfig storedBlockBackground(CashQuickBlock block);
// min(4, floor(width / 150)) grid columns, at least one.
int blockColumns(double width);
// The grid fills row by row; a lone block (an odd count other than 3)
// leaves it and spans the full width below.
CashQuickBlockPlacement placeBlocks(int count, double width);

// The groups in `groups` order that have accounts among `cashes`: a group
// with an id takes the accounts that belong to it, the entry without id
// those that belong to no known group and (unless `keepPutAside`, for the
// hidden page) are neither archived nor hidden.
QList<CashGroupSection> groupSections(const QList<CashGroupBean> &groups, const QList<CashBean> &cashes,
                                      bool keepPutAside = false);
// All groups with "默认分组" first when some account has no group.
QList<CashGroupBean> withDefaultGroup(const QList<CashGroupBean> &groups, const QList<CashBean> &cashes);

// The stored collapse state: ids joined by ","; a piece that is no number
// counts as 0, which no group has.
QSet<qint64> parseCollapsedGroups(const QString &text);
QString joinCollapsedGroups(const QSet<qint64> &ids);

// A group total as the header shows it (masked when amounts are hidden).
QString groupTotalText(const CashGroupTotal &total, bool showAmount);

} // namespace CashOverviewModel
