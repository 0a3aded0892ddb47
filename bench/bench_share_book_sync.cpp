// The shared-book synchronisation on a 100,000-bill database: 10,000
// received bills pulled by syncAll in five pages of 2,000 from a small
// in-process service over HTTP on 127.0.0.1, and the same pages applied
// without the requests (each page read from its JSON as the sync reads it,
// then matched, written with its tag links and committed as one batch),
// beside a plain batch insert of the same rows in the same run; and the
// push list of 2,000 marked bills (the query and each bill's server form).
#include "support/bench_main.h"
#include "support/db_bench_data.h"
#include "support/share_book_bench.h"

#include "common/gzip_text.h"
#include "core/beans/others/s_bill_bean.h"
#include "core/db/daos/bill_dao.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/beans/user_bean.h"
#include "core/controllers/user_controller.h"
#include "core/http/http_controller.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"
#include "core/managers/cash_manager.h"
#include "core/managers/kv_manager.h"
#include "core/managers/member_manager.h"
#include "core/managers/share_book_manager.h"
#include "core/managers/tag_manager.h"

#include <QCoro/QCoroTask>
#include <QHostAddress>
#include <QHttpServer>
#include <QHttpServerResponder>

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::ordered_json;

constexpr int kReceived = 10'000;
constexpr int kPage = 2'000;
constexpr int kMarked = 2'000;


// The 100,000 bills and one shared book with members, an account, tags and
// categories, merged as the service would send it.
void seed()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    openFreshBenchDatabase();
    insertBenchBills(100'000);
    loadShareBookManagersForBench();
    Json book = Json::object();
    book["id"] = "SB1";
    book["name"] = "合租";
    book["members"] = R"([{"sMid":"m1","sName":"我","userId":7},{"sMid":"m2","sName":"室友","userId":8}])";
    book["cashes"] = zipString(QStringLiteral(R"([{"sCid":"c1","name":"现金","amount":0.0}])")).toStdString();
    book["tags"] = zipString(QStringLiteral(R"([{"sTagId":"tg1","name":"聚餐"},{"sTagId":"tg2","name":"出行"}])")).toStdString();
    book["types"] = zipString(QStringLiteral(R"([{"s":"t1","n":"餐饮","i":2},{"s":"t2","f":"t1","n":"午餐","i":2}])")).toStdString();
    book["updated_at"] = 1700000000000;
    ShareBookManager::instance().processSBooks({SBook::fromJson(book)}, false);
}

// One page of received bills, new to this device.
Json page(int run, int index)
{
    Json bills = Json::array();
    for (int i = 0; i < kPage; ++i) {
        const int n = index * kPage + i;
        Json bill = Json::object();
        bill["id"] = QStringLiteral("r%1-%2").arg(run).arg(n).toStdString();
        bill["book_id"] = "SB1";
        bill["income"] = 2;
        bill["amount"] = QString::number(10 + n % 97).toStdString();
        bill["type"] = n % 2 ? "t1" : "t2";
        bill["cash"] = "c1";
        bill["tags"] = n % 3 ? "tg1" : "tg1,tg2";
        bill["member"] = n % 2 ? "m1" : "m2";
        bill["payer"] = "m1";
        bill["date"] = 1700000000 - n * 60;
        bill["updated_at"] = 1700000000000 + n;
        bills.push_back(std::move(bill));
    }
    return bills;
}

// The service side: every sync request gets the next prepared page, the
// last one empty.
class PageService
{
public:
    PageService()
    {
        server_.setMissingHandler([this](const QHttpServerRequest &request, QHttpServerResponder &&responder) {
            if (request.url().path() != QLatin1String("/book/book/sync_all/")) {
                responder.write(QByteArrayLiteral(R"({"state":"fail","msg":"","data":null})"),
                                QByteArrayLiteral("application/json"));
                return;
            }
            Json answer = Json::object();
            answer["state"] = "ok";
            answer["msg"] = "";
            answer["data"] = Json::object();
            answer["data"]["bills"] = next_ < pages_.size() ? pages_.at(next_) : Json::array();
            answer["data"]["books"] = Json::array();
            ++next_;
            responder.write(QByteArray::fromStdString(answer.dump()), QByteArrayLiteral("application/json"));
        });
        const quint16 port = server_.listen(QHostAddress::LocalHost, 0);
        HttpController::instance().setBaseUrl(QStringLiteral("http://127.0.0.1:%1").arg(port));
    }
    void serve(QList<Json> pages)
    {
        pages_ = std::move(pages);
        next_ = 0;
    }

private:
    QHttpServer server_;
    QList<Json> pages_;
    qsizetype next_ = 0;
};


// The five pages of one run, new to this device.
QList<Json> pagesOf(int run)
{
    QList<Json> pages;
    for (int index = 0; index < kReceived / kPage; ++index)
        pages.append(page(run, index));
    return pages;
}

void BM_SharedBillsPulledOverHttp(benchmark::State &state)
{
    seed();
    signInForBench();
    PageService service;
    int run = 1000;
    for (auto _ : state) {
        state.PauseTiming();
        service.serve(pagesOf(run));
        ++run;
        state.ResumeTiming();
        QCoro::waitFor(ShareBookManager::instance().syncAll());
    }
    // What the last run left here: all of its bills.
    const QList<SqlRow> applied = DB::instance().sql().rawQuery(
        QStringLiteral("SELECT COUNT(*) AS n FROM bill_record WHERE sRid LIKE ?"), {QStringLiteral("r%1-%").arg(run - 1)});
    state.counters["bills"] = double(applied.first().integer(QStringLiteral("n")));
}

void BM_SharedBillsPulled(benchmark::State &state)
{
    seed();
    int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QList<Json> pages = pagesOf(run);
        ++run;
        state.ResumeTiming();
        for (const Json &bills : pages) {
            QList<SBill> records;
            for (const Json &bill : bills)
                records.append(SBill::fromJson(bill));
            ShareBookManager::instance().processSBills(records);
        }
    }
    state.counters["bills"] = kReceived;
}

// The same rows written by a plain batch insert, page by page.
void BM_SameRowsPlainInsert(benchmark::State &state)
{
    seed();
    const qint64 bid = BookManager::instance().bookOfSBid(QStringLiteral("SB1"))->bid.value_or(0);
    int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QList<QList<BillBean>> pages;
        for (int index = 0; index < kReceived / kPage; ++index) {
            QList<BillBean> rows;
            for (int i = 0; i < kPage; ++i) {
                const int n = index * kPage + i;
                BillBean bill;
                bill.bid = bid;
                bill.tid = 1001 + n % 2;
                bill.income = 2;
                bill.amount = 10 + n % 97;
                bill.sBid = QStringLiteral("SB1");
                bill.sRid = QStringLiteral("p%1-%2").arg(run).arg(n);
                bill.billTime = QDateTime::fromMSecsSinceEpoch((1700000000LL - n * 60) * 1000);
                rows.append(bill);
            }
            pages.append(rows);
        }
        ++run;
        state.ResumeTiming();
        for (const QList<BillBean> &rows : pages) {
            SqlBatch batch = DB::instance().sql().batch();
            for (const BillBean &bill : rows)
                batch.insert(QStringLiteral("bill_record"), BillDao::toRow(bill));
            batch.commit();
        }
    }
    state.counters["bills"] = kReceived;
}

// The push list: the marked bills read and each turned into its server form.
void BM_PushListOfMarkedBills(benchmark::State &state)
{
    seed();
    QList<SBill> received;
    for (const Json &bill : page(-1, 0))
        received.append(SBill::fromJson(bill));
    ShareBookManager::instance().processSBills(received);
    DB::instance().sql().execute(
        QStringLiteral("UPDATE bill_record SET unsync = 1 WHERE rid IN (SELECT rid FROM bill_record WHERE sBid = 'SB1' "
                       "LIMIT ?)"),
        {kMarked});
    qsizetype pushed = 0;
    for (auto _ : state) {
        const Json list = ShareBookManager::instance().pushList();
        pushed = qsizetype(list.size());
        benchmark::DoNotOptimize(list.dump());
    }
    state.counters["bills"] = double(pushed);
}

} // namespace

BENCHMARK(BM_SharedBillsPulledOverHttp)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SharedBillsPulled)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SameRowsPlainInsert)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PushListOfMarkedBills)->Unit(benchmark::kMillisecond)->Iterations(5);

PIMO_BENCHMARK_MAIN();
