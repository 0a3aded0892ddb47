#pragma once

#include "core/beans/others/currency_bean.h"
#include "core/db/beans/bill_bean.h"

#include <QTextEdit>
#include <QWidget>

#include <functional>
#include <optional>

class BillEditController;
class BillTypeIcon;
class QLabel;
class ZyGestureDetector;
class ZyIconButton;
template<class T> class Observable;

// The remark editor of the bill form: one to three lines high, growing with
// its text. Enter submits unless the profile asks for line breaks; Tab moves
// on. Only what the user types counts as an edit.
class BillRemarkEdit : public QTextEdit
{
    Q_OBJECT
public:
    static constexpr int kMaxLines = 3;

    explicit BillRemarkEdit(QWidget *parent = nullptr);

    // Replaces the text without it counting as the user's edit.
    void setTextFromCode(const QString &text);
    // The height the editor wants for its text now.
    int wantedHeight() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void editedByUser();
    void submitted();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void fitHeight();

    bool fromCode_ = false;
};

// The top row of the bill form's right pane: the chosen type's icon (in the
// chip style of type choice), the expand button of a long remark, the
// remark, and at the right end the amount with its currency, the keypad's
// expression and the exchange hint. It keeps no bill state: it reads the
// controller and tells the page what the user did.
class BillAmountRemarkRow : public QWidget
{
    Q_OBJECT
public:
    BillAmountRemarkRow(BillEditController &controller, Observable<bool> &showExpandButton,
                        QWidget *parent = nullptr);

    // "≈ <amount × rate in the payment currency>" for a foreign bill with an
    // amount, "汇率 <rate>" without one, empty when both currencies agree or
    // multi-currency is off.
    static QString exchangeHint(bool currencyEnable, const std::optional<CurrencyBean> &currency,
                                const std::optional<CurrencyBean> &payCurrency, double amount,
                                std::optional<double> exchangerate);
    // The caption of the converted amount in the rate dialog.
    static QString rateDialogTitle(const BillBean &bill);
    // Whether the keypad's expression is worth a line of its own: not empty
    // and more than a plain number.
    static bool showsExpression(const QString &express);

    BillRemarkEdit *remarkField() const { return remarkField_; }
    QWidget *expandButton() const;
    QWidget *amountLine() const;
    QWidget *hintPill() const;
    QString amountText() const;
    QString expressionText() const;
    QString hintText() const;
    QColor amountColor() const;

    // Reads the controller again.
    void refresh();

Q_SIGNALS:
    void expandTapped();
    void hintTapped();

private:
    BillEditController &ctl_;
    Observable<bool> &showExpandButton_;
    BillTypeIcon *typeIcon_ = nullptr;
    ZyIconButton *expandButton_ = nullptr;
    BillRemarkEdit *remarkField_ = nullptr;
    ZyGestureDetector *amountTap_ = nullptr;
    QLabel *unitLabel_ = nullptr;
    QLabel *amountLabel_ = nullptr;
    QWidget *secondLine_ = nullptr;
    QLabel *expressLabel_ = nullptr;
    QWidget *expressBox_ = nullptr;
    ZyGestureDetector *hintPill_ = nullptr;
    QLabel *hintLabel_ = nullptr;
    QColor amountColor_;
};
