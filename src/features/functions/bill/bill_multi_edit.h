#pragma once

#include "core/db/beans/bill_bean.h"
#include "core/db/beans/bill_book_bean.h"
#include "core/db/beans/bill_type_bean.h"
#include "core/db/beans/common_group_bean.h"
#include "core/db/beans/member_bean.h"
#include "core/managers/bill_multi_edit_writes.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;
class ZyConfirmButton;
class ZyTextButton;

// The fields a batch edit can set, in their order of offer.
enum class MultiParam {
    book,
    cash,
    member,
    payer,
    tag,
    billTime,
    excludeBudget,
    noStatistics,
    canReimbursement,
    remark,
    billType,
    contact,
};

// The field's label, translated.
QString desc(MultiParam param);

// The value chosen for one field; only the part of its field is read.
struct MultiValue
{
    BillBookBean book;
    CashBean cash;
    BillMembers members;
    MemberBean payer;
    QList<TagBean> tags;
    QDateTime billTime;
    bool flag = false;
    QString remark;
    BillTypeBean type;
    CommonGroupBean contact;
};

// What the dialog holds: the selected bills, the fields they offer (fixed
// at the start) and the chosen values in the order they were first chosen.
class BillMultiEditState
{
public:
    explicit BillMultiEditState(QList<BillBean> bills);

    // The fields the selection offers: the common ones, then those that
    // every bill's kind allows; transfers, loan movements, installments and
    // combined payments take away what they cannot carry.
    static QList<MultiParam> offeredParams(const QList<BillBean> &bills);

    const QList<BillBean> &bills() const { return bills_; }
    const QList<MultiParam> &offered() const { return offered_; }
    const QList<MultiParam> &chosen() const { return chosen_; }
    bool isChosen(MultiParam param) const { return chosen_.contains(param); }
    // None for a field not chosen.
    std::optional<MultiValue> valueOf(MultiParam param) const;

    // A field chosen again keeps its place.
    void choose(MultiParam param, MultiValue value);
    void remove(MultiParam param);

    // The columns and links the chosen values write.
    BillMultiEditValues writeValues() const;

private:
    QList<BillBean> bills_;
    QList<MultiParam> offered_;
    QList<MultiParam> chosen_;
    QMap<MultiParam, MultiValue> values_;
};

// Opens the chooser of one field, preset with its current value (none:
// not chosen yet); completes with the new value, or none when dismissed.
using MultiParamChooser = std::function<QCoro::Task<std::optional<MultiValue>>(
    QWidget *context, MultiParam param, std::optional<MultiValue> current, const QList<BillBean> &bills)>;

// The batch edit dialog: the fields the selection offers as chips, the
// chosen values as rows, and one button that writes them into every
// selected bill at once.
class BillMultiEdit : public QWidget
{
    Q_OBJECT
public:
    explicit BillMultiEdit(QList<BillBean> bills, QWidget *parent = nullptr);

    static constexpr double kMaxWidth = 400;
    static constexpr double kMaxHeightShare = 0.85;

    // Completes with true after a save; none when closed. An empty list
    // only toasts "请选择账单".
    static QCoro::Task<std::optional<bool>> show(QWidget *context, QList<BillBean> bills);

    // The choosers every field opens; tests put their own in place.
    static MultiParamChooser &chooser();
    static MultiParamChooser standardChooser();

    BillMultiEditState &state() { return state_; }
    // The chip of a field (none when not offered) and the row of a chosen one.
    ZyTextButton *chipOf(MultiParam param) const;
    QWidget *rowOf(MultiParam param) const;
    ZyConfirmButton *confirmButton() const { return confirm_; }

    // Keeps a value for the field and shows its row.
    void setChosen(MultiParam param, MultiValue value);
    // Opens the field's chooser and keeps what it returns.
    QCoro::Task<> onParamTap(MultiParam param);
    // Writes the chosen values; on success closes the dialog with true.
    void onSave();

private:
    void rebuildRows();
    QWidget *valueView(MultiParam param, const MultiValue &value);

    BillMultiEditState state_;
    QMap<MultiParam, ZyTextButton *> chips_;
    QMap<MultiParam, QWidget *> rows_;
    QWidget *rowsHolder_ = nullptr;
    QVBoxLayout *rowsLayout_ = nullptr;
    QWidget *empty_ = nullptr;
    ZyConfirmButton *confirm_ = nullptr;
};
