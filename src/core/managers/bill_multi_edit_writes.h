#pragma once

#include "core/db/beans/bill_bean.h"
#include "core/db/sql_value.h"

#include <QList>

#include <optional>

// What one batch edit sets on every selected bill: the bill_record columns
// in the order the user chose them, and the link rows that follow the
// member and tag fields.
struct BillMultiEditValues
{
    // Fixed column names from code; every value is bound.
    SqlRecord columns;
    // The member field was chosen: the one member every selected bill gets
    // (none: the bills lose their members).
    bool setsMembers = false;
    std::optional<qint64> memberId;
    // The tag field was chosen (empty: the bills lose their tags).
    bool setsTags = false;
    QList<qint64> tagIds;
};

// The one write of the batch edit dialog. Everything runs in one
// transaction, so a failure leaves every row as it was and tells nobody;
// "bill_record" is announced and a broad EventBill (the selected ids) is
// posted only after the commit. Database errors reach the caller.
namespace BillMultiEditWrites {

// The selected bills' ids and those their combined payments list, each once;
// the pieces of `combine` that are not integers, and zeros, are dropped.
QList<qint64> billIds(const QList<BillBean> &bills);

void save(const QList<BillBean> &bills, const BillMultiEditValues &values);

} // namespace BillMultiEditWrites
