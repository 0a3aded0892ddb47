#pragma once

#include <QString>

#include <nlohmann/json.hpp>

// The server's answer envelope {state, msg, data}; "ok" is success. Network
// failures come back as an envelope whose state is not "ok", never as an
// exception.
struct ResponseBean
{
    // The states the client itself answers with.
    static constexpr const char *kExcept = "except";
    static constexpr const char *kNeedAuth = "need_auth";

    QString state;
    QString msg;
    // Null stands for an answer without "data".
    nlohmann::ordered_json data;

    bool success() const { return state == QLatin1String("ok"); }
    bool isOk() const { return success(); }
    // The message as the user is shown it, translated. A call refused before
    // it was sent, because nobody is signed in, carries none of its own: the
    // user is told to sign in first.
    QString shownMessage() const;

    // {"data", "state", "msg"}, for log lines.
    nlohmann::ordered_json toJson() const;

    // A failure envelope of the client ("except") carrying a message source text.
    static ResponseBean failure(const QString &message);
    // Reads an envelope object: a missing or null "state" reads as "fail", a
    // missing or null "msg" as "发生错误". Throws FormatError for anything
    // that is no envelope: not an object, a "state" or "msg" that is not a
    // text, or one nested deeper than BoundedJson::kMaxDepth.
    static ResponseBean fromJson(const nlohmann::ordered_json &json);
};
