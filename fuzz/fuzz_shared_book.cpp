// Messages of shared books: bills, books (with their packed lists) and the
// compact bill types.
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
    });
    return 0;
}
