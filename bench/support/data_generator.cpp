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
#include "core/db/daos/member_dao.h"
#include "core/db/daos/tag_dao.h"

#include <QStringList>

#include <cmath>
#include <random>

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
    for (int i = 0; i < shape_.accounts; ++i) {
        CashBean cash;
        cash.name = QStringLiteral("账户%1").arg(i + 1);
        cash.ctid = groups.at(i % groups.size());
        cash.amount = 1000.0 * (i + 1);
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

QList<BillBean> DataGenerator::makeBills(const Filled &dictionaries, AppDatabase &database) const
{
    QList<qint64> expenseTids;
    QList<qint64> incomeTids;
    for (const BillTypeBean &type : database.dao<BillTypeDao>().findAllBillType()) {
        if (!type.tid || type.del || *type.tid >= 495)
            continue;
        (type.income == 1 ? incomeTids : expenseTids).append(*type.tid);
    }

    std::mt19937 random(shape_.seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const auto pick = [&](const QList<qint64> &from) { return from.at(int(random() % quint32(from.size()))); };
    const qint64 end = 1735689600000; // the generated years end on 2025-01-01
    const qint64 span = qint64(shape_.years) * 365 * 24 * 3600 * 1000;

    QList<BillBean> bills;
    bills.reserve(shape_.bills);
    QList<int> expenses;
    for (int i = 0; i < shape_.bills; ++i) {
        BillBean bill;
        bill.bid = pick(dictionaries.bids);
        bill.cid = pick(dictionaries.cids);
        bill.billTime = QDateTime::fromMSecsSinceEpoch(end - qint64(unit(random) * double(span)));
        bill.createTime = bill.billTime;
        const double roll = unit(random);
        if (roll < shape_.refundShare && !expenses.isEmpty()) {
            const int origin = expenses.at(int(random() % quint32(expenses.size())));
            bill.income = BillKind::income;
            bill.tid = SystemTid::refund;
            bill.amount = centRound(*bills.at(origin).amount * 0.5);
            bill.extend2 = QString::number(origin);
        } else if (roll < shape_.refundShare + shape_.transferShare) {
            bill.income = BillKind::transfer;
            bill.tid = 497;
            bill.toCid = pick(dictionaries.cids);
            bill.amount = centRound(50.0 + unit(random) * 2000.0);
        } else if (roll < 0.85) {
            bill.income = BillKind::expense;
            bill.tid = pick(expenseTids);
            // Mostly small purchases, now and then a large one.
            bill.amount = centRound(std::exp(1.0 + unit(random) * 6.0));
            expenses.append(i);
        } else {
            bill.income = BillKind::income;
            bill.tid = pick(incomeTids);
            bill.amount = centRound(500.0 + unit(random) * 15000.0);
        }
        if (unit(random) < 0.3)
            bill.tags = QString::number(pick(dictionaries.tagIds));
        if (unit(random) < 0.1)
            bill.members = BillMembers::fromMember(pick(dictionaries.mids), *bill.amount);
        bill.remark = QStringLiteral("备注%1").arg(i % 97);
        bills.append(bill);
    }
    return bills;
}

DataGenerator::Filled DataGenerator::fill(AppDatabase &database) const
{
    Filled filled = fillDictionaries(database);
    QList<BillBean> bills = makeBills(filled, database);
    QList<std::pair<int, int>> refunds; // child index, origin index
    for (int i = 0; i < bills.size(); ++i) {
        if (bills.at(i).tid == SystemTid::refund) {
            refunds.append({i, bills.at(i).extend2->toInt()});
            bills[i].extend2.reset();
        }
    }
    filled.rids = database.dao<BillDao>().insertRecords(bills);

    // Link each refund to its origin both ways, in one batch.
    QMap<int, QStringList> childrenOf;
    QList<BillBean> changed;
    for (const auto &[child, origin] : refunds) {
        childrenOf[origin].append(QString::number(filled.rids.at(child)));
        BillBean refund = bills.at(child);
        refund.rid = filled.rids.at(child);
        refund.extend2 = QString::number(filled.rids.at(origin));
        changed.append(refund);
    }
    for (auto it = childrenOf.cbegin(); it != childrenOf.cend(); ++it) {
        BillBean origin = bills.at(it.key());
        origin.rid = filled.rids.at(it.key());
        origin.extend2 = it.value().join(QLatin1Char(','));
        changed.append(origin);
    }
    database.dao<BillDao>().updateRecords(changed);

    // The tag and member link rows the filters look through, as the bill
    // editor writes them beside each bill.
    SqlConnection &sql = database.database();
    sql.execute(QStringLiteral("INSERT INTO bill_tag_rel (billId, tagId) SELECT rid, CAST(tags AS INTEGER) FROM "
                               "bill_record WHERE tags IS NOT NULL"));
    sql.execute(QStringLiteral("INSERT INTO bill_member_rel (billId, memberId, amount) SELECT rid, "
                               "CAST(members AS INTEGER), amount FROM bill_record WHERE members IS NOT NULL"));
    return filled;
}
