#include "core/http/response_bean.h"

#include "common/bounded_json.h"

namespace {
const QString kFailureState = QStringLiteral("error");
}

ResponseBean ResponseBean::failure(const QString &message)
{
    return ResponseBean {kFailureState, message, nullptr};
}

ResponseBean ResponseBean::fromJson(const nlohmann::ordered_json &json)
{
    // Copying `data` recurses per level: a reply nested past the bound is
    // as unreadable as one that does not parse.
    if (!json.is_object() || !BoundedJson::isWithinDepth(json))
        return failure(QStringLiteral("数据解析失败"));
    ResponseBean bean;
    const auto state = json.find("state");
    bean.state
        = state != json.end() && state->is_string() ? QString::fromStdString(state->get<std::string>()) : kFailureState;
    const auto msg = json.find("msg");
    if (msg != json.end() && msg->is_string())
        bean.msg = QString::fromStdString(msg->get<std::string>());
    const auto data = json.find("data");
    if (data != json.end())
        bean.data = *data;
    return bean;
}
