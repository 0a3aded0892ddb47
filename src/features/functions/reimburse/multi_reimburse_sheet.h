#pragma once

#include "core/db/beans/bill_bean.h"
#include "core/db/beans/cash_bean.h"
#include "features/functions/reimburse/reimburse_controller.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;

// What the batch sheet checks and computes before it writes: the share map,
// or the message that refuses the batch.
struct ReimburseBatchPlan
{
    std::optional<QString> refusal;
    QList<BillBean> bills;
    ReimburseShareMap shares;
};

// The batch reimbursement: the received amount, the date and the receiving
// account for several bills (or a whole project), spread to the cent.
class MultiReimburseSheet : public QWidget
{
    Q_OBJECT
public:
    struct Inputs
    {
        std::optional<qint64> bookId;
        std::optional<ReimburseGroup> group;
        QList<qint64> billIds;
        double amount = 0;
    };

    explicit MultiReimburseSheet(Inputs inputs, QWidget *parent = nullptr);

    // True after a successful batch; none when closed otherwise.
    static QCoro::Task<std::optional<bool>> show(QWidget *context, Inputs inputs);

    // The bills the batch covers, loaded with their links.
    static QList<BillBean> loadBills(const Inputs &inputs);
    // Refuses several currencies (with currencies on), then spreads.
    static ReimburseBatchPlan plan(QList<BillBean> bills, double received, bool currencyEnable);

    double received() const { return received_; }
    void setReceived(double value);
    void setDate(const QDateTime &date);
    void setAccount(const std::optional<CashBean> &cash);
    // The question, then the write; the sheet closes itself on success.
    QCoro::Task<> onConfirm();

private:
    void refreshRows();
    QCoro::Task<> onAmountTap();
    QCoro::Task<> onDateTap();
    QCoro::Task<> onAccountTap();

    Inputs inputs_;
    double received_ = 0;
    QDateTime date_;
    std::optional<CashBean> account_;
    QString currencyCode_;
    QPushButton *amountRow_ = nullptr;
    QLabel *amountHint_ = nullptr;
    QPushButton *dateRow_ = nullptr;
    QPushButton *accountRow_ = nullptr;
};
