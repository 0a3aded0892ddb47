/*
 * Shares bills through ExportController against a fake server and reads back what was uploaded,
 * asked, shared and deleted. A share filters the selection, requests upload credentials, puts the
 * zipped package where the answer says, and hands a text with the page link to the share service.
 * The fixture replaces the share service and the confirm dialog with lambdas that record their
 * input and answer from its fields, so a test steers the next run by changing those fields. Two
 * plain test groups cover the share text and the reading of the credentials answer without any
 * server.
 */
#include "common/app_settings.h"
#include "common/confirm_dialog.h"
#include "common/app_locale.h"
#include "common/gzip_text.h"
#include "common/translation_service.h"
#include "core/db/sql_connection.h"
#include "common/errors.h"
#include "core/http/share_upload_answer.h"
#include "core/managers/bill_share_package.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/export_controller.h"
#include "core/managers/member_manager.h"
#include "core/managers/tag_manager.h"
#include "platform/key_value_store.h"
#include "support/await_task.h"
#include "support/share_book_service_test.h"

#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::ordered_json;

const QString kTokenPath = QStringLiteral("/users/qcloud_token_v1");
const QString kPackagePath = QStringLiteral("/7/share/package.txt");

// `shareStatus` and `confirm` are read when the lambdas run, so a change between two shares takes
// effect at once. `shared` and `asked` grow over the whole test.
class ShareBillsTest : public ShareBookServiceTest
{
protected:
    void SetUp() override
    {
        // The base runs first because `server`, used below, is inherited from it.
        ShareBookServiceTest::SetUp();
        QFile file(folder.filePath(QStringLiteral("app_settings.json")));
        if (file.open(QIODevice::WriteOnly))
            file.write(R"({"image_storage_site": "https://img.example.com"})");
        // Closing writes the buffered text out, so the reload below finds the whole file.
        file.close();
        qputenv("PIMO_APP_SETTINGS", file.fileName().toLocal8Bit());
        // The environment variable has to be set before this reload, which then takes the image
        // site that the deletion test expects in front of the package's path.
        AppSettings::instance().reload();
        // The overseas flag of an earlier upload is remembered between requests. A value left by
        // another test would add is_overseas to the first request, which has to go without it.
        KeyValueStore::instance().remove(QStringLiteral("key_upload_user_overseas_v1"));
        KeyValueStore::instance().remove(QStringLiteral("key_upload_user_overseas_manual_v1"));
        // A handler rather than a stored reply, because cos_host is filled in with the fake
        // server's own address. The upload then comes back to this server, at the cos_path that
        // equals kPackagePath.
        server.on(QStringLiteral("GET"), kTokenPath, [this](const FakeRequest &) {
            Json data = Json::parse(R"({"credentials":{"tmpSecretId":"id","tmpSecretKey":"key","sessionToken":"tok"},
                "bucket_info":{"bucket":"b","region":"r"},"cos_path":"/7/share/package.txt","is_overseas":true})");
            data["cos_host"] = server.baseUrl().toStdString();
            return FakeResponse {200, FakeServer::envelope(QStringLiteral("ok"), data)};
        });
        server.reply(QStringLiteral("PUT"), kPackagePath, FakeResponse {200, {}, "text/plain"});
        server.replyEnvelope(QStringLiteral("POST"), QStringLiteral("/users/qcloud_image_delete"), QStringLiteral("ok"));
        ExportController::BillShareServices services;
        services.nickname = [] { return std::optional<QString>(QStringLiteral("小明")); };
        services.avatar = [] { return std::optional<QString>(); };
        services.pageUrl = [](const QString &name) { return QStringLiteral("https://share.example/bills.html?resId=") + name; };
        // Keeps the request and answers with the status the test has set, so a dismissed share
        // needs no real dialog.
        services.share = [this](ShareRequest request) -> QCoro::Task<ShareResult> {
            shared.append(request);
            co_return ShareResult {shareStatus, false, true};
        };
        ExportController::instance().setBillShareServices(std::move(services));
        setConfirmDialogPresenter([this](const QString &title, const QString &message, const QString &okText,
                                         const QString &) -> QCoro::Task<std::optional<bool>> {
            // The three texts are joined with a bar, so one comparison covers title, message and
            // button. For the mixed selection below that is title|message|继续分享.
            asked.append(title + QLatin1Char('|') + message + QLatin1Char('|') + okText);
            co_return confirm;
        });

        // 4002 is a child of 4001, which has no bill of its own in these tests, and 4003 has an
        // icon of another form. The package has to bring in the parent and turn both icon forms
        // into full addresses.
        sql().execute(QStringLiteral("INSERT INTO bill_type (tid, name, income, icon) VALUES (4001, '餐饮', 2, 'canyin')"));
        sql().execute(QStringLiteral("INSERT INTO bill_type (tid, name, income, icon, fatherTid) VALUES (4002, '午餐', 2, 'wucan', 4001)"));
        sql().execute(QStringLiteral("INSERT INTO bill_type (tid, name, income, icon) VALUES (4003, '工资', 1, 'http:/salary.webp')"));
        m1 = sql().rawInsert(QStringLiteral("INSERT INTO member (name) VALUES ('阿甲')"));
        // This member has a second name in sName, and the package is expected to show that one, 乙,
        // instead of 阿乙.
        m2 = sql().rawInsert(QStringLiteral("INSERT INTO member (name, sName) VALUES ('阿乙', '乙')"));
        tag = sql().rawInsert(QStringLiteral("INSERT INTO tag (type, name, sort) VALUES (1, '聚餐', 2)"));
        // The rows above were written by plain SQL, past the managers, so the managers are loaded
        // after them.
        loadShareBookManagers();
    }
    void TearDown() override
    {
        // The presenter and the services are held by process-wide objects and their lambdas
        // capture this fixture, so they are dropped before it goes away.
        setConfirmDialogPresenter({});
        ExportController::instance().setBillShareServices({});
        // Unset before the reload, or the settings would be read once more from the temporary
        // file.
        qunsetenv("PIMO_APP_SETTINGS");
        AppSettings::instance().reload();
        ShareBookServiceTest::TearDown();
    }

    // Returns the new rid. The income codes used here are 1 for income, 2 for expense and 3 for
    // transfer. The day has no zone, so it counts as local time, the same way the expected package
    // computes it.
    qint64 bill(int income, qint64 tid, double amount, const QString &day, std::optional<QString> extra = std::nullopt)
    {
        const qint64 time = QDateTime::fromString(day, Qt::ISODate).toMSecsSinceEpoch();
        return sql().rawInsert(QStringLiteral("INSERT INTO bill_record (bid, tid, income, billTime, amount, remark) "
                                              "VALUES (1, ?, ?, ?, ?, ?)"),
                               {tid, income, time, amount, extra});
    }
    Json uploadedPackage() const
    {
        // The newest upload counts, so a test may share several times and look at the last one.
        // Without an upload the result is a null value.
        const QList<FakeRequest> puts = server.requestsTo(kPackagePath);
        if (puts.isEmpty())
            return Json();
        // With exceptions off, text that does not parse gives a discarded value, and the is_object
        // check of the test fails instead of a throw ending it.
        return Json::parse(unzipString(QString::fromUtf8(puts.last().body)).toStdString(), nullptr, false);
    }

    QTemporaryDir folder;
    QList<ShareRequest> shared;
    ShareStatus shareStatus = ShareStatus::success;
    std::optional<bool> confirm = true;
    QStringList asked;
    qint64 m1 = 0, m2 = 0, tag = 0;
};

} // namespace

// The package read back from the storage: categories (the parent before
// its child), the tags (a gone one null), the members the payer and the
// split name, the bills and the user; the upload's query; the share text.
TEST_F(ShareBillsTest, ThePackageIsStoredAndItsLinkShared)
{
    const qint64 lunch = bill(2, 4002, 12.5, QStringLiteral("2024-03-03T12:00:00"));
    // The tag list names one real tag and 9999, which has no row. The payer is also a member of
    // the split, so the package must list 阿甲 once.
    sql().execute(QStringLiteral("UPDATE bill_record SET tags = ?, payer = ?, members = ? WHERE rid = ?"),
                  {QStringLiteral("%1,9999").arg(tag), QString::number(m1),
                   QStringLiteral(R"({"calcType":1,"total":12.5,"members":[{"mid":%1,"amount":6.25,"portion":1},{"mid":%2,"amount":6.25,"portion":1}]})")
                       .arg(m1)
                       .arg(m2),
                   lunch});
    const qint64 salary = bill(1, 4003, 100, QStringLiteral("2024-03-28T09:00:00"));
    awaitTask(ExportController::instance().shareBills({lunch, salary}));

    const QList<FakeRequest> tokens = server.requestsTo(kTokenPath);
    ASSERT_EQ(tokens.size(), 1);
    const QUrlQuery query = tokens[0].query;
    EXPECT_EQ(query.queryItemValue(QStringLiteral("filename")).size(), 21);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("tag")), QStringLiteral("share"));
    // The announced size is that of the bytes sent, so it is measured after the text was zipped.
    EXPECT_EQ(query.queryItemValue(QStringLiteral("filesize")).toLongLong(), server.requestsTo(kPackagePath).value(0).body.size());
    // No answer has been seen yet, so there is no flag to pass on.
    EXPECT_FALSE(query.hasQueryItem(QStringLiteral("is_overseas")));
    EXPECT_EQ(server.requestsTo(kPackagePath).value(0).headers.value("content-type"), "text/plain");

    const Json package = uploadedPackage();
    ASSERT_TRUE(package.is_object());
    // The package as the share page reads it, keys in order.
    const QString golden = QStringLiteral(
        R"({"types":[{"tid":4003,"name":"工资","pTid":null,"useWord":false,"icon":"https://static.pimo.app/types/lineal//salary.webp"},)"
        R"({"tid":4001,"name":"餐饮","pTid":null,"useWord":false,"icon":"https://static.pimo.app/types/assets/lineal/canyin.webp"},)"
        R"({"tid":4002,"name":"午餐","pTid":4001,"useWord":false,"icon":"https://static.pimo.app/types/assets/lineal/wucan.webp"}],)"
        R"("tags":[{"name":"聚餐","sort":2},null],"members":[{"name":"阿甲","mid":%1},{"name":"乙","mid":%2}],)"
        R"("bills":[{"tid":4003,"income":1,"date":%3,"amount":100.0},)"
        R"({"tid":4002,"income":2,"date":%4,"amount":12.5,"tags":"%5,9999","members":"{\"calcType\":1,\"total\":12.5,)"
        R"(\"members\":[{\"mid\":%1,\"amount\":6.25,\"portion\":1.0},{\"mid\":%2,\"amount\":6.25,\"portion\":1.0}]}","payer":"%1"}],)"
        R"("user":{"uid":7,"nickname":"小明","avatar":null}})")
                               .arg(m1)
                               .arg(m2)
                               .arg(QDateTime::fromString(QStringLiteral("2024-03-28T09:00:00"), Qt::ISODate).toMSecsSinceEpoch())
                               .arg(QDateTime::fromString(QStringLiteral("2024-03-03T12:00:00"), Qt::ISODate).toMSecsSinceEpoch())
                               .arg(tag);
    // Both sides are dumped from parsed values, so spacing and number style in the literal do not
    // matter. Key order does, because ordered_json keeps it.
    EXPECT_EQ(package.dump(), Json::parse(golden.toStdString()).dump());

    ASSERT_EQ(shared.size(), 1);
    const QString name = query.queryItemValue(QStringLiteral("filename"));
    EXPECT_TRUE(shared[0].texts.value(0).endsWith(QStringLiteral("\nhttps://share.example/bills.html?resId=") + name));
    // The salary of 100 makes the income total nonzero, which is what brings this word into the
    // text.
    EXPECT_TRUE(shared[0].texts.value(0).contains(QStringLiteral("总收入")));
    EXPECT_EQ(shared[0].subject, QStringLiteral("小明分享的账单"));
    EXPECT_TRUE(toasts.messages.contains(QStringLiteral("已复制到剪贴板")));
    EXPECT_FALSE(toasts.shown);

    // The server's overseas flag goes with the next request; a dismissed
    // share deletes its package by its address in the user's folder.
    shareStatus = ShareStatus::dismissed;
    awaitTask(ExportController::instance().shareBills({lunch}));
    EXPECT_EQ(QUrlQuery(server.requestsTo(kTokenPath).last().query).queryItemValue(QStringLiteral("is_overseas")),
              QStringLiteral("true"));
    const QList<FakeRequest> deletions = server.requestsTo(QStringLiteral("/users/qcloud_image_delete"));
    ASSERT_EQ(deletions.size(), 1);
    // The second share got a file name of its own. The address to delete is the image site from
    // the settings, the user's folder and that name.
    const QString second = QUrlQuery(server.requestsTo(kTokenPath).last().query).queryItemValue(QStringLiteral("filename"));
    EXPECT_EQ(requestParams(deletions[0]).value("url", std::string()),
              (QStringLiteral("https://img.example.com/7/share/") + second).toStdString());
    EXPECT_TRUE(toasts.messages.contains(QStringLiteral("操作已取消")));
}

// Other kinds among the selection: asked once, left out on "继续分享";
// nothing left, and more than 1500, are refused before any upload.
TEST_F(ShareBillsTest, OnlyIncomeAndExpenseAreShared)
{
    const qint64 lunch = bill(2, 4002, 10, QStringLiteral("2024-03-03T12:00:00"));
    // A fee bill has the expense code, and what sets it apart is its category 505.
    const qint64 fee = bill(2, 505, 1, QStringLiteral("2024-03-03T12:00:00"));
    const qint64 transfer = bill(3, 0, 50, QStringLiteral("2024-03-04T12:00:00"));

    awaitTask(ExportController::instance().shareBills({lunch, fee}));
    EXPECT_TRUE(asked.isEmpty()) << "income and expense only: no question, the fee bill goes too";
    // The same fee bill counts here and is dropped below, where the transfer triggers the
    // question. The filter that follows the question is therefore narrower than the check that
    // asks it.
    EXPECT_EQ(uploadedPackage()["bills"].size(), 2U);

    awaitTask(ExportController::instance().shareBills({lunch, fee, transfer}));
    EXPECT_EQ(asked.value(0), QStringLiteral("温馨提醒|只支持分享支出和收入账单，其他账单会跳过，请悉知～|继续分享"));
    EXPECT_EQ(uploadedPackage()["bills"].size(), 1U) << "the transfer and the fee bill are left out";

    confirm = false;
    // Taken before the three refusals, so one comparison after them shows that none of them asked
    // for credentials.
    const qsizetype uploads = server.requestsTo(kTokenPath).size();
    awaitTask(ExportController::instance().shareBills({transfer}));
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("操作已取消"));
    confirm = true;
    // The question is answered with yes this time, but leaving out the transfer empties the
    // selection.
    awaitTask(ExportController::instance().shareBills({transfer}));
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("没有可分享的账单"));

    QList<qint64> many;
    // One bill above the limit. After removeLast() exactly 1500 are left, and these have to pass.
    for (int i = 0; i < 1501; ++i)
        many.append(bill(2, 4002, 1, QStringLiteral("2024-04-01T08:00:00")));
    awaitTask(ExportController::instance().shareBills(many));
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("分享账单不能超过1500笔"));
    EXPECT_EQ(server.requestsTo(kTokenPath).size(), uploads);
    many.removeLast();
    awaitTask(ExportController::instance().shareBills(many));
    EXPECT_EQ(server.requestsTo(kTokenPath).size(), uploads + 1);
    EXPECT_EQ(uploadedPackage()["bills"].size(), 1500U);
}

// The period of the share text by the bills' days, in Chinese and English,
// the totals only when not zero, and the bare address otherwise.
TEST(BillShareText, ThePeriodAndTotalsInTheUsersLanguage)
{
    // The days have no zone and are read as local time, so the expected dates hold wherever the
    // test runs.
    const auto at = [](const char *day) { return QDateTime::fromString(QString::fromLatin1(day), Qt::ISODate); };
    struct Case
    {
        const char *first;
        const char *last;
        QString language;
        QString period;
    };
    // Two times of one day give the day, two days of one month give the month, and days in
    // different months give both ends. The English rows repeat the first two forms; the third
    // needs a translated word and follows at the end.
    const QList<Case> cases {
        {"2024-03-03T08:00:00", "2024-03-03T20:00:00", QStringLiteral("zh_CN"), QStringLiteral("2024年3月3日")},
        {"2024-03-03T08:00:00", "2024-03-28T20:00:00", QStringLiteral("zh_CN"), QStringLiteral("2024年3月")},
        {"2024-03-03T08:00:00", "2024-04-02T20:00:00", QStringLiteral("zh_CN"), QStringLiteral("2024年3月3日至2024年4月2日")},
        {"2024-03-03T08:00:00", "2024-03-03T20:00:00", QStringLiteral("en_US"), QStringLiteral("Mar 3, 2024")},
        {"2024-03-03T08:00:00", "2024-03-28T20:00:00", QStringLiteral("en_US"), QStringLiteral("Mar 2024")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.period.toStdString());
        BillSharePackage package;
        package.earliest = at(c.first);
        package.latest = at(c.last);
        package.expense = 12.5;
        const QString text = billShareText(package, c.language, QStringLiteral("https://s/x"));
        // The words after the date stay Chinese even for en_US, because no translation is
        // installed yet; the language argument changes the date's form alone.
        EXPECT_TRUE(text.startsWith(c.period + QStringLiteral("，总支出"))) << text.toStdString();
        // The package has an expense of 12.5 and no income, so the income total is left out.
        EXPECT_FALSE(text.contains(QStringLiteral("总收入")));
        EXPECT_TRUE(text.endsWith(QStringLiteral("\nhttps://s/x")));
    }
    // With neither days nor totals there is no first line, and no line break before the address
    // either.
    EXPECT_EQ(billShareText(BillSharePackage {}, QStringLiteral("zh_CN"), QStringLiteral("https://s/x")), QStringLiteral("https://s/x"));

    // In English the two days are joined by the translation of "至".
    TranslationService::instance().installTranslations(AppLocale::fromLanguage(QStringLiteral("en_US")));
    // The translations are process-wide, so they are removed on leaving the test, also when a
    // check fails.
    const auto chinese = qScopeGuard([] { TranslationService::instance().uninstall(); });
    // No totals are set, so the line ends right after the period.
    BillSharePackage twoMonths;
    twoMonths.earliest = at("2024-03-03T08:00:00");
    twoMonths.latest = at("2024-04-02T20:00:00");
    EXPECT_EQ(billShareText(twoMonths, QStringLiteral("en_US"), QStringLiteral("https://s/x")),
              QStringLiteral("Mar 3, 2024 to Apr 2, 2024\nhttps://s/x"));
}

// The credentials answer of an upload: what it must hold, and an object
// path or host that would send the upload elsewhere.
TEST(ShareUploadAnswer, ReadsOnlyAPlainPathAndHost)
{
    // Builds an answer that is complete apart from the two values under test. The host is passed
    // as Json so that it can be null as well as text.
    const auto answer = [](const char *path, Json host) {
        Json data = Json::parse(R"({"credentials":{"tmpSecretId":"id","tmpSecretKey":"key","sessionToken":null},
            "bucket_info":{"bucket":"b","region":"r"},"is_overseas":true,"startTime":5})");
        data["cos_path"] = path;
        data["cos_host"] = std::move(host);
        return data;
    };
    const ShareUploadAnswer read = ShareUploadAnswer::read(answer("/7/share/x", "cos.example.com"));
    EXPECT_EQ(read.cosPath, QStringLiteral("/7/share/x"));
    EXPECT_EQ(read.cosHost, QStringLiteral("cos.example.com"));
    EXPECT_EQ(read.isOverseas, true);
    EXPECT_EQ(read.startTime, 5);
    // A null token is read as no token, not as an error; a null host is treated the same way
    // below.
    EXPECT_FALSE(read.sessionToken.has_value());
    EXPECT_FALSE(ShareUploadAnswer::read(answer("/a", nullptr)).cosHost.has_value());
    // The first two do not begin with a slash; the others hold a step to the parent folder, a
    // query and a backslash.
    for (const char *path : {"x/share", "@evil.example/x", "/a/../b", "/a?x=1", "/a\\b"})
        EXPECT_THROW(ShareUploadAnswer::read(answer(path, nullptr)), TypeError) << path;
    // A host may be a bare name, as in the accepted answer above. An address with a path, a user
    // part or a query is refused.
    for (const char *host : {"https://a.example/path", "https://u@a.example", "", "https://a.example?x"})
        EXPECT_THROW(ShareUploadAnswer::read(answer("/a", host)), TypeError) << host;
    Json noBucket = answer("/a", nullptr);
    // A missing block is refused as a whole, with the same error type as a wrong value.
    noBucket.erase("bucket_info");
    EXPECT_THROW(ShareUploadAnswer::read(noBucket), TypeError);
    EXPECT_THROW(ShareUploadAnswer::read(Json::array()), TypeError);
}
