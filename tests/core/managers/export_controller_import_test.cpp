// Importing bill files through the spreadsheet-parsing service (the fake
// server) into a seeded database.
#include "core/managers/export_controller.h"

#include "common/errors.h"
#include "common/toast.h"
#include "core/beans/import_bill_bean.h"
#include "core/db/sql_connection.h"
#include "core/http/http_controller.h"
#include "core/managers/book_manager.h"
#include "core/managers/cash_manager.h"
#include "core/managers/member_manager.h"
#include "core/managers/tag_manager.h"
#include "support/await_task.h"
#include "support/fake_server.h"
#include "support/manager_test_support.h"
#include "support/recording_toasts.h"
#include "support/scoped_static_site.h"
#include "support/signed_in_user.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <limits>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace {

using Json = nlohmann::ordered_json;

// 2024-03-05 12:00 UTC.
constexpr qint64 kRowTime = 1709640000000;

Json row(const char *type, int income, double amount, Json extra = Json::object())
{
    Json bill {{"date", kRowTime}, {"type", type}, {"income", income}, {"amount", amount}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        bill[it.key()] = it.value();
    return bill;
}

BillBookBean book(qint64 bid, const char *name, std::optional<QString> sBid = std::nullopt)
{
    BillBookBean bean;
    bean.bid = bid;
    bean.name = QString::fromUtf8(name);
    bean.sBid = std::move(sBid);
    return bean;
}

// What the import showed, in order, as "title|message".
struct Shown
{
    QStringList lines;
    QList<QList<CashBean>> offeredCashes;
    int booksAsked = 0;
    int backs = 0;
};

class ExportControllerImportTest : public ManagerDatabaseTest
{
protected:
    void SetUp() override
    {
        ManagerDatabaseTest::SetUp();
        // The parser lies on a host of its own, which still gets the bearer.
        HttpController::instance().setBaseUrl(api.baseUrl() + QLatin1Char('/'));
        setToastPresenter(&toasts);
        signInForTest(9);
        sql().execute(QStringLiteral("INSERT INTO cash (cid, name, ctid, amount, isCredit, reckon) VALUES "
                                     "(40, '钱包', 1, 0, 0, 1), (41, '银行卡', 1, 0, 0, 1)"));
        sql().execute(QStringLiteral("INSERT INTO tag (tagId, type, name, father) VALUES (60, 1, 'trip', 0)"));
        sql().execute(QStringLiteral("INSERT INTO tag (tagId, type, name) VALUES (61, 2, '团建')"));
        sql().execute(QStringLiteral("INSERT INTO member (mid, name) VALUES (70, '小明'), (71, '小红'), (72, '小刚')"));
        awaitTask(CashManager::instance().reload());
        TagManager::instance().reload();
        MemberManager::instance().reload();
        BookManager::instance().setBookListForTest({book(1, "日常账本")});
        file = folder.filePath(QStringLiteral("账单2024.xlsx"));
        QFile bytes(file);
        ASSERT_TRUE(bytes.open(QIODevice::WriteOnly));
        bytes.write("PK\x03\x04 not read on the device");
    }
    void TearDown() override
    {
        ExportController::instance().clearHistory();
        setToastPresenter(nullptr);
        signInForTest(0);
        EXPECT_TRUE(releaseNetworkAfterTest(HttpController::instance().network()));
        ManagerDatabaseTest::TearDown();
    }

    // A presenter that answers as a user would: `source` in the source
    // sheet, `addCashes` of the offered accounts added, `bookChoice` in the
    // book chooser.
    BillImportPresenter presenter(std::optional<int> source = 1, qsizetype addCashes = -1,
                                  std::optional<qint64> bookChoice = std::nullopt)
    {
        BillImportPresenter answers;
        answers.chooseSource = [this, source](QString title, QStringList choices) -> QCoro::Task<std::optional<int>> {
            shown.lines.append(title + QLatin1Char('|') + choices.join(QLatin1Char('/')));
            co_return source;
        };
        answers.createCashes = [this, addCashes](QList<CashBean> cashes) -> QCoro::Task<> {
            shown.offeredCashes.append(cashes);
            const QList<CashBean> added = addCashes < 0 ? cashes : cashes.mid(0, addCashes);
            for (const CashBean &cash : added)
                sql().execute(QStringLiteral("INSERT INTO cash (name, ctid, amount, isCredit, reckon) VALUES (?1, "
                                             "?2, ?3, ?4, ?5)"),
                              {cash.name, cash.ctid, cash.amount, cash.isCredit ? 1 : 0, cash.reckon ? 1 : 0});
            co_return;
        };
        answers.chooseBook = [this, bookChoice]() -> QCoro::Task<std::optional<qint64>> {
            ++shown.booksAsked;
            co_return bookChoice;
        };
        answers.tip = [this](QString title, QString message) -> QCoro::Task<> {
            shown.lines.append(title + QLatin1Char('|') + message);
            co_return;
        };
        answers.failure = [this](QString title, QString message) -> QCoro::Task<> {
            shown.lines.append(QStringLiteral("failure ") + title + QLatin1Char('|') + message);
            co_return;
        };
        answers.back = [this] { ++shown.backs; };
        return answers;
    }

    void import(const Json &rows, BillImportPresenter answers)
    {
        server.serveExcelParse(rows);
        awaitTask(ExportController::instance().importFromFile(file, std::move(answers)));
    }

    static qint64 count(const QString &query) { return integers(query).value(0); }

    FakeServer api;
    FakeServer server;
    ScopedAppSetting parseHost {"excel_parse_host", server.baseUrl()};
    RecordingToasts toasts;
    QTemporaryDir folder;
    QString file;
    Shown shown;
};

} // namespace

TEST_F(ExportControllerImportTest, ImportsRowsWithTheirAccountsTypesTagsAndMembers)
{
    import(Json::array({
               row("进口", 2, 30,
                   {{"subtype", " 零件 "},
                    {"cash1", "钱包"},
                    {"remark", "=1+1"},
                    {"tags", "#trip,团建,#新"},
                    {"members", "小明,小红,小刚"},
                    { "photo",
                      "https://img.example.com/a.png" }}),
               row("薪水补贴", 1, 100,
                   {{"cash1", "信用卡"},
                    {"photo", "file:///etc/passwd"},
                    { "members",
                      "小王" }}),
               row("转账", 3, 50,
                   {{"cash1", "钱包"},
                    { "cash2",
                      "银行卡" }}),
           }),
           presenter());

    const QList<QMap<QString, QByteArray>> uploads = server.excelParseUploads();
    ASSERT_EQ(uploads.size(), 1);
    EXPECT_EQ(uploads[0].value(QStringLiteral("timezone")), QByteArray("Asia/Shanghai"));
    EXPECT_EQ(uploads[0].value(QStringLiteral("pt")), QByteArray("wechat"));
    EXPECT_EQ(uploads[0].value(QStringLiteral("file.name")), QStringLiteral("账单2024.xlsx").toUtf8());
    EXPECT_EQ(uploads[0].value(QStringLiteral("file")), QByteArray("PK\x03\x04 not read on the device"));
    EXPECT_EQ(uploads[0].value(QStringLiteral("device[uid]")), QByteArray("9"));
    EXPECT_EQ(server.requestsTo(QStringLiteral("/parse/excel_parse"))[0].headers.value("authorization").left(7),
              QByteArray("Bearer "));

    ASSERT_EQ(shown.offeredCashes.size(), 1);
    ASSERT_EQ(shown.offeredCashes[0].size(), 1);
    const CashBean &offered = shown.offeredCashes[0][0];
    EXPECT_EQ(offered.name, QStringLiteral("信用卡"));
    EXPECT_EQ(offered.ctid, 1);
    EXPECT_TRUE(offered.reckon);
    EXPECT_FALSE(offered.isCredit);
    EXPECT_EQ(offered.excludeBudget, std::optional(false));

    const QList<qint64> rids = integers(QStringLiteral("SELECT rid FROM bill_record ORDER BY rid"));
    ASSERT_EQ(rids.size(), 3);
    const qint64 food = rids[0];
    EXPECT_EQ(text(QStringLiteral("SELECT remark FROM bill_record WHERE rid = %1").arg(food)), QStringLiteral("=1+1"));
    EXPECT_EQ(text(QStringLiteral("SELECT photos FROM bill_record WHERE rid = %1").arg(food)),
              QStringLiteral("https://img.example.com/a.png"));
    EXPECT_EQ(text(QStringLiteral("SELECT photos FROM bill_record WHERE rid = %1").arg(rids[1])), std::nullopt);
    EXPECT_EQ(count(QStringLiteral("SELECT billTime FROM bill_record WHERE rid = %1").arg(food)), kRowTime);
    EXPECT_EQ(count(QStringLiteral("SELECT cid FROM bill_record WHERE rid = %1").arg(food)), 40);
    EXPECT_EQ(count(QStringLiteral("SELECT tid FROM bill_record WHERE rid = %1").arg(rids[2])), 497);
    EXPECT_EQ(count(QStringLiteral("SELECT toCid FROM bill_record WHERE rid = %1").arg(rids[2])), 41);
    EXPECT_EQ(text(QStringLiteral("SELECT name FROM bill_type WHERE tid = (SELECT tid FROM bill_record WHERE rid = "
                                  "%1)")
                       .arg(food)),
              QStringLiteral("零件"));
    // The tag group "团建" is no tag: a tag of that name is made, parent 0.
    const qint64 newTeam = count(QStringLiteral("SELECT tagId FROM tag WHERE name = '团建' AND father = 0"));
    const qint64 newTag = count(QStringLiteral("SELECT tagId FROM tag WHERE name = '新' AND father = 0"));
    EXPECT_GT(newTeam, 61);
    EXPECT_EQ(text(QStringLiteral("SELECT tags FROM bill_record WHERE rid = %1").arg(food)),
              QStringLiteral("60,%1,%2").arg(newTeam).arg(newTag));
    EXPECT_EQ(integers(QStringLiteral("SELECT tagId FROM bill_tag_rel WHERE billId = %1 ORDER BY rowid").arg(food)),
              (QList<qint64> {60, newTeam, newTag}));
    // Three members of one portion each share the 30.
    EXPECT_EQ(
        integers(QStringLiteral("SELECT memberId FROM bill_member_rel WHERE billId = %1 ORDER BY memberId").arg(food)),
        (QList<qint64> {70, 71, 72}));
    EXPECT_EQ(count(QStringLiteral("SELECT CAST(ROUND(SUM(amount)) AS INTEGER) FROM bill_member_rel WHERE billId = %1")
                        .arg(food)),
              30);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM bill_type WHERE name = '转账' AND tid <> 497")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM member WHERE name = '小王'")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM bill_member_rel WHERE billId = %1").arg(rids[1])), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT cid FROM bill_record WHERE rid = %1").arg(rids[1])),
              count(QStringLiteral("SELECT cid FROM cash WHERE name = '信用卡'")));

    const QList<ImportBean> history = ExportController::instance().importHistory().get();
    ASSERT_EQ(history.size(), 1);
    EXPECT_EQ(history[0].name, QStringLiteral("账单2024"));
    EXPECT_EQ(history[0].count, 3);
    EXPECT_EQ(history[0].rids, QStringLiteral("%1,%2,%3").arg(rids[0]).arg(rids[1]).arg(rids[2]));

    EXPECT_EQ(shown.backs, 1);
    ASSERT_EQ(shown.lines.size(), 2);
    EXPECT_EQ(shown.lines[0],
              QStringLiteral("文件从哪里导出的？|栗朵记账/微信/支付宝（仅支持App导出的文件）/其他记账App"));
    EXPECT_EQ(shown.lines[1],
              QStringLiteral("导入成功|已导入3条账单\n"
                             "已创建3个新分类（可通过分类管理可修改图标或名字）\n"
                             "已创建1个新账户（可通过资产管理修改图标等设置）\n"
                             "已创建1个新成员（可通过成员管理设置）\n"
                             "已创建2个新标签（可通过标签管理设置）"));
    EXPECT_FALSE(ExportController::instance().isImporting());
}

// Rows dropped on the way: transfers without two different accounts, rows
// of shared books (counted), and the book a row's text names.
TEST_F(ExportControllerImportTest, DropsAndSortsRowsByTheirBooksAndAccounts)
{
    BookManager::instance().setBookListForTest(
        {book(1, "日常账本"), book(2, "旅行"), book(3, "家庭", QStringLiteral("s-3"))});
    import(Json::array({
               row("转账", 3, 5,
                   {{"cash1", "钱包"},
                    { "cash2",
                      "钱包" }}),
               row("转账", 3, 5,
                   {{"cash1", "钱包"},
                    { "cash2",
                      "没有" }}),
               row("进口货", 2, 8,
                   {{ "book",
                      "我家庭的账" }}),
               row("进口货", 2, 9,
                   {{ "book",
                      " 2024 旅行账本 " }}),
           }),
           presenter(0, 0));

    EXPECT_EQ(integers(QStringLiteral("SELECT bid FROM bill_record")), (QList<qint64> {2}));
    EXPECT_EQ(shown.booksAsked, 0);
    ASSERT_FALSE(shown.lines.isEmpty());
    // The offered account was not added: no new account is reported.
    EXPECT_EQ(shown.lines.last(),
              QStringLiteral("导入成功|已导入1条账单\n跳过1条共享账本的账单导入\n"
                             "已创建1个新分类（可通过分类管理可修改图标或名字）"));
    EXPECT_EQ(server.excelParseUploads()[0].value(QStringLiteral("pt")), QByteArray("pimo"));
}

TEST_F(ExportControllerImportTest, OnlySharedRowsFailAndNoBookNamedAsksForOne)
{
    BookManager::instance().setBookListForTest({book(1, "日常账本"), book(3, "家庭", QStringLiteral("s-3"))});
    import(Json::array({row("餐饮", 2, 8, {{ "book", "家庭" }})}), presenter());
    EXPECT_EQ(shown.lines.last(), QStringLiteral("failure 导入失败|共享账本不支持导入账单"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM bill_record")), 0);

    shown = {};
    import(Json::array({row("餐饮", 2, 8), row("餐饮", 2, 9)}), presenter(1, -1, std::nullopt));
    EXPECT_EQ(shown.booksAsked, 1);
    EXPECT_EQ(integers(QStringLiteral("SELECT bid FROM bill_record")), (QList<qint64> {1, 1}));

    shown = {};
    BookManager::instance().setBookListForTest({book(1, "日常账本"), book(5, "旅行")});
    import(Json::array({row("餐饮", 2, 8)}), presenter(1, -1, 5));
    EXPECT_EQ(integers(QStringLiteral("SELECT bid FROM bill_record ORDER BY rid")), (QList<qint64> {1, 1, 5}));
    EXPECT_EQ(ExportController::instance().importHistory().get().size(), 2);
}

TEST_F(ExportControllerImportTest, FailuresShowTheirTipAndLeaveNothing)
{
    struct Case
    {
        const char *name;
        Json rows;
        std::optional<QString> failMessage;
        QString shown;
        QString toast;
    };
    const QList<Case> cases {
        {"empty answer", Json::array(), std::nullopt, QStringLiteral("failure 导入失败|没有可导入的账单"), {}},
        {"service time-out", Json::array(), QStringLiteral("parse timeout"),
         QStringLiteral("failure 导入失败|没有可导入的账单"), QStringLiteral("导入超时，可分表格导入或稍后重试")},
        {"service message", Json::array(), QStringLiteral("文件格式不对"),
         QStringLiteral("failure 导入失败|没有可导入的账单"), QStringLiteral("文件格式不对")},
        {"row without type",
         Json::array({Json {{"date", kRowTime}, {"income", 2}}}),
         std::nullopt,
         QStringLiteral("failure 导入出错|an imported bill has no type"),
         {}},
        {"amount as text",
         Json::array({row("餐饮", 2, 1, {{"amount", "12"}})}),
         std::nullopt,
         QStringLiteral("failure 导入出错|"),
         {}},
        {"only unnamed types",
         Json::array({row("", 2, 1)}),
         std::nullopt,
         QStringLiteral("failure 导入失败|没有可导入的账单"),
         {}},
    };
    for (const Case &failing : cases) {
        SCOPED_TRACE(failing.name);
        shown = {};
        toasts.messages.clear();
        server.serveExcelParse(failing.rows, failing.failMessage);
        awaitTask(ExportController::instance().importFromFile(file, presenter()));
        ASSERT_FALSE(shown.lines.isEmpty());
        EXPECT_EQ(shown.lines.last().left(failing.shown.size()), failing.shown);
        if (!failing.toast.isEmpty())
            EXPECT_TRUE(toasts.messages.contains(failing.toast))
                << toasts.messages.join(QLatin1Char(';')).toStdString();
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM bill_record")), 0);
        EXPECT_TRUE(ExportController::instance().importHistory().get().isEmpty());
        EXPECT_FALSE(ExportController::instance().isImporting());
    }
}

// A bill or a link that cannot be written takes the import's bills and
// their month sums with it, the import ends with its error, and no history
// entry names them.
TEST_F(ExportControllerImportTest, ABrokenWriteLeavesNoBills)
{
    // Enough bills for the batch to pause the month sums' trigger.
    // New names too: a tag, a member and categories that no bill would use.
    Json rows = Json::array({row("餐饮", 2, 8), row("餐饮", 2, 9, {{"members", "小明"}}),
                             row("新分类", 2, 4, {{"subtype", "新子类"}, {"tags", "#新标签"}, {"members", "新成员"}})});
    while (rows.size() < 40)
        rows.push_back(row("交通", 2, 1.5 * double(rows.size())));
    const qint64 types = count(QStringLiteral("SELECT COUNT(*) FROM bill_type"));
    const qint64 tags = count(QStringLiteral("SELECT COUNT(*) FROM tag"));
    const qint64 members = count(QStringLiteral("SELECT COUNT(*) FROM member"));
    for (const char *table : {"bill_member_rel", "bill_record", "bill_tag_rel"}) {
        SCOPED_TRACE(table);
        shown = {};
        sql().execute(QStringLiteral("CREATE TEMP TRIGGER broken BEFORE INSERT ON %1 BEGIN SELECT RAISE(ABORT, "
                                     "'broken write'); END")
                          .arg(QLatin1String(table)));
        import(rows, presenter());
        sql().execute(QStringLiteral("DROP TRIGGER temp.broken"));
        ASSERT_FALSE(shown.lines.isEmpty());
        EXPECT_TRUE(shown.lines.last().startsWith(QStringLiteral("failure 导入出错|")))
            << shown.lines.last().toStdString();
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM bill_record")), 0);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM bill_tag_rel")), 0);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM bill_month_sum")), 0);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM bill_month_sum_pause")), 0);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM bill_type")), types) << "no category left behind";
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tag")), tags) << "no tag left behind";
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM member")), members) << "no member left behind";
        for (const TagBean &tag : TagManager::instance().tags())
            EXPECT_NE(tag.name, QStringLiteral("新标签")) << "the cache forgot the rolled-back tag";
        EXPECT_TRUE(ExportController::instance().importHistory().get().isEmpty());
        EXPECT_FALSE(ExportController::instance().isImporting());
    }
}

TEST_F(ExportControllerImportTest, ADismissedSourceAndASecondCallDoNothing)
{
    server.serveExcelParse(Json::array({row("餐饮", 2, 8)}));
    awaitTask(ExportController::instance().importFromFile(file, presenter(std::nullopt)));
    EXPECT_EQ(shown.lines.last(), QStringLiteral("提示|操作已取消，请选择文件导出来源"));
    EXPECT_TRUE(server.excelParseUploads().isEmpty());
    EXPECT_FALSE(ExportController::instance().isImporting());

    // Without a navigation context no source is asked and none is sent.
    server.holdAnswers(QStringLiteral("POST"), QStringLiteral("/parse/excel_parse"), [](const FakeRequest &) {
        return FakeResponse {200, FakeServer::envelope(QStringLiteral("ok"), Json::array({row("餐饮", 2, 8)}))};
    });
    BillImportPresenter noContext = presenter();
    noContext.chooseSource = nullptr;
    QCoro::Task<> first = ExportController::instance().importFromFile(file, noContext);
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.heldCount() == 1; }, 30000));
    EXPECT_TRUE(ExportController::instance().isImporting());
    awaitTask(ExportController::instance().importFromFile(file, presenter()));
    server.releaseHeld();
    awaitTask(std::move(first));
    EXPECT_EQ(server.excelParseUploads().size(), 1);
    EXPECT_FALSE(server.excelParseUploads()[0].contains(QStringLiteral("pt")));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM bill_record")), 1);
    EXPECT_FALSE(ExportController::instance().isImporting());
}

TEST(ImportBillBeanTest, ReadsRowsStrictly)
{
    const ImportBillBean bean = ImportBillBean::fromJson(Json {{"date", kRowTime},
                                                               {"type", " 餐饮 "},
                                                               {"subtype", nullptr},
                                                               {"income", 2},
                                                               {"amount", nullptr},
                                                               {"book", " 日常 "},
                                                               {"members", "小明, 小红"},
                                                               {"tags", "#a#b,c"},
                                                               {"photo", "http:relative"}});
    EXPECT_EQ(bean.type, QStringLiteral("餐饮"));
    EXPECT_EQ(bean.subtype, std::nullopt);
    EXPECT_EQ(bean.amount, 0.0);
    EXPECT_EQ(bean.book, QStringLiteral("日常"));
    EXPECT_EQ(bean.members, (QStringList {QStringLiteral("小明"), QStringLiteral(" 小红")}));
    EXPECT_EQ(bean.tags, (QStringList {QStringLiteral("a#b"), QStringLiteral("c")}));
    EXPECT_EQ(bean.photo, std::nullopt);
    EXPECT_EQ(bean.date.toMSecsSinceEpoch(), kRowTime);

    for (const char *address : {"https://a.example/x.png", "http://a.example/y"})
        EXPECT_TRUE(ImportBillBean::isWebAddress(QString::fromLatin1(address))) << address;
    for (const char *address : {"file:///etc/passwd", "httpx://a/b", "https:///nohost", "https://a/x,file:/etc/p", ""})
        EXPECT_FALSE(ImportBillBean::isWebAddress(QString::fromLatin1(address))) << address;

    EXPECT_THROW(ImportBillBean::fromJson(Json {{"type", "a"}, {"income", 2}}), TypeError);
    EXPECT_THROW(ImportBillBean::fromJson(Json {{"date", 1.5}, {"type", "a"}, {"income", 2}}), TypeError);
    EXPECT_THROW(ImportBillBean::fromJson(Json {{"date", 1}, {"type", 3}, {"income", 2}}), TypeError);
    EXPECT_THROW(importBillsFromJson(Json::object()), TypeError);
    Json tooMany = Json::array();
    for (qsizetype index = 0; index <= kMaxImportRows; ++index)
        tooMany.push_back(nullptr);
    EXPECT_THROW(importBillsFromJson(tooMany), FormatError);
}

TEST_F(ExportControllerImportTest, RowsWhoseValuesNoPageCanShowAreRefusedByNumberAfterAQuestion)
{
    const qint64 year2100 = QDateTime(QDate(2100, 12, 31), QTime(23, 59)).toMSecsSinceEpoch();
    const qint64 year2101 = QDateTime(QDate(2101, 1, 1), QTime(0, 0)).toMSecsSinceEpoch();
    const qint64 year1970 = QDateTime(QDate(1970, 1, 1), QTime(0, 0)).toMSecsSinceEpoch();
    const struct
    {
        const char *remark;
        int income;
        double amount;
        qint64 date;
        const char *refusal; // none: stored
    } cases[] = {
        {"plain", 2, 12.5, kRowTime, nullptr},
        {"largest", 1, 1e15, kRowTime, nullptr},
        {"most negative", 2, -1e15, kRowTime, nullptr},
        {"too large", 2, 1e308, kRowTime, "金额无效"},
        {"too negative", 1, -1e308, kRowTime, "金额无效"},
        {"just over", 2, 1.0000001e15, kRowTime, "金额无效"},
        {"kind 0", 0, 5, kRowTime, "收支类型无效"},
        {"kind 99", 99, 5, kRowTime, "收支类型无效"},
        {"kind -1", -1, 5, kRowTime, "收支类型无效"},
        {"first shown instant", 2, 5, year1970, nullptr},
        {"last shown minute", 2, 5, year2100, nullptr},
        {"year 2101", 2, 5, year2101, "时间超出范围"},
        {"before 1970", 2, 5, year1970 - 1, "时间超出范围"},
        {"year 0", 2, 5, -62167219200000, "时间超出范围"},
        {"year 10000", 2, 5, 253402300800000, "时间超出范围"},
        {"the least integer", 2, 5, std::numeric_limits<qint64>::min(), "时间超出范围"},
    };
    Json rows = Json::array();
    for (const auto &one : cases) {
        Json bill = row("餐饮", one.income, one.amount, {{"remark", one.remark}});
        bill["date"] = one.date;
        rows.push_back(bill);
    }

    for (const bool agree : {false, true}) {
        SCOPED_TRACE(agree ? "imports the rest" : "declined");
        shown = {};
        QStringList asked;
        BillImportPresenter answers = presenter();
        answers.confirm = [&asked, agree](QString title, QString message) -> QCoro::Task<bool> {
            asked.append(title + QLatin1Char('|') + message);
            co_return agree;
        };
        import(rows, std::move(answers));
        ASSERT_EQ(asked.size(), 1) << "refused rows ask before anything is written";
        const QStringList lines = asked.first().split(QLatin1Char('\n'));
        qsizetype refused = 0;
        for (qsizetype index = 0; index < qsizetype(std::size(cases)); ++index) {
            if (!cases[index].refusal)
                continue;
            ++refused;
            const QString named
                = QStringLiteral("第%1条账单：%2").arg(index + 1).arg(QString::fromUtf8(cases[index].refusal));
            EXPECT_EQ(refused > 10 ? 0 : lines.count(named), refused > 10 ? 0 : 1) << named.toStdString();
        }
        EXPECT_EQ(lines.last(), QStringLiteral("是否导入其余%1条账单？").arg(qsizetype(std::size(cases)) - refused));

        QStringList stored;
        for (const SqlRow &one : sql().rawQuery(QStringLiteral("SELECT remark FROM bill_record ORDER BY rid")))
            stored.append(one.optText(QStringLiteral("remark")).value_or(QString()));
        QStringList expected;
        if (agree) {
            for (const auto &one : cases) {
                if (!one.refusal)
                    expected.append(QString::fromUtf8(one.remark));
            }
        }
        EXPECT_EQ(stored, expected);
        EXPECT_EQ(ExportController::instance().importHistory().get().size(), agree ? 1 : 0);
    }
}

TEST_F(ExportControllerImportTest, AFileOfOnlyRefusedRowsOrNoOneToAskIsRefusedWhole)
{
    import(Json::array({row("餐饮", 99, 5), row("餐饮", 2, 1e308)}), presenter());
    ASSERT_FALSE(shown.lines.isEmpty());
    EXPECT_EQ(shown.lines.last(), QStringLiteral("failure 导入失败|没有可导入的账单"));

    // Without a question to ask, refused rows refuse the file.
    shown = {};
    import(Json::array({row("餐饮", 2, 5), row("餐饮", 0, 5)}), presenter());
    ASSERT_FALSE(shown.lines.isEmpty());
    EXPECT_TRUE(
        shown.lines.last().startsWith(QStringLiteral("failure 导入失败|以下账单无法导入：\n第2条账单：收支类型无效")))
        << shown.lines.last().toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM bill_record")), 0);
}

// The history entry commits with the bills and reaches the history file
// after: a process killed in between leaves it in the database, where the
// next start (or the next import) finds it, once.
TEST_F(ExportControllerImportTest, AHistoryEntryLeftInTheDatabaseByAKillReachesTheHistoryOnce)
{
    import(Json::array({row("餐饮", 2, 8), row("交通", 2, 9)}), presenter());
    ASSERT_EQ(ExportController::instance().importHistory().get().size(), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM app_kv WHERE key = 'import_history_pending'")), 0)
        << "a saved history leaves nothing pending";
    const QString rids = ExportController::instance().importHistory().get().first().rids;
    EXPECT_EQ(rids.split(QLatin1Char(',')).size(), 2);

    // As a kill right after the commit leaves it: the entry in the database
    // only.
    ExportController::instance().clearHistory();
    sql().execute(QStringLiteral("INSERT INTO app_kv (key, value) VALUES ('import_history_pending', ?1)"),
                  {QStringLiteral(R"({"name":"账单2024","date":1709640000000,"count":2,"rids":"%1"})").arg(rids)});
    for (int start = 0; start < 2; ++start) {
        ExportController::instance().recoverPendingHistory();
        const QList<ImportBean> history = ExportController::instance().importHistory().get();
        ASSERT_EQ(history.size(), 1);
        EXPECT_EQ(history.first().rids, rids);
        EXPECT_EQ(history.first().count, 2);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM app_kv WHERE key = 'import_history_pending'")), 0);
    }
}
