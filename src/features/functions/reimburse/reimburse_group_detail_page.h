#pragma once

#include "core/db/beans/invoice_bean.h"
#include "features/functions/contact/group_detail_header.h"
#include "features/functions/reimburse/reimburse_controller.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>
#include <memory>

class BillListView;
class ColorfulTabBar;
class InvoiceCardList;
class QLabel;
class QStackedWidget;
class ReimburseGroupDetailController;
class TabController;

// Where a project page's invoices lead; the invoice pages install it. A new
// invoice (no `invId`) opens the invoice editor, a stored one its detail
// sheet. Unset, the page says the invoice pages are not there.
struct ReimburseInvoiceOpeners
{
    std::function<QCoro::Task<>(QWidget *context, InvoiceBean invoice)> openInvoice;
    static ReimburseInvoiceOpeners &instance();
};

// Opens the page of project `cmgid` (as a further column of a responsive
// layout, else as a dialog); a project that does not exist shows the page's
// "not found" view.
QCoro::Task<> openReimburseGroupPage(QWidget *context, qint64 cmgid);

// One reimbursement project: header with logo, name and date, its figures,
// its bills (money-back batches merged) and its invoices in two tabs, the
// menu (edit, share the invoices' attachments, archive, disband) and the
// batch reimbursement of what is still outstanding.
class ReimburseGroupDetailPage : public GroupDetailPage
{
    Q_OBJECT
public:
    explicit ReimburseGroupDetailPage(const ReimburseGroup &group, std::function<void()> onBack = {},
                                      QWidget *parent = nullptr);
    ~ReimburseGroupDetailPage() override;

    static QCoro::Task<> pushOrShow(QWidget *context, ReimburseGroup group);

    ReimburseGroupDetailController &controller() const { return *controller_; }
    TabController *tabController() const { return tabs_; }
    BillListView *billList() const { return bills_; }
    GroupDetailHeader *header() const { return header_; }
    // The figures as shown: values and labels, in order.
    QStringList figureTexts() const;
    QStringList figureLabels() const;
    QStringList tabTitles() const;
    bool showsStamp() const;
    bool showsNotFound() const;
    bool showsAddButton() const;
    // The menu's entries as they read now.
    QStringList menuTitles() const;
    // Runs a menu entry by its title.
    void runMenu(const QString &title);

    QCoro::Task<> onReimbursed();
    QCoro::Task<> onDisband();
    QCoro::Task<> openAddBill();
    QCoro::Task<> openAddInvoice();
    QCoro::Task<> openInvoice(InvoiceBean invoice);
    QCoro::Task<> shareInvoiceAttachments();
    void toggleArchive();

private:
    // Reads the next page of bills once the list is scrolled near its end.
    void showMoreNearTheEnd();
    void refresh();
    // The project's invoices as the invoice list's rows.
    void showInvoiceRows(const QList<InvoiceBean> &invoices);
    void openMenu();

    std::unique_ptr<ReimburseGroupDetailController> controller_;
    GroupDetailHeader *header_ = nullptr;
    QWidget *pillButton_ = nullptr;
    QWidget *figuresCard_ = nullptr;
    QList<QLabel *> figures_;
    QWidget *stamp_ = nullptr;
    QWidget *tabHolder_ = nullptr;
    TabController *tabs_ = nullptr;
    ColorfulTabBar *tabBar_ = nullptr;
    QStackedWidget *stack_ = nullptr;
    BillListView *bills_ = nullptr;
    QWidget *invoices_ = nullptr;
    InvoiceCardList *invoiceRows_ = nullptr;
    QWidget *empty_ = nullptr;
    QWidget *invoicesEmpty_ = nullptr;
    QWidget *notFound_ = nullptr;
    QWidget *fab_ = nullptr;
};
