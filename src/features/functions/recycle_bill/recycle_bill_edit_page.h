#pragma once

#include "core/db/beans/recycle_bill_bean.h"

#include <QMetaType>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class BillTemplateMixin;
class QVBoxLayout;

Q_DECLARE_METATYPE(RecycleBillBean)

// The checks and the clean-up of a periodic bill before it is written: the
// record takes a fresh copy of `formBill` (so a refused attempt leaves
// nothing behind) and the remark. Returns the refusal text when the bill
// cannot be saved (then only the record's bill copy has changed).
namespace RecycleBillSave {
std::optional<QString> prepare(RecycleBillBean &record, const BillBean &formBill, const QString &remark);
// The book a new record starts in: the current one, or book 1 for the
// all-books view and for a shared book.
qint64 bookForNewRecord();
} // namespace RecycleBillSave

// Adds or changes one periodic bill: its name, repeat rule, start and end
// dates, then the shared bill rows on a copy of its bill. Nothing is written
// before the save; the save writes the record and books the bills already
// due at once. A refused or failed save says why and keeps the form.
class RecycleBillEditPage : public QWidget
{
    Q_OBJECT
public:
    // `lockSchedule`: the rule and the start date are read-only.
    // `dialogHeader`: the enclosing dialog carries the title and the save.
    explicit RecycleBillEditPage(std::optional<RecycleBillBean> bean, bool lockSchedule = false,
                                 bool dialogHeader = true, QWidget *parent = nullptr);
    ~RecycleBillEditPage() override;

    // A dialog 400 wide and at most 70 % of the window high, with a "保存"
    // action; completes when it closes.
    static QCoro::Task<> show(QWidget *context, std::optional<RecycleBillBean> bean = std::nullopt);
    // The same; completes with the saved record, none when it closed unsaved.
    static QCoro::Task<std::optional<RecycleBillBean>> showForResult(QWidget *context,
                                                                     std::optional<RecycleBillBean> bean);

    bool isNew() const { return isNew_; }
    QString title() const;
    const RecycleBillBean &record() const { return record_; }
    BillTemplateMixin &form() const { return *form_; }
    bool scheduleLocked() const { return lockSchedule_; }

    void setName(const QString &name);
    void setRule(const RecycleDate &rule);
    // False (with the toast) when the start would lie after the end.
    bool setStartDate(const QDateTime &start);
    // Clears the end with none; false (with the toast) when the end would
    // lie before the start.
    bool setEndDate(const std::optional<QDateTime> &end);
    // Texts the rows show now.
    QString startDateText() const;
    QString endDateText() const;

    QCoro::Task<> onNameTap();
    QCoro::Task<> onRuleTap();
    QCoro::Task<> onStartDateTap();
    QCoro::Task<> onEndDateTap();
    // Checks, writes, generates what is due; true when the record was saved
    // (the dialog then closes with it).
    QCoro::Task<bool> onSaveBtn();

private:
    void refreshOwnRows();

    RecycleBillBean record_;
    bool isNew_;
    bool lockSchedule_;
    bool dialogHeader_;
    bool saving_ = false;
    BillTemplateMixin *form_;
    QWidget *ownRows_ = nullptr;
    QVBoxLayout *ownColumn_ = nullptr;
};
