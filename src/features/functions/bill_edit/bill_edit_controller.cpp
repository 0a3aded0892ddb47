#include "features/functions/bill_edit/bill_edit_controller.h"

#include "widgets/focus_node.h"

BillEditController::BillEditController(std::optional<BillBean> bill, bool copy, std::optional<QDateTime> initialBillTime,
                                       std::optional<qint64> initialInvoiceId, bool pinCash, bool pinIncome)
    : opened_(bill.value_or(BillBean()))
    , copy_(copy)
    , initialInvoiceId_(initialInvoiceId)
    , pinCash_(pinCash)
    , pinIncome_(pinIncome)
    , bill_(opened_.copy())
    , remarkFocusNode_(new FocusNode(this))
{
    if (!bill_.get().rid) {
        BillBean fresh = bill_.get();
        fresh.billTime = initialBillTime.value_or(QDateTime::currentDateTime());
        bill_.replace(fresh);
    }
    remarkText_.replace(bill_.get().remark.value_or(QString()));
}

BillEditController::~BillEditController() = default;

int BillEditController::tabOfIncome(std::optional<qint64> income)
{
    if (income == 2)
        return 0;
    if (income == 1)
        return 1;
    return 2;
}

qint64 BillEditController::incomeOfTab(int tab)
{
    switch (tab) {
    case 0:
        return 2;
    case 1:
        return 1;
    default:
        return 3;
    }
}

void BillEditController::onInit()
{
    kindTabIndex_.set(tabOfIncome(bill_.get().income));
    if (initialInvoiceId_)
        applyInitialInvoiceId(*initialInvoiceId_);
    kindTabIndex_.listen(this, [this](int tab) {
        BillBean changed = bill_.get();
        changed.income = incomeOfTab(tab);
        if (tab == 2) {
            ++accountReloads_;
            Q_EMIT accountsReloadRequested();
        }
        bill_.replace(changed);
    });
}

void BillEditController::onClose()
{
    disconnect(&kindTabIndex_, nullptr, this, nullptr);
}

void BillEditController::applyInitialInvoiceId(qint64 invoiceId)
{
    linkedInvoiceId_.set(invoiceId);
}

bool BillEditController::isAutoMode() const
{
    return !bill_.get().rid && opened_.amount.value_or(0) != 0 && !copy_;
}
