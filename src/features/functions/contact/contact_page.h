#pragma once

#include "core/beans/contact.h"
#include "core/beans/sql_income_bean.h"
#include "core/db/beans/loan_bean.h"
#include "features/functions/contact/group_detail_header.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class BillListView;
class ColorfulTabBar;
class ContactController;
class ContactLoanList;
class QLabel;
class QStackedWidget;
class TabController;

// Where the contact page's loans lead; the loan pages install them. Unset,
// the page says the loan pages are not there.
struct ContactPageHooks
{
    std::function<QCoro::Task<>(QWidget *context, LoanBean loan, bool fromContact)> openLoanDetail;
    std::function<QCoro::Task<>(QWidget *context, LoanBean loan)> openLoanEditor;
    static ContactPageHooks &instance();
};

// One contact: the header, phone and remark, the loans and the bills with
// the contact, a summary of what is owed (or the incomes and expenses), and
// a button that adds a loan or a bill for the contact. The page owns its
// controller, so two pages of one contact live side by side.
class ContactPage : public GroupDetailPage
{
    Q_OBJECT
public:
    static constexpr const char *kBalanceSwitchKey = "kContactBalanceSwitch";

    explicit ContactPage(const Contact &contact, std::optional<int> level = std::nullopt,
                         std::optional<bool> isDialog = std::nullopt, std::function<void()> onBack = {},
                         QWidget *parent = nullptr);
    ~ContactPage() override;

    static QCoro::Task<> show(QWidget *context, Contact contact);

    // The summary beside the tabs: labels with amounts, and whether the
    // swap icon follows.
    struct Summary
    {
        QList<std::pair<QString, double>> parts;
        bool swapIcon = false;
    };
    static Summary summaryFor(int tabIndex, const QList<LoanBean> &loans, const SQLIncomeBean &totals,
                              bool balanceSwitch);
    // Whether a loan's date text is shown in red on `today`.
    static bool isDueSoon(const LoanBean &loan, const QDate &today);

    ContactController &controller() const { return *controller_; }
    bool balanceSwitch() const { return balanceSwitch_; }
    void flipBalanceSwitch();
    QString summaryText() const;
    bool showsDetails() const;
    TabController *tabController() const { return tabs_; }
    BillListView *billList() const { return bills_; }
    ContactLoanList *loanList() const { return loans_; }
    GroupDetailHeader *header() const { return header_; }
    QWidget *addButton() const { return add_; }

    void copyPhone();
    void callPhone();
    QCoro::Task<> onAdd();
    QCoro::Task<> editContact();

private:
    void refreshContact();
    void refreshSummary();
    void refreshLists();

    std::unique_ptr<ContactController> controller_;
    std::optional<int> level_;
    std::optional<bool> isDialog_;
    bool balanceSwitch_ = false;
    GroupDetailHeader *header_ = nullptr;
    QWidget *details_ = nullptr;
    QLabel *phone_ = nullptr;
    QWidget *phoneRow_ = nullptr;
    QWidget *divider_ = nullptr;
    QWidget *remarkRow_ = nullptr;
    QLabel *remark_ = nullptr;
    TabController *tabs_ = nullptr;
    ColorfulTabBar *tabBar_ = nullptr;
    QLabel *summary_ = nullptr;
    QStackedWidget *stack_ = nullptr;
    ContactLoanList *loans_ = nullptr;
    BillListView *bills_ = nullptr;
    QWidget *billsEmpty_ = nullptr;
    QWidget *add_ = nullptr;
};

// The loans of a contact as painted rows in one card: the type's icon and
// name, the date (red when due soon), the remaining amount, the remark and
// the settled stamp. Up and Down move the keyboard row, Enter opens it.
class ContactLoanList : public QWidget
{
    Q_OBJECT
public:
    explicit ContactLoanList(QWidget *parent = nullptr);
    void setLoans(QList<LoanBean> loans);
    const QList<LoanBean> &loans() const { return loans_; }
    std::function<void(const LoanBean &)> onTap;
    QRectF rowRect(int index) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    double rowHeight(int index) const;

    QList<LoanBean> loans_;
    int focused_ = -1;
};
