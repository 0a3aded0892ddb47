// The converters of the columns that hold structured values as JSON text.
#include "fuzz_support.h"

#include "core/db/beans/bill_bean.h"
#include "core/db/beans/installment_bean.h"
#include "core/db/beans/json_kinds.h"
#include "core/db/beans/ledger_json.h"
#include "core/db/beans/notify_bean.h"
#include "core/db/beans/recycle_date.h"
#include "core/db/beans/repeat_bean.h"
#include "core/db/beans/saving_bank_bean.h"
#include "core/db/beans/shopping_records.h"
#include "core/db/structured_converters.h"
#include "core/db/type_converters.h"

#include <nlohmann/json.hpp>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = QString::fromUtf8(bytesOf(data, size));
    refusedOrRead([&] { (void)BillMembersConverter::instance().decode(text); });
    refusedOrRead([&] { (void)BillConverter::instance().decode(text); });
    refusedOrRead([&] { (void)LedgerJson::storedBill(text); });
    refusedOrRead([&] { (void)InstallmentComponentsConverter::instance().decode(text); });
    refusedOrRead([&] { (void)NotifyConverter::instance().decode(text); });
    refusedOrRead([&] { (void)RecycleDateConverter::instance().decode(text); });
    refusedOrRead([&] { (void)RepeatConverter::instance().decode(text); });
    refusedOrRead([&] { (void)SavingReocrdCoverter::instance().decode(text); });
    // The id lists of the reimbursement columns and of the stored archive
    // list: every piece becomes an integer, never text in SQL.
    refusedOrRead([&] {
        (void)JsonKinds::idListText(JsonKinds::idList(text));
        BillBean bill;
        bill.extend2 = text;
        bill.combine = text;
        (void)bill.refundRids();
        (void)bill.isSubCombineBill();
    });
    // A shopping entry's template bill, as stored or restored.
    refusedOrRead([&] {
        ShoppingBean entry;
        entry.info = text;
        (void)ShoppingRecords::templateBill(entry);
        (void)ShoppingRecords::isBillSetted(entry);
    });
    return 0;
}
