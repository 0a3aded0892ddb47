/*
 * Routes profile uploads through the real HTTP layer to a local server and hands the received
 * bodies back as JSON. The constructor sets the address, the sender, the sign-in and the first
 * answer, so an upload can follow at once.
 */
#pragma once

#include "app/data_center.h"
#include "app/profile_sync.h"
#include "core/controllers/user_controller.h"
#include "core/http/apis.h"
#include "core/http/http_controller.h"
#include "core/http/response_bean.h"
#include "support/fake_server.h"
#include "support/signed_in_user.h"
#include <gtest/gtest.h>

#include <QList>

#include <nlohmann/json.hpp>

// The profile upload against the in-process fake server, signed in as user
// 7 and answered "ok" until told otherwise; everything goes back at the end.
class ProfileServer
{
public:
    using Json = nlohmann::ordered_json;

    ProfileServer()
    {
        HttpController::instance().setBaseUrl(server.baseUrl());
        // Captures nothing and takes the body by value, so a suspended upload keeps its data in
        // its own frame.
        DataCenter::instance().profileSync().setProfileSender([](Json body) -> QCoro::Task<std::pair<bool, QString>> {
            const ResponseBean answer = co_await Apis::setProfile(std::move(body));
            co_return std::pair<bool, QString> {answer.isOk(), answer.msg};
        });
        signIn(true);
        answer(true);
    }
    ~ProfileServer()
    {
        signIn(false);
        DataCenter::instance().profileSync().setProfileSender({});
        // Members are destroyed after this body, so the server still exists while the network is
        // released.
        EXPECT_TRUE(releaseNetworkAfterTest(HttpController::instance().network()));
    }
    ProfileServer(const ProfileServer &) = delete;
    ProfileServer &operator=(const ProfileServer &) = delete;

    // User id 0 stands for nobody signed in.
    static void signIn(bool signedIn) { signInForTest(signedIn ? 7 : 0); }

    // The next answers: accepted, or refused with "服务器忙".
    void answer(bool ok)
    {
        if (ok)
            server.replyEnvelope(QStringLiteral("POST"), QStringLiteral("/users/profile"), QStringLiteral("ok"));
        else
            server.replyEnvelope(QStringLiteral("POST"), QStringLiteral("/users/profile"), QStringLiteral("error"),
                                 nullptr, QStringLiteral("服务器忙"));
    }

    // Parses anew on each call; a body that is not JSON throws. Keys keep the order in which they
    // were sent.
    QList<Json> requests() const
    {
        QList<Json> bodies;
        for (const FakeRequest &request : server.requestsTo(QStringLiteral("/users/profile")))
            bodies.append(Json::parse(request.body.toStdString()));
        return bodies;
    }

    FakeServer server;
};
