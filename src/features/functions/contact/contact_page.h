#pragma once

#include "core/beans/contact.h"
#include "core/beans/sql_income_bean.h"
#include "core/db/beans/loan_bean.h"
#include "features/functions/contact/group_detail_header.h"
#include "widgets/painted_list_view.h"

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
// the settled stamp. A row is named for assistive tools by the loan's type
// and described by its date and what is left. Up and Down move the keyboard
// row; Enter, Space or a click opens it.
class ContactLoanList : public PaintedListView
{
    Q_OBJECT
public:
    static constexpr int kRowHeight = 68;
    static constexpr int kRemarkHeight = 36;
    // The card's height while it holds no loan and says so.
    static constexpr int kEmptyHeight = 300;

    explicit ContactLoanList(QWidget *parent = nullptr);
    void setLoans(QList<LoanBean> loans);
    const QList<LoanBean> &loans() const;
    std::function<void(const LoanBean &)> onTap;

    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    int rowsHeight(int width) const override;
    void paintEvent(QPaintEvent *event) override;

private:
    class Model;
    class Delegate;
    void open(int row);

    Model *model_;
};
