#pragma once

#include "core/http/cos_upload_grant.h"

#include <nlohmann/json.hpp>

// The grant of a share package's upload; its object key starts with "/".
struct ShareUploadAnswer : CosUploadGrant
{
    // Raises TypeError when "credentials" or "bucket_info" lack their texts,
    // when "cos_path" is no plain path of at most 1,024 characters, or when
    // "cos_host" is neither null nor a bare host or an http(s) address.
    static ShareUploadAnswer read(const nlohmann::ordered_json &data);
};
