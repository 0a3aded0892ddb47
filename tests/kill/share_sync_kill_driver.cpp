// One installation of the application, without its window, for
// scripts/share_sync_kill_test.sh: it signs in to the development server,
// makes or joins a shared book, records bills in it and syncs, through the
// same managers the application runs. Its folders come from the XDG
// variables and its server from PIMO_APP_SETTINGS, both set by the script.
//
//   share_sync_kill_driver signin <name>       signs in (an account is made on
//                                              the first sign-in)
//   share_sync_kill_driver create <name>       makes a shared book, prints its id
//   share_sync_kill_driver invite              prints an invitation code
//   share_sync_kill_driver join <code>         joins a book and pulls it
//   share_sync_kill_driver record <n> <tag>    records n split bills "<tag>-k"
//   share_sync_kill_driver churn <tag> <seed>  records a few bills and syncs, again
//                                              and again, until killed
//   share_sync_kill_driver sync                syncs until nothing is left to send
//   share_sync_kill_driver check               prints the shared bills as JSON
#include "kill_driver_main.h"

#include "common/errors.h"
#include "common/random_id.h"
#include "core/controllers/user_controller.h"
#include "core/db/beans/bill_members.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/http/apis.h"
#include "core/http/apis_book.h"
#include "core/managers/bill_controller.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"
#include "core/managers/member_manager.h"
#include "core/managers/share_book_manager.h"
#include "platform/credential_store.h"
#include "platform/key_value_store.h"
#include "platform/platform_registry.h"
#include "platform/standard_directories.h"

#include <QRandomGenerator>

#include <QCoro/QCoroTask>

#include <nlohmann/json.hpp>

#include <cstdio>

namespace {

using Json = nlohmann::ordered_json;

// Flushes after every line because the C library buffers stdout when it goes to a pipe or file,
// and a killed process would lose lines it had already printed.
void say(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

// Modes that need a book take the first one in the manager's list, so they expect an installation
// to hold a single shared book. An empty list gives none, which the callers turn into an error.
std::optional<BillBookBean> sharedBook()
{
    const QList<BillBookBean> books = BookManager::instance().shareBooks();
    if (books.isEmpty())
        return std::nullopt;
    return books.first();
}

QCoro::Task<int> signIn(QString name)
{
    // The password is derived from the name ("u1" gives "secret-of-u1"), so a later sign-in with
    // the same name sends the same one.
    const ResponseBean answer = co_await Apis::login(name, QStringLiteral("secret-of-") + name);
    if (!answer.isOk())
        throw StateError(QStringLiteral("sign-in refused: ") + answer.msg);
    co_await UserController::instance().onLoginSuccess(answer.data);
    // Each mode is its own process, so the stored tokens are awaited before the line is printed
    // and the program ends.
    co_await UserController::instance().waitForStoredTokens();
    say(QStringLiteral("signed in %1").arg(UserController::instance().uid()));
    co_return 0;
}

QCoro::Task<int> create(QString name)
{
    BillBookBean book;
    book.name = name;
    MemberBean me;
    me.name = name;
    if (!co_await ShareBookManager::instance().createOrUpdate(book, {me}))
        throw StateError(QStringLiteral("the book was not created"));
    // The id is taken from the managed list and not from the local `book`, which also checks that
    // the new book is listed.
    const std::optional<BillBookBean> made = sharedBook();
    if (!made)
        throw StateError(QStringLiteral("no shared book after the creation"));
    say(QStringLiteral("book %1").arg(made->sBid.value_or(QString())));
    co_return 0;
}

QCoro::Task<int> invite()
{
    const std::optional<BillBookBean> book = sharedBook();
    if (!book)
        throw StateError(QStringLiteral("no shared book"));
    const ResponseBean answer = co_await ApisBook::inviteCode(book->sBid.value_or(QString()), std::nullopt);
    // Json's value() throws on anything but an object, so the shape is checked first. An object
    // without "code" prints an empty line.
    if (!answer.isOk() || !answer.data.is_object())
        throw StateError(QStringLiteral("no invitation: ") + answer.msg);
    say(QString::fromStdString(answer.data.value("code", std::string())));
    co_return 0;
}

QCoro::Task<int> join(QString code)
{
    const ResponseBean answer = co_await ApisBook::joinWithCode(code);
    if (!answer.isOk())
        throw StateError(QStringLiteral("joining refused: ") + answer.msg);
    // An accepted code is not enough: the book has to show up in the local list after this sync,
    // or the mode fails.
    co_await ShareBookManager::instance().syncAll(true);
    if (!sharedBook())
        throw StateError(QStringLiteral("no shared book after joining"));
    say(QStringLiteral("joined"));
    co_return 0;
}

// A bill split between every member of the book, paid by the first.
void recordBills(int count, const QString &tag)
{
    // The book, its members and the category are looked up before the loop, so a missing one
    // throws before any bill is written.
    const std::optional<BillBookBean> book = sharedBook();
    if (!book)
        throw StateError(QStringLiteral("no shared book"));
    QList<MemberBean> members;
    for (const MemberBean &member : MemberManager::instance().members()) {
        // Members without a mid are passed over, since both the split and the payer refer to
        // members by it.
        if (member.sBid == book->sBid && member.mid)
            members.append(member);
    }
    std::optional<qint64> tid;
    for (const BillTypeBean &type : BillTypeManager::instance().types()) {
        if (type.sBid == book->sBid && type.income == BillKind::expense && type.tid) {
            tid = type.tid;
            break;
        }
    }
    if (!tid || members.isEmpty())
        throw StateError(QStringLiteral("the shared book has no expense category or no member"));
    for (int i = 0; i < count; ++i) {
        // The random part keeps remarks apart when several calls use the same tag, so a remark can
        // stand for one bill.
        const QString remark = QStringLiteral("%1-%2").arg(tag, randomId(8));
        BillBean bill;
        bill.bid = book->bid;
        bill.sBid = book->sBid;
        bill.tid = tid;
        bill.income = BillKind::expense;
        // Amounts restart at 12 in each call: a count of 3 gives 12, 13 and 14.
        bill.setAmount(12.0 + i, std::nullopt, false);
        bill.remark = remark;
        bill.billTime = QDateTime::currentDateTime();
        BillMembers split;
        split.calcType = 1;
        // Needs setAmount() to have run, as it dereferences the bill's amount. The total and the
        // members have to be in place before computeMemberAmount(), and the bill gets the split
        // only after that.
        split.total = *bill.amount;
        for (const MemberBean &member : members)
            split.members.append(BillMember {member.mid.value_or(0), std::nullopt, 0.0, 1.0, false});
        split.computeMemberAmount();
        bill.members = split;
        bill.payer = QString::number(members.first().mid.value_or(0));
        BillController::instance().createOrUpdateBill(bill);
        // Printed once createOrUpdateBill() has returned, so after a kill every "recorded" line
        // names a bill whose call had completed.
        say(QStringLiteral("recorded %1").arg(remark));
    }
}

// Counts only bills with an sBid, so unsynced bills outside shared books do not keep
// syncUntilSent() going. count(*) returns a row even when nothing matches, so first() has one to
// read.
qint64 unsentCount()
{
    return *DB::instance()
                .sql()
                .rawQuery(QStringLiteral("SELECT count(*) FROM bill_record WHERE unsync = 1 AND sBid IS NOT NULL"))
                .first()
                .at(0)
                .integer();
}

QCoro::Task<int> syncUntilSent()
{
    // Syncs at least once, even with nothing to send, and gives up after six rounds so bills that
    // stay unsent cannot loop forever. The result is 0 either way; the printed count tells whether
    // any are left.
    for (int round = 0; round < 6; ++round) {
        co_await ShareBookManager::instance().syncAll();
        if (unsentCount() == 0)
            break;
    }
    say(QStringLiteral("unsent %1").arg(unsentCount()));
    co_return 0;
}

// bounded(3) gives 0 to 2, so a round records 1 to 3 bills. The same seed repeats the same batch
// sizes, while the remarks stay random. The loop has no exit: a thrown error or a kill ends it,
// and a killed process skips the database close and the store save in runKillDriver().
QCoro::Task<int> churn(QString tag, quint32 seed)
{
    QRandomGenerator random(seed);
    for (int round = 0;; ++round) {
        recordBills(1 + int(random.bounded(3)), tag);
        co_await ShareBookManager::instance().syncAll();
        say(QStringLiteral("synced %1").arg(round));
    }
}

int check()
{
    Json bills = Json::array();
    // Read straight from the tables and not through the managers, so the report shows what is
    // stored. `split` tells whether the bill row holds members, `links` counts its rows in
    // bill_member_rel; comparing them shows a bill saved without its links.
    const QList<SqlRow> rows = DB::instance().sql().rawQuery(
        QStringLiteral("SELECT B.rid, B.sRid, B.remark, B.unsync, B.members IS NOT NULL AS split, "
                       "(SELECT count(*) FROM bill_member_rel AS L WHERE L.billId = B.rid) AS links "
                       "FROM bill_record AS B WHERE B.sBid IS NOT NULL ORDER BY B.rid"));
    for (const SqlRow &row : rows) {
        // Null columns become "" or 0, so every bill has the same five keys.
        bills.push_back(Json {{"sRid", row.optText(QStringLiteral("sRid")).value_or(QString()).toStdString()},
                              {"remark", row.optText(QStringLiteral("remark")).value_or(QString()).toStdString()},
                              {"unsync", row.optInteger(QStringLiteral("unsync")).value_or(0)},
                              {"split", row.optInteger(QStringLiteral("split")).value_or(0) != 0},
                              {"links", row.optInteger(QStringLiteral("links")).value_or(0)}});
    }
    const QString integrity
        = *DB::instance().sql().rawQuery(QStringLiteral("PRAGMA integrity_check")).first().at(0).text();
    say(QString::fromStdString(Json {{"integrity", integrity.toStdString()}, {"bills", bills}}.dump()));
    // SQLite answers "ok" when it finds no damage. Any other answer is still printed with the
    // bills, and the exit code becomes 1.
    return integrity == QStringLiteral("ok") ? 0 : 1;
}

QCoro::Task<int> run(QStringList arguments)
{
    // value() gives an empty text for a missing argument, so `record` without a count converts to
    // 0 bills and `churn` without a seed uses 0.
    const QString mode = arguments.value(1);
    PlatformRegistry &registry = PlatformRegistry::instance();
    // Every mode shares this setup: platform services first, then the device store and the
    // database, then the user and the merge managers the modes work with.
    registry.registerPlugin(std::make_shared<XdgStandardDirectories>());
    registry.registerPlugin(std::make_shared<FileCredentialStore>());
    DB::configureDesktopDatabasePath();
    KeyValueStore::instance().open(applicationFolderPath());
    DB::instance().ensureInitialized();
    co_await UserController::instance().load();
    co_await ShareBookManager::loadMergeManagers();
    if (mode == QStringLiteral("signin"))
        co_return co_await signIn(arguments.value(2));
    if (mode == QStringLiteral("create"))
        co_return co_await create(arguments.value(2));
    if (mode == QStringLiteral("invite"))
        co_return co_await invite();
    if (mode == QStringLiteral("join"))
        co_return co_await join(arguments.value(2));
    if (mode == QStringLiteral("record")) {
        recordBills(arguments.value(2).toInt(), arguments.value(3));
        co_return 0;
    }
    if (mode == QStringLiteral("churn"))
        co_return co_await churn(arguments.value(2), arguments.value(3).toUInt());
    if (mode == QStringLiteral("sync"))
        co_return co_await syncUntilSent();
    if (mode == QStringLiteral("check"))
        co_return check();
    // 2 keeps a mistyped mode apart from the 1 of a thrown error or a failed check.
    std::fprintf(stderr, "unknown mode\n");
    co_return 2;
}

} // namespace

int main(int argc, char **argv)
{
    // What run() returns becomes the exit code.
    return runKillDriver(argc, argv, run);
}
