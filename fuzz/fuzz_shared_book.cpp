// Messages of shared books: bills, books (with their packed lists), the
// compact bill types, the data of a sync-all answer (books first, then
// bills, as the sync reads them) and the book list; a sync answer and a book
// list are then merged into a database as the sync merges them. Every input
// starts from the same database: one shared book with its members, account,
// tags, categories and bills, on a memory file system where there is one.
// A merge that fails must leave every row as it was.
#include "fuzz_support.h"

#include "common/bounded_json.h"
#include "common/gzip_text.h"
#include "core/beans/others/s_bill_bean.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/managers/share_book_manager.h"
#include "platform/platform_registry.h"
#include "platform/standard_directories.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <memory>

namespace {

using Json = nlohmann::ordered_json;

// The book "SB1" as the service sends it, with two bills of it.
void mergeStartingBook()
{
    Json book = Json::object();
    book["id"] = "SB1";
    book["name"] = "合租";
    book["start_day"] = 1;
    book["members"] = R"([{"sMid":"m1","sName":"我","userId":7},{"sMid":"m2","sName":"室友","userId":8}])";
    book["cash_groups"] = zipString(QStringLiteral(R"([{"sCgid":"g1","name":"组"}])")).toStdString();
    book["cashes"] = zipString(QStringLiteral(R"([{"sCid":"c1","name":"现金","amount":0.0,"sCgid":"g1"}])")).toStdString();
    book["tags"] = zipString(QStringLiteral(R"([{"sTagId":"tg1","name":"聚餐"},{"sTagId":"tg2","name":"出行"}])")).toStdString();
    book["types"] = zipString(QStringLiteral(R"([{"s":"t1","n":"餐饮","i":2},{"s":"t2","f":"t1","n":"午餐","i":2}])")).toStdString();
    book["updated_at"] = 1700000000000;
    ShareBookManager::instance().processSBooks({SBook::fromJson(book)}, false);
    const Json bills = Json::parse(R"([
        {"id":"r1","book_id":"SB1","income":2,"amount":"12.5","type":"t1","date":1700000000,"cash":"c1",
         "member":"m1","payer":"m2","tags":"tg1,tg2","updated_at":1700000000001},
        {"id":"r2","book_id":"SB1","income":1,"amount":"30","type":"t2","date":1700000100,
         "member":"m1:10,m2:20","tags":"tg2","updated_at":1700000000002}])");
    QList<SBill> records;
    for (const Json &bill : bills)
        records.append(SBill::fromJson(bill));
    ShareBookManager::instance().processSBills(records);
}

// The database every input starts from, copied back before each one.
class MergeDatabase
{
public:
    MergeDatabase()
    {
        DB &db = DB::instance();
        DB::configureDesktopDatabasePath();
        removeDatabaseFile(db.dbPath());
        db.ensureInitialized();
        QCoro::waitFor(ShareBookManager::loadMergeManagers());
        mergeStartingBook();
        QCoreApplication::processEvents();
        snapshot_ = home_.filePath(QStringLiteral("start.db"));
        db.copyDatabaseTo(snapshot_);
    }

    bool usable() const { return home_.isValid() && QFile::exists(snapshot_); }

    // Back to the starting rows, with the managers reading them.
    void restore() const
    {
        DB &db = DB::instance();
        db.close();
        removeDatabaseFile(db.dbPath());
        QFile::copy(snapshot_, db.dbPath());
        QFile::setPermissions(db.dbPath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        db.ensureInitialized();
        QCoro::waitFor(ShareBookManager::loadMergeManagers());
    }

private:
    FuzzHome home_;
    QString snapshot_;
};

// Row counts of the tables a merge writes, to tell a failed merge that left
// something behind.
QList<qint64> rowCounts()
{
    QList<qint64> counts;
    for (const char *table : {"bill_record", "bill_book", "bill_type", "member", "cash", "cash_group", "tag",
                              "bill_tag_rel", "bill_member_rel"}) {
        const QList<SqlRow> rows
            = DB::instance().sql().rawQuery(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table)));
        const qint64 *value = rows.isEmpty() ? nullptr : rows.first().at(0).integer();
        counts.append(value ? *value : -1);
    }
    return counts;
}

// Runs one merge; an error it raises must have left every row in place.
// False after an error.
template<typename Merge> bool mergeOrLeaveUnchanged(Merge merge)
{
    const QList<qint64> before = rowCounts();
    bool merged = true;
    try {
        merge();
    } catch (const std::exception &) {
        if (rowCounts() != before)
            __builtin_trap();
        merged = false;
    }
    QCoreApplication::processEvents();
    return merged;
}

void merge(const Json &message)
{
    static const MergeDatabase database;
    if (!database.usable())
        return;
    std::optional<SyncAllAnswer> page;
    std::optional<QList<SBook>> list;
    refusedOrRead([&] { page = SyncAllAnswer::read(message); });
    refusedOrRead([&] { list = readBookList(message); });
    if (!page && !list)
        return;
    database.restore();
    ShareBookManager &manager = ShareBookManager::instance();
    if (page) {
        // As the sync does: the books first; a page whose books fail ends there.
        bool booksMerged = true;
        if (!page->books.empty())
            booksMerged = mergeOrLeaveUnchanged([&] {
                QList<SBook> books;
                for (const Json &book : page->books)
                    books.append(SBook::fromJson(book));
                manager.processSBooks(books, false);
            });
        if (booksMerged && !page->bills.empty())
            mergeOrLeaveUnchanged([&] {
                QList<SBill> bills;
                for (const Json &bill : page->bills)
                    bills.append(SBill::fromJson(bill));
                manager.processSBills(bills);
            });
    }
    if (list)
        mergeOrLeaveUnchanged([&] { manager.processSBooks(*list, true); });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    refusedOrRead([&] {
        const nlohmann::ordered_json message = BoundedJson::parseOrdered(textOf(data, size));
        refusedOrRead([&] { (void)SBill::fromJson(message).toJson(); });
        refusedOrRead([&] { (void)SBillType::formJson(message).toJson(); });
        refusedOrRead([&] {
            const SBook book = SBook::fromJson(message);
            (void)book.sMids();
            (void)book.billTypes();
        });
        refusedOrRead([&] {
            const SyncAllAnswer page = SyncAllAnswer::read(message);
            for (const nlohmann::ordered_json &book : page.books)
                (void)SBook::fromJson(book).billTypes();
            for (const nlohmann::ordered_json &bill : page.bills)
                (void)SBill::fromJson(bill).toJson();
        });
        refusedOrRead([&] {
            for (const SBook &book : readBookList(message))
                (void)book.sMids();
        });
        merge(message);
    });
    return 0;
}
