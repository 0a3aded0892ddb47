#pragma once

#include "common/observable.h"
#include "core/beans/invoice_ocr_parsed.h"
#include "core/controllers/page_controller_registry.h"
#include "core/db/beans/bill_bean.h"
#include "core/db/beans/common_group_bean.h"
#include "core/db/beans/invoice_bean.h"

#include <QStringList>
#include <QVariantMap>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

template<class T> class WatchedQuery;

// The working copy of one invoice in the editor: every row changes a field
// of `invoice`; nothing is written before `save`.
class InvoiceEditController : public PageController
{
    Q_OBJECT
public:
    // `picked`: local files of the invoice that this edit brought in (a
    // recognised file handed over by the opener); only those are uploaded.
    explicit InvoiceEditController(InvoiceBean initial, QStringList picked = {});
    ~InvoiceEditController() override;

    static InvoiceEditController *find();

    const InvoiceBean initialInvoice;
    Observable<InvoiceBean> invoice;

    bool isNew() const { return !initialInvoice.invId.has_value(); }
    static bool isPdf(const QString &path);
    QString effectiveCurrencyCode() const;

    void updateStatus(int status);
    void updateAmount(double amount);
    void updateNumber(const QString &number);
    void updateTaxNumber(const QString &taxNumber);
    void updateInvoiceTime(const QDateTime &time);
    void updateMerchantId(std::optional<qint64> merchantId);
    void updateGroupId(std::optional<qint64> rgId);
    // The project chooser's answer: a project, one without id for "不选择"
    // (clears), or none when it was closed (nothing changes).
    void applyGroupChoice(const std::optional<CommonGroupBean> &choice);
    // What the bill editor returned for "新建账单": an expense or income
    // bill with an id is linked (its amount taken while ours is zero).
    void applyNewBill(const std::optional<BillBean> &bill);
    void updateBillId(std::optional<qint64> billId);

    std::optional<CommonGroupBean> merchant() const;
    std::optional<CommonGroupBean> reimburseGroup() const;
    // The linked bill, again after every change of the bills; none without `billId`.
    std::unique_ptr<WatchedQuery<std::optional<BillBean>>> linkedBill() const;

    QCoro::Task<> onCurrencyTap(QWidget *context);
    // The add tile: the picker, then `addAttachmentPath`.
    QCoro::Task<> pickExtraAttachment();
    // Steps after the picker: the limit, the PDF size, then the list and
    // the issued status. False when refused (a toast says why).
    bool addAttachmentPath(const QString &path);
    void removeAttachment(int index);
    void applyOcrSheetResult(const InvoiceOcrSheetResult &result);
    // The local files picked in this edit (only those are ever uploaded).
    const QStringList &pickedLocalPaths() const { return picked_; }

    // A copy of the stored invoice, or none when nothing was saved.
    // `page`, when given, is the editor: nothing is written once it or the
    // invoice it edits went while the attachments were sent.
    QCoro::Task<std::optional<InvoiceBean>> save(QWidget *page = nullptr);
    // {"del": true, "invoice": …} once deleted, else none.
    QCoro::Task<std::optional<QVariantMap>> remove();

private:
    void changed(const std::function<void(InvoiceBean &)> &edit);

    QStringList initialFileUrls_;
    QStringList picked_;
};
