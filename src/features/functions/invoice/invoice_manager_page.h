#pragma once

#include "core/db/beans/invoice_bean.h"

#include <QWidget>

#include <functional>

#include <QCoro/QCoroTask>

#include <memory>

class InvoiceCardList;
class InvoiceController;
struct InvoiceMonthStats;
class QLabel;
class QScrollArea;
class QVBoxLayout;
class ZySlidingControl;

// The invoice list of the More page: pending or issued invoices by month
// with their totals, selection with archive, delete and sharing, and the way
// to the archived invoices.
class InvoiceManagerPage : public QWidget
{
    Q_OBJECT
public:
    explicit InvoiceManagerPage(QWidget *parent = nullptr);
    ~InvoiceManagerPage() override;

    // The title's "待开票" / "已开票" switch of the invoice pages, named
    // `name`; a tap reports 0 or 1 while `owner` lives.
    static ZySlidingControl *statusTabs(QObject *owner, std::function<void(qint64)> onPick, const QString &name);

    InvoiceController &controller() const { return *controller_; }
    ZySlidingControl *tabs() const { return tabs_; }
    // "全选 (%s)" / "已选 (%s)" and "发票总额 %s" while the bar shows.
    QString selectionText() const;
    QString selectionAmountText() const;
    bool isBottomBarShown() const;
    bool isShareShown() const;

    void setTab(qint64 status);
    void toggleSelectAll();
    // A new invoice opens the editor, a stored one its details; the
    // selection is cleared after.
    QCoro::Task<> openEditor(InvoiceBean invoice);
    QCoro::Task<> addInvoice();
    QCoro::Task<> archiveSelected();
    QCoro::Task<> deleteSelected();
    QCoro::Task<> shareSelectedFiles();
    QCoro::Task<> openArchivedPage();
    void onSearchTap();

private:
    void rebuildBody();
    // Shows changed invoices in their rows when the months and their
    // invoices are the same as shown; false when the list must be rebuilt.
    bool patchBody(const QList<InvoiceMonthStats> &months);
    void rebuildBottom();

    std::unique_ptr<InvoiceController> controller_;
    ZySlidingControl *tabs_ = nullptr;
    QScrollArea *scroll_ = nullptr;
    QWidget *bottom_ = nullptr;
    QLabel *selection_ = nullptr;
    QLabel *selectionAmount_ = nullptr;
    QLabel *selectionBox_ = nullptr;
    QWidget *share_ = nullptr;
    QWidget *fab_ = nullptr;
    QWidget *spacer_ = nullptr;
    // What the list shows: a block per month, the total line and whether
    // the archived link is there.
    struct ShownMonth
    {
        QDateTime month;
        InvoiceCardList *rows = nullptr;
        QLabel *summary = nullptr;
    };
    QList<ShownMonth> shownMonths_;
    QLabel *total_ = nullptr;
    bool shownArchived_ = false;
};
