#pragma once

#include "core/db/beans/bill_bean.h"
#include "core/db/beans/common_group_bean.h"
#include "core/db/beans/invoice_bean.h"

#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QLineEdit;
class QListWidget;
class QVBoxLayout;
class ZySlidingControl;

// The bill editor's invoice panel: pick an invoice without a bill, create a
// pending one from a merchant and an amount, create an issued one from a
// recognised file, or reset. Links nothing itself: the choice goes to
// `onResult` and the editor links it when the bill is saved.
class InvoiceLinkSheetPanel : public QWidget
{
    Q_OBJECT
public:
    InvoiceLinkSheetPanel(const BillBean &bill, std::optional<InvoiceBean> invoice,
                          std::function<void(std::optional<InvoiceBean>)> onResult, QWidget *parent = nullptr);

    static constexpr int kBlankSuggestions = 16;
    static constexpr int kMatchingSuggestions = 24;

    // The active merchants offered for `text`: the first 16 for a blank
    // text, else up to 24 whose name holds it in any letter case.
    static QList<CommonGroupBean> merchantOptions(const QList<CommonGroupBean> &active, const QString &text);

    int status() const { return status_; }
    void setStatus(int status);
    const QList<InvoiceBean> &invoices() const { return invoices_; }
    QList<InvoiceBean> filteredInvoices() const;
    std::optional<double> effectivePendingAmount() const;
    QLineEdit *merchantField() const { return merchantField_; }
    QLineEdit *amountField() const { return amountField_; }
    QListWidget *suggestions() const { return suggestions_; }
    // Whether the compact pending form (with "创建" in the heading) shows.
    bool isCompact() const { return status_ == 0 && !filteredInvoices().isEmpty(); }

    void onPendingAmountChanged(const QString &text);
    void chooseSuggestion(const QString &name);
    void reset();
    void pickInvoice(const InvoiceBean &invoice);
    QCoro::Task<> createPending();
    QCoro::Task<> pickFiles();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void emitResult(std::optional<InvoiceBean> invoice);
    void rebuild();
    void refreshSuggestions();

    std::optional<qint64> merchantId_;
    std::optional<qint64> rgId_;
    double billAmount_ = 0;
    std::optional<QDateTime> billTime_;
    std::optional<InvoiceBean> invoice_;
    std::function<void(std::optional<InvoiceBean>)> onResult_;
    int status_ = 0;
    QList<InvoiceBean> invoices_;
    std::optional<double> pendingAmount_;
    bool emitted_ = false;
    ZySlidingControl *tabs_ = nullptr;
    QVBoxLayout *body_ = nullptr;
    QLineEdit *merchantField_ = nullptr;
    QLineEdit *amountField_ = nullptr;
    QListWidget *suggestions_ = nullptr;
};
