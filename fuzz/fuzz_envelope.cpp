// The server's answer envelope, as the HTTP controller reads a reply body,
// and its redacted copy for the log.
#include "fuzz_support.h"

#include "common/bounded_json.h"
#include "common/log_redaction.h"
#include "core/http/response_bean.h"

#include <nlohmann/json.hpp>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view text = textOf(data, size);
    const nlohmann::ordered_json bounded = BoundedJson::parseOrderedOrDiscarded(text);
    if (bounded.is_object()) {
        const ResponseBean bean = ResponseBean::fromJson(bounded);
        (void)bean.isOk();
        refusedOrRead([&] { (void)redactedJsonText(bean.data); });
    }
    // A value that arrived parsed without the bound must still be refused
    // before anything copies or walks it.
    const nlohmann::ordered_json raw = nlohmann::ordered_json::parse(text, nullptr, false);
    if (!raw.is_discarded()) {
        const ResponseBean bean = ResponseBean::fromJson(raw);
        (void)bean.isOk();
        refusedOrRead([&] { (void)redactedForLog(raw); });
    }
    return 0;
}
