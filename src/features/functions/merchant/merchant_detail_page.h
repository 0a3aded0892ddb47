#pragma once

#include "core/db/beans/common_group_bean.h"
#include "core/db/beans/invoice_bean.h"
#include "features/functions/contact/group_detail_header.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>
#include <memory>

class BillListView;
class LoadMore;
class ColorfulTabBar;
class MerchantController;
class QLabel;
class QStackedWidget;
class TabController;

// Where the merchant page's invoices lead; the invoice pages install them.
// Unset, the page says the invoice pages are not there.
struct MerchantPageHooks
{
    // A new invoice (no `invId`) opens the editor, a stored one its details.
    std::function<QCoro::Task<>(QWidget *context, InvoiceBean invoice)> openInvoice;
    static MerchantPageHooks &instance();
};

// One merchant: the header with its logo, name and phone, four figures
// over its spending, and its bills and invoices in two tabs. Each page owns
// its controller.
class MerchantDetailPage : public GroupDetailPage
{
    Q_OBJECT
public:
    explicit MerchantDetailPage(const CommonGroupBean &merchant, std::function<void()> onBack = {},
                                QWidget *parent = nullptr);
    ~MerchantDetailPage() override;

    // As a further column of a responsive layout, else as a dialog.
    static QCoro::Task<> pushOrShow(QWidget *context, CommonGroupBean merchant);

    MerchantController &controller() const { return *controller_; }
    TabController *tabController() const { return tabs_; }
    // The four figures as shown: spending, bills, invoices, average.
    QStringList figureTexts() const;
    QStringList tabTitles() const;
    BillListView *billList() const { return bills_; }
    GroupDetailHeader *header() const { return header_; }

    void callPhone();
    QCoro::Task<> openNewBill();
    QCoro::Task<> openNewInvoice();
    QCoro::Task<> editMerchant();

private:
    void refreshMerchant();
    void refreshLists();
    // The shown tab's list, or the empty state in its place.
    void showCurrentList();

    std::unique_ptr<MerchantController> controller_;
    GroupDetailHeader *header_ = nullptr;
    QList<QLabel *> figures_;
    TabController *tabs_ = nullptr;
    ColorfulTabBar *tabBar_ = nullptr;
    QStackedWidget *stack_ = nullptr;
    BillListView *bills_ = nullptr;
    LoadMore *billPages_ = nullptr;
    QWidget *invoices_ = nullptr;
    QWidget *empty_ = nullptr;
    QWidget *fab_ = nullptr;
};
