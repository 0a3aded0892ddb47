/*
 * Fills a database with reproducible benchmark rows. The dictionaries go in first, because each
 * bill picks its book, account, tag and member from the ids those inserts return. One seeded
 * stream then draws the bills in order: makeBills hands them back unwritten, while fill writes
 * them in chunks and afterwards turns refund positions into row ids. Both rest on a bill's
 * position in the stream, which is also its index in the returned rids. The shopping rows are
 * separate and only need the rids of bills already written.
 */
#include "support/data_generator.h"

#include "core/db/app_database.h"
#include "core/db/sql_connection.h"
#include "core/db/beans/bill_book_bean.h"
#include "core/db/beans/cash_bean.h"
#include "core/db/beans/cash_group_bean.h"
#include "core/db/beans/member_bean.h"
#include "core/db/beans/tag_bean.h"
#include "core/db/daos/bill_book_dao.h"
#include "core/db/daos/bill_dao.h"
#include "core/db/daos/bill_type_dao.h"
#include "core/db/daos/cash_dao.h"
#include "core/db/daos/cash_group_dao.h"
#include "core/db/daos/common_group_dao.h"
#include "core/db/daos/member_dao.h"
#include "core/db/daos/shopping_bean_dao.h"
#include "core/db/daos/tag_dao.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

DataGenerator::DataGenerator(Shape shape)
    : shape_(shape)
{
}

DataGenerator::DataGenerator()
    : DataGenerator(Shape {})
{
}

DataGenerator::Filled DataGenerator::fillDictionaries(AppDatabase &database) const
{
    Filled filled;
    // A fixed instant instead of the clock, so that two runs write the same creation times.
    const QDateTime created = QDateTime::fromMSecsSinceEpoch(1600000000000);
    for (int i = 0; i < shape_.books; ++i) {
        BillBookBean book;
        book.name = QStringLiteral("账本%1").arg(i + 1);
        book.sort = i;
        book.createTime = created;
        filled.bids.append(database.dao<BillBookDao>().insertFn(book));
    }
    QList<qint64> groups;
    for (int i = 0; i < shape_.accountGroups; ++i) {
        CashGroupBean group;
        group.name = QStringLiteral("分组%1").arg(i + 1);
        group.sort = 100 + i;
        groups.append(database.dao<CashGroupDao>().insertFn(group));
    }
    // Accounts go round the groups in turn: the default 20 over 4 groups gives 5 each. At least
    // one group is needed here, since the group count is the divisor.
    for (int i = 0; i < shape_.accounts; ++i) {
        CashBean cash;
        cash.name = QStringLiteral("账户%1").arg(i + 1);
        cash.ctid = groups.at(i % groups.size());
        cash.amount = 1000.0 * (i + 1);
        // Every fifth account is a credit account, so indices 4, 9, 14 and 19 of the default 20;
        // only these get a limit.
        cash.isCredit = i % 5 == 4;
        cash.creditLimit = cash.isCredit ? std::optional<double>(20000.0) : std::nullopt;
        cash.sort = i;
        cash.createTime = created;
        filled.cids.append(database.dao<CashDao>().insertCash(cash));
    }
    QList<TagBean> tags;
    for (int i = 0; i < shape_.tags; ++i) {
        TagBean tag(QStringLiteral("标签%1").arg(i + 1));
        tag.sort = i;
        tags.append(tag);
    }
    filled.tagIds = database.dao<TagDao>().insertsFn(tags);
    QList<MemberBean> members;
    for (int i = 0; i < shape_.members; ++i) {
        MemberBean member;
        member.name = QStringLiteral("成员%1").arg(i + 1);
        member.sort = i;
        members.append(member);
    }
    filled.mids = database.dao<MemberDao>().insertsFn(members);
    return filled;
}

namespace {

// The generated years end on 2025-01-01.
constexpr qint64 kGeneratedEnd = 1735689600000;
// Bills are made and written this many at a time, so that a million of them
// never stand in memory at once.
constexpr int kChunk = 50000;

} // namespace

// Makes the bills one after another from one random stream: the same seed
// gives the same bills however many are taken at a time.
class DataGenerator::BillStream
{
public:
    // The shape and the dictionaries are held by reference and must outlive the stream. The span
    // is widened to 64 bits before multiplying, because five years are 157,680,000,000 ms, far
    // beyond an int.
    BillStream(const Shape &shape, const Filled &dictionaries, AppDatabase &database)
        : shape_(shape)
        , dictionaries_(dictionaries)
        , random_(shape.seed)
        , span_(qint64(shape.years) * 365 * 24 * 3600 * 1000)
    {
        // Deleted types and ids from 495 up stay out of the random choice; 497, which the
        // transfers below set themselves, is one of those. The order of the rows found here
        // decides which type a draw lands on.
        for (const BillTypeBean &type : database.dao<BillTypeDao>().findAllBillType()) {
            if (!type.tid || type.del || *type.tid >= 495)
                continue;
            (type.income == 1 ? incomeTids_ : expenseTids_).append(*type.tid);
        }
        amounts_.reserve(std::size_t(shape.bills));
    }

    // The next bill; a refund names its origin's position in extend2.
    BillBean next()
    {
        // Each call pushes exactly one amount, so the count so far is this bill's position.
        const int i = int(amounts_.size());
        BillBean bill;
        bill.bid = pick(dictionaries_.bids);
        bill.cid = pick(dictionaries_.cids);
        bill.billTime = QDateTime::fromMSecsSinceEpoch(kGeneratedEnd - qint64(unit(random_) * double(span_)));
        bill.createTime = bill.billTime;
        // One roll chooses the kind. With the default shares, below 0.02 is a refund, below 0.07 a
        // transfer, below 0.85 an expense and the rest income, about 2, 5, 78 and 15 percent. A
        // refund roll before the first expense falls through to the transfer branch, as there is
        // nothing to refund yet.
        const double roll = unit(random_);
        if (roll < shape_.refundShare && !expenses_.isEmpty()) {
            // Origins come from the expenses alone, so a refund is never refunded itself, but one
            // expense may be drawn several times. Each refund is half its origin's amount.
            const int origin = expenses_.at(int(random_() % quint32(expenses_.size())));
            bill.income = BillKind::income;
            bill.tid = SystemTid::refund;
            bill.amount = centRound(amounts_.at(std::size_t(origin)) * 0.5);
            bill.extend2 = QString::number(origin);
        } else if (roll < shape_.refundShare + shape_.transferShare) {
            bill.income = BillKind::transfer;
            bill.tid = 497;
            bill.toCid = pick(dictionaries_.cids);
            bill.amount = centRound(50.0 + unit(random_) * 2000.0);
        } else if (roll < 0.85) {
            bill.income = BillKind::expense;
            // The amount below runs from exp(1), about 2.72, to just under exp(7), about 1096.63.
            // A draw of 0.5 gives exp(4), about 54.60, so around half the expenses stay under
            // that.
            bill.tid = pick(expenseTids_);
            // Mostly small purchases, now and then a large one.
            bill.amount = centRound(std::exp(1.0 + unit(random_) * 6.0));
            expenses_.append(i);
        } else {
            bill.income = BillKind::income;
            bill.tid = pick(incomeTids_);
            bill.amount = centRound(500.0 + unit(random_) * 15000.0);
        }
        // Every draw advances the shared random stream, so adding, dropping or moving one changes
        // all the bills after it. A bill has at most one tag, which lets fill cast the column
        // straight to an id.
        if (unit(random_) < 0.3)
            bill.tags = QString::number(pick(dictionaries_.tagIds));
        if (unit(random_) < 0.1)
            bill.members = BillMembers::fromMember(pick(dictionaries_.mids), *bill.amount);
        bill.remark = QStringLiteral("备注%1").arg(i % 97);
        // Stored for every kind of bill, not just expenses, or positions and amounts would drift
        // apart.
        amounts_.push_back(*bill.amount);
        return bill;
    }

private:
    // The list must not be empty, as its size is the divisor.
    qint64 pick(const QList<qint64> &from) { return from.at(int(random_() % quint32(from.size()))); }

    const Shape &shape_;
    const Filled &dictionaries_;
    std::mt19937 random_;
    std::uniform_real_distribution<double> unit {0.0, 1.0};
    qint64 span_;
    QList<qint64> expenseTids_;
    QList<qint64> incomeTids_;
    // Positions of the expenses so far, the candidates for a refund's origin.
    QList<int> expenses_;
    // Amounts of all bills so far, indexed by position.
    std::vector<double> amounts_;
};

QList<BillBean> DataGenerator::makeBills(const Filled &dictionaries, AppDatabase &database) const
{
    BillStream stream(shape_, dictionaries, database);
    QList<BillBean> bills;
    bills.reserve(shape_.bills);
    for (int i = 0; i < shape_.bills; ++i)
        bills.append(stream.next());
    return bills;
}

DataGenerator::Filled DataGenerator::fill(AppDatabase &database) const
{
    Filled filled = fillDictionaries(database);
    BillStream stream(shape_, filled, database);
    QList<std::pair<int, int>> refunds; // child index, origin index
    filled.rids.reserve(shape_.bills);
    // The last chunk takes what is left: 120,000 bills are written as 50,000, 50,000 and 20,000.
    for (int done = 0; done < shape_.bills;) {
        QList<BillBean> chunk;
        const int size = std::min(kChunk, shape_.bills - done);
        chunk.reserve(size);
        for (int i = 0; i < size; ++i) {
            BillBean bill = stream.next();
            // The origin's rid may not be known until its chunk is written, so the position is set
            // aside and the column cleared before the insert.
            if (bill.tid == SystemTid::refund) {
                refunds.append({done + i, bill.extend2->toInt()});
                bill.extend2.reset();
            }
            chunk.append(std::move(bill));
        }
        // The linking below looks rids up by position, so they must be appended in the order the
        // bills were made.
        filled.rids.append(database.dao<BillDao>().insertRecords(chunk));
        done += size;
    }

    // Link each refund to its origin both ways, in one batch.
    QMap<int, QStringList> childrenOf;
    SqlConnection &sql = database.database();
    SqlBatch links = sql.batch();
    const QString setOrigin = QStringLiteral("UPDATE bill_record SET extend2 = ?1 WHERE rid = ?2");
    // If the refunds at positions 40 and 75 share the origin at 10, and each rid is its position
    // plus one, rows 41 and 76 get "11" and row 11 gets "41,76". An origin is never a refund, so
    // no row is written by both loops.
    for (const auto &[child, origin] : refunds) {
        childrenOf[origin].append(QString::number(filled.rids.at(child)));
        links.execute(setOrigin, {QString::number(filled.rids.at(origin)), filled.rids.at(child)});
    }
    for (auto it = childrenOf.cbegin(); it != childrenOf.cend(); ++it)
        links.execute(setOrigin, {it.value().join(QLatin1Char(',')), filled.rids.at(it.key())});
    links.commit();

    // The tag and member link rows the filters look through, as the bill
    // editor writes them beside each bill.
    sql.execute(QStringLiteral("INSERT INTO bill_tag_rel (billId, tagId) SELECT rid, CAST(tags AS INTEGER) FROM "
                               "bill_record WHERE tags IS NOT NULL"));
    // The single member is linked with the whole amount of the bill.
    sql.execute(QStringLiteral("INSERT INTO bill_member_rel (billId, memberId, amount) SELECT rid, "
                               "CAST(members AS INTEGER), amount FROM bill_record WHERE members IS NOT NULL"));
    return filled;
}

// Zero, a negative number or text that is not an integer counts as unset.
int benchBillCount()
{
    bool isNumber = false;
    const int count = qEnvironmentVariableIntValue("PIMO_BENCH_BILLS", &isNumber);
    return isNumber && count > 0 ? count : 100000;
}

void DataGenerator::fillShopping(AppDatabase &database, const QList<qint64> &rids, int lists, int entries)
{
    // A single transaction spares a commit for each row.
    database.database().transaction([&] {
        QList<qint64> listIds;
        for (int index = 0; index < lists; ++index) {
            CommonGroupBean group;
            group.type = 3;
            group.name = QStringLiteral("list %1").arg(index);
            group.sort = index;
            listIds.append(database.dao<CommonGroupDao>().insertFn(group));
        }
        for (int index = 0; index < entries; ++index) {
            ShoppingBean entry;
            entry.name = QStringLiteral("entry %1").arg(index);
            // With 3 lists, entry 7 goes to list 1. With no lists the divisor becomes 1 and
            // value() gives 0 instead of failing.
            entry.cmgid = listIds.value(index % std::max(lists, 1));
            entry.high = index % 4;
            entry.sort = index;
            entry.price = 1.5 + index % 40;
            entry.quantity = 1 + index % 3;
            // Entries 0, 4, 8 and so on are done, and the bills are reused from the start when
            // they run out: with 10 rids, entry 12 takes the one at index 2. Without bills every
            // entry stays open.
            if (index % 4 == 0 && !rids.isEmpty()) {
                entry.state = 1;
                entry.rid = rids.at(index % rids.size());
            }
            database.dao<ShoppingBeanDao>().insertFn(entry);
        }
    });
}
