#pragma once

#include "core/db/beans/bill_bean.h"
#include "core/db/beans/cash_bean.h"
#include "core/db/beans/common_group_bean.h"
#include "core/db/beans/invoice_bean.h"
#include "core/db/beans/template_bill_bean.h"
#include "widgets/sheet/cash_choose_sheet.h"

#include <QDateTime>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QWidget;

// The choosers that the transfer view and the parameter strip open and
// that belong to other features. The application installs the ones it has;
// a row whose chooser nobody installed opens nothing. Tests put their own.
struct BillEditPartsServices
{
    // The pop-up content of a chooser: built with the bill as it is when the
    // pop-up opens, it reports through `onResult` (none: nothing chosen).
    template<class T>
    using PopupChooser = std::function<QWidget *(const BillBean &bill, std::function<void(std::optional<T>)> onResult)>;

    // The account of one side of a transfer; defaults to the account chooser.
    std::function<QCoro::Task<std::optional<CashBean>>(QWidget *context, CashChooseSheet::Inputs inputs)>
        chooseTransferCash;
    // The desktop date-time dialog for the bill's time (450 by 420), next to
    // `anchor`; defaults to the date-time pop-up.
    std::function<QCoro::Task<std::optional<QDateTime>>(QWidget *anchor, QDateTime start)> chooseBillTime;
    // The date (and, with `showTime`, time) a pay-later bill was paid, any
    // date allowed; defaults to the date sheet.
    std::function<QCoro::Task<std::optional<QDateTime>>(QWidget *context, QDateTime start, bool showTime)>
        choosePaidTime;
    // The bill templates.
    PopupChooser<TemplateBillBean> templateChooser;
    // The contacts, without title, search, manager or "不指定" entry.
    PopupChooser<CommonGroupBean> contactChooser;
    // The active merchants with "不指定" (a group of id 0) first.
    PopupChooser<CommonGroupBean> merchantChooser;
    // The reimbursement projects, without "不选择".
    PopupChooser<CommonGroupBean> reimburseGroupChooser;
    // The invoice link panel over the bill and its linked invoice; an
    // invoice with `invId` 0 resets the link.
    std::function<QWidget *(const BillBean &bill, std::optional<InvoiceBean> linked,
                            std::function<void(std::optional<InvoiceBean>)> onResult)>
        invoiceLinkPanel;

    static BillEditPartsServices &instance();
};
