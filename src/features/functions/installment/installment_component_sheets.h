#pragma once

#include "common/observable.h"
#include "core/db/beans/installment_bean.h"

#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class FocusNode;
class KeypadOverlay;
class NumberCustomInput;

// What the period adjustment sheet answers: the new amounts, or the reset.
struct InstallmentSheetAnswer
{
    bool reset = false;
    InstallmentComponent component;
};

// The amounts of one period set by hand: principal (commercial principal),
// housing-fund principal and interest, with an optional reset.
class InstallmentComponentSheet : public QWidget
{
    Q_OBJECT
public:
    InstallmentComponentSheet(InstallmentComponent component, bool resetEnable, std::optional<MortgageInfo> info,
                              QWidget *parent = nullptr);
    ~InstallmentComponentSheet() override;

    // "调整还款金额", 400 wide; none when dismissed.
    static QCoro::Task<std::optional<InstallmentSheetAnswer>> show(QWidget *context, InstallmentComponent component,
                                                                    bool resetEnable,
                                                                    std::optional<MortgageInfo> info = std::nullopt);
    // A field's first text: at most 2 decimals, empty for nothing.
    static QString startText(double value);

    Observable<QString> &principal() { return principal_; }
    Observable<QString> &interest() { return interest_; }
    Observable<QString> &fund() { return fund_; }
    bool showsPrincipal() const { return showsPrincipal_; }
    bool showsFund() const { return showsFund_; }
    QString principalTitle() const;
    // The digit pad of the focused field.
    KeypadOverlay *keypad() const { return keypad_; }
    // The field that has the focus at start: 0 principal, 1 fund, -1 none.
    int startFocus() const;
    // The new amounts (and closes), or none with "输入错误".
    std::optional<InstallmentComponent> onSave();

private:
    InstallmentComponent component_;
    bool showsPrincipal_ = true;
    bool showsFund_ = false;
    bool mortgage_ = false;
    Observable<QString> principal_;
    Observable<QString> interest_;
    Observable<QString> fund_;
    FocusNode *principalFocus_;
    FocusNode *fundFocus_;
    FocusNode *interestFocus_;
    KeypadOverlay *keypad_ = nullptr;
};

// The period and the last payment of an early repayment of a plan.
class InstallmentPrepaymentSheet : public QWidget
{
    Q_OBJECT
public:
    explicit InstallmentPrepaymentSheet(InstallmentBean plan, QWidget *parent = nullptr);
    ~InstallmentPrepaymentSheet() override;

    // "提前还款", 400 wide; none when dismissed or already prepaid.
    static QCoro::Task<std::optional<InstallmentComponent>> show(QWidget *context, InstallmentBean plan);

    // The first unpaid period, at most the last one.
    static int maxPeriod(const InstallmentBean &plan);
    // The principal not yet repaid before period k (outside 1 … maxPeriod:
    // before the next one).
    static double remainAmount(const InstallmentBean &plan, int k);

    Observable<QString> &period() { return period_; }
    Observable<QString> &principal() { return principal_; }
    Observable<QString> &interest() { return interest_; }
    NumberCustomInput *periodInput() const { return periodInput_; }
    // The digit pad of the focused field.
    KeypadOverlay *keypad() const { return keypad_; }
    QString remainText() const;
    // The prepayment (and closes); none after a refusal or a declined
    // question.
    QCoro::Task<std::optional<InstallmentComponent>> onSave();

private:
    InstallmentBean plan_;
    Observable<QString> period_;
    Observable<QString> principal_;
    Observable<QString> interest_;
    NumberCustomInput *periodInput_ = nullptr;
    FocusNode *periodFocus_;
    FocusNode *principalFocus_;
    FocusNode *interestFocus_;
    QWidget *principalRow_ = nullptr;
    KeypadOverlay *keypad_ = nullptr;
};
