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
class QVBoxLayout;
class ZySlidingControl;

namespace LedgerFrame {
class ManagerFrame;
}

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
    // `name`; a tap reports 0 or 1 while `owner` lives (without one, while
    // the control lives).
    static ZySlidingControl *statusTabs(QObject *owner, std::function<void(qint64)> onPick, const QString &name);

    InvoiceController &controller() const { return *controller_; }
    LedgerFrame::ManagerFrame &frame() const { return *frame_; }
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
    // Shows the months as they are now: a month shown before keeps its
    // block and its rows' model, which takes only the rows that changed,
    // came or went; only months that came or went are built or dropped.
    void showMonths();
    // The empty state and the link to the archived invoices.
    void showEmptyAndLink();
    // A new column for the month blocks, not yet on the page.
    void newMonthColumn();
    QWidget *makeMonthBlock(const InvoiceMonthStats &month);
    QWidget *makeArchivedLink();
    void rebuildBottom();

    std::unique_ptr<InvoiceController> controller_;
    LedgerFrame::ManagerFrame *frame_ = nullptr;
    ZySlidingControl *tabs_ = nullptr;
    // The month blocks and, under them, the total line.
    QWidget *months_ = nullptr;
    QVBoxLayout *monthColumn_ = nullptr;
    QWidget *bottom_ = nullptr;
    QLabel *selection_ = nullptr;
    QLabel *selectionAmount_ = nullptr;
    QLabel *selectionBox_ = nullptr;
    QWidget *share_ = nullptr;
    QWidget *fab_ = nullptr;
    // What the list shows: a block per month, in order.
    struct ShownMonth
    {
        QDateTime month;
        QWidget *block = nullptr;
        InvoiceCardList *rows = nullptr;
        QLabel *summary = nullptr;
    };
    QList<ShownMonth> shownMonths_;
    QLabel *total_ = nullptr;
    // Whether the empty state shown has the archived link in it.
    bool emptyHasLink_ = false;
};
