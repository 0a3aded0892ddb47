#pragma once

#include "common/observable.h"
#include "core/controllers/page_controller_registry.h"
#include "core/db/beans/cash_bean.h"
#include "core/db/beans/fixed_deposit_extra.h"
#include "core/db/beans/recycle_bill_bean.h"

#include <QCoro/QCoroTask>

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class BillImageMixin;

// The editor state of one fixed deposit, new or stored, and its save. A new
// deposit is created with its transfer-out bill and the interest already
// due, all in one transaction; a stored one only has its row rewritten.
class FixedDepositEditController : public PageController
{
    Q_OBJECT
public:
    explicit FixedDepositEditController(std::optional<RecycleBillBean> deposit = std::nullopt);
    ~FixedDepositEditController() override;

    Observable<RecycleBillBean> fixedDeposit;
    Observable<FixedDepositExtra> extra;
    // The remark field's text.
    QString remark;

    bool isNew() const { return !fixedDeposit.get().rbid; }
    std::optional<CashBean> cash() const;
    // The end date from the value date and the term; notifies the row.
    void updateEndDate();
    // The transfer time; the value date follows it.
    void setTransferTime(const QDateTime &time);
    void setStartDate(const QDateTime &time);
    void setTerm(int term);
    void setTermUnit(int unit);

    BillImageMixin &images() { return *images_; }
    const std::optional<QStringList> &loadedPhotos() const { return loadedPhotos_; }

    // Validates, writes and reports; the saved row once the editor may close,
    // none while it stays open (nothing stored, or a failure shown). `page`,
    // when given, is the editor: nothing is written once it or the deposit it
    // edits went while the save waited.
    QCoro::Task<std::optional<RecycleBillBean>> onSave(QWidget *page = nullptr);

    // The first refusal of the checks after the name, in their order; none
    // when all pass.
    std::optional<QString> refusal() const;
    // Stores a new deposit: the row, its transfer-out bill and the payouts
    // due by now, in one transaction; raises and stores nothing on failure.
    static RecycleBillBean create(RecycleBillBean row);

private:
    std::unique_ptr<BillImageMixin> images_;
    std::optional<QStringList> loadedPhotos_;
    std::optional<QString> loadedNotifyId_;
    bool saving_ = false;
};
