#pragma once

#include "core/db/beans/bill_bean.h"

#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class BillTemplateMixin;

// Edits the secondary fields of a bill the system made (book, time, members,
// payer, tags, the more flags, photos, remark) on a copy; the category shows
// but does not change. "确定" gives the edited copy, closing gives nothing;
// the sheet writes nothing itself.
class SystemBillEditSheet : public QWidget
{
    Q_OBJECT
public:
    SystemBillEditSheet(const BillBean &bill, bool showMember, bool showPayer, QWidget *parent = nullptr);
    ~SystemBillEditSheet() override;

    // Header-less, at most 400 wide and the window height less 100.
    static QCoro::Task<std::optional<BillBean>> show(QWidget *context, BillBean bill, bool showMember, bool showPayer);

    BillTemplateMixin &form() const { return *form_; }
    // The copy as "确定" hands it back: book 1 when it has none, the remark
    // as the field holds it (empty included).
    BillBean result() const;
    void confirm();

private:
    BillTemplateMixin *form_;
};
