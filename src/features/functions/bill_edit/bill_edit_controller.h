#pragma once

#include "common/observable.h"
#include "core/controllers/page_controller_registry.h"
#include "core/db/beans/bill_bean.h"

#include <QDateTime>

#include <optional>

class FocusNode;

// The state of one open bill edit page: the bill being entered, the
// selected kind tab, the remark text and its focus, and the invoice the bill
// is to be linked to. Registered while its page is open.
class BillEditController : public PageController
{
    Q_OBJECT
public:
    // The bill is copied; none starts a new bill at `initialBillTime` (now
    // when absent).
    BillEditController(std::optional<BillBean> bill, bool copy, std::optional<QDateTime> initialBillTime,
                       std::optional<qint64> initialInvoiceId, bool pinCash, bool pinIncome);
    ~BillEditController() override;

    // Kind tab of a bill kind: expense 0, income 1, anything else 2.
    static int tabOfIncome(std::optional<qint64> income);
    // Bill kind of a tab: 0 expense (2), 1 income (1), 2 transfer (3).
    static qint64 incomeOfTab(int tab);

    Observable<BillBean> &bill() { return bill_; }
    Observable<int> &kindTabIndex() { return kindTabIndex_; }
    Observable<QString> &remarkText() { return remarkText_; }
    FocusNode &remarkFocusNode() { return *remarkFocusNode_; }
    Observable<std::optional<qint64>> &linkedInvoiceId() { return linkedInvoiceId_; }

    void applyInitialInvoiceId(qint64 invoiceId);
    // A new bill opened with an amount, and not as a copy: the keypad starts
    // collapsed to its save bar.
    bool isAutoMode() const;
    bool isCopy() const { return copy_; }
    bool isPinCash() const { return pinCash_; }
    bool isPinIncome() const { return pinIncome_; }

    // The bill the page saved, handed back by the page's opener.
    const std::optional<BillBean> &savedBill() const { return savedBill_; }
    void setSavedBill(BillBean bill) { savedBill_ = std::move(bill); }

    // How often a transfer tab reloaded the accounts.
    int accountReloads() const { return accountReloads_; }

Q_SIGNALS:
    // A transfer needs its account and target account read again.
    void accountsReloadRequested();

protected:
    void onInit() override;
    void onClose() override;

private:
    BillBean opened_;
    bool copy_;
    std::optional<qint64> initialInvoiceId_;
    bool pinCash_;
    bool pinIncome_;
    Observable<BillBean> bill_;
    Observable<int> kindTabIndex_ {0};
    Observable<QString> remarkText_;
    FocusNode *remarkFocusNode_ = nullptr;
    Observable<std::optional<qint64>> linkedInvoiceId_;
    std::optional<BillBean> savedBill_;
    int accountReloads_ = 0;
};
