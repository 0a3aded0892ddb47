#include "core/controllers/merchant_controller.h"

#include "common/errors.h"
#include "core/db/app_database.h"
#include "core/db/bill_merchant_sums.h"
#include "core/db/change_stream.h"
#include "core/db/daos/invoice_dao.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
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

void count(MerchantBillFigures &figures, const BillRealAmount &bill)
{
    ++figures.billCount;
    if (bill.income == BillKind::expense) {
        ++figures.expenseCount;
        // Bills in other currencies count by their base-currency value, so
        // the sum is in one currency.
        figures.totalPayout += bill.amount;
    }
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

BillQuery MerchantController::listedBills(qint64 merchantId)
{
    return BillRepository(merchantBills(merchantId), kListed).billQuery(std::nullopt, std::nullopt);
}

MerchantBillFigures MerchantController::figuresOf(qint64 merchantId, const BillQuery &listed)
{
    MerchantBillFigures figures;
    AppDatabase &database = dbInstance();
    if (database.changeListener().isClosed())
        return figures;
    SqlConnection &sql = database.database();
    if (!KeptSchema::present(sql, BillMerchantSums::figures())) {
        for (const BillRealAmount &bill : BillController::instance().queryRealBaseAmounts(listed))
            count(figures, bill);
        return figures;
    }
    sql.rawQueryNumbers(BillMerchantSums::figuresSql(), {merchantId}, [&figures](const SqlNumericRow &row) {
        const qint64 bills = row.integer(1);
        figures.billCount += int(bills);
        if (row.integer(0) == BillKind::expense) {
            figures.expenseCount += int(bills);
            figures.totalPayout += row.real(2);
        }
    });
    // The heads of combined payments and the bills with refunds or a
    // reimbursement, each with its parts added and its refunds taken off.
    QList<qint64> outside;
    sql.rawQueryNumbers(BillMerchantSums::outsideBillsSql(), {merchantId},
                        [&outside](const SqlNumericRow &row) { outside.append(row.integer(0)); });
    if (!outside.isEmpty()) {
        for (const BillRealAmount &bill :
             BillController::instance().queryRealBaseAmounts(BillQuery {.where = {.rids = outside}}))
            count(figures, bill);
    }
    return figures;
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
    billFigureRows_.follow(std::make_unique<WatchedQuery<MerchantBillFigures>>(
                               &dbInstance().changeListener(), QStringLiteral("bill_record"),
                               [id = merchantId_, listed] { return figuresOf(id, listed); }),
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
