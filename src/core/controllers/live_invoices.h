#pragma once

#include "core/db/beans/invoice_bean.h"

#include <QList>
#include <QtGlobal>

#include <functional>
#include <memory>

class QObject;

// The live invoices of the open database (archived ones left out), newest
// first, following the table: a write through the invoice DAO names its
// invoices, and only those are read again and put in their places; any
// other write reads every invoice again. The first reading and every change
// reach `changed` through the event loop.
class LiveInvoices
{
public:
    using Changed = std::function<void(const QList<InvoiceBean> &invoices)>;

    LiveInvoices();
    ~LiveInvoices();
    LiveInvoices(const LiveInvoices &) = delete;
    LiveInvoices &operator=(const LiveInvoices &) = delete;

    // Follows the open database from now on, dropping what it followed.
    void start(Changed changed);
    void stop();
    // False before start, after stop and once the database closed.
    bool isFollowing() const { return follower_ != nullptr; }
    const QList<InvoiceBean> &invoices() const { return invoices_; }

private:
    void readAll();
    void follow();

    Changed changed_;
    QList<InvoiceBean> invoices_;
    // Holds the connections to the change stream and the first reading.
    std::unique_ptr<QObject> follower_;
    bool loaded_ = false;
    // The announcements of the table that invoices_ includes.
    quint64 readUpTo_ = 0;
};
