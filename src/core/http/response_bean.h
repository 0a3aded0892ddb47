#pragma once

#include <QString>

#include <nlohmann/json.hpp>

// The server's answer envelope {state, msg, data}; "ok" is success. Network
// failures come back as an envelope whose state is not "ok", never as an
// exception.
struct ResponseBean
{
    QString state;
    QString msg;
    nlohmann::ordered_json data;

    bool isOk() const { return state == QLatin1String("ok"); }

    // A failure envelope carrying a message source text.
    static ResponseBean failure(const QString &message);
    // Reads an envelope object; anything else, or one nested deeper than
    // BoundedJson::kMaxDepth, is a failure envelope.
    static ResponseBean fromJson(const nlohmann::ordered_json &json);
};
