#pragma once

#include <QSet>
#include <QtGlobal>

#include <memory>
#include <optional>

class WatchedQueryBase;

// The invoices feature as bill rows see it: which bills have a linked,
// live invoice, answered from memory.
class InvoiceController
{
public:
    static InvoiceController &instance();
    ~InvoiceController();

    // (Re)subscribes the set of linked bill ids to the invoice table; the set
    // keeps its old content until the new subscription delivers.
    void ensureLinkedBillIdsListening();
    bool hasLinkedInvoiceForBill(std::optional<qint64> billId) const;

private:
    InvoiceController();
    QSet<qint64> linkedBillIds_;
    std::unique_ptr<WatchedQueryBase> linkedBillIdsSubscription_;
};
