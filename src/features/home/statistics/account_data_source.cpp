/*
 * Serves bills as a table model, one row per bill and one column per column id, for the delegate
 * to draw. Bills arrive either in full through updateData() or as light sort keys with a loader,
 * through updateRows() and updatePages(); in the second case held() reads them in windows as rows
 * are asked for. Two numberings run through the code: a bill index is a position in the order
 * given, a row a position on screen, and applySort() builds the maps between them. data() turns
 * the row into a bill index first and works with that from there on. Selection and cache go by
 * bill id instead, so they survive sorting. Whatever replaces keys or columns does so inside a
 * model reset, with applySort() as the last step before it ends.
 */
#include "features/home/statistics/account_data_source.h"

#include "core/db/countable_amount.h"

#include "app/app_theme.h"
#include "common/color_ext.h"
#include "common/highlight_spans.h"
#include "common/num_extension.h"
#include "common/translation_service.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"
#include "core/managers/cash_manager.h"
#include "core/managers/common_group_manager.h"
#include "core/managers/font_manager.h"
#include "core/managers/member_manager.h"
#include "features/home/statistics/statistics_columns.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPoint>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

using namespace StatisticsColumns;

const QString kTagSeparator = QStringLiteral("、");

const QColor kIncomeColor = QColor::fromRgba(0xFF229D89);
// Marks a bill without a time in its key; sortKey() turns it into minus infinity.
constexpr qint64 kNoBillTime = std::numeric_limits<qint64>::min();
const QColor kExpenseColor = QColor::fromRgba(0xFFFF5051);

// Asked anew at every use, so the colours below follow a change of appearance without anything to
// refresh.
bool isDark()
{
    return AppTheme::instance().isAppAppearanceDark();
}

} // namespace

// An opaque near-black in the light appearance and a translucent white in the dark one, so users
// of this colour must carry its alpha along.
QColor AccountDataSource::cellPrimaryText()
{
    return isDark() ? ColorExt::withSafeOpacity(Qt::white, 0.87) : QColor::fromRgba(0xFF312F2C);
}

QColor AccountDataSource::cellMutedText()
{
    return isDark() ? ColorExt::withSafeOpacity(Qt::white, 0.54) : ColorExt::withSafeOpacity(Qt::black, 0.54);
}

namespace {

// Opaque in the dark appearance, but just 30 percent white in the light one, where what lies
// beneath the table shows through.
QColor cellFill()
{
    return isDark() ? QColor::fromRgba(0xFF141414) : ColorExt::withSafeOpacity(Qt::white, 0.3);
}

// Takes the place of cellFill() for the hovered row; the two are not laid over each other.
QColor rowHoverFill()
{
    // Dark rows take a fainter tint: at 0.22 the green and red amounts of the
    // selected row fell below a contrast of 4.5 : 1 against it.
    return ColorExt::withSafeOpacity(AppTheme::instance().tintColor(), isDark() ? 0.12 : 0.10);
}

// NaN sorts before every number and ties with NaN, so the order stays total.
int compareNumbers(double a, double b)
{
    // With NaN and 5 this gives 0 - 1 = -1, with 5 and NaN it gives 1, and with two NaN 0. A plain
    // < would call NaN equal to every number, an order std::stable_sort cannot work with.
    const bool nanA = std::isnan(a);
    const bool nanB = std::isnan(b);
    if (nanA || nanB)
        return int(nanB) - int(nanA);
    return a < b ? -1 : (a > b ? 1 : 0);
}

// The number a sortable column orders bills by: a bill without a time sorts
// before every timed one.
double sortKey(const StatisticsRow &row, const QString &columnId)
{
    if (columnId == kAmount)
        return row.amountKey;
    if (columnId == kDiscount)
        return row.discount;
    // Any other column id ends up here too, so callers check isSortableColumn() first.
    return row.billTime == kNoBillTime ? -qInf() : double(row.billTime);
}

// The keys of a bill held in full; a bill without a time sorts before
// every timed one.
StatisticsRow keyOf(const BillBean &bill)
{
    StatisticsRow row = StatisticsAmounts::rowOf(bill);
    if (!bill.billTime)
        row.billTime = kNoBillTime;
    return row;
}

// Bills read around a row that comes into view, and the most held at once.
constexpr int kWindowRows = 100;
// Tested before a window is read, so the cache can grow to 2999 + 100 = 3099 bills. Bills handed
// over in full are not subject to it, because they could not be read again.
constexpr qsizetype kHeldBillsMax = 3000;

// Drops tags whose name is blank and returns the others unchanged, untrimmed. Text and chips both
// go through here and so list the same tags.
QList<TagBean> withNames(const QList<TagBean> &tags)
{
    QList<TagBean> result;
    for (const TagBean &tag : tags) {
        if (!tag.name.trimmed().isEmpty())
            result.append(tag);
    }
    return result;
}

// The one-line form of a tag cell: names " a ", "" and "b" give "a、b". No named tag gives an empty
// string, which shownText() replaces with a dash.
QString joinedNames(const QList<TagBean> &tags)
{
    QStringList names;
    for (const TagBean &tag : withNames(tags))
        names.append(tag.name.trimmed());
    return names.join(kTagSeparator);
}

// Empty both for a bill without a group and for an id the manager does not know; the cell then
// shows a dash.
QString groupName(const std::optional<qint64> &cmgid)
{
    if (!cmgid)
        return {};
    const std::optional<CommonGroupBean> group = CommonGroupManager::instance().groupOf(*cmgid);
    return group ? group->name : QString();
}

// Empty without an id, from which shownText() picks the placeholder for its column.
QString accountName(const std::optional<qint64> &cid)
{
    return cid ? CashManager::instance().cashOf(*cid).name : QString();
}

// Tells whether the keyword is marked and framed in a column. The set lists the exceptions, so a
// new column takes part in the search marks unless it is added here.
bool isFramed(const QString &columnId)
{
    static const QSet<QString> plain
        = {AccountDataSource::batchSelectColumn, kTime,  kAccount, kToAccount, QStringLiteral("billBook"),
           QStringLiteral("installment"),        kPayer, kTag,     kOther};
    return !plain.contains(columnId);
}

// The columns set in the number font; data() passes the answer to cellFont().
bool usesNumberFont(const QString &columnId)
{
    return columnId == kAmount || columnId == kDiscount || columnId == QStringLiteral("currency");
}

} // namespace

// Not one of the default columns: effectiveColumnIds() puts it in front while batch mode is on.
const QString AccountDataSource::batchSelectColumn = QStringLiteral("_batch_select");

// The full set in its standard order. A column added here also needs a caption in headerFor() and
// a branch in cellForBill(); without them its header and cells stay empty.
const QStringList &AccountDataSource::defaultColumnIds()
{
    static const QStringList ids = {
        kTime,
        QStringLiteral("billBook"),
        QStringLiteral("type"),
        QStringLiteral("name"),
        kAmount,
        kAccount,
        kTag,
        kOther,
        kMember,
        kPayer,
        QStringLiteral("contact"),
        QStringLiteral("project"),
        QStringLiteral("merchant"),
        kRemark,
        kToAccount,
        QStringLiteral("installment"),
        QStringLiteral("currency"),
        kDiscount,
    };
    return ids;
}

// Guards applySort() and compare(). A column added here needs its own case in sortKey(), or it
// would be ordered by time.
bool AccountDataSource::isSortableColumn(const QString &columnId)
{
    return columnId == kTime || columnId == kAmount || columnId == kDiscount;
}

QString AccountDataSource::headerFor(const QString &columnId)
{
    static const QHash<QString, QString> headers = {
        {kTime, QStringLiteral("日期")},
        {QStringLiteral("billBook"), QStringLiteral("账本")},
        {QStringLiteral("type"), QStringLiteral("类型")},
        {QStringLiteral("name"), QStringLiteral("分类")},
        {kAmount, QStringLiteral("金额")},
        {kAccount, QStringLiteral("账户")},
        {kTag, QStringLiteral("标签")},
        {kOther, QStringLiteral("其他")},
        {kMember, QStringLiteral("成员")},
        {kPayer, QStringLiteral("付款人")},
        {QStringLiteral("contact"), QStringLiteral("联系人")},
        {QStringLiteral("project"), QStringLiteral("项目")},
        {QStringLiteral("merchant"), QStringLiteral("商家")},
        {kRemark, QStringLiteral("备注")},
        {kToAccount, QStringLiteral("转入账户")},
        {QStringLiteral("installment"), QStringLiteral("分期数")},
        {QStringLiteral("currency"), QStringLiteral("币种")},
        {kDiscount, QStringLiteral("优惠")},
    };
    // The table keeps the untranslated captions and translates at each call, so the static table
    // does not fix a language. The selection column has no entry and gets an empty header.
    const auto found = headers.constFind(columnId);
    return found == headers.cend() ? QString() : translate(*found);
}

AccountDataSource::AccountDataSource(const QList<BillBean> &bills, const QStringList &columnIds, QObject *parent)
    : QAbstractTableModel(parent)
    , columnIds_(columnIds)
{
    effectiveColumns_ = effectiveColumnIds();
    // Goes through the same path as a later update, with no keyword and no tags for the "other"
    // column.
    updateData(bills, QString(), {});
}

// Takes the bills in full. There is no loader afterwards, so the cache has to hold every one of
// them.
void AccountDataSource::updateData(const QList<BillBean> &bills, const QString &keyword,
                                   const QHash<qint64, QList<TagBean>> &otherTagsByRid)
{
    // Announced before the first member changes, so that views let go of their indexes while the
    // old rows still stand.
    beginResetModel();
    loader_ = nullptr;
    // rowKey() prefers the pages while they exist, so old ones must go before the new keys count.
    pages_.reset();
    keys_.clear();
    keys_.reserve(bills.size());
    cache_.clear();
    // Held by position: a bill without an id still has its row.
    for (qsizetype i = 0; i < bills.size(); ++i) {
        StatisticsRow key = keyOf(bills.at(i));
        key.rid = bills.at(i).rid.value_or(-1 - i);
        keys_.append(key);
        // The empty cell list means "not worked out yet"; held() fills it when the row is first
        // wanted.
        cache_.insert(key.rid, HeldBill {bills.at(i), {}});
    }
    keyword_ = keyword;
    otherTagsByRid_ = otherTagsByRid;
    effectiveColumns_ = effectiveColumnIds();
    // Runs after the keys are in place and before the reset ends, so views see the rows in their
    // final order at once.
    applySort();
    endResetModel();
}

// Takes the keys as a plain list, with the bills themselves to be read through the loader when
// their rows are shown.
void AccountDataSource::updateRows(const QList<StatisticsRow> &rows, BillLoader loader, const QString &keyword,
                                   const QSet<qint64> &stale)
{
    setRows(rows, nullptr, std::move(loader), keyword, stale);
}

// Takes the keys in pages instead of a list, so they need not all be in memory. That lasts while
// the given order is shown: if a sort is in effect, applySort() reads them all at once.
void AccountDataSource::updatePages(std::shared_ptr<const StatisticsRowPages> pages, BillLoader loader,
                                    const QString &keyword, const QSet<qint64> &stale)
{
    setRows({}, std::move(pages), std::move(loader), keyword, stale);
}

void AccountDataSource::setRows(const QList<StatisticsRow> &rows, std::shared_ptr<const StatisticsRowPages> pages,
                                BillLoader loader, const QString &keyword, const QSet<qint64> &stale)
{
    beginResetModel();
    if (!loader_)
        cache_.clear();
    loader_ = std::move(loader);
    keys_ = rows;
    pages_ = std::move(pages);
    // Bill and status tags go together, so the next request reads both afresh.
    for (const qint64 rid : stale) {
        cache_.remove(rid);
        otherTagsByRid_.remove(rid);
    }
    // The cells follow the keyword and the selection column.
    const QStringList columns = effectiveColumnIds();
    // Cells are stored by column position, so a changed column list makes the held ones useless;
    // if neither keyword nor columns changed, they are kept.
    if (keyword != keyword_ || columns != effectiveColumns_) {
        keyword_ = keyword;
        effectiveColumns_ = columns;
        resetHeldCells();
    }
    applySort();
    endResetModel();
}

// Changes the columns but keeps keys and bills; just the worked-out cells are thrown away, as they
// follow the column order. The sort is remembered by column id, so it stays with its column
// wherever that moves.
void AccountDataSource::setColumnOrder(const QStringList &columnIds)
{
    beginResetModel();
    columnIds_ = columnIds;
    effectiveColumns_ = effectiveColumnIds();
    resetHeldCells();
    applySort();
    endResetModel();
}

// Takes the whole new selection, not a difference. Ids are used because bill indexes and rows
// change with updates and sorting.
void AccountDataSource::setSelectedRids(const QSet<qint64> &rids)
{
    selectedRids_ = rids;
    // In batch mode the selection column is column 0, so announcing that one column is enough. The
    // bill count is checked because an empty table has no last row to name.
    if (batchMode_ && billCount() > 0 && !effectiveColumns_.isEmpty())
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::CheckStateRole});
}

// The columns really shown. The result is kept in effectiveColumns_, which has to be refreshed
// from here whenever the column order or batch mode changes.
QStringList AccountDataSource::effectiveColumnIds() const
{
    return batchMode_ ? QStringList {batchSelectColumn} + columnIds_ : columnIds_;
}

// Forgets the worked-out cells but not the bills, so held() can rebuild them without reading
// anything again.
void AccountDataSource::resetHeldCells()
{
    for (HeldBill &held : cache_)
        held.cells.clear();
}

// Gives one value per shown column in the same order, so that cell() can index the list by column
// number.
QVariantList AccountDataSource::cellsFor(const BillBean &bill) const
{
    QVariantList cells;
    cells.reserve(effectiveColumns_.size());
    for (const QString &columnId : effectiveColumns_)
        cells.append(cellForBill(bill, columnId));
    return cells;
}

// The one way to a bill and its cells, reading what is not yet held. Returns null for an index
// without a key and for a bill the loader did not deliver. The pointer leads into the cache: a
// later call that reads another window, or an update, can invalidate it, so it must not be kept.
const AccountDataSource::HeldBill *AccountDataSource::held(int billIndex) const
{
    const std::optional<StatisticsRow> key = rowKey(billIndex);
    if (!key)
        return nullptr;
    const qint64 rid = key->rid;
    auto found = cache_.find(rid);
    if (found == cache_.end() && loader_) {
        // The window of display rows around this one, so that a screen of
        // rows is one reading.
        if (cache_.size() >= kHeldBillsMax)
            cache_.clear();
        // The window follows rows on screen rather than bill indexes, since after a sort
        // neighbouring rows can lie far apart in the given order.
        const int row = std::max(0, rowOfBillIndex(billIndex));
        // Windows start at multiples of 100: row 257 gives 257 - 57 = 200, so rows 200 to 299 are
        // read, or fewer at the end of the table.
        const int first = row - row % kWindowRows;
        QList<qint64> wanted;
        for (int r = first; r < std::min<int>(first + kWindowRows, billCount()); ++r) {
            const std::optional<StatisticsRow> other = rowKey(billIndexAtRow(r));
            // Asks just for bills not held yet, so what remains of an overlapping earlier reading
            // is not fetched twice.
            if (other && !cache_.contains(other->rid))
                wanted.append(other->rid);
        }
        // Filled by the loader alongside the bills it returns.
        QHash<qint64, QList<TagBean>> statusTags;
        for (BillBean &bill : loader_(wanted, statusTags)) {
            const qint64 id = bill.rid.value_or(0);
            cache_.insert(id, HeldBill {std::move(bill), {}});
        }
        // Goes through the ids asked for, not those that came with tags, so a bill that has lost
        // its tags gets an empty list in place of an old one.
        for (const qint64 id : std::as_const(wanted))
            otherTagsByRid_.insert(id, statusTags.value(id));
        // Looked up again because inserting or clearing may have invalidated the earlier iterator.
        found = cache_.find(rid);
    }
    if (found == cache_.end())
        return nullptr;
    // Has to come after the tags were stored above, as the "other" cell is made from them. Once
    // filled, the list is reused until resetHeldCells() or a new reading.
    if (found->cells.isEmpty())
        found->cells = cellsFor(found->bill);
    return &*found;
}

// The same limits hold as for held(): null when unavailable, and not to be kept beyond the next
// request for another bill.
const BillBean *AccountDataSource::billAt(int billIndex) const
{
    const HeldBill *bill = held(billIndex);
    return bill ? &bill->bill : nullptr;
}

// A column outside the list, such as the -1 of a column that is not shown, gives an invalid value
// rather than an error.
QVariant AccountDataSource::cell(int billIndex, int column) const
{
    const HeldBill *bill = held(billIndex);
    return bill ? bill->cells.value(column) : QVariant();
}

// Lists the cells in the order given, not the order shown. With a loader this reads the whole
// table window by window, so it is costly for long lists. A bill that cannot be read leaves an
// empty entry, which keeps the positions aligned.
QList<QVariantList> AccountDataSource::dataGridRows() const
{
    QList<QVariantList> rows;
    rows.reserve(billCount());
    for (int i = 0; i < billCount(); ++i) {
        const HeldBill *bill = held(i);
        rows.append(bill ? bill->cells : QVariantList());
    }
    return rows;
}

// Works out the raw value of one cell. Most are texts already, but the selection column gives the
// id and the time column the time itself; the placeholders for empty values are added later, in
// shownText().
QVariant AccountDataSource::cellForBill(const BillBean &bill, const QString &columnId) const
{
    // An invalid value for a bill without an id is what makes its box uncheckable in flags() and
    // setData() refuse it.
    if (columnId == batchSelectColumn)
        return bill.rid ? QVariant(*bill.rid) : QVariant();
    if (columnId == kTime)
        return bill.billTime ? QVariant(*bill.billTime) : QVariant();
    if (columnId == QStringLiteral("billBook"))
        return bill.bid ? BookManager::instance().bookOf(*bill.bid).name : QString();
    if (columnId == QStringLiteral("type"))
        return kindName(bill.income);
    if (columnId == QStringLiteral("name")) {
        const std::optional<BillTypeBean> type = BillTypeManager::instance().typeOf(bill.tid.value_or(0));
        if (!type)
            return QString();
        // The lookup is passed in so that the type can find others by their id when it puts its
        // full name together.
        return type->fullname([](qint64 tid) { return BillTypeManager::instance().typeOfTid(tid); });
    }
    if (columnId == kAmount)
        return displayAmount(bill);
    if (columnId == kAccount)
        return accountName(bill.cid);
    if (columnId == kTag)
        return bill.tagList ? joinedNames(*bill.tagList) : QString();
    // These tags are not part of the bill; they are kept by id, so a bill without one has none
    // here.
    if (columnId == kOther)
        return bill.rid ? joinedNames(otherTagsByRid_.value(*bill.rid)) : QString();
    const auto memberOf = [](qint64 mid) { return MemberManager::instance().memberOf(mid); };
    if (columnId == kMember) {
        if (!bill.members || bill.members->members.isEmpty())
            return QString();
        // An unknown member shows the placeholder, not a made-up name.
        const std::optional<MemberBean> member = memberOf(bill.members->members.first().mid);
        return member ? member->name : QString();
    }
    if (columnId == kPayer) {
        // An id of 0 means the bill has no payer.
        const qint64 payer = bill.payerMid();
        if (payer == 0)
            return QString();
        const std::optional<MemberBean> member = memberOf(payer);
        return member ? member->name : QString();
    }
    if (columnId == QStringLiteral("contact"))
        return groupName(bill.contact);
    if (columnId == QStringLiteral("project"))
        return groupName(bill.reimburseGroup);
    if (columnId == QStringLiteral("merchant"))
        return groupName(bill.merchantId);
    if (columnId == kRemark)
        return bill.remark.value_or(QString());
    if (columnId == kToAccount)
        return accountName(bill.toCid);
    if (columnId == QStringLiteral("installment")) {
        // Two numbers are needed, and a shorter list counts as no instalments. A list of 3 and 12
        // becomes "第3/12期" before translation.
        if (!bill.insPeriod || bill.insPeriod->size() < 2)
            return QString();
        return translateArgs(QStringLiteral("第%s/%s期"),
                             {QString::number(bill.insPeriod->at(0)), QString::number(bill.insPeriod->at(1))});
    }
    if (columnId == QStringLiteral("currency"))
        return bill.currencyCodeOrBaseCode();
    // A bill without a discount shows a zero amount, not an empty cell, in the discount's own
    // currency.
    if (columnId == kDiscount)
        return NumExtension::numCurrencyWithCode(bill.discount.value_or(0), bill.discountCode());
    return QString();
}

// Values other than the four named kinds share the last label.
QString AccountDataSource::kindName(int income)
{
    switch (income) {
    case BillKind::income:
        return translate(QStringLiteral("收入"));
    case BillKind::expense:
        return translate(QStringLiteral("支出"));
    case BillKind::transfer:
        return translate(QStringLiteral("转账"));
    case BillKind::loan:
        return translate(QStringLiteral("借款"));
    default:
        return translate(QStringLiteral("辅助"));
    }
}

// Puts the sign in front of an unsigned amount. An expense counts the other way round: a real
// amount of 25 is shown with a minus, -10 with a plus, and 0 without a sign. Kinds other than
// income and expense carry no sign.
QString AccountDataSource::displayAmount(const BillBean &bill)
{
    // An amount that cannot be counted gets a placeholder without sign or currency.
    if (!bill.amountCountable)
        return CountableAmount::placeholder();
    const double real = bill.realAmount();
    QString sign;
    if (bill.income == BillKind::income)
        sign = QStringLiteral("+");
    else if (bill.income == BillKind::expense && real > 0)
        sign = QStringLiteral("-");
    else if (bill.income == BillKind::expense && real < 0)
        sign = QStringLiteral("+");
    const double magnitude = real == 0 ? 0.0 : std::abs(real);
    return sign + NumExtension::numCurrencyWithCode(magnitude, bill.currencyCodeOrBaseCode());
}

double AccountDataSource::sortAmountValue(const BillBean &bill)
{
    return StatisticsAmounts::sortAmountValue(bill);
}

// Ignores case and blanks around the keyword: " Tea " is found in "green tea". A blank keyword
// matches nothing, so without a search no cell is framed.
bool AccountDataSource::containsKeyword(const QString &text, const QString &keyword)
{
    const QString k = keyword.trimmed().toLower();
    if (k.isEmpty() || text.isEmpty())
        return false;
    return text.toLower().contains(k);
}

// The first 12 are the chip's padding of 6 on both sides, the second the 10-unit glyph and its gap
// of 2, as the delegate draws them. A name 30 units wide with a glyph needs 12 + 12 + 30 = 54.
double AccountDataSource::estimateTagChipWidth(const TagBean &tag, const QFontMetricsF &chipFont)
{
    // No cell is wider than what 512 characters take; a longer name is
    // elided in its chip, so measuring the rest would only cost time.
    return 12 + (tag.tagId ? 12 : 0) + chipFont.horizontalAdvance(tag.name.left(512));
}

// A tag without a colour of its own takes the app's tint.
QColor AccountDataSource::tagChipColor(const TagBean &tag)
{
    return tag.color.value_or(AppTheme::instance().tintColor());
}

// Sizes are in pixels, not points. If no number family is set, a number cell stays with the
// application's default font and does not fall back to the family chosen for texts.
QFont AccountDataSource::cellFont(int pixelSize, bool useNumberFont)
{
    QFont font;
    font.setPixelSize(pixelSize);
    if (useNumberFont) {
        if (const QString family = AppTheme::instance().numberStyleFamily(); !family.isEmpty())
            font.setFamily(family);
    } else if (const QString family = FontManager::instance().fontFamily(); !family.isEmpty()) {
        font.setFamily(family);
    }
    return font;
}

// Counts the leading chips that fit in one row. With a width of 100, an ellipsis of 10 and chips
// of 40, 40 and 30, the first needs 40 + 14 = 54, the second 84 + 14 = 98, and the third 84 + 4 +
// 30 = 118, so the answer is 2.
int AccountDataSource::fittingChipCount(const QList<TagBean> &tags, double width, const QFontMetricsF &chipFont,
                                        double ellipsisWidth)
{
    double sum = 0;
    int fitting = 0;
    for (qsizetype i = 0; i < tags.size(); ++i) {
        // The same gap as the delegate's kChipGap; the two have to stay equal.
        const double gap = i == 0 ? 0 : 4;
        const double chip = estimateTagChipWidth(tags.at(i), chipFont);
        // While more tags follow, room for a gap and the ellipsis must remain. The last chip needs
        // none, because nothing is left out after it.
        const double reserve = i < tags.size() - 1 ? ellipsisWidth + 4 : 0;
        // Half a unit of tolerance, so that rounding does not push out a chip that fits exactly.
        if (sum + gap + chip + reserve > width + 0.5)
            break;
        sum += gap + chip;
        fitting = int(i + 1);
    }
    return fitting;
}

// Rebuilds order_, from row to bill index, and rowOfBill_, its inverse. Both stay empty when no
// sortable column is chosen, which the lookups read as the given order.
void AccountDataSource::applySort()
{
    order_.clear();
    rowOfBill_.clear();
    if (!sortColumn_ || !isSortableColumn(*sortColumn_))
        return;
    // Another order than the one read needs every row's key.
    if (pages_) {
        // Must come before order_ is sized from keys_. The pages are then dropped, so rowKey()
        // reads the list from here on; it keeps the given order, and a later return to unsorted
        // needs no new reading.
        keys_ = pages_->all();
        pages_.reset();
    }
    order_.resize(keys_.size());
    std::iota(order_.begin(), order_.end(), 0);
    const auto indexRows = [this] {
        // For an order of 2, 0, 1 the inverse is 1, 2, 0: bill 2 is in row 0, bill 0 in row 1 and
        // bill 1 in row 2.
        rowOfBill_.resize(order_.size());
        for (int row = 0; row < order_.size(); ++row)
            rowOfBill_[order_.at(row)] = row;
    };
    // The keys are those compare() reads, worked out once per bill rather
    // than once per comparison.
    QList<double> keys;
    keys.reserve(keys_.size());
    for (const StatisticsRow &row : std::as_const(keys_))
        keys.append(sortKey(row, *sortColumn_));
    const bool ascending = sortOrder_ == Qt::AscendingOrder;
    // Stable, so bills that compare equal keep the order they were given in.
    std::stable_sort(order_.begin(), order_.end(), [&keys, ascending](int a, int b) {
        // Negating the result for a descending sort, rather than reversing the finished list,
        // leaves ties in their given order in both directions.
        const int result = compareNumbers(keys.at(a), keys.at(b));
        return (ascending ? result : -result) < 0;
    });
    indexRows();
}

// Compares two bills by bill index, not by row, under the same rules as applySort(). An unknown
// bill or a column that cannot be sorted counts as a tie.
int AccountDataSource::compare(int billIndexA, int billIndexB, const QString &sortColumn, Qt::SortOrder order) const
{
    const std::optional<StatisticsRow> a = rowKey(billIndexA);
    const std::optional<StatisticsRow> b = rowKey(billIndexB);
    if (!a || !b || !isSortableColumn(sortColumn))
        return 0;
    const int result = compareNumbers(sortKey(*a, sortColumn), sortKey(*b, sortColumn));
    return order == Qt::AscendingOrder ? result : -result;
}

// Announces a layout change instead of a reset, so indexes that views hold on to, such as their
// selection, move along with their bills.
void AccountDataSource::sort(int column, Qt::SortOrder order)
{
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList persistent = persistentIndexList();
    // The bills behind the persistent indexes are noted while the old order still stands; after
    // applySort() the same rows mean other bills.
    QList<int> billIndexes;
    for (const QModelIndex &index : persistent)
        billIndexes.append(billIndexAtRow(index.row()));
    // Stored as an id. A column outside the list yields an empty one, and like any column that
    // cannot be sorted it brings back the given order.
    sortColumn_ = effectiveColumns_.value(column);
    sortOrder_ = order;
    applySort();
    QModelIndexList moved;
    for (qsizetype i = 0; i < persistent.size(); ++i)
        moved.append(index(rowOfBillIndex(billIndexes.at(i)), persistent.at(i).column()));
    changePersistentIndexList(persistent, moved);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// From row to bill index, or -1 when there is no such row. With order_ holding 2, 0, 1, row 0 is
// bill 2; with order_ empty the two numbers are the same.
int AccountDataSource::billIndexAtRow(int row) const
{
    if (order_.isEmpty())
        return row >= 0 && row < billCount() ? row : -1;
    return row >= 0 && row < order_.size() ? order_.at(row) : -1;
}

// The inverse of billIndexAtRow(), with the same -1 for a bill that is not in the table.
int AccountDataSource::rowOfBillIndex(int billIndex) const
{
    if (rowOfBill_.isEmpty())
        return billIndex >= 0 && billIndex < billCount() ? billIndex : -1;
    return billIndex >= 0 && billIndex < rowOfBill_.size() ? rowOfBill_.at(billIndex) : -1;
}

// Reads the key from whichever store is in use: the pages while they exist, otherwise the list.
std::optional<StatisticsRow> AccountDataSource::rowKey(int billIndex) const
{
    if (pages_)
        return pages_->at(billIndex);
    return billIndex >= 0 && billIndex < keys_.size() ? std::optional<StatisticsRow>(keys_.at(billIndex))
                                                      : std::nullopt;
}

// Takes a row as shown on screen and returns a copy, which the caller may keep, unlike the pointer
// from billAt().
std::optional<BillBean> AccountDataSource::billAtEffectiveDataRowIndex(int i) const
{
    const int billIndex = billIndexAtRow(i);
    const BillBean *bill = billAt(billIndex);
    if (!bill)
        return std::nullopt;
    return *bill;
}

// Takes a bill index despite its name, so the hover stays with its bill through a sort; an empty
// value ends it.
void AccountDataSource::setHoveredRowIndex(std::optional<int> billIndex)
{
    if (hoveredRowIndex_ == billIndex)
        return;
    const std::optional<int> previous = hoveredRowIndex_;
    hoveredRowIndex_ = billIndex;
    // Both the row left and the row entered are repainted. The new value is stored first, because
    // views ask rowFill() again in answer to the signal.
    for (const std::optional<int> &changed : {previous, billIndex}) {
        const int row = changed ? rowOfBillIndex(*changed) : -1;
        if (row >= 0 && columnCount() > 0)
            Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1), {Qt::BackgroundRole});
    }
}

// With no row hovered the optional is empty and equals no index.
QColor AccountDataSource::rowFill(int billIndex) const
{
    return hoveredRowIndex_ == billIndex ? rowHoverFill() : cellFill();
}

// The tags behind the chips, without nameless ones. Columns other than the two tag columns have
// none.
QList<TagBean> AccountDataSource::visibleTags(int billIndex, const QString &columnId) const
{
    const BillBean *held = billAt(billIndex);
    if (!held)
        return {};
    const BillBean &bill = *held;
    if (columnId == kTag)
        return bill.tagList ? withNames(*bill.tagList) : QList<TagBean>();
    if (columnId == kOther && bill.rid)
        return withNames(otherTagsByRid_.value(*bill.rid));
    return {};
}

// Turns the raw cell into what is displayed. The keyword is matched against this text, so what is
// marked is what the user sees, placeholders included.
QString AccountDataSource::shownText(int billIndex, const QString &columnId) const
{
    const int column = int(effectiveColumns_.indexOf(columnId));
    const QVariant value = cell(billIndex, column);
    if (columnId == batchSelectColumn)
        return {};
    // The time is held as it came and converted to local time for display alone, so sorting does
    // not depend on the time zone.
    if (columnId == kTime)
        return value.toDateTime().toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    const QString text = value.toString();
    if (columnId == kTag || columnId == kOther)
        return text.isEmpty() ? QStringLiteral("-") : text;
    if (columnId == QStringLiteral("billBook") || columnId == QStringLiteral("installment")
        || columnId == QStringLiteral("contact") || columnId == QStringLiteral("project")
        || columnId == QStringLiteral("merchant"))
        return text.isEmpty() ? QStringLiteral("-") : text;
    if (columnId == kAccount || columnId == kToAccount) {
        const BillBean *bill = billAt(billIndex);
        if (!bill)
            return {};
        // The account is looked up at each call and its present name wins over the one stored when
        // the cells were built.
        const std::optional<CashBean> cash
            = CashManager::instance().cashOfOrNull(columnId == kAccount ? bill->cid : bill->toCid);
        if (cash)
            return cash->name;
        // Without an account the receiving column shows a slash, which the delegate recognises to
        // leave out the icon; the paying column shows a translated label instead.
        if (columnId == kToAccount)
            return text.trimmed().isEmpty() ? QStringLiteral("/") : text;
        return text.isEmpty() ? translate(QStringLiteral("无账户")) : text;
    }
    if (columnId == kMember || columnId == kPayer)
        return text.trimmed().isEmpty() ? QStringLiteral("/") : text;
    return text;
}

// A member cell without a member shows a bare "/", which the keyword
// neither frames nor marks.
bool AccountDataSource::isMemberPlaceholder(int billIndex, const QString &columnId) const
{
    // Looks at the raw value, so a member whose name really is "/" is not taken for a placeholder.
    return columnId == kMember
        && cell(billIndex, int(effectiveColumns_.indexOf(columnId))).toString().trimmed().isEmpty();
}

QColor AccountDataSource::textColor(int billIndex, const QString &columnId) const
{
    if (columnId == kAmount) {
        // The colour follows the kind of bill, not the sign shown: an expense displayed with a
        // plus keeps the expense colour.
        const BillBean *bill = billAt(billIndex);
        if (bill && bill->income == BillKind::income)
            return kIncomeColor;
        if (bill && bill->income == BillKind::expense)
            return kExpenseColor;
        return cellPrimaryText();
    }
    if (columnId == kRemark)
        return cellMutedText();
    const QString text = shownText(billIndex, columnId);
    // A slash is greyed in the columns that get this far, a dash in the tag columns alone; a dash
    // for a contact or merchant keeps the primary colour.
    const bool placeholder
        = text == QStringLiteral("/") || ((columnId == kTag || columnId == kOther) && text == QStringLiteral("-"));
    return placeholder ? cellMutedText() : cellPrimaryText();
}

int AccountDataSource::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : billCount();
}

int AccountDataSource::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(effectiveColumns_.size());
}

QVariant AccountDataSource::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    // Everything below goes by bill index; mixing in the row would show another bill's data once
    // the table is sorted.
    const int billIndex = billIndexAtRow(index.row());
    const QString &columnId = effectiveColumns_.at(index.column());
    switch (role) {
    case Qt::DisplayRole:
        return shownText(billIndex, columnId);
    // The value before formatting and placeholders, which is how the delegate tells a missing name
    // from a shown slash.
    case CellValueRole:
        return cell(billIndex, index.column());
    case ColumnIdRole:
        return columnId;
    case BillIndexRole:
        return billIndex;
    case Qt::ToolTipRole:
        if (columnId != kRemark)
            return {};
        // The whole remark, uncut; remarkTooltip() in the delegate limits it.
        if (const BillBean *bill = billAt(billIndex))
            return bill->remark.value_or(QString());
        return {};
    case Qt::ForegroundRole:
        return textColor(billIndex, columnId);
    case Qt::BackgroundRole:
        return rowFill(billIndex);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    case Qt::FontRole:
        return cellFont(12, usesNumberFont(columnId));
    case Qt::CheckStateRole: {
        if (columnId != batchSelectColumn)
            return {};
        // A bill without an id has an invalid value here and so reads as unticked.
        const QVariant rid = cell(billIndex, index.column());
        return rid.isValid() && selectedRids_.contains(rid.toLongLong()) ? Qt::Checked : Qt::Unchecked;
    }
    // A match needs a column that takes part in the search and a cell that is no member
    // placeholder; the spans below follow the same two conditions, so frame and marks agree.
    case KeywordMatchedRole:
        return isFramed(columnId) && !isMemberPlaceholder(billIndex, columnId)
            && containsKeyword(shownText(billIndex, columnId), keyword_);
    case HighlightSpansRole: {
        QVariantList spans;
        if (isFramed(columnId) && !isMemberPlaceholder(billIndex, columnId)) {
            // Spans are points of start and length within the shown text, the form the delegate
            // splits its runs by.
            for (const QPoint &span : highlightSpans(shownText(billIndex, columnId), keyword_.trimmed()))
                spans.append(span);
        }
        return spans;
    }
    // Describes the chips as plain maps of name, colour and glyph, for readers that do not know
    // TagBean.
    case TagChipsRole: {
        QVariantList chips;
        for (const TagBean &tag : visibleTags(billIndex, columnId)) {
            chips.append(QVariantMap {{QStringLiteral("name"), tag.name.trimmed()},
                                      {QStringLiteral("color"), tagChipColor(tag)},
                                      {QStringLiteral("hasGlyph"), tag.tagId.has_value()}});
        }
        return chips;
    }
    default:
        return {};
    }
}

QVariant AccountDataSource::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columnCount())
        return {};
    return headerFor(effectiveColumns_.at(section));
}

Qt::ItemFlags AccountDataSource::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // The box can be ticked just where the cell holds an id; the delegate checks this flag before
    // it passes a click on.
    if (effectiveColumns_.value(index.column()) == batchSelectColumn
        && cell(billIndexAtRow(index.row()), index.column()).isValid())
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

// Toggles the bill's id and leaves the value unnamed, since it is not used. No change is announced
// here: the tick is redrawn when the new set arrives through setSelectedRids().
bool AccountDataSource::setData(const QModelIndex &index, const QVariant &, int role)
{
    if (!index.isValid() || role != Qt::CheckStateRole || effectiveColumns_.value(index.column()) != batchSelectColumn)
        return false;
    const QVariant rid = cell(billIndexAtRow(index.row()), index.column());
    // The page owns the selection: it toggles the id and hands back the set.
    if (!rid.isValid() || !onToggleRid_)
        return false;
    onToggleRid_(rid.toLongLong());
    return true;
}
