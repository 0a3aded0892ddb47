#pragma once

#include "core/beans/payment_cash_group.h"
#include "widgets/latest_rate_request.h"

#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class QLabel;
class QLineEdit;
class ZyIconButton;

// Edits one account's part of a combined payment: the amount and discount in
// the account's currency and, for an account in another currency than the
// bill's, the rate between the two; saving converts both into the bill's
// currency. The sheet writes nothing; its answer is the edited copy.
class CashPaymentSheet : public QWidget
{
    Q_OBJECT
public:
    explicit CashPaymentSheet(PaymentCash payment, QWidget *parent = nullptr);

    enum class Refusal { none, amount, discount };
    struct Outcome
    {
        Refusal refusal = Refusal::none;
        PaymentCash payment;
    };
    // The save of the typed texts onto `payment`: refused for an amount that
    // is not a number above 0, or a discount above the amount; else the
    // amounts set and converted with the typed rate: an invalid rate text
    // counts as no rate, a blank one keeps the entry's rate, and without a
    // rate row (none) the amounts are taken 1:1.
    static Outcome evaluate(PaymentCash payment, const QString &amountText, const QString &discountText,
                            const std::optional<QString> &rateText);
    // A value as the fields first show it: blank for 0 or none, else at most
    // two decimals without trailing zeros.
    static QString fieldText(std::optional<double> value);

    // The rate row: multi-currency on, and the entry's bill currency set and
    // other than its account's.
    bool showExchangerate() const;
    // The refresh button: both codes set, neither user-defined, and no rate
    // of the user's between them.
    bool showRefreshExchangerate() const;
    // The typed rate, else the entry's, else 1.
    double currentExchangerate() const;
    // The typed amount at the current rate, in the bill's currency, as the
    // amount row's title shows it; empty when the rate is 1.
    QString approximateText() const;

    // Asks the server for the rate and puts it in the field; a failure is
    // told and leaves the rate as it was.
    QCoro::Task<> onExchangeRate();
    // A rate asked for, or about to be asked for as the sheet opens.
    bool isFetching() const { return request_.fetching() || fetchOnShow_; }
    // Closes with the edited copy, or tells why not and stays open.
    void onSave();

    const PaymentCash &payment() const { return payment_; }
    QLineEdit *amountField() const { return amountField_; }
    QLineEdit *discountField() const { return discountField_; }
    QLineEdit *rateField() const { return rateField_; }
    ZyIconButton *refreshButton() const { return refresh_; }
    QLabel *amountTitle() const { return amountTitle_; }

    static QCoro::Task<std::optional<PaymentCash>> show(QWidget *context, PaymentCash payment);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QLineEdit *makeField(const QString &text, const QString &placeholder = {});
    void refreshApproximate();

    PaymentCash payment_;
    QLineEdit *amountField_ = nullptr;
    QLineEdit *discountField_ = nullptr;
    QLineEdit *rateField_ = nullptr;
    ZyIconButton *refresh_ = nullptr;
    QLabel *amountTitle_ = nullptr;
    LatestRateRequest request_;
    bool fetchOnShow_ = false;
};
