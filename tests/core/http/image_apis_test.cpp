#include "core/http/image_apis.h"

#include "core/http/apis.h"
#include "core/http/http_controller.h"
#include "support/fake_server.h"
#include "support/signed_in_user.h"
#include "support/test_environment.h"

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

namespace {

class ImageApisTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        http.setBaseUrl(server.baseUrl());
        // Every request here is answered: the full time-out, as a loaded
        // machine may need it.
        http.setTimeout(HttpController::kDefaultTimeout);
        signInForTest(42);
    }
    void TearDown() override
    {
        http.setTimeout(HttpController::kDefaultTimeout);
        signInForTest(0);
        Apis::setImageUploadTicketProvider({});
        Apis::setWebDavDeleter(nullptr);
    }

    // Tickets that send every upload to the fake server's bucket.
    void ticketsToServer()
    {
        Apis::setImageUploadTicketProvider([this](QString tag, QString extension)
                                               -> QCoro::Task<std::optional<Apis::ImageUploadTicket>> {
            tags.append(tag);
            Apis::ImageUploadTicket ticket;
            ticket.config = COSConfig {QStringLiteral("id"), QStringLiteral("key"), server.baseUrl()};
            ticket.objectPath = QStringLiteral("/42/%1/icon.%2").arg(tag, extension);
            ticket.securityToken = QStringLiteral("session");
            co_return ticket;
        });
    }

    FakeServer server;
    HttpController &http = HttpController::instance();
    QStringList tags;
};

TEST_F(ImageApisTest, UploadPutsThePictureUnderTheTicketAndGivesItsAddress)
{
    ticketsToServer();
    server.reply(QStringLiteral("PUT"), QStringLiteral("/42/type/icon.webp"), FakeResponse {200, {}, "text/plain"});
    const QString address = QCoro::waitFor(Apis::uploadImage(QByteArray("RIFF-webp"), QStringLiteral("type")));
    EXPECT_EQ(address, server.baseUrl() + QStringLiteral("/42/type/icon.webp"));
    EXPECT_EQ(tags, QStringList {QStringLiteral("type")});
    const QList<FakeRequest> puts = server.requestsTo(QStringLiteral("/42/type/icon.webp"));
    ASSERT_EQ(puts.size(), 1);
    EXPECT_EQ(puts.first().body, QByteArray("RIFF-webp"));
    EXPECT_EQ(puts.first().headers.value("content-type"), QByteArray("image/webp"));
    EXPECT_EQ(puts.first().headers.value("x-cos-security-token"), QByteArray("session"));
}

TEST_F(ImageApisTest, EveryUploadFailureGivesTheEmptyText)
{
    // No ticket source, no bytes, a refused ticket, a refused upload.
    EXPECT_TRUE(QCoro::waitFor(Apis::uploadImage(QByteArray("x"), QStringLiteral("type"))).isEmpty());
    ticketsToServer();
    EXPECT_TRUE(QCoro::waitFor(Apis::uploadImage(QByteArray(), QStringLiteral("type"))).isEmpty());
    server.reply(QStringLiteral("PUT"), QStringLiteral("/42/type/icon.webp"),
                 FakeResponse {403, "<Error>AccessDenied</Error>", "application/xml"});
    EXPECT_TRUE(QCoro::waitFor(Apis::uploadImage(QByteArray("x"), QStringLiteral("type"))).isEmpty());
    Apis::setImageUploadTicketProvider(
        [](QString, QString) -> QCoro::Task<std::optional<Apis::ImageUploadTicket>> { co_return std::nullopt; });
    EXPECT_TRUE(QCoro::waitFor(Apis::uploadImage(QByteArray("x"), QStringLiteral("type"))).isEmpty());
}

TEST_F(ImageApisTest, DeleteReachesOnlyTheUsersOwnPictures)
{
    server.replyEnvelope(QStringLiteral("POST"), QStringLiteral("/users/qcloud_image_delete"), QStringLiteral("ok"));
    QStringList webDav;
    Apis::setWebDavDeleter([&](QStringList paths) -> QCoro::Task<> {
        webDav.append(paths);
        co_return;
    });
    for (const QString &reference :
         {QStringLiteral("https://bucket.example.com/77/type/other.webp"), QStringLiteral("/home/user/.ssh/id_rsa"),
          QStringLiteral("file:icons/a.png"), QString(), QStringLiteral("webdav://../../etc/passwd")})
        QCoro::waitFor(Apis::deleteImage(reference));
    QCoro::waitFor(Apis::deleteImage(std::nullopt));
    EXPECT_TRUE(server.requestsTo(QStringLiteral("/users/qcloud_image_delete")).isEmpty());
    EXPECT_TRUE(webDav.isEmpty());

    QCoro::waitFor(Apis::deleteImage(QStringLiteral("https://bucket.example.com/42/type/mine.webp")));
    QCoro::waitFor(Apis::deleteImage(QStringLiteral("webdav://pimo/icons/b.png")));
    const QList<FakeRequest> posted = server.requestsTo(QStringLiteral("/users/qcloud_image_delete"));
    ASSERT_EQ(posted.size(), 1);
    EXPECT_EQ(nlohmann::json::parse(posted.first().body.toStdString())["url"],
              "https://bucket.example.com/42/type/mine.webp");
    EXPECT_EQ(webDav, QStringList {QStringLiteral("pimo/icons/b.png")});

    signInForTest(0);
    QCoro::waitFor(Apis::deleteImage(QStringLiteral("https://bucket.example.com/42/type/mine.webp")));
    EXPECT_EQ(server.requestsTo(QStringLiteral("/users/qcloud_image_delete")).size(), 1) << "nobody signed in";
}

} // namespace
