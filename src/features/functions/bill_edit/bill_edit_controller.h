#pragma once

#include "common/observable.h"
#include "core/beans/others/currency_bean.h"
#include "core/beans/payment_cash_group.h"
#include "core/controllers/page_controller_registry.h"
#include "core/db/beans/bill_bean.h"
#include "core/db/beans/bill_book_bean.h"
#include "core/db/beans/cash_bean.h"
#include "core/db/beans/tag_bean.h"
#include "core/db/beans/template_bill_bean.h"
#include "core/managers/bill_image_mixin.h"
#include "widgets/bill_keyboard_widget.h"
#include "widgets/sheet/bill_cash_choose_sheet.h"

#include <QDateTime>
#include <QHash>
#include <QPointer>
#include <QVariantMap>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class FocusNode;
class ShakeNotifier;
class QWidget;

// The editor's ways out to pieces that need a window or the network. The
// application fills them when it builds the window; tests put their own in.
struct BillEditServices
{
    // The used-currency chooser around `payCode`: the chosen currency, or
    // none when the list was closed.
    std::function<QCoro::Task<std::optional<CurrencyBean>>(QWidget *context, QString payCode)> chooseCurrency;
    // The photo sheet over the bill's pictures: the new list, or none when
    // closed without a change. Files the user picks are reported to
    // `picked` before the sheet answers.
    std::function<QCoro::Task<std::optional<QStringList>>(QWidget *context, QStringList photos,
                                                          std::function<void(const QString &)> picked)>
        choosePhotos;
    // Deletes the bill of a shared book on the server by its server row id;
    // true when the server answered "ok".
    std::function<QCoro::Task<bool>(QString sRid)> deleteSharedBillOnServer;
    // Asks for a synchronisation of the shared books (throttled by the
    // synchroniser itself).
    std::function<void()> throttleSyncBill;

    static BillEditServices &instance();
};

// The state of one open bill edit page: the bill being entered or changed,
// its book, the typed amount, the chosen accounts, tags, currency, fee,
// combined payment and invoice, and which of the derived values the user
// already set by hand. The page reads these values and calls the operations;
// only the controller talks to the bill engine, the managers and the
// database. One is registered while its page is open.
class BillEditController : public PageController
{
    Q_OBJECT
public:
    BillEditController(std::optional<BillBean> bill = std::nullopt, bool copy = false,
                       std::optional<QDateTime> initialBillTime = std::nullopt,
                       std::optional<qint64> initialInvoiceId = std::nullopt, bool pinCash = false,
                       bool pinIncome = false);
    ~BillEditController() override;

    // Kind tab of a bill kind: expense 0, income 1, anything else 2.
    static int tabOfIncome(std::optional<qint64> income);
    // Bill kind of a tab: 0 expense (2), 1 income (1), 2 transfer (3).
    static qint64 incomeOfTab(int tab);

    // ---- the values the page shows ----

    const std::optional<BillBean> &initialBill() const { return initialBill_; }
    bool isCopy() const { return copy_; }
    bool isPinCash() const { return pinCash_; }
    bool isPinIncome() const { return pinIncome_; }
    const std::optional<qint64> &initialInvoiceId() const { return initialInvoiceId_; }

    Observable<BillBean> &bill() { return bill_; }
    Observable<BillBookBean> &book() { return book_; }
    Observable<double> &amount() { return amount_; }
    Observable<double> &feeAmount() { return feeAmount_; }
    Observable<bool> &feeFromAmount() { return feeFromAmount_; }
    Observable<int> &tabIndex() { return tabIndex_; }
    Observable<QList<TagBean>> &selectedTags() { return selectedTags_; }
    Observable<std::optional<CashBean>> &cash() { return cash_; }
    Observable<std::optional<CashBean>> &toCash() { return toCash_; }
    Observable<std::optional<PaymentCashGroup>> &paymentCashGroup() { return paymentCashGroup_; }
    Observable<std::optional<qint64>> &invoiceId() { return invoiceId_; }
    Observable<bool> &amountShaking() { return amountShaking_; }
    Observable<bool> &expressShaking() { return expressShaking_; }
    ShakeNotifier &amountShakeNotifier() { return *amountShakeNotifier_; }
    ShakeNotifier &expressShakeNotifier() { return *expressShakeNotifier_; }
    // The remark field's text.
    Observable<QString> &remarkController() { return remarkController_; }
    FocusNode &remarkFocusNode() { return *remarkFocusNode_; }
    BillKeyboardController &keyboardController() { return keyboardController_; }
    // Shows `text` as the keypad's expression.
    void setExpress(const QString &text);
    // Tells the page the keypad's expression changed from here.
    Observable<QString> &expressText() { return expressText_; }
    BillImageMixin &imageMixin() { return imageMixin_; }

    // Set by the page when the user changes the value by hand.
    bool excludeBudgetTouched = false;
    bool noStatisticsTouched = false;
    bool cashTouched = false;
    bool membersTouched = false;
    bool payerTouched = false;
    bool tagsTouched = false;

    // The exchange-rate cache: "source-target" to the known rate; a key
    // without value is a request on its way.
    const QHash<QString, std::optional<double>> &exchangeRates() const { return exchangeRates_; }
    bool isSaving() const { return saving_; }

    // ---- derived values ----

    bool isModify() const { return bill_.get().rid.has_value(); }
    // The planned account of a pending pay-later bill, else the account.
    std::optional<qint64> displayCashCid() const;
    std::optional<CashBean> displayCash() const;
    // A new bill opened with an amount, and not as a copy.
    bool isAutoMode() const;
    CurrencyBean currency() const;
    CurrencyBean payCurrency() const;
    // Multi-currency is on and the book is not shared.
    bool currencyEnable() const;

    void amountShake();
    void expressShake();

    // ---- saving ----

    // Checks, completes and writes the bill with everything that goes with
    // it; leaves the page when `back`. False when nothing was saved (a
    // second call while a save runs answers false at once).
    QCoro::Task<bool> onSaveBill(QWidget *context, bool back = true);
    // A new bill: save and get ready for the next one. A stored bill: ask,
    // then delete it.
    QCoro::Task<> onAgainOrDel(QWidget *context);

    // ---- the user's choices ----

    QCoro::Task<> onBookChanged(BillBookBean book, bool init = false);
    QCoro::Task<> onTypeChanged(std::optional<qint64> tid);
    // The account chooser's answer: one account (a blank record for none) or a
    // combined payment.
    QCoro::Task<> applyCashResult(BillCashChoice result);
    QCoro::Task<> reloadCash(bool exchangerate = true);
    QCoro::Task<> onCurrencyTap(QWidget *context);
    void onDiscountTap(std::optional<double> discount);
    QCoro::Task<> onImageTap(QWidget *context);
    QCoro::Task<> onFavTap(QWidget *context, TemplateBillBean favorite);
    void updateBill(BillBean bill);
    // The member chooser's answer; false when it changes nothing.
    bool applyMemberResult(const BillMembers &result);
    void applyInitialInvoiceId(qint64 invoiceId);

    // The cached rate of the pair, or none while it is not known; asks the
    // server when nothing is cached.
    std::optional<double> exchangerateOf(const QString &from, const QString &to);

    // Completes when every load the start and the last choice set going has
    // written its values.
    QCoro::Task<> settled();

Q_SIGNALS:
    // The page leaves with this result (the saved bill, or {"del": true}).
    void closeRequested(const QVariant &result);
    void loadsSettled();

protected:
    void onInit() override;
    void onClose() override;

private:
    friend struct BillEditSaveSteps;

    QCoro::Task<> startLoads();
    void rebuildFee(const BillBean &feeBill);
    void rebuildCombinedPayment(const QList<BillBean> &bills);
    void showAmount(double amount);
    // The typed amount of the bill as it stands: the discount included, for
    // a transfer without it; nothing for an empty or negative bill.
    void showBillAmount();
    void shake(ShakeNotifier *notifier, Observable<bool> *shaking);
    QCoro::Task<> requestExchangerate(QString key, QString from, QString to);
    QString ratePairKey() const;
    void clearAccount();
    void trackLoad(QCoro::Task<> task);
    QString billCurrencyCode() const;
    QString billPayCode() const;
    void applyPaymentCashToBill(BillBean &bill, const PaymentCash &payment) const;
    QCoro::Task<bool> runSave(QWidget *context, bool back);

    std::optional<BillBean> initialBill_;
    bool copy_;
    std::optional<qint64> initialInvoiceId_;
    bool pinCash_;
    bool pinIncome_;

    Observable<BillBean> bill_;
    Observable<BillBookBean> book_;
    Observable<double> amount_ {0.0};
    Observable<double> feeAmount_ {0.0};
    Observable<bool> feeFromAmount_ {false};
    Observable<int> tabIndex_ {0};
    Observable<QList<TagBean>> selectedTags_;
    Observable<std::optional<CashBean>> cash_;
    Observable<std::optional<CashBean>> toCash_;
    Observable<std::optional<PaymentCashGroup>> paymentCashGroup_;
    Observable<std::optional<qint64>> invoiceId_;
    Observable<bool> amountShaking_ {false};
    Observable<bool> expressShaking_ {false};
    ShakeNotifier *amountShakeNotifier_ = nullptr;
    ShakeNotifier *expressShakeNotifier_ = nullptr;
    Observable<QString> remarkController_;
    FocusNode *remarkFocusNode_ = nullptr;
    BillKeyboardController keyboardController_;
    Observable<QString> expressText_;
    BillImageMixin imageMixin_;

    QHash<QString, std::optional<double>> exchangeRates_;
    bool saving_ = false;
    bool closed_ = false;
    int runningLoads_ = 0;
    QMetaObject::Connection booksSubscription_;
    QMetaObject::Connection remarkFocusSubscription_;
    QMetaObject::Connection tabSubscription_;
};
