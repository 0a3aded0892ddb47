#pragma once

#include "core/db/beans/bill_bean.h"
#include "core/db/query_subscription.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QWidget>

class QLabel;
class QVBoxLayout;

// The money-back bills of one batch shown as one reimbursement: what came
// in, date, remark and photos, book, account, members, and one line per
// paid-back bill. Book and account change for the whole group; deleting
// takes the whole reimbursement off the bills it paid back.
class CommbineReimburseSheet : public QWidget
{
    Q_OBJECT
public:
    // `head` carries the other bills of the batch as its combined parts.
    explicit CommbineReimburseSheet(BillBean head, QWidget *parent = nullptr);
    ~CommbineReimburseSheet() override;

    // Opens the sheet over the application window without waiting for it.
    static void show(BillBean head);
    static QCoro::Task<> showIn(QWidget *context, BillBean head);

    const BillBean &bill() const { return bill_; }
    // The head and every part.
    QList<qint64> allRids() const;
    // What came in: the own amounts of the rows the sheet's query delivered
    // (the head alone before the first delivery, as the list merged it).
    double total() const;
    QString totalText() const;
    // The "报销明细" lines: paid-back type name and "+amount".
    QStringList detailLines() const;

    // Moves the group to `bid`, or gives it the account `cid` (none clears it).
    void moveToBook(const BillBookBean &book);
    void setAccount(std::optional<qint64> cid);
    // The bill list of the money-back type in the head's book.
    void openTypeBills(const struct BillTypeBean &type);
    QCoro::Task<> chooseBook();
    QCoro::Task<> chooseAccount();
    // Asks, then deletes; true when deleted.
    QCoro::Task<bool> onDelBtn();
    // The deletion without the question.
    bool deleteReimbursement();

private:
    void onDelivered(const QList<BillBean> &rows);
    void rebuild();

    BillBean bill_;
    bool delivered_ = false;
    QuerySubscription sub_;
    QVBoxLayout *column_ = nullptr;
};
