// The signed-in session's outside input: the access token's payload, the
// "storage_user" record read back at start and the sign-in answer's user
// and bindings.
#include "fuzz_support.h"

#include "common/bounded_json.h"
#include "core/beans/user_bean.h"
#include "core/beans/user_bind_info.h"
#include "core/http/json_web_token.h"

#include <nlohmann/json.hpp>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view text = textOf(data, size);
    refusedOrRead([&] { (void)JsonWebToken::expiry(QString::fromUtf8(text.data(), qsizetype(text.size()))); });
    const nlohmann::ordered_json json = BoundedJson::parseOrderedOrDiscarded(text);
    if (json.is_discarded())
        return 0;
    const UserBean user = UserBean::fromJson(json);
    (void)user.toJson();
    refusedOrRead([&] { (void)UserBindInfo::fromJson(json); });
    if (json.is_object()) {
        for (const char *key : {"bind", "data"}) {
            if (const auto inner = json.find(key); inner != json.end())
                refusedOrRead([&] { (void)UserBindInfo::fromJson(*inner); });
        }
    }
    return 0;
}
