#include "features/functions/bill_edit/bill_edit_controller.h"

#include "widgets/animation/shaker_box.h"
#include "widgets/focus_node.h"

#include <QCoro/QCoroSignal>

BillEditServices &BillEditServices::instance()
{
    static BillEditServices services;
    return services;
}

BillEditController::BillEditController(std::optional<BillBean> bill, bool copy, std::optional<QDateTime> initialBillTime,
                                       std::optional<qint64> initialInvoiceId, bool pinCash, bool pinIncome)
    : initialBill_(std::move(bill))
    , copy_(copy)
    , initialInvoiceId_(initialInvoiceId)
    , pinCash_(pinCash)
    , pinIncome_(pinIncome)
    , amountShakeNotifier_(new ShakeNotifier(this))
    , expressShakeNotifier_(new ShakeNotifier(this))
    , remarkFocusNode_(new FocusNode(this))
{
    cashTouched = pinCash;
    BillBean edited = initialBill_ ? initialBill_->copy() : BillBean();
    if (!initialBill_)
        edited.billTime = initialBillTime.value_or(QDateTime::currentDateTime());
    else if (!edited.billTime)
        edited.billTime = QDateTime::currentDateTime();
    bill_.replace(edited);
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
    tabIndex_.set(tabOfIncome(bill_.get().income));
    if (initialInvoiceId_)
        applyInitialInvoiceId(*initialInvoiceId_);
    remarkController_.set(bill_.get().remark.value_or(QString()));
    tabSubscription_ = tabIndex_.listen(this, [this](int tab) {
        BillBean changed = bill_.get();
        changed.income = incomeOfTab(tab);
        bill_.replace(changed);
    });
}

void BillEditController::onClose()
{
    closed_ = true;
    disconnect(tabSubscription_);
}

void BillEditController::applyInitialInvoiceId(qint64 invoiceId)
{
    invoiceId_.set(invoiceId);
}

bool BillEditController::isAutoMode() const
{
    return !bill_.get().rid && initialBill_ && initialBill_->amount.value_or(0) != 0 && !copy_;
}

namespace {

QCoro::Task<> awaitThen(QCoro::Task<> task, QPointer<QObject> guard, std::function<void()> done)
{
    co_await task;
    if (guard)
        done();
}

} // namespace

void BillEditController::trackLoad(QCoro::Task<> task)
{
    ++runningLoads_;
    QCoro::Task<> tracked = awaitThen(std::move(task), QPointer<QObject>(this), [this] {
        if (--runningLoads_ == 0)
            Q_EMIT loadsSettled();
    });
    Q_UNUSED(tracked);
}

QCoro::Task<> BillEditController::settled()
{
    QPointer<BillEditController> self(this);
    while (self && self->runningLoads_ > 0)
        co_await qCoro(self.data(), &BillEditController::loadsSettled);
}
