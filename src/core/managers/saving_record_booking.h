#pragma once

#include "core/db/beans/saving_bank_bean.h"

#include <QDateTime>
#include <QString>

#include <optional>

// One check-in or withdrawal as its form leaves it: the record with its
// index chosen and its accounts resolved, the book and the photo text of its
// transfer bill (pictures already uploaded).
struct SavingRecordBooking
{
    SavingRecord record;
    // The stored record it replaces; none appends the record.
    std::optional<SavingRecord> replaces;
    qint64 bid = 1;
    std::optional<QString> photos;
};

// Books saving-plan records: the transfer bill (kind 3, type 497) between the
// record's accounts and the plan's row are written in one transaction, so a
// failure leaves neither a bill counting money without its record nor a
// record pointing at a bill that was rolled back. The plan handed in is
// never changed; the stored plan comes back.
namespace SavingRecordBookings {

constexpr qint64 kTransferTid = 497;

// Raises AppException "记录不存在" when the replaced record is gone.
SavingBankBean save(SavingBankBean plan, SavingRecordBooking booking);
// Deletes the record's bill (when it has one) and removes the record; a
// record no longer in the plan leaves the list as it is.
SavingBankBean cancel(SavingBankBean plan, const SavingRecord &record);

// When the record's bill is dated: a check-in by its `savedDate`, else its
// `date`; a withdrawal by its `date`; now when neither is set.
QDateTime billTimeOf(const SavingRecord &record);

} // namespace SavingRecordBookings
