/*
 * Computes what the accounts overview shows, without touching widgets. Switches held by the
 * managers or the key-value store decide which amounts count and which quick blocks appear;
 * chooseStatistics picks the statistics for a book, and blockRows and placeBlocks turn blocks into
 * texts and rectangles. Accounts are sorted into sections by group, with withDefaultGroup
 * supplying the entry for accounts that have none. Nothing here writes to storage, and the results
 * are snapshots that callers must compute again after a change.
 */
#include "features/home/cash_overview/cash_overview_model.h"

#include "common/num_extension.h"
#include "common/translation_service.h"
#include "core/db/beans/cash_display.h"
#include "core/managers/book_manager.h"
#include "core/managers/cash_manager.h"
#include "core/managers/kv_manager.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kOverviewMaxBlockColumns = 4;
const QString kOverviewMasked = QStringLiteral("＊＊＊＊");

// States 1 and 2 are treated alike here; groupSections uses this to keep such accounts out of the
// section for ungrouped ones.
bool isCashPutAside(const CashBean &cash)
{
    return cash.state == 1 || cash.state == 2;
}

} // namespace

CashCountingSwitches CashCountingSwitches::current()
{
    CashManager &manager = CashManager::instance();
    // The values are filled in by position, so their order has to follow the order of the struct's
    // fields.
    return {manager.loanReckon().get(), manager.unbaoxiaoReckonToCash().get(), manager.goldStat().get(),
            manager.fixedDepositReckon().get()};
}

CashOverviewFigures CashOverviewFigures::of(const CashStatistics &s, const CashCountingSwitches &counting)
{
    CashOverviewFigures figures;
    // The net figure comes from the statistics, not from subtracting the two totals below, so a
    // new kind of amount has to be added in netAssetsWith as well.
    figures.netAssets = s.netAssetsWith(counting.loan, counting.reimburse, counting.gold, counting.fixedDeposit);
    // Switched amounts join only while their switch is on: 1000 in posAmount and 200 in loanOut
    // give 1200 with loans counted and 1000 without. The loan switch works on both sides, adding
    // loanOut here and loanIn to the debts, while instalments and bnplAmount always count as debt.
    figures.totalAssets = s.posAmount + (counting.loan ? s.loanOut : 0) + (counting.reimburse ? s.unreimbursed : 0)
        + (counting.gold ? s.goldAmount : 0) + (counting.fixedDeposit ? s.fixedDeposit : 0);
    figures.totalDebts = s.negAmount + s.installmentAmount + s.bnplAmount + (counting.loan ? s.loanIn : 0);
    return figures;
}

bool CashBlockSwitches::isOn(CashQuickBlock block) const
{
    switch (block) {
    case CashQuickBlock::loan:
        return loan;
    case CashQuickBlock::reimburse:
        return reimburse;
    case CashQuickBlock::gold:
        return gold;
    case CashQuickBlock::fixedDeposit:
        return fixedDeposit;
    }
    // Reached only by a value outside the enum. Leaving out a default label lets the compiler warn
    // when a new block is not handled.
    return false;
}

void CashBlockSwitches::set(CashQuickBlock block, bool shown)
{
    switch (block) {
    case CashQuickBlock::loan:
        loan = shown;
        break;
    case CashQuickBlock::reimburse:
        reimburse = shown;
        break;
    case CashQuickBlock::gold:
        gold = shown;
        break;
    case CashQuickBlock::fixedDeposit:
        fixedDeposit = shown;
        break;
    }
}

CashBlockSwitches CashBlockSwitches::stored()
{
    CashBlockSwitches switches;
    // A switch that was never stored reads as on, so a block shows until it is turned off.
    for (const CashQuickBlock block : CashOverviewModel::allBlocks())
        switches.set(block, KVManager::instance().read<bool>(CashOverviewModel::blockSwitchKey(block)).value_or(true));
    return switches;
}

namespace CashOverviewModel {

// The order of this list is the order in which shownBlocks returns the blocks. A new block must be
// added here, or neither stored nor shownBlocks will see it.
const QList<CashQuickBlock> &allBlocks()
{
    static const QList<CashQuickBlock> blocks {CashQuickBlock::loan, CashQuickBlock::reimburse, CashQuickBlock::gold,
                                               CashQuickBlock::fixedDeposit};
    return blocks;
}

BackgroundConfig storedBlockBackground(CashQuickBlock block)
{
    return BackgroundConfig::fromStorage(
        KVManager::instance().read<QString>(blockBackgroundKey(block)).value_or(QString()));
}

// Without multi-assets, or for book 0, the overall statistics apply. Otherwise entry 0 of the
// per-book map serves when no book is given and when an unshared book has no entry of its own.
CashStatistics chooseStatistics(std::optional<qint64> bookId)
{
    CashManager &manager = CashManager::instance();
    if (!manager.isMultiAssets() || bookId == qint64(0))
        return manager.statistics().get();
    const QMap<qint64, CashStatistics> &books = manager.bookStatistics().get();
    if (!bookId)
        return books.value(0);
    // Asked explicitly because value() returns default statistics for a missing key, which could
    // not be told from a book whose figures are all zero.
    if (books.contains(*bookId))
        return books.value(*bookId);
    // A shared book without an entry gets empty statistics instead of entry 0, so figures from
    // elsewhere do not appear under it.
    if (BookManager::instance().bookOf(*bookId).isShare())
        return {};
    return books.value(0);
}

// In a shared book only gold can remain: with all four switches on the result is gold alone, and
// with gold off it is empty.
QList<CashQuickBlock> shownBlocks(const CashBlockSwitches &switches, bool sharedBook)
{
    QList<CashQuickBlock> blocks;
    for (const CashQuickBlock block : allBlocks()) {
        if (!switches.isOn(block))
            continue;
        if (sharedBook && block != CashQuickBlock::gold)
            continue;
        blocks.append(block);
    }
    return blocks;
}

QList<CashQuickBlockRow> blockRows(CashQuickBlock block, const CashStatistics &s, double goldPrice, bool showAmount)
{
    const auto money = [showAmount](double value) {
        return showAmount ? NumExtension::numCurrencyWithCode(value) : kOverviewMasked;
    };
    switch (block) {
    case CashQuickBlock::loan:
        return {{translate(QStringLiteral("借入")), money(s.loanIn)},
                {translate(QStringLiteral("借出")), money(s.loanOut)}};
    case CashQuickBlock::reimburse:
        return {{translate(QStringLiteral("报销")), money(s.reimbursed)},
                {translate(QStringLiteral("未报销")), money(s.unreimbursed)}};
    // The price stays readable while amounts are hidden; only the weight is masked.
    case CashQuickBlock::gold: {
        // The price is always in yuan, whatever the base currency.
        const QString price = NumExtension::numCurrencyWithCode(goldPrice, QStringLiteral("CNY"), true)
            + QStringLiteral(" ") + translate(QStringLiteral("/克"));
        const QString grams
            = showAmount ? NumExtension::toStringAsFixedWithoutZero(s.goldQuantity, 4) : kOverviewMasked;
        return {{translate(QStringLiteral("当前金价")), price, true}, {translate(QStringLiteral("总克重")), grams}};
    }
    case CashQuickBlock::fixedDeposit:
        return {{translate(QStringLiteral("定期")), money(s.fixedDeposit)},
                {translate(QStringLiteral("即将到期")),
                 showAmount ? QString::number(s.fixedDepositUpcoming) : kOverviewMasked}};
    }
    return {};
}

// These names are where saved backgrounds are found; renaming one leaves the stored value behind
// unread.
QString blockBackgroundKey(CashQuickBlock block)
{
    switch (block) {
    case CashQuickBlock::loan:
        return QStringLiteral("kStorageCashLoanBg");
    case CashQuickBlock::reimburse:
        return QStringLiteral("kStorageCashReimburseBg");
    case CashQuickBlock::gold:
        return QStringLiteral("kStorageCashGoldBg");
    case CashQuickBlock::fixedDeposit:
        return QStringLiteral("kStorageCashFixedDepositBg");
    }
    return {};
}

// The strings must stay exactly as spelled. Under a changed key the stored choice is not found,
// and the block falls back to shown.
QString blockSwitchKey(CashQuickBlock block)
{
    switch (block) {
    case CashQuickBlock::loan:
        return QStringLiteral("kv_loan_show");
    case CashQuickBlock::reimburse:
        return QStringLiteral("kv_remirsure_show");
    case CashQuickBlock::gold:
        return QStringLiteral("kv_gold_show");
    case CashQuickBlock::fixedDeposit:
        return QStringLiteral("kv_fixed_deposit_show");
    }
    return {};
}

// Rounds down to whole extents and keeps the result within 1 to 4: a width of 2.7 extents gives 2
// columns, and one narrower than a single extent still gives 1, so placeBlocks never divides by
// zero.
int blockColumns(double width)
{
    return std::clamp(int(std::floor(width / kBlockExtent)), 1, kOverviewMaxBlockColumns);
}

CashQuickBlockPlacement placeBlocks(int count, double width)
{
    CashQuickBlockPlacement placement;
    if (count <= 0 || width <= 0)
        return placement;
    // An odd last block gets a full-width row of its own, except that three stay in the grid. So 1
    // gives one wide block, 3 gives three cells, and 5 gives four cells and a wide one.
    const bool loneLast = count % 2 == 1 && count != 3;
    const int inGrid = loneLast ? count - 1 : count;
    double y = 0;
    if (inGrid > 0) {
        const int columns = blockColumns(width);
        // Three columns have two gaps between them, so cells and gaps together fill the width
        // exactly.
        const double cellWidth = (width - kBlockGap * (columns - 1)) / columns;
        // Integer division rounded up: 3 blocks in 2 columns give (3 + 1) / 2 = 2 rows.
        const int rows = (inGrid + columns - 1) / columns;
        for (int index = 0; index < inGrid; ++index) {
            const int row = index / columns;
            const int column = index % columns;
            placement.cells.append(
                QRectF(column * (cellWidth + kBlockGap), row * (kBlockHeight + kBlockGap), cellWidth, kBlockHeight));
        }
        y = rows * kBlockHeight + (rows - 1) * kBlockGap;
    }
    if (loneLast) {
        // The gap separates the wide block from the grid above; a single block has no grid and
        // starts at the top.
        if (inGrid > 0)
            y += kBlockGap;
        placement.cells.append(QRectF(0, y, width, kBlockHeight));
        y += kBlockHeight;
    }
    placement.height = y;
    return placement;
}

// Sections follow the order of the groups, and accounts keep their order within each. Ungrouped
// accounts get a section only if the list holds a group without a cgid, and keepPutAside matters
// for that section alone. An account whose group is not in the list appears nowhere, and groups
// left without accounts are dropped.
QList<CashGroupSection> groupSections(const QList<CashGroupBean> &groups, const QList<CashBean> &cashes,
                                      bool keepPutAside)
{
    QList<CashGroupSection> sections;
    for (const CashGroupBean &group : groups) {
        CashGroupSection section {group, {}};
        for (const CashBean &cash : cashes) {
            const std::optional<CashGroupBean> own = CashDisplay::cashGroup(cash);
            const bool belongs
                = group.cgid ? (own && own->cgid == group.cgid) : (!own && (keepPutAside || !isCashPutAside(cash)));
            if (belongs)
                section.cashes.append(cash);
        }
        if (!section.cashes.isEmpty())
            sections.append(section);
    }
    return sections;
}

// Expects a list that does not yet hold the default group, since it does not check for one. The
// caller's list stays unchanged.
QList<CashGroupBean> withDefaultGroup(const QList<CashGroupBean> &groups, const QList<CashBean> &cashes)
{
    QList<CashGroupBean> result = groups;
    const bool someWithoutGroup = std::any_of(
        cashes.cbegin(), cashes.cend(), [](const CashBean &cash) { return !CashDisplay::cashGroup(cash).has_value(); });
    if (someWithoutGroup) {
        result.prepend(CashGroupBean::defaultGroup());
    }
    return result;
}

// A piece that is not a number becomes 0 instead of being skipped: "3, 7,x" gives 3, 7 and 0.
// Empty text splits into one empty piece and so gives a set holding 0.
QSet<qint64> parseCollapsedGroups(const QString &text)
{
    QSet<qint64> ids;
    for (const QString &piece : text.split(QLatin1Char(','))) {
        bool ok = false;
        const qint64 id = piece.trimmed().toLongLong(&ok);
        ids.insert(ok ? id : 0);
    }
    return ids;
}

QString joinCollapsedGroups(const QSet<qint64> &ids)
{
    // A QSet has no stable order, so the ids are sorted to give the same set the same text: 7, -1
    // and 3 become "-1,3,7".
    QList<qint64> sorted(ids.cbegin(), ids.cend());
    std::sort(sorted.begin(), sorted.end());
    QStringList pieces;
    for (const qint64 id : sorted)
        pieces.append(QString::number(id));
    return pieces.join(QLatin1Char(','));
}

QString groupTotalText(const CashGroupTotal &total, bool showAmount)
{
    if (!showAmount)
        return kOverviewMasked;
    // A converted total is labelled with the base currency explicitly; the others leave the
    // currency to the formatter's default.
    if (total.converted)
        return NumExtension::numCurrencyWithCode(total.total, CashManager::baseCurrency(), true);
    return NumExtension::numCurrencyWithCode(total.total);
}

} // namespace CashOverviewModel
