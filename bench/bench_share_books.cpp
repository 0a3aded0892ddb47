// Moving 10,000 bills out of a shared book (200 categories, 20 members, 50
// tags, each bill split between two members with two tags) into a personal
// book, the service answering the deletion over HTTP on 127.0.0.1, beside
// the plain move of the same bills between two personal books; and the
// share package of 1,500 bills beside a plain loop of their share forms.
#include "support/bench_main.h"
#include "support/db_bench_data.h"
#include "support/share_book_bench.h"

#include "common/gzip_text.h"
#include "core/beans/others/s_bill_bean.h"
#include "core/beans/user_bean.h"
#include "core/controllers/user_controller.h"
#include "core/db/beans/bill_operations.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/http/http_controller.h"
#include "core/managers/bill_controller.h"
#include "core/managers/bill_share_package.h"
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

// The counts divide evenly: 10,000 bills over 200 categories give 50 bills per category. kShared
// has to stay at or below kMoved, or shareSelection could not fill its page.
constexpr int kMoved = 10'000;
constexpr int kTypes = 200;
constexpr int kMembers = 20;
constexpr int kTags = 50;
constexpr int kShared = 1'500;

// Local ids of the two personal books, 0 until seed() has inserted them.
qint64 g_personalBook = 0;
qint64 g_otherPersonalBook = 0;

// Sets up the database once per process, and each benchmark calls it first. The database is opened
// before the managers load, and the shared book is merged through processSBooks, so the lookups by
// server id in fillSharedBook depend on this having run.
void seed()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    openFreshBenchDatabase();
    loadShareBookManagersForBench();
    Json types = Json::array();
    // A brace list made up of pairs that start with a string becomes a JSON object, so this
    // appends one object per category.
    for (int i = 0; i < kTypes; ++i)
        types.push_back({{"s", QStringLiteral("t%1").arg(i).toStdString()}, {"n", QStringLiteral("分类%1").arg(i).toStdString()}, {"i", 2}});
    Json members = Json::array();
    for (int i = 0; i < kMembers; ++i)
        members.push_back({{"sMid", QStringLiteral("m%1").arg(i).toStdString()}, {"sName", QStringLiteral("成员%1").arg(i).toStdString()}});
    Json tags = Json::array();
    for (int i = 0; i < kTags; ++i)
        tags.push_back({{"sTagId", QStringLiteral("tg%1").arg(i).toStdString()}, {"name", QStringLiteral("标签%1").arg(i).toStdString()}});
    Json book = Json::object();
    book["id"] = "SB1";
    book["name"] = "合租";
    // The members travel as plain JSON text, while accounts, tags and categories are zipped first.
    book["members"] = members.dump();
    book["cashes"] = zipString(QStringLiteral(R"([{"sCid":"c1","name":"现金","amount":0.0}])")).toStdString();
    book["tags"] = zipString(QString::fromStdString(tags.dump())).toStdString();
    book["types"] = zipString(QString::fromStdString(types.dump())).toStdString();
    book["updated_at"] = 1700000000000;
    ShareBookManager::instance().processSBooks({SBook::fromJson(book)}, false);
    SqlConnection &sql = DB::instance().sql();
    // These rows are written straight to the table, past BookManager, hence the reload at the end.
    g_personalBook = sql.rawInsert(QStringLiteral("INSERT INTO bill_book (name) VALUES ('个人')"));
    g_otherPersonalBook = sql.rawInsert(QStringLiteral("INSERT INTO bill_book (name) VALUES ('另一个')"));
    BookManager::instance().reload();
}

// The shared book's bills again, as the sync leaves them.
void fillSharedBook(qint64 bid, bool shared)
{
    SqlConnection &sql = DB::instance().sql();
    // Bills store local ids, so the server ids from seed() are translated once here, before the
    // loop. The lookups are dereferenced unchecked, so seed() must have run.
    QList<qint64> tids, mids, tagIds;
    for (int i = 0; i < kTypes; ++i)
        tids.append(BillTypeManager::instance().typeOfSTid(QStringLiteral("t%1").arg(i))->tid.value_or(0));
    for (int i = 0; i < kMembers; ++i)
        mids.append(MemberManager::instance().memberWithSMid(QStringLiteral("m%1").arg(i))->mid.value_or(0));
    for (int i = 0; i < kTags; ++i)
        tagIds.append(TagManager::instance().tagOfSTagId(QStringLiteral("tg%1").arg(i))->tagId.value_or(0));
    const qint64 cid = CashManager::instance().cashOfSCid(QStringLiteral("c1"))->cid.value_or(0);
    SqlBatch batch = sql.batch();
    for (int n = 0; n < kMoved; ++n) {
        // Neighbouring indexes with wrap-around give two different members and two different tags
        // per bill. For n = 19 the members are m19 and m0; for n = 45 the tags are tg45 and tg2,
        // since 52 % 50 = 2.
        const qint64 a = mids.at(n % kMembers), b = mids.at((n + 1) % kMembers);
        const qint64 t1 = tagIds.at(n % kTags), t2 = tagIds.at((n + 7) % kTags);
        const QString split = QStringLiteral(R"({"calcType":1,"total":10,"members":[{"mid":%1,"amount":5,"portion":1},{"mid":%2,"amount":5,"portion":1}]})")
                                  .arg(a)
                                  .arg(b);
        // The fixed rid range from 5,000,000 lets clearMoved find the bills whichever book they
        // are in. Times step back one minute per bill, so the set spans just under seven days.
        // sBid is null for a personal book, while sRid is filled either way.
        batch.execute(QStringLiteral("INSERT INTO bill_record (rid, bid, tid, income, billTime, amount, sBid, sRid, members, "
                                     "tags, cid, creator) VALUES (?, ?, ?, 2, ?, 10, ?, ?, ?, ?, ?, ?)"),
                      {qint64(5'000'000 + n), bid, tids.at(n % kTypes), qint64(1700000000000LL - n * 60000LL),
                       shared ? SqlValue(QStringLiteral("SB1")) : SqlValue(), QStringLiteral("r%1").arg(n), split,
                       QStringLiteral("%1,%2").arg(t1).arg(t2), cid, a});
        // Repeats the split from the members column as rows: 5 + 5 matches the bill's amount of
        // 10, and the two have to agree.
        batch.execute(QStringLiteral("INSERT INTO bill_member_rel (billId, memberId, amount) VALUES (?, ?, 5), (?, ?, 5)"),
                      {qint64(5'000'000 + n), a, qint64(5'000'000 + n), b});
        batch.execute(QStringLiteral("INSERT OR IGNORE INTO bill_tag_rel (billId, tagId) VALUES (?, ?), (?, ?)"),
                      {qint64(5'000'000 + n), t1, qint64(5'000'000 + n), t2});
    }
    // All 10,000 bills and their links go in with this one commit.
    batch.commit();
}

// Deletes by id range, not by book, because the previous iteration has moved the bills to another
// book. Call it before fillSharedBook, which uses the same ids again.
void clearMoved()
{
    SqlConnection &sql = DB::instance().sql();
    sql.execute(QStringLiteral("DELETE FROM bill_member_rel WHERE billId >= 5000000"));
    sql.execute(QStringLiteral("DELETE FROM bill_tag_rel WHERE billId >= 5000000"));
    sql.execute(QStringLiteral("DELETE FROM bill_record WHERE rid >= 5000000"));
}

class DeleteService
{
public:
    // Gives the same success answer to whatever request arrives, so the move gets its confirmation
    // without any deletion behind it. Port 0 lets the system choose a free port, which then goes
    // into the HTTP controller's base address; the object must therefore live as long as requests
    // are made.
    DeleteService()
    {
        server_.setMissingHandler([](const QHttpServerRequest &, QHttpServerResponder &&responder) {
            responder.write(QByteArrayLiteral(R"({"state":"ok","msg":"","data":null})"), QByteArrayLiteral("application/json"));
        });
        const quint16 port = server_.listen(QHostAddress::LocalHost, 0);
        HttpController::instance().setBaseUrl(QStringLiteral("http://127.0.0.1:%1").arg(port));
    }

private:
    QHttpServer server_;
};


void BM_SharedBillsMovedToAPersonalBook(benchmark::State &state)
{
    seed();
    signInForBench();
    DeleteService service;
    const BillBookBean from = *BookManager::instance().bookOfSBid(QStringLiteral("SB1"));
    const BillBookBean to = BookManager::instance().bookOf(g_personalBook);
    for (auto _ : state) {
        // A move empties the source book, so it is refilled before each iteration with the clock
        // stopped.
        state.PauseTiming();
        clearMoved();
        fillSharedBook(from.bid.value_or(0), true);
        state.ResumeTiming();
        // waitFor spins an event loop until the coroutine finishes. That same loop lets the
        // in-process server answer; blocking the thread instead would leave the request
        // unanswered.
        benchmark::DoNotOptimize(QCoro::waitFor(ShareBookManager::instance().moveBookBills(from, to)));
    }
    state.counters["bills"] = kMoved;
}

void BM_PlainMoveOfTheSameBills(benchmark::State &state)
{
    seed();
    for (auto _ : state) {
        state.PauseTiming();
        clearMoved();
        // Same ids, splits and tags as in the shared run, but with a null sBid and a personal
        // source book.
        fillSharedBook(g_otherPersonalBook, false);
        state.ResumeTiming();
        BookManager::instance().moveBookBills(g_otherPersonalBook, g_personalBook);
    }
    state.counters["bills"] = kMoved;
}

// Clears first because the move benchmarks leave their bills in this same personal book. It then
// puts in all 10,000 and reads back the first page of 1,500, so the result does not depend on
// which benchmarks ran before.
QList<BillBean> shareSelection()
{
    clearMoved();
    fillSharedBook(g_personalBook, false);
    BillQuery query;
    query.where.bids = {g_personalBook};
    query.pageSize = kShared;
    query.offset = 0;
    return BillController::instance().queryBills(query);
}

void BM_SharePackageOf1500Bills(benchmark::State &state)
{
    seed();
    const QList<BillBean> bills = shareSelection();
    for (auto _ : state) {
        const BillSharePackage package = billSharePackage(bills, 7, QStringLiteral("我"), std::nullopt);
        // Dumping and zipping are timed too, as in the plain loop below, so the difference between
        // the two is the cost of building the package.
        benchmark::DoNotOptimize(zipString(QString::fromStdString(package.json.dump())));
    }
    // Reports the number of bills the query returned, not the number asked for.
    state.counters["bills"] = double(bills.size());
}

void BM_PlainShareFormsOf1500Bills(benchmark::State &state)
{
    seed();
    const QList<BillBean> bills = shareSelection();
    for (auto _ : state) {
        Json list = Json::array();
        for (const BillBean &bill : bills)
            list.push_back(BillOperations::toShareJson(bill));
        benchmark::DoNotOptimize(zipString(QString::fromStdString(list.dump())));
    }
    state.counters["bills"] = double(bills.size());
}

} // namespace

// The iteration count is fixed because the library would otherwise repeat until enough timed work
// had accumulated, with an untimed refill of 10,000 bills on each pass.
BENCHMARK(BM_SharedBillsMovedToAPersonalBook)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PlainMoveOfTheSameBills)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SharePackageOf1500Bills)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PlainShareFormsOf1500Bills)->Unit(benchmark::kMillisecond)->Iterations(5);

PIMO_BENCHMARK_MAIN();
