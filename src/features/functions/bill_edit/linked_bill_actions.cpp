/*
 * Offers the things that can be done with a record's linked bill and carries out the chosen one.
 * The LinkedBillChoice numbers go out as the `value` of the sheet's entries and come back in its
 * answer, so entries and switch must use the same ones. Each wait that leads to a callback is
 * followed by a test of `owner`, since the record's page can close while a dialog is open.
 */
#include "features/functions/bill_edit/linked_bill_actions.h"

#include "common/toast.h"
#include "common/translation_service.h"
#include "features/functions/bill_edit/bill_edit_page.h"
#include "widgets/dialogs/standard_dialogs.h"
#include "widgets/sheet/bill_detail_sheet.h"
#include "widgets/sheet/select_bill_sheet.h"

#include <QVariantMap>

namespace {

enum LinkedBillChoice { kLinkNew = 1, kLinkExisting = 2, kUnlink = 3, kViewLinked = 4 };

QVariantMap linkedBillEntry(const char *title, int value)
{
    return QVariantMap {{QStringLiteral("title"), translate(QString::fromUtf8(title))},
                        {QStringLiteral("value"), value}};
}

} // namespace

QCoro::Task<> showLinkedBillActions(QWidget *context, QPointer<QObject> owner, LinkedBillActions actions)
{
    QVariantList entries;
    // Viewing is offered only for a linked bill, so the fallback 0 in the switch is not reached
    // from this sheet.
    if (actions.rid)
        entries << linkedBillEntry("查看账单", kViewLinked);
    entries << linkedBillEntry("新建账单", kLinkNew) << linkedBillEntry("选择已有账单", kLinkExisting)
            << linkedBillEntry("取消关联", kUnlink);
    const std::optional<QVariant> answer
        = co_await showActionSheetDialog(context, translate(QStringLiteral("关联账单")), entries);
    if (!owner || !answer)
        co_return;
    switch (answer->toInt()) {
    case kViewLinked:
        co_await BillDetailSheet::show(context, actions.rid.value_or(0));
        break;
    case kLinkNew: {
        BillEditPageArgs args;
        args.bill = actions.newBill();
        const std::optional<BillBean> saved = co_await BillEditPage::show(context, args);
        // A cancelled editor, or a bill that comes back without a rid, leaves the old link as it
        // was and shows no toast.
        if (owner && saved && saved->rid) {
            actions.setRid(saved->rid);
            showToast(translate(QStringLiteral("关联账单已添加")));
        }
        break;
    }
    case kLinkExisting: {
        const std::optional<BillBean> picked = co_await SelectBillSheet::show(actions.pickFilter, actions.pickLevel);
        if (owner && picked)
            actions.applyBill(*picked);
        break;
    }
    case kUnlink:
        actions.setRid(std::nullopt);
        showToast(translate(QStringLiteral("已取消关联")));
        break;
    default:
        break;
    }
}
