#pragma once

#include "core/db/beans/invoice_bean.h"

#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>

class QScrollArea;
class QVBoxLayout;
class ZySlidingControl;

// The archived invoices by status and month, loaded once and again after
// each action; a row's swipe action (or its menu, or Delete) restores it.
class InvoiceHidePage : public QWidget
{
    Q_OBJECT
public:
    // `close`: how the page leaves the way it was opened.
    explicit InvoiceHidePage(std::function<void()> close = {}, QWidget *parent = nullptr);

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

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void rebuild();
    void leave();

    std::function<void()> close_;
    QList<InvoiceBean> archived_;
    bool loading_ = true;
    qint64 statusFilter_ = 0;
    QString emptyText_;
    ZySlidingControl *tabs_ = nullptr;
    QScrollArea *scroll_ = nullptr;
};
