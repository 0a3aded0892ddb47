#include "core/controllers/merchant_controller.h"

#include "common/errors.h"
#include "core/db/app_database.h"
#include "core/db/daos/invoice_dao.h"
#include "core/db/db.h"
#include "core/managers/bill_controller.h"
#include "core/managers/common_group_manager.h"

MerchantController::MerchantController(const CommonGroupBean &merchant, QObject *parent)
    : QObject(parent)
    , merchant(merchant)
    , merchantId_(merchant.cmgid.value_or(0))
{
    if (!merchant.cmgid)
        throw StateError(QStringLiteral("MerchantController needs a saved merchant"));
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
    BillsStreamQuery billQuery;
    billQuery.where.merchantId = merchantId_;
    billQuery.excludeRefund = true;
    billRows_.follow(BillController::instance().queryBillsAsStream(billQuery),
                     [this](const QList<BillBean> &rows) { bills.replace(rows); });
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
    billRows_.cancel();
    invoiceRows_.cancel();
}

int MerchantController::expenseCount() const
{
    int count = 0;
    for (const BillBean &bill : bills.get())
        count += bill.income == BillKind::expense ? 1 : 0;
    return count;
}

double MerchantController::totalPayout() const
{
    // Bills in other currencies count by their base-currency value, so the
    // sum is in one currency.
    double total = 0.0;
    for (const BillBean &bill : bills.get()) {
        if (bill.income == BillKind::expense)
            total += bill.realBaseAmount();
    }
    return total;
}

double MerchantController::avgBillAmount() const
{
    if (bills.get().isEmpty())
        return 0;
    return totalPayout() / std::max(1, expenseCount());
}
