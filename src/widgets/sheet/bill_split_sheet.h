#pragma once

#include "common/observable.h"
#include "core/controllers/page_controller_registry.h"
#include "core/db/beans/bill_bean.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class QVBoxLayout;
template<class T> class WatchedQuery;

// Behind the split sheet: the family of the bill it was opened for, kept
// current from the database, and the armed deletion of one part.
class BillSplitController : public PageController
{
    Q_OBJECT
public:
    explicit BillSplitController(BillBean entryBill);
    ~BillSplitController() override;

    const BillBean &entryBill() const { return entryBill_; }
    Observable<BillBean> &parentBill() { return parentBill_; }
    Observable<QList<BillBean>> &splitBills() { return splitBills_; }
    Observable<std::optional<qint64>> &confirmingDeleteRid() { return confirmingDeleteRid_; }
    // The key the family is watched by: the parent's rid (0 for none).
    qint64 familyKey() const { return familyKey_; }

    // The parent's real amount plus those of the parts.
    double totalAmount() const;
    bool isConfirmingDelete(const BillBean &part) const;
    void cancelDeleteConfirm();
    // The first tap arms the part's button; the second deletes the part and
    // gives its amount back to the parent. False while only armed, or when
    // the deletion did not happen (the parent is gone or a write failed).
    bool onDeleteBill(const BillBean &part);

protected:
    void onInit() override;
    void onClose() override;

private:
    BillBean entryBill_;
    Observable<BillBean> parentBill_;
    Observable<QList<BillBean>> splitBills_;
    Observable<std::optional<qint64>> confirmingDeleteRid_;
    qint64 familyKey_ = 0;
    std::unique_ptr<WatchedQuery<std::optional<BillBean>>> parentStream_;
    std::unique_ptr<WatchedQuery<QList<BillBean>>> partsStream_;
};

// One split family: the parent with the family's total, its parts with
// delete (two taps) and edit buttons, and the button that adds a part.
// Escape first disarms an armed deletion, then closes the sheet.
class BillSplitSheet : public QWidget
{
    Q_OBJECT
public:
    explicit BillSplitSheet(BillBean bill, QWidget *parent = nullptr);
    ~BillSplitSheet() override;

    // Opens the sheet for a bill, a split parent or one of its parts over
    // `context`'s window; completes when it is closed.
    static QCoro::Task<> show(QWidget *context, BillBean bill);

    BillSplitController &controller() const { return *controller_; }
    QWidget *addButton() const { return addButton_; }
    // The delete and edit (or cancel) buttons of each listed part.
    QList<QWidget *> deleteButtons() const { return deleteButtons_; }
    QList<QWidget *> secondButtons() const { return secondButtons_; }
    QString totalText() const;

    QCoro::Task<> onAddTap();
    QCoro::Task<> onEditBill(BillBean part);

private:
    void rebuild();
    QWidget *buildPart(const BillBean &part);

    BillSplitController *controller_ = nullptr;
    // Gone when a newer split sheet took the registry's place.
    QPointer<BillSplitController> alive_;
    QVBoxLayout *column_ = nullptr;
    QPointer<QWidget> body_;
    QWidget *addButton_ = nullptr;
    QList<QWidget *> deleteButtons_;
    QList<QWidget *> secondButtons_;
};
