#pragma once

#include "common/observable.h"

#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class QLabel;
class ZySlidingControl;

// Corrects a credit card's balance from what the user reads on the card's
// statement: the debt, the credit still available, or an overpayment.
class CreditCardModifyAmountSheet : public QWidget
{
    Q_OBJECT
public:
    enum class Mode { debt, remaining, overpayment };

    CreditCardModifyAmountSheet(double creditLimit, double installmentLimit, QWidget *parent = nullptr);

    // The balance the typed value stands for: a debt of v is −v, v of the
    // limit remaining is −(limit − v − the part installments hold), an
    // overpayment of v is v.
    static double balanceFor(Mode mode, double typed, double creditLimit, double installmentLimit);
    static QString hintOf(Mode mode);

    Mode mode() const { return mode_; }
    void setMode(Mode mode);
    Observable<QString> &text() { return text_; }
    QLabel *valueLabel() const { return value_; }
    // Closes with the balance of the typed value (0 when it is no number).
    void confirm();

    // The new balance, none when dismissed.
    static QCoro::Task<std::optional<double>> show(double creditLimit, double installmentLimit);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void refresh();

    double creditLimit_;
    double installmentLimit_;
    Mode mode_ = Mode::debt;
    Observable<QString> text_;
    ZySlidingControl *switch_ = nullptr;
    QLabel *value_ = nullptr;
    QWidget *keypad_ = nullptr;
};
