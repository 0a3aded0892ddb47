#pragma once

#include "core/controllers/invoice_controller.h"
#include "core/db/beans/invoice_bean.h"
#include "features/functions/ledger_frame/archive_page.h"

#include <QHash>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

class ZySlidingControl;

// The archived invoices by status and month, loaded once and again after
// each action; a row's swipe action (or its menu, or Delete) restores it.
class InvoiceHidePage : public LedgerFrame::ArchivePage
{
    Q_OBJECT
public:
    // `close`: how the page leaves the way it was opened.
    explicit InvoiceHidePage(std::function<void()> close = {}, QWidget *parent = nullptr);
    ~InvoiceHidePage() override;

    static constexpr const char *kTipKey = "invoice_hide_page_tip";

    bool isLoading() const { return loading_; }
    const QList<InvoiceBean> &archivedInvoices() const { return archived_; }
    qint64 statusFilter() const { return statusFilter_; }
    void setStatusFilter(qint64 status);
    // The empty text shown, none while rows show.
    QString emptyText() const { return emptyText_; }

    QCoro::Task<> load();
    QCoro::Task<> restore(InvoiceBean invoice);
    QCoro::Task<> openInvoiceDetail(InvoiceBean invoice);
    // The block of one month's rows (named by the month) on the page.
    QWidget *monthBlock(const QString &month, const QList<SwipeActionCell *> &cells) const;

private:
    InvoiceHidePage(std::shared_ptr<QPointer<InvoiceHidePage>> self, std::function<void()> close, QWidget *parent);
    InvoiceHidePage(std::shared_ptr<QPointer<InvoiceHidePage>> self, std::function<void()> close,
                    ZySlidingControl *tabs, QWidget *parent);
    void rebuild();

    QList<InvoiceBean> archived_;
    bool loading_ = true;
    qint64 statusFilter_ = 0;
    QString emptyText_;
    ZySlidingControl *tabs_ = nullptr;
    // The months shown, by their block's name.
    QHash<QString, InvoiceMonthStats> months_;
};
