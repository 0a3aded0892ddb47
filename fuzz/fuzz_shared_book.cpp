// Messages of shared books: bills, books (with their packed lists), the
// compact bill types, the data of a sync-all answer (books first, then
// bills, as the sync reads them) and the book list.
#include "fuzz_support.h"

#include "common/bounded_json.h"
#include "core/beans/others/s_bill_bean.h"

#include <nlohmann/json.hpp>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    refusedOrRead([&] {
        const nlohmann::ordered_json message = BoundedJson::parseOrdered(textOf(data, size));
        refusedOrRead([&] { (void)SBill::fromJson(message).toJson(); });
        refusedOrRead([&] { (void)SBillType::formJson(message).toJson(); });
        refusedOrRead([&] {
            const SBook book = SBook::fromJson(message);
            (void)book.sMids();
            (void)book.billTypes();
        });
        refusedOrRead([&] {
            const SyncAllAnswer page = SyncAllAnswer::read(message);
            for (const nlohmann::ordered_json &book : page.books)
                (void)SBook::fromJson(book).billTypes();
            for (const nlohmann::ordered_json &bill : page.bills)
                (void)SBill::fromJson(bill).toJson();
        });
        refusedOrRead([&] {
            for (const SBook &book : readBookList(message))
                (void)book.sMids();
        });
    });
    return 0;
}
