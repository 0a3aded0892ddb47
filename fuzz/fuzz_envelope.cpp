// The server's answer envelope, as the HTTP controller reads a reply body,
// its redacted copy for the log, and the readers of the data-service answers
// (version history, invoice recognition, the theme market's records, the
// upload credentials of a shared-bill package).
#include "fuzz_support.h"

#include "common/bounded_json.h"
#include "common/log_redaction.h"
#include "core/beans/e_invoice_ocr_result.h"
#include "core/beans/theme_share_records.h"
#include "core/beans/version.h"
#include "core/http/apis.h"
#include "core/http/response_bean.h"
#include "core/http/share_upload_answer.h"

#include <nlohmann/json.hpp>

namespace {

void readData(const nlohmann::ordered_json &data)
{
    (void)Apis::versionsOf(data);
    if (!data.is_object())
        return;
    refusedOrRead([&] { (void)EInvoiceOcrResult::fromJson(data); });
    refusedOrRead([&] { (void)ThemeBillTypeIconResult::fromJson(data); });
    refusedOrRead([&] { (void)ThemeShareCategory::fromJson(data); });
    refusedOrRead([&] { (void)ShareUploadAnswer::read(data); });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view text = textOf(data, size);
    const nlohmann::ordered_json bounded = BoundedJson::parseOrderedOrDiscarded(text);
    if (bounded.is_object()) {
        refusedOrRead([&] {
            const ResponseBean bean = ResponseBean::fromJson(bounded);
            (void)bean.success();
            (void)bean.toJson();
            refusedOrRead([&] { (void)redactedJsonText(bean.data); });
            readData(bean.data);
        });
    }
    // A value that arrived parsed without the bound must still be refused
    // before anything copies or walks it.
    const nlohmann::ordered_json raw = nlohmann::ordered_json::parse(text, nullptr, false);
    if (!raw.is_discarded()) {
        refusedOrRead([&] { (void)ResponseBean::fromJson(raw).success(); });
        refusedOrRead([&] { (void)redactedForLog(raw); });
    }
    return 0;
}
