#include "core/controllers/merchant_controller.h"

#include "common/errors.h"
#include "core/db/app_database.h"
#include "core/db/daos/invoice_dao.h"
#include "core/db/db.h"
#include "core/db/watched_query.h"
#include "core/managers/bill_controller.h"
#include "core/managers/bill_repository.h"
#include "core/managers/common_group_manager.h"

#include <utility>

namespace {

// The merchant's bills of every book, refunds and reimbursements left out,
// as the list and its figures both read them.
BillQueryFilter merchantBills(qint64 merchantId)
{
    BillQueryFilter filter;
    filter.merchantIds = {merchantId};
    return filter;
}

const BillRepositoryOptions kListed {.excludeRefund = true};

// The figures of the bills `listed` names, read as plain numbers without
// building the bills.
MerchantBillFigures figuresOf(const BillQuery &listed)
{
    MerchantBillFigures figures;
    for (const BillRealAmount &bill : BillController::instance().queryRealBaseAmounts(listed)) {
        ++figures.billCount;
        if (bill.income == BillKind::expense) {
            ++figures.expenseCount;
            // Bills in other currencies count by their base-currency value,
            // so the sum is in one currency.
            figures.totalPayout += bill.amount;
        }
    }
    return figures;
}

} // namespace

MerchantController::MerchantController(const CommonGroupBean &merchant, QObject *parent)
    : QObject(parent)
    , merchant(merchant)
    , merchantId_(merchant.cmgid.value_or(0))
{
    if (!merchant.cmgid)
        throw StateError(QStringLiteral("MerchantController needs a saved merchant"));
    billRepository_ = std::make_unique<BillRepository>(merchantBills(merchantId_), kListed);
}

MerchantController::~MerchantController()
{
    close();
}

void MerchantController::start()
{
    merchantRow_.follow(CommonGroupManager::instance().groupOfStream(merchantId_),
                        [this](const std::optional<CommonGroupBean> &row) {
                            if (row)
                                merchant.replace(*row);
                        });
    // The figures count what the list lists, by the list's own query.
    const BillQuery listed = billRepository_->billQuery(std::nullopt, std::nullopt);
    billFigureRows_.follow(std::make_unique<WatchedQuery<MerchantBillFigures>>(&dbInstance().changeListener(),
                                                                               QStringLiteral("bill_record"),
                                                                               [listed] { return figuresOf(listed); }),
                           [this](const MerchantBillFigures &figures) { billFigures.set(figures); });
    billRepository_->init();
    listing_ = true;
    invoiceRows_.follow(dbInstance().dao<InvoiceDao>().allStream(), [this](const QList<InvoiceBean> &rows) {
        QList<InvoiceBean> own;
        for (const InvoiceBean &invoice : rows) {
            if (invoice.merchantId == merchantId_)
                own.append(invoice);
        }
        invoices.replace(std::move(own));
    });
}

void MerchantController::close()
{
    merchantRow_.cancel();
    billFigureRows_.cancel();
    // Once: the list it empties tells its listeners, which are gone by the
    // time the controller is destroyed.
    if (std::exchange(listing_, false))
        billRepository_->dispose();
    invoiceRows_.cancel();
}

double MerchantController::avgBillAmount() const
{
    if (billCount() == 0)
        return 0;
    return totalPayout() / std::max(1, expenseCount());
}
