#pragma once

#include "core/db/beans/bill_bean.h"
#include "core/db/beans/saving_bank_bean.h"
#include "core/managers/bill_image_mixin.h"

#include <QCoro/QCoroTask>
#include <QMetaType>
#include <QWidget>

#include <memory>
#include <optional>

Q_DECLARE_METATYPE(SavingBankBean)

class ExpandableController;
class MyListTile;
class QLabel;
class QLineEdit;
class QVBoxLayout;
class ZyCupertinoButton;
template<class T> class WatchedQuery;

// The form of one deposit (check-in) or one withdrawal of a saving plan. It
// edits a copy of the record; the primary button books the record with its
// transfer bill and stores the plan. Both sheets complete with the stored
// plan after a save, none when closed otherwise; the plan handed in is not
// changed, so a failed save leaves nothing to undo.
class SavingRecordSheet : public QWidget
{
    Q_OBJECT
public:
    SavingRecordSheet(SavingBankBean plan, SavingRecord record, bool withdraw, QWidget *parent = nullptr);
    ~SavingRecordSheet() override;

    bool isNew() const;
    const SavingRecord &record() const { return record_; }
    qint64 bookId() const { return bid_; }
    const std::optional<QString> &photos() const { return photos_; }
    bool isBusy() const { return busy_; }

    QCoro::Task<> editAmount();
    QCoro::Task<> chooseAccount(bool from);
    QCoro::Task<> chooseBook();
    QCoro::Task<> chooseDate();
    QCoro::Task<> choosePhotos();
    // `_onSave` of the check-in, `_onWithdraw` of the withdrawal.
    QCoro::Task<> onSave();

    QLineEdit *remarkField() const { return remark_; }

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    void refresh();
    void showBill(const std::optional<BillBean> &bill);
    bool hasAccount() const;

    SavingBankBean plan_;
    SavingRecord original_;
    SavingRecord record_;
    bool withdraw_;
    qint64 bid_;
    std::optional<QString> photos_;
    std::optional<BillBean> linkedBill_;
    BillImageMixin images_;
    bool busy_ = false;
    std::unique_ptr<WatchedQuery<std::optional<BillBean>>> billStream_;

    QLabel *amount_ = nullptr;
    MyListTile *amountRow_ = nullptr;
    QLabel *fromText_ = nullptr;
    QLabel *toText_ = nullptr;
    QWidget *fromIcon_ = nullptr;
    QWidget *toIcon_ = nullptr;
    MyListTile *bookRow_ = nullptr;
    QLabel *bookText_ = nullptr;
    QLabel *dateText_ = nullptr;
    MyListTile *photoRow_ = nullptr;
    QVBoxLayout *photoHolder_ = nullptr;
    QLineEdit *remark_ = nullptr;
    ZyCupertinoButton *primary_ = nullptr;
};

class SavingBankSavingSheet
{
public:
    static QCoro::Task<std::optional<SavingBankBean>> show(QWidget *context, SavingRecord record, SavingBankBean plan);
};

class SavingBankWithdrawSheet
{
public:
    // At most 400 wide and 85 % of the window high.
    static QCoro::Task<std::optional<SavingBankBean>> show(QWidget *context, SavingBankBean plan, SavingRecord record);
};

// A stored deposit or withdrawal with its linked bill: the edit button hands
// it to its form, the large button cancels it (bill, then record) at once.
class SavingCancelSheet : public QWidget
{
    Q_OBJECT
public:
    static constexpr const char *kCheckInExpandedKey = "key_saving_bank_cancel_bill_expanded";
    static constexpr const char *kWithdrawExpandedKey = "key_saving_bank_withdraw_cancel_bill_expanded";
    // The value the sheet closes with when its edit button was pressed.
    static constexpr int kEditRequested = 2;

    SavingCancelSheet(SavingBankBean plan, SavingRecord record, QWidget *parent = nullptr);
    ~SavingCancelSheet() override;

    const std::optional<BillBean> &linkedBill() const { return linkedBill_; }
    ExpandableController *billController() const { return billController_; }
    // Whether the remark line under the amount shows.
    bool showsRemark() const;
    QCoro::Task<> onCancel();

private:
    void showBill(const std::optional<BillBean> &bill);
    QString expandedKey() const;

    SavingBankBean plan_;
    SavingRecord record_;
    std::optional<BillBean> linkedBill_;
    bool busy_ = false;
    ExpandableController *billController_ = nullptr;
    std::unique_ptr<WatchedQuery<std::optional<BillBean>>> billStream_;
    QLabel *remark_ = nullptr;
    QWidget *panel_ = nullptr;
    QVBoxLayout *panelBody_ = nullptr;
    QWidget *arrow_ = nullptr;
};

class SavingBankCancelSheet
{
public:
    static QCoro::Task<std::optional<SavingBankBean>> show(QWidget *context, SavingRecord record, SavingBankBean plan);
};

class SavingBankWithdrawCancelSheet
{
public:
    static QCoro::Task<std::optional<SavingBankBean>> show(QWidget *context, SavingRecord record, SavingBankBean plan);
};
