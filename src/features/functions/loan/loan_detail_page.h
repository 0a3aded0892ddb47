#pragma once

#include "core/db/beans/bill_bean.h"
#include "core/db/beans/loan_bean.h"
#include "core/db/query_subscription.h"
#include "core/managers/cash_statistics.h"
#include "widgets/painted_list_view.h"

#include <QList>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class QLabel;
class QVBoxLayout;
class ZyIconButton;

// The bills of a loan as painted rows grouped by day; Tab reaches the list,
// Up, Down, Home and End move the current row, Enter, Space or a click opens
// its bill. A row is named for assistive tools by the bill's type and
// described by its amount and time.
class LoanBillList : public PaintedListView
{
    Q_OBJECT
public:
    explicit LoanBillList(QWidget *parent = nullptr);
    ~LoanBillList() override;

    void setBills(QList<BillBean> bills, std::optional<QString> currencyCode);
    const QList<BillBean> &bills() const;

protected:
    int rowsHeight(int width) const override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    class Model;
    class Delegate;
    void open(int row) const;

    Model *model_;
};

// One loan: what is still open, the progress ring or the settled stamp, the
// reminder, the counterparty, the details, every bill booked on it, and the
// actions (repay, add, edit, move, archive, delete). It follows the loan's
// row and its bills live.
class LoanDetailPage : public QWidget
{
    Q_OBJECT
public:
    LoanDetailPage(LoanBean loan, bool fromContact = false, bool isDialog = true, QWidget *parent = nullptr);
    ~LoanDetailPage() override;

    static constexpr double kRingRadius = 38;
    static constexpr double kRingLineWidth = 5.5;
    static constexpr int kRingDurationMs = 1200;
    static constexpr int kStampSize = 80;

    // In the responsive layout where one encloses `context`, else a dialog;
    // true after a delete.
    static QCoro::Task<bool> pushOrShow(QWidget *context, LoanBean loan, bool fromContact = false);
    static QCoro::Task<bool> show(QWidget *context, LoanBean loan, bool fromContact = false);

    const LoanBean &loan() const { return loan_; }
    const std::optional<LoanStatistics> &statistics() const { return statistics_; }
    double total() const;
    double remain() const;
    bool finish() const;
    double progress() const;
    QString title() const;
    // The menu's entries as they show now.
    QStringList menuTexts() const;
    bool hasPayButton() const;
    bool hasBottomBar() const;
    QString remainDaysText() const;
    QString notifyDescription() const;
    LoanBillList *billList() const { return bills_; }

    void loadStatistics();
    QCoro::Task<> onEdit();
    QCoro::Task<> onArchive();
    QCoro::Task<bool> onDel();
    QCoro::Task<> onMoveBook();
    QCoro::Task<> onPay();
    QCoro::Task<> onAdd();
    void openMenu();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void bindLoan(const LoanBean &loan);
    void rebuild();
    QString displayCurrency() const;

    LoanBean loan_;
    std::optional<LoanStatistics> statistics_;
    bool fromContact_;
    bool isDialog_;
    QuerySubscription loanRow_;
    QuerySubscription billRows_;
    QWidget *content_ = nullptr;
    QVBoxLayout *contentColumn_ = nullptr;
    QLabel *title_ = nullptr;
    QWidget *archivedTag_ = nullptr;
    ZyIconButton *menuButton_ = nullptr;
    LoanBillList *bills_ = nullptr;
    QWidget *bottomBar_ = nullptr;
    QVBoxLayout *outerColumn_ = nullptr;
};
