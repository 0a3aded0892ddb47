/*
 * Turns a bill into the list of operations its detail sheet offers, and shows those operations as
 * a row of buttons that adapts to the width. The BillDetailActions functions keep no state; they
 * answer what to offer, how to name and colour it, and what a copied bill starts with. The bar
 * gets finished entries and does not look at the bill itself. On construction and on resize,
 * arrange() stores a fresh BillDetailBarLayout in layout_, and the button row and the 更多 menu both
 * split the entries by it, so the two always complement each other.
 */
#include "widgets/sheet/bill_detail_actions.h"

#include "app/zy_context_extensions.h"
#include "common/clock.h"
#include "common/translation_service.h"
#include "core/db/beans/bill_operations.h"
#include "core/managers/kv_manager.h"
#include "widgets/menu_item.h"
#include "widgets/pull_down_menu.h"

#include <QResizeEvent>

#include <algorithm>
#include <cmath>

namespace {

// Shared by BillDetailBarLayout::of and the size hints: at its hinted width of 66 per entry the
// bar fits them all without "更多".
constexpr double kSlotWidth = 66;
constexpr double kMinMoreItemWidth = 70;
constexpr double kRoomyItemWidth = 100;
constexpr double kMenuGap = 8;
constexpr int kEntryGap = 4;
constexpr int kOuterGap = 8;
// Both ends belong to the system range, so 495 and 512 are system types while 494 and 513 are not.
constexpr qint64 kFirstSystemTypeId = 495;
constexpr qint64 kLastSystemTypeId = 512;
constexpr qint64 kPlainTransferTypeId = 497;
constexpr qint64 kInstallmentRepaymentTypeId = 498;

// Presence alone counts, whatever value insId holds.
bool isInstallmentBill(const BillBean &bill)
{
    return bill.insId.has_value();
}

bool isSplitBill(const BillBean &bill)
{
    return bill.splitted.value_or(false);
}

MenuItem *entryButton(const BillDetailMenuEntry &entry, QWidget *parent)
{
    auto *button
        = new MenuItem(translate(entry.title), entry.icon, entry.onTap, entry.color, entry.onLongPress, parent);
    // Named after the untranslated key, so the object name stays the same in every language.
    button->setObjectName(QStringLiteral("BillDetailAction_") + entry.title);
    return button;
}

} // namespace

namespace BillDetailActions {

bool isOrdinaryType(const BillBean &bill)
{
    // A bill without a type is not ordinary, which withholds refund, installment and split from
    // it.
    if (!bill.tid)
        return false;
    return *bill.tid == kPlainTransferTypeId || *bill.tid < kFirstSystemTypeId || *bill.tid > kLastSystemTypeId;
}

// The order of the appends is the order in the bar, and entries at the end are the first to move
// behind "更多". A plain, unshared, uncombined expense of an ordinary type, with the quick entry on
// and nothing to confirm, gets edit, remove, copy, refund, installment, split and relate.
QList<BillDetailAction> actionsOf(const BillBean &bill, bool canConfirmPaid, bool quickInstallmentEntry)
{
    const bool installment = isInstallmentBill(bill);
    const bool split = isSplitBill(bill);
    const bool shared = bill.isShare();
    const bool ordinary = isOrdinaryType(bill);
    const qint64 kind = bill.income;
    const bool ordinaryExpense = kind == BillKind::expense && ordinary;

    QList<BillDetailAction> actions {BillDetailAction::edit};
    if (canConfirmPaid)
        actions.append(BillDetailAction::confirmPaid);
    // An empty tid compares unequal to the constant, so no separate check is needed.
    const bool installmentRepayment = bill.tid == kInstallmentRepaymentTypeId && kind == BillKind::transfer;
    // Bills of an installment plan or a split cannot be removed one by one; the repayment transfer
    // of a plan is the exception.
    if ((!installment && !split) || (installment && installmentRepayment))
        actions.append(BillDetailAction::remove);
    // A transfer can be copied whatever its type, even one inside the system range or missing.
    if (!installment && !split && (kind == BillKind::transfer || ordinary))
        actions.append(BillDetailAction::copy);
    // Being split does not rule out a refund here, while the installment entry below does require
    // an unsplit bill.
    if (!installment && !shared && ordinaryExpense)
        actions.append(BillDetailAction::refund);
    if (!installment && !shared && ordinaryExpense && !split && quickInstallmentEntry)
        actions.append(BillDetailAction::installment);
    if (!split && ordinary && !shared && !BillOperations::isCombineBill(bill))
        actions.append(BillDetailAction::split);
    // Excludes the split entry above, which needs the opposite, so a bill never offers both.
    if (split)
        actions.append(BillDetailAction::splitDetails);
    if ((kind == BillKind::income || kind == BillKind::expense) && !shared)
        actions.append(BillDetailAction::relate);
    return actions;
}

bool quickInstallmentEntry()
{
    return KVManager::instance().read<bool>(QStringLiteral("kv_quick_installment_entry")).value_or(true);
}

QString titleOf(BillDetailAction action, const BillBean &bill)
{
    switch (action) {
    case BillDetailAction::edit:
        return QStringLiteral("编辑");
    case BillDetailAction::confirmPaid:
        return QStringLiteral("确认支付");
    case BillDetailAction::remove:
        return QStringLiteral("删除");
    case BillDetailAction::copy:
        return QStringLiteral("复制");
    case BillDetailAction::refund:
        // canReimbursement picks the pair of words, and an earlier reimbursement or refund picks
        // the "again" form within it.
        if (bill.canReimbursement.value_or(false))
            return bill.hasBaoxiao() ? QStringLiteral("再报销") : QStringLiteral("报销");
        return bill.hasRefunded() ? QStringLiteral("再退款") : QStringLiteral("退款");
    case BillDetailAction::installment:
        return QStringLiteral("分期");
    case BillDetailAction::split:
        return QStringLiteral("拆分");
    case BillDetailAction::splitDetails:
        return QStringLiteral("拆分详情");
    case BillDetailAction::relate:
        return BillOperations::isRelatedBill(bill) ? QStringLiteral("查看关联") : QStringLiteral("关联");
    }
    return {};
}

AppIcon iconOf(BillDetailAction action)
{
    switch (action) {
    case BillDetailAction::edit:
        return AppIcon::edit;
    case BillDetailAction::confirmPaid:
        return AppIcon::checkCircle;
    case BillDetailAction::remove:
        return AppIcon::deleteOutline;
    case BillDetailAction::copy:
        return AppIcon::contentCopy;
    case BillDetailAction::refund:
        return AppIcon::restore;
    case BillDetailAction::installment:
        return AppIcon::creditCard;
    case BillDetailAction::split:
    case BillDetailAction::splitDetails:
        return AppIcon::callSplit;
    case BillDetailAction::relate:
        return AppIcon::link;
    }
    return AppIcon::edit;
}

// `place` matters for edit alone; the other colours are fixed.
QColor colorOf(BillDetailAction action, const QWidget *place)
{
    switch (action) {
    case BillDetailAction::edit:
        return ZyContextExtensions::foregroundColor(place);
    case BillDetailAction::confirmPaid:
        // fromRgba reads the top byte as alpha, hence the leading FF; without it the colour would
        // be fully transparent.
        return QColor::fromRgba(0xFF4CAF50);
    case BillDetailAction::remove:
        return QColor::fromRgba(0xFFE53935);
    case BillDetailAction::copy:
        return QColor::fromRgba(0xFF546E7A);
    case BillDetailAction::refund:
        return QColor::fromRgba(0xFFFB8C00);
    case BillDetailAction::installment:
        return QColor::fromRgba(0xFF8E24AA);
    case BillDetailAction::split:
    case BillDetailAction::splitDetails:
        return QColor::fromRgba(0xFF008080);
    case BillDetailAction::relate:
        return QColor::fromRgba(0xFF3F51B5);
    }
    return {};
}

QString deleteQuestion(const BillBean &bill)
{
    // A bill without a type matches none of these and gets the general question.
    if (bill.tid == SystemTid::fee)
        return QStringLiteral("确定要删除该手续费账单吗？");
    if (bill.tid == SystemTid::refund)
        return QStringLiteral("确定要删除该退款记录吗？");
    if (bill.tid == SystemTid::reimbursement)
        return QStringLiteral("确定要删除该报销记录吗？");
    return QStringLiteral("确定要删除该账单吗？");
}

bool needsOperatorEnable(BillDetailAction action)
{
    switch (action) {
    case BillDetailAction::copy:
    case BillDetailAction::splitDetails:
    case BillDetailAction::relate:
        return false;
    // An action added to the enum counts as needing enabled operations until it is listed above.
    default:
        return true;
    }
}

// Works by taking a full copy and clearing fields, so whatever bill.copy() carries and is not
// reset here reaches the new bill.
BillBean copyOf(const BillBean &bill, bool now)
{
    BillBean copy = bill.copy();
    copy.rid.reset();
    copy.sRid.reset();
    copy.cRid.reset();
    copy.extend1.reset();
    copy.extend2.reset();
    copy.extend3.reset();
    copy.rbid.reset();
    copy.refundAmount.reset();
    copy.photos.reset();
    copy.updator.reset();
    // A copy is a new bill of its own: it was made now by whoever copies
    // it, and it joins none of the original's groups.
    copy.creator.reset();
    copy.createTime.reset();
    copy.modifyTime.reset();
    copy.relationId.reset();
    copy.unsync = 1;
    // The copy has not been paid yet: the account the original was paid
    // from is where it is planned to be paid.
    if (bill.payState == 2)
        copy.markBnplPending(bill.cid);
    // Otherwise the copy keeps the original's billTime, although its creation and modification
    // times are cleared.
    if (now)
        copy.billTime = Clock::now();
    return copy;
}

} // namespace BillDetailActions

// Three outcomes, at a width of 300 with room for 4 slots: 6 entries keep 3 and hide 3, at 75
// each, with a menu of 3 * 75 + 4 * 8 = 257; 4 entries all stay at 75; 2 entries would get 150
// each, so they are held at 100 and centred.
BillDetailBarLayout BillDetailBarLayout::of(double width, int count)
{
    BillDetailBarLayout layout;
    // The default layout shows and hides nothing, which arrange() takes as nothing to place. This
    // also keeps the divisions below away from a count of zero.
    if (count <= 0 || width <= 0)
        return layout;
    // Even a bar narrower than 66 has one slot; with several entries it goes to "更多", which then
    // holds them all.
    const int slotCount = std::max(1, int(std::floor(width / kSlotWidth)));
    if (slotCount < count) {
        layout.kept = slotCount - 1;
        layout.hidden = count - layout.kept;
        // This width sizes the menu items, not the row: arrange() divides the full width by the
        // slots. At 268 the row's slots are 67 wide while the menu items get 70.
        layout.itemWidth = std::max(width / slotCount, kMinMoreItemWidth);
        const int columns = std::min(layout.hidden, 3);
        layout.moreMenuWidth = columns * layout.itemWidth + (layout.hidden + 1) * kMenuGap;
        return layout;
    }
    layout.kept = count;
    if (width / count > kRoomyItemWidth) {
        layout.itemWidth = kRoomyItemWidth;
        layout.centred = true;
    } else {
        layout.itemWidth = width / count;
    }
    return layout;
}

BillDetailActionBar::BillDetailActionBar(QList<BillDetailMenuEntry> entries, bool popupLayout, QWidget *parent)
    : QWidget(parent)
    , entries_(std::move(entries))
    , popupLayout_(popupLayout)
{
    setObjectName(QStringLiteral("BillDetailActionBar"));
    // Buttons are made once, in the order of entries_, so an index means the same entry in both
    // lists; later layouts just show, hide and move them.
    for (const BillDetailMenuEntry &entry : entries_)
        buttons_.append(entryButton(entry, this));
    more_ = new MenuItem(
        translate(QStringLiteral("更多")), AppIcon::moreHoriz, [this] { openMoreMenu(); }, QColor::fromRgba(0xFF616161),
        {}, this);
    more_->setObjectName(QStringLiteral("BillDetailAction_更多"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Has to come after more_ is created, because arrange() reads its size hint and visibility.
    arrange();
}

QList<MenuItem *> BillDetailActionBar::shownButtons() const
{
    QList<MenuItem *> shown = buttons_.mid(0, layout_.kept);
    if (layout_.hidden > 0)
        shown.append(more_);
    return shown;
}

QSize BillDetailActionBar::sizeHint() const
{
    const int entryHeight = more_->sizeHint().height();
    return {int(kSlotWidth * std::max<qsizetype>(1, entries_.size())), entryHeight + 2 * kVerticalMargin};
}

// One slot is enough as a minimum, since entries that lose their place move behind "更多".
QSize BillDetailActionBar::minimumSizeHint() const
{
    return {int(kSlotWidth), sizeHint().height()};
}

void BillDetailActionBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrange();
}

void BillDetailActionBar::arrange()
{
    // Must come first: shownButtons() reads layout_.
    layout_ = BillDetailBarLayout::of(width(), int(entries_.size()));
    const QList<MenuItem *> shown = shownButtons();
    for (MenuItem *button : std::as_const(buttons_))
        button->setVisible(shown.contains(button));
    more_->setVisible(layout_.hidden > 0);
    if (shown.isEmpty())
        return;
    const int outer = popupLayout_ ? kOuterGap : 0;
    const int height = more_->sizeHint().height();
    const int slotCount = int(shown.size());
    const double rowWidth = layout_.centred ? layout_.itemWidth * slotCount : width();
    const double slotWidth = rowWidth / slotCount;
    double left = layout_.centred ? (width() - rowWidth) / 2 : 0;
    for (int i = 0; i < slotCount; ++i) {
        const bool first = i == 0;
        const bool last = i == slotCount - 1 && !first;
        // Neighbours each give 4, so they stand 8 apart; the ends of the row get a margin only in
        // the popup layout.
        const int leftGap = first ? outer : kEntryGap;
        const int rightGap = last ? outer : kEntryGap;
        // Both edges are rounded from the running position instead of rounding the width, so slots
        // meet without gaps or drift: three slots in 200 have edges at 0, 67, 133 and 200. The max
        // keeps a slot narrower than its gaps from getting a negative width.
        const QRect box(qRound(left) + leftGap, kVerticalMargin,
                        std::max(0, qRound(left + slotWidth) - qRound(left) - leftGap - rightGap), height);
        shown.at(i)->setGeometry(box);
        left += slotWidth;
    }
}

PullDownMenu *BillDetailActionBar::moreMenu() const
{
    return menu_;
}

void BillDetailActionBar::openMoreMenu()
{
    // A second tap closes the menu. menu_ is a QPointer, so it turns null by itself once the menu
    // is destroyed.
    if (menu_) {
        menu_->close();
        return;
    }
    if (layout_.hidden <= 0)
        return;
    // The builder below captures its own copies of the entries and the item width, so it does not
    // depend on the bar's layout staying as it is.
    const QList<BillDetailMenuEntry> hidden = entries_.mid(layout_.kept);
    const double itemWidth = layout_.itemWidth;
    PullDownMenuOptions options;
    options.itemsOrder = PullDownMenuItemsOrder::automatic;
    options.routeTheme.borderRadius = 8;
    options.routeTheme.width = layout_.moreMenuWidth;
    menu_ = PullDownMenu::open(
        more_,
        [hidden, itemWidth](PullDownMenu *menu) -> QList<QWidget *> {
            // The hidden entries wrap three to a line, 8 apart and 8 in.
            auto *grid = new QWidget;
            grid->setObjectName(QStringLiteral("BillDetailMoreGrid"));
            const int columns = std::min<int>(int(hidden.size()), 3);
            // Rounds up: 3 entries take one line, 4 take two.
            const int lines = (int(hidden.size()) + 2) / 3;
            int entryHeight = 0;
            QList<MenuItem *> buttons;
            for (const BillDetailMenuEntry &entry : hidden) {
                // Choosing closes the menu first, then runs the entry.
                BillDetailMenuEntry closing = entry;
                // Guarded, since the handlers hold the menu without owning it and it may be gone
                // when they run.
                const QPointer<PullDownMenu> shown(menu);
                closing.onTap = [shown, tap = entry.onTap] {
                    if (shown)
                        shown->close();
                    if (tap)
                        tap();
                };
                // Wrapped only when there is a handler; an unconditional wrapper would make every
                // entry look as if it had a long press.
                if (entry.onLongPress) {
                    closing.onLongPress = [shown, press = entry.onLongPress] {
                        if (shown)
                            shown->close();
                        press();
                    };
                }
                MenuItem *button = entryButton(closing, grid);
                // The last button's height serves for all lines, so the entries are expected to be
                // equally high.
                entryHeight = button->sizeHint().height();
                buttons.append(button);
            }
            for (int i = 0; i < buttons.size(); ++i) {
                const int column = i % 3;
                const int line = i / 3;
                buttons.at(i)->setGeometry(int(kMenuGap + column * (itemWidth + kMenuGap)),
                                           int(kMenuGap + line * (entryHeight + kMenuGap)), int(itemWidth),
                                           entryHeight);
            }
            grid->setFixedSize(int(columns * itemWidth + (columns + 1) * kMenuGap),
                               int(lines * entryHeight + (lines + 1) * kMenuGap));
            return {grid};
        },
        options);
}
