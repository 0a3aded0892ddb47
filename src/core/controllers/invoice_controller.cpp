#include "core/controllers/invoice_controller.h"

#include "core/db/app_database.h"
#include "core/db/daos/invoice_dao.h"
#include "core/db/db.h"

InvoiceController &InvoiceController::instance()
{
    static InvoiceController controller;
    return controller;
}

InvoiceController::InvoiceController() = default;
InvoiceController::~InvoiceController() = default;

void InvoiceController::ensureLinkedBillIdsListening()
{
    std::unique_ptr<WatchedQuery<QList<InvoiceBean>>> query = dbInstance().dao<InvoiceDao>().allStream();
    query->listen(nullptr, [this](const QList<InvoiceBean> &invoices) {
        QSet<qint64> ids;
        for (const InvoiceBean &invoice : invoices) {
            if (invoice.billId)
                ids.insert(*invoice.billId);
        }
        linkedBillIds_ = std::move(ids);
    });
    linkedBillIdsSubscription_ = std::move(query);
}

bool InvoiceController::hasLinkedInvoiceForBill(std::optional<qint64> billId) const
{
    return billId && linkedBillIds_.contains(*billId);
}
