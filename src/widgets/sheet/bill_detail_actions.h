#pragma once

#include "core/db/beans/bill_bean.h"
#include "widgets/app_icons.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class MenuItem;
class PullDownMenu;

// The operations the foot of the bill detail sheet offers, in bar order.
enum class BillDetailAction { edit, confirmPaid, remove, copy, refund, installment, split, splitDetails, relate };

namespace BillDetailActions {

// A type the user picked (not one of the system's own bookkeeping types);
// a transfer counts as one.
bool isOrdinaryType(const BillBean &bill);
// The entries a bill offers. `canConfirmPaid`: the pending payment can be
// confirmed here; `quickInstallmentEntry`: the installment entry is on.
QList<BillDetailAction> actionsOf(const BillBean &bill, bool canConfirmPaid, bool quickInstallmentEntry);
// Whether the settings let an expense turn into an installment plan here
// ("kv_quick_installment_entry" absent or true).
bool quickInstallmentEntry();

// The entry's title as a translation key; the refund entry's depends on
// the bill (refund or reimbursement, first or again).
QString titleOf(BillDetailAction action, const BillBean &bill);
AppIcon iconOf(BillDetailAction action);
QColor colorOf(BillDetailAction action, const QWidget *place);
// The question asked before deleting the bill (a translation key).
QString deleteQuestion(const BillBean &bill);
// Whether the handler of the entry acts only while operations are enabled.
bool needsOperatorEnable(BillDetailAction action);

// The bill the copy entry opens the editor on: the links, the sync state,
// the refund totals, the photos and who made it are not carried over; a
// paid pay-later bill becomes pending again on the account it was paid
// from; `now` moves it to the current time.
BillBean copyOf(const BillBean &bill, bool now);

} // namespace BillDetailActions

// How the bar places `count` entries in `width`: each entry needs 66; when
// they do not fit, the last place holds "更多" with the rest.
struct BillDetailBarLayout
{
    // Entries shown in the bar itself (besides "更多").
    int kept = 0;
    // Entries behind "更多"; 0 when there is no such entry.
    int hidden = 0;
    double itemWidth = 0;
    // Entries keep 100 each, the row centred.
    bool centred = false;
    // The width of the "更多" menu, for `hidden` entries of `itemWidth`.
    double moreMenuWidth = 0;

    static BillDetailBarLayout of(double width, int count);
};

// One entry of the bar.
struct BillDetailMenuEntry
{
    BillDetailAction action = BillDetailAction::edit;
    QString title;
    AppIcon icon = AppIcon::edit;
    QColor color;
    std::function<void()> onTap;
    std::function<void()> onLongPress;
};

// The action bar: the entries in one row, the ones that do not fit behind
// "更多", which opens them in a pull-down menu. Laid out anew for each width.
class BillDetailActionBar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kVerticalMargin = 8;

    BillDetailActionBar(QList<BillDetailMenuEntry> entries, bool popupLayout, QWidget *parent = nullptr);

    const QList<BillDetailMenuEntry> &entries() const { return entries_; }
    const BillDetailBarLayout &barLayout() const { return layout_; }
    // The buttons in the row now, "更多" last when it shows.
    QList<MenuItem *> shownButtons() const;
    MenuItem *moreButton() const { return more_; }
    // The open "更多" menu, if any.
    PullDownMenu *moreMenu() const;
    void openMoreMenu();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void arrange();

    QList<BillDetailMenuEntry> entries_;
    bool popupLayout_;
    QList<MenuItem *> buttons_;
    MenuItem *more_ = nullptr;
    BillDetailBarLayout layout_;
    QPointer<PullDownMenu> menu_;
};
