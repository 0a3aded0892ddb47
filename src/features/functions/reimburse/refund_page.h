#pragma once

#include "core/db/beans/bill_bean.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <memory>
#include <optional>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// Money coming back for one bill: a refund (506) for an ordinary bill, a
// money-back bill (507) for a reimbursable one; new or edited.
class RefundPage : public QWidget
{
    Q_OBJECT
public:
    RefundPage(BillBean source, std::optional<BillBean> refundBill, QWidget *parent = nullptr);
    ~RefundPage() override;

    // The saved refund bill; none when closed otherwise.
    static QCoro::Task<std::optional<BillBean>> show(QWidget *context, BillBean source,
                                                     std::optional<BillBean> refundBill = std::nullopt);

    // A new refund of `source` (its links loaded here): a copy of it for the
    // amount still outstanding, 0 when its refunds exceed it.
    static BillBean newRefundOf(BillBean &source);
    // The exchange rate that makes `baseAmount` the refund's base amount.
    // False (and nothing changed) for an own amount or base amount not above 0.
    static bool applyBaseAmount(BillBean &refund, double baseAmount, double payRate = 1.0);
    // Takes the exchange rate the server answered when it is finite and above
    // 0; otherwise the old rate stays and the answer's message (if any) is
    // returned for the toast.
    static std::optional<QString> applyExchangeRate(BillBean &refund, std::optional<double> rate,
                                                    const QString &message);
    // The checks before saving: the message that refuses the refund, if any.
    static std::optional<QString> refusalOf(const BillBean &refund);
    // Stores the refund, its links and the source's refund figures in one
    // transaction; raises on failure with nothing stored.
    static BillBean saveRefund(BillBean source, BillBean refund);

    const BillBean &refund() const { return refund_; }
    // Takes an edited photo list (as the picture sheet returns it).
    void setPhotos(const QStringList &photos);
    bool isReimburse() const { return source_.canReimbursement.value_or(false); }
    void setAmount(double value);
    // The checks, then the save; the page stays with its input on failure.
    QCoro::Task<> onSaveBtn();

signals:
    void saved(const BillBean &refund);

private:
    void refreshRows();
    QCoro::Task<> onAmountTap();
    QCoro::Task<> onBaseAmountTap();
    QCoro::Task<> onTimeTap();
    QCoro::Task<> onAccountTap();
    QCoro::Task<> onPhotoTap();
    QCoro::Task<> onMembersTap();
    QCoro::Task<> onPayeeTap();
    QCoro::Task<> onTagsTap();
    QCoro::Task<> onRemarkExpand();

    BillBean source_;
    BillBean refund_;
    bool isEditRefund_ = false;
    QPushButton *amountRow_ = nullptr;
    QPushButton *baseAmountRow_ = nullptr;
    QPushButton *timeRow_ = nullptr;
    QPushButton *accountRow_ = nullptr;
    QPushButton *photoRow_ = nullptr;
    QPushButton *membersRow_ = nullptr;
    QPushButton *payeeRow_ = nullptr;
    QPushButton *tagsRow_ = nullptr;
    QCheckBox *noStatistics_ = nullptr;
    std::optional<QStringList> photosAtOpening_;
    std::unique_ptr<class BillImageMixin> images_;
    QPlainTextEdit *remark_ = nullptr;
};
