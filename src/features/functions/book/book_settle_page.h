#pragma once

#include "core/db/beans/bill_bean.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class BookSettleController;
class QScrollArea;
class QVBoxLayout;
class SettlePlanCard;

// The settlement of a book between its members: the totals of the bills
// created since the previous settlement, a row per member, the plan of
// transfers, and the settle and cancel steps. Shows a new settlement, or an
// earlier one given by its settlement bill.
class BookSettlePage : public QWidget
{
    Q_OBJECT
public:
    BookSettlePage(qint64 bookId, std::optional<BillBean> settlement, bool inDialog,
                   std::function<void()> close = {}, QWidget *parent = nullptr);
    ~BookSettlePage() override;

    // The page in a dialog titled "账单结算", 400 wide, with "结算" in the
    // dialog's title bar.
    static QCoro::Task<> show(qint64 bookId, QWidget *context);
    // As a page of the responsive stack (or its dialog) by window width.
    static QCoro::Task<> push(QWidget *context, qint64 bookId, std::optional<BillBean> settlement);

    BookSettleController &controller() const { return *controller_; }
    // The member rows in their order, for keyboard reach and tests.
    const QList<QWidget *> &memberRows() const { return memberRows_; }
    QWidget *planCard() const;
    QWidget *shareButton() const { return share_; }
    QWidget *settleButton() const { return settle_; }
    QWidget *titleSettleAction() const { return titleSettle_; }
    QWidget *cancelButton() const { return cancel_; }
    QWidget *emptyNote() const { return empty_; }
    QWidget *summaryCard() const { return summary_; }

    QCoro::Task<> onSettle();
    QCoro::Task<> onCancel();
    QCoro::Task<> onShare();
    // A member's bills of the window, as a settlement statement.
    void openMemberBills(qint64 mid);
    void openWindowBills();

private:
    void rebuild();
    void closePage();

    BookSettleController *controller_;
    bool inDialog_;
    std::function<void()> close_;
    QVBoxLayout *content_ = nullptr;
    QList<QWidget *> memberRows_;
    QPointer<SettlePlanCard> plan_;
    QWidget *share_ = nullptr;
    QWidget *settle_ = nullptr;
    QPointer<QWidget> titleSettle_;
    QWidget *bottom_ = nullptr;
    QWidget *cancel_ = nullptr;
    QWidget *empty_ = nullptr;
    QWidget *summary_ = nullptr;
};
