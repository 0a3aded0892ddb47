#pragma once

#include "core/db/beans/cash_bean.h"
#include "widgets/keyboard_focus_shown.h"

#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class BillEditController;
class LockContainer;
class QAbstractButton;

// One side of a transfer: the account on a gradient of its colour with its
// icon, name, balance, credit note and card number, and the amount that
// moves on the right; the title on a plain card while no account is chosen.
// A click, Enter or Space runs `tapped`.
class BillTransferCashCard : public KeyboardFocusShown<QWidget>
{
    Q_OBJECT
public:
    BillTransferCashCard(QString title, QWidget *parent = nullptr);

    void setContent(const std::optional<CashBean> &cash, const QString &amountText, bool showBalance);

    const std::optional<CashBean> &cash() const { return cash_; }
    QString title() const { return title_; }
    QString amountText() const { return amountText_; }
    // The first line: the account's name with its balance, or the title.
    QString nameLine() const;
    // "[信用卡] " and the statement note of a credit account, else empty.
    QString creditLine() const;
    QString cardNoLine() const;

    static constexpr int kHeight = 92;

    QSize sizeHint() const override;

Q_SIGNALS:
    void tapped();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QString title_;
    std::optional<CashBean> cash_;
    QString amountText_;
    bool showBalance_ = true;
};

// The transfer page of the bill editor: the outgoing card above the
// incoming one with the swap button between them, and the choice of where
// a fee is taken from while the transfer has one. An AA book locks it.
class BillTransferView : public QWidget
{
    Q_OBJECT
public:
    BillTransferView(BillEditController &controller, QWidget *parent = nullptr);
    ~BillTransferView() override;

    BillTransferCashCard *outCard() const { return out_; }
    BillTransferCashCard *inCard() const { return in_; }
    QAbstractButton *swapButton() const { return swap_; }
    QWidget *feeRow() const { return feeRow_; }
    QAbstractButton *feeFromCashOption() const { return feeFromCash_; }
    QAbstractButton *feeFromAmountOption() const { return feeFromAmount_; }
    LockContainer *lock() const { return lock_; }

    QCoro::Task<> chooseOut();
    QCoro::Task<> chooseIn();
    QCoro::Task<> swapCash();
    void toggleFeeSource();

    // Reads the controller afresh.
    void rebuild();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeSwap();
    QCoro::Task<> chooseSide(bool outgoing);

    BillEditController &ctl_;
    QPointer<BillEditController> alive_;
    LockContainer *lock_ = nullptr;
    QWidget *cards_ = nullptr;
    BillTransferCashCard *out_ = nullptr;
    BillTransferCashCard *in_ = nullptr;
    QAbstractButton *swap_ = nullptr;
    QWidget *feeRow_ = nullptr;
    QAbstractButton *feeFromCash_ = nullptr;
    QAbstractButton *feeFromAmount_ = nullptr;
    bool rebuildQueued_ = false;
};
