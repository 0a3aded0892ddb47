#pragma once

#include "core/http/http_controller.h"
#include "support/fake_server.h"

#include <QString>

#include <nlohmann/json.hpp>

// The fake server answering the sign-ins (account, SMS, e-mail, WeChat) and
// the two code requests, as the server does when they succeed; a case
// replaces any of them to refuse.
class SignInServer
{
public:
    using Json = nlohmann::ordered_json;

    static constexpr const char *kAccountLogin = "/users/account_login";
    static constexpr const char *kSmsLogin = "/users/sms_login";
    static constexpr const char *kEmailLogin = "/users/email_login";
    static constexpr const char *kWechatLogin = "/users/wx_pc_login";
    static constexpr const char *kSmsSend = "/users/sms_send";
    static constexpr const char *kEmailSend = "/users/email_send";

    SignInServer()
    {
        HttpController::instance().setBaseUrl(server.baseUrl());
        answerSignIns(signInData(false));
        for (const char *path : {kSmsSend, kEmailSend})
            server.replyEnvelope(QStringLiteral("POST"), QString::fromLatin1(path), QStringLiteral("ok"));
    }

    // What a sign-in answers: the user 41 with tokens, "type" "register"
    // for an account the sign-in has just created.
    static Json signInData(bool registered)
    {
        Json data {{"uid", 41}, {"access_token", "access-41"}, {"refresh_token", "refresh-41"},
                   {"profile", {{"nickname", ""}}}};
        if (registered)
            data["type"] = "register";
        return data;
    }

    void answerSignIns(const Json &data)
    {
        for (const char *path : {kAccountLogin, kSmsLogin, kEmailLogin, kWechatLogin})
            server.replyEnvelope(QStringLiteral("POST"), QString::fromLatin1(path), QStringLiteral("ok"), data);
    }

    void refuse(const char *path, const QString &message)
    {
        server.replyEnvelope(QStringLiteral("POST"), QString::fromLatin1(path), QStringLiteral("fail"), nullptr,
                             message);
    }

    // The parameters of every request to `path`, without the device block.
    QList<Json> bodiesTo(const char *path) const
    {
        QList<Json> bodies;
        for (const FakeRequest &request : server.requestsTo(QString::fromLatin1(path))) {
            Json body = Json::parse(request.body.toStdString(), nullptr, false);
            if (body.is_object())
                body.erase("device");
            bodies.append(body);
        }
        return bodies;
    }

    FakeServer server;
};
