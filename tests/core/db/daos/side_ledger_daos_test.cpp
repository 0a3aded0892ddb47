// The side-ledger DAOs against a real database of the current schema: every
// statement runs, and the watched forms run again on their table.
#include "support/dao_test_support.h"
#include "support/test_environment.h"

#include "common/errors.h"
#include "core/db/app_database.h"
#include "core/db/beans/record_equality.h"
#include "core/db/daos/app_kv_dao.h"
#include "core/db/daos/asset_bean_dao.h"
#include "core/db/daos/asset_log_dao.h"
#include "core/db/daos/budget_dao.h"
#include "core/db/daos/installment_dao.h"
#include "core/db/daos/invoice_dao.h"
#include "core/db/daos/loan_dao.h"
#include "core/db/daos/recycle_bill_dao.h"
#include "core/db/daos/saving_bank_dao.h"
#include "core/db/daos/shopping_bean_dao.h"
#include "core/db/daos/target_day_dao.h"
#include "core/db/daos/template_bill_dao.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"

#include <functional>

#include <gtest/gtest.h>

namespace {

// Hands out a DAO by its type. exec goes straight to the connection and signals nothing, so after
// it a test either writes through the DAO, which makes open streams run again, or starts a new
// stream.
class SideLedgerDaoTest : public AnnouncingDatabaseTest
{
protected:
    template<class D> D &dao() { return database().dao<D>(); }
    void exec(const QString &sql) { DB::instance().sql().rawQuery(sql); }
};

// An unset del stands for a live asset. sort may be left unset too, so that lists with unsorted
// rows can be tried.
AssetBean asset(qint64 type, std::optional<qint64> sort, std::optional<qint64> del = std::nullopt)
{
    AssetBean item;
    item.type = type;
    item.name = QStringLiteral("item");
    item.sort = sort;
    item.del = del;
    return item;
}

} // namespace

TEST_F(SideLedgerDaoTest, AppKeyValues)
{
    AppKVDao &kv = dao<AppKVDao>();
    auto key = Emissions(kv.kvStream(QStringLiteral("Theme")));
    auto all = Emissions(kv.allStream());
    EXPECT_FALSE(key.latest());
    kv.insertFn({QStringLiteral("Theme"), QStringLiteral("dark")});
    // The key is unique, so a second insert of the same one fails and does not overwrite the
    // value; changing it is the job of updateFn.
    EXPECT_THROW(kv.insertFn({QStringLiteral("Theme"), QStringLiteral("x")}), SqlError);
    // Keys differ by case: this is a second entry next to Theme, and it may have no value at all.
    // The watcher of Theme must still show dark.
    kv.insertFn({QStringLiteral("theme"), std::nullopt});
    drainEvents();
    EXPECT_EQ(key.latest(), AppKVBean({QStringLiteral("Theme"), QStringLiteral("dark")}));
    EXPECT_EQ(all.latest().size(), 2);
    kv.updateFn({QStringLiteral("Theme"), QStringLiteral("light")});
    EXPECT_EQ(kv.all().size(), 2);
    // The value given here is not the stored one, which is light by now. The delete goes by the
    // key alone.
    kv.deleteFn({QStringLiteral("Theme"), {}});
    drainEvents();
    EXPECT_FALSE(key.latest());
}

TEST_F(SideLedgerDaoTest, TemplateBills)
{
    TemplateBillDao &templates = dao<TemplateBillDao>();
    auto all = Emissions(templates.all());
    TemplateBillBean first;
    first.name = QStringLiteral("早餐");
    first.bill.amount = 12.5;
    first.bill.tid = 1;
    first.sort = 1;
    first.immediately = true;
    first.tbid = templates.insertFn(first);
    TemplateBillBean second = first;
    // The copy still names the first template, so its id is cleared to get a row of its own. With
    // sort 0 against 1 the second template comes first in the list.
    second.tbid.reset();
    second.sort = 0;
    second.immediately = false;
    second.tbid = templates.insertFn(second);
    drainEvents();
    ASSERT_EQ(idsOf(all.latest(), &TemplateBillBean::tbid), QList<qint64>({*second.tbid, *first.tbid}));
    EXPECT_EQ(all.latest().last().bill, first.bill);
    EXPECT_TRUE(all.latest().last().immediately);

    // A flag of 5 has to read as true, like any number other than 0. The update of the other
    // template below is what makes the open stream read the changed row.
    exec(QStringLiteral("UPDATE template_bill SET immediately = 5 WHERE tbid = %1").arg(*first.tbid));
    templates.updateFn(second);
    drainEvents();
    EXPECT_TRUE(all.latest().last().immediately);
    first.sort = 0;
    second.sort = 1;
    announced();
    templates.updatesFn({first, second});
    // Two rows are written, but the table is announced once. The swapped sorts, 0 and 1, turn the
    // order of the list round.
    EXPECT_EQ(announced(), QStringList({QStringLiteral("template_bill")}));
    EXPECT_EQ(idsOf(all.latest(), &TemplateBillBean::tbid), QList<qint64>({*first.tbid, *second.tbid}));

    templates.deleteFn(second);
    drainEvents();
    EXPECT_EQ(all.latest().size(), 1);

    // Equal sorts keep the order of their ids.
    TemplateBillBean third = first;
    third.tbid.reset();
    // first also has sort 0 by now, so the order between the two rests on their ids, and the older
    // template stays in front.
    third.sort = 0;
    third.tbid = templates.insertFn(third);
    drainEvents();
    EXPECT_EQ(idsOf(all.latest(), &TemplateBillBean::tbid), QList<qint64>({*first.tbid, *third.tbid}));

    // A template that cannot be read (a restored backup of another version,
    // a bill nested past the reader's bound) is left out; the others stay.
    exec(QStringLiteral("UPDATE template_bill SET bill = '[1]' WHERE tbid = %1").arg(*first.tbid));
    // A new stream is needed, as the raw update above did not wake the open one. The text is valid
    // JSON, but a list where an object is wanted, so that template drops out.
    auto readable = Emissions(templates.all());
    drainEvents();
    EXPECT_EQ(idsOf(readable.latest(), &TemplateBillBean::tbid), QList<qint64>({*third.tbid}));
    // Builds an object inside an object 300 times over, with a 1 at the core. It is well-formed
    // JSON, so it is the depth that keeps the template from being read.
    const QString deep = QString(QStringLiteral("{\"a\":")).repeated(300) + QStringLiteral("1")
        + QString(QLatin1Char('}')).repeated(300);
    exec(QStringLiteral("UPDATE template_bill SET bill = '%1' WHERE tbid = %2").arg(deep).arg(*third.tbid));
    auto none = Emissions(templates.all());
    drainEvents();
    // With both templates unreadable the stream still emits, and what it emits is an empty list.
    EXPECT_TRUE(none.latest().isEmpty());
}

TEST_F(SideLedgerDaoTest, AssetsByKindAndArchive)
{
    AssetBeanDao &assets = dao<AssetBeanDao>();
    AssetBean phone = asset(2, 2);
    phone.date = QDateTime(QDate(2024, 5, 1), QTime(9, 0));
    phone.extra = QStringLiteral(R"({"unit":"台"})");
    phone.aid = assets.insertFn(phone);
    AssetBean book = asset(8, 1);
    book.aid = assets.insertFn(book);
    AssetBean gold = asset(1, std::nullopt);
    gold.aid = assets.insertFn(gold);

    auto live = Emissions(assets.availableAssetsOfType(2));
    auto archived = Emissions(assets.archivedassetsOfType(2));
    // Kind 8 is named twice, but the book may appear once. The book has sort 1 and the phone sort
    // 2, which gives the order checked below.
    auto kinds = Emissions(assets.allAssetsOfTypes({8, 2, 8}));
    auto archivedKinds = Emissions(assets.archivedAssetsOfTypes({2, 8}));
    auto all = Emissions(assets.assetsOfType(2));
    auto one = Emissions(assets.streamOf(*phone.aid));
    EXPECT_EQ(idsOf(kinds.latest(), &AssetBean::aid), QList<qint64>({*book.aid, *phone.aid}));
    EXPECT_EQ(one.latest()->date, phone.date);
    EXPECT_EQ(one.latest()->extra, phone.extra);

    // For assets any set del means archived, even 0; live is an unset del. The phone therefore
    // leaves the live list and joins the archive, while the lists that take both keep it.
    phone.del = 0;
    assets.updateFn(phone);
    drainEvents();
    EXPECT_TRUE(live.latest().isEmpty());
    EXPECT_EQ(archived.latest().size(), 1);
    EXPECT_EQ(archivedKinds.latest().size(), 1);
    EXPECT_EQ(kinds.latest().size(), 2);
    EXPECT_EQ(all.latest().size(), 1);

    announced();
    assets.updatesFn({});
    EXPECT_EQ(announced(), QStringList());
    book.sort = 9;
    assets.updatesFn({book, phone});
    EXPECT_EQ(announced(), QStringList({QStringLiteral("assets")}));
    // book already has its id, and inserting it again must fail on the taken key.
    EXPECT_THROW(assets.insertFn(book), SqlError);

    assets.deleteFn(phone);
    drainEvents();
    EXPECT_FALSE(one.latest());
    // The gold asset has no sort and no del, and a list of its own kind. The writes to the other
    // kinds leave it in place.
    EXPECT_EQ(Emissions(assets.availableAssetsOfType(1)).latest().size(), 1);
}

TEST_F(SideLedgerDaoTest, AssetLogs)
{
    AssetLogDao &logs = dao<AssetLogDao>();
    AssetLog stock;
    // No asset with this id is inserted first: a log can be stored and read by the id it names
    // without a matching asset row.
    stock.aid = 3;
    stock.type = 1;
    stock.cost = true;
    stock.alid = logs.insertFn(stock);
    AssetLog use;
    use.aid = 3;
    use.type = 2;
    use.alid = logs.insertFn(use);

    auto ofItem = Emissions(logs.logsOf(3));
    auto uses = Emissions(logs.logsWithType(3, 2));
    auto one = Emissions(logs.streamOf(*use.alid));
    EXPECT_EQ(ofItem.latest().size(), 2);
    // The list by type takes in the use alone. The stock entry has type 1 and shows up just in the
    // list of the whole item.
    ASSERT_EQ(uses.latest().size(), 1);
    EXPECT_FALSE(uses.latest().first().cost);
    EXPECT_EQ(Emissions(logs.streamOf(*stock.alid)).latest()->cost, true);

    use.cost = false;
    logs.updateFn(use);
    drainEvents();
    EXPECT_EQ(one.latest()->cost, false);
    logs.deleteFn(use);
    drainEvents();
    EXPECT_FALSE(one.latest());
    // The delete takes one log, not all logs of the item, so the stock entry is left.
    EXPECT_EQ(ofItem.latest().size(), 1);
}

TEST_F(SideLedgerDaoTest, InvoicesNewestFirstAndArchive)
{
    InvoiceDao &invoices = dao<InvoiceDao>();
    // Inserts the invoice and returns it with its id. All of them share the number N1, so a lookup
    // by number has to choose by other means.
    const auto make = [&](std::optional<qint64> billId, std::optional<qint64> time, std::optional<qint64> del) {
        InvoiceBean invoice;
        invoice.billId = billId;
        invoice.number = QStringLiteral("N1");
        if (time)
            invoice.invoiceTime = QDateTime::fromMSecsSinceEpoch(*time);
        invoice.del = del;
        invoice.invId = invoices.insertInvoice(invoice);
        return invoice;
    };
    // Two invoices with the same time, one with del 0 and one with del unset, and a third without
    // a time. They cover ties, both forms of live, and the missing date.
    const InvoiceBean a = make(7, 1000, 0);
    const InvoiceBean b = make(7, 1000, std::nullopt);
    const InvoiceBean undated = make(7, std::nullopt, std::nullopt);
    InvoiceBean loose = make(std::nullopt, 2000, std::nullopt);

    // Newest first. At the equal time 1000 the later id, b, comes before a, and the invoice
    // without a time goes to the end.
    EXPECT_EQ(idsOf(invoices.findWithBillId(7), &InvoiceBean::invId),
              QList<qint64>({*b.invId, *a.invId, *undated.invId}));
    EXPECT_EQ(idsOf(invoices.findUnlinked(), &InvoiceBean::invId), QList<qint64>({*loose.invId}));
    EXPECT_EQ(invoices.findWithId(*a.invId)->invoiceTime, a.invoiceTime);
    EXPECT_TRUE(invoices.findWithNumber(QStringLiteral("N1")));
    // The number has to match to the letter, so a lower-case n finds nothing.
    EXPECT_FALSE(invoices.findWithNumber(QStringLiteral("n1")));

    auto live = Emissions(invoices.allStream());
    auto archived = Emissions(invoices.archivedStream());
    auto watched = Emissions(invoices.watchWithId(*loose.invId));
    // All four count as live, also the one with del 0. This differs from assets, where 0 already
    // means archived.
    EXPECT_EQ(live.latest().size(), 4);

    QList<InvoiceBean> toArchive = invoices.findWithBillId(7);
    for (InvoiceBean &invoice : toArchive)
        invoice.del = 1;
    // The result is the number of rows written: 3 for the invoices of bill 7, and 0 for an empty
    // list.
    EXPECT_EQ(invoices.updateInvoices(toArchive), 3);
    EXPECT_EQ(invoices.updateInvoices({}), 0);
    drainEvents();
    EXPECT_EQ(live.latest().size(), 1);
    EXPECT_EQ(archived.latest().size(), 3);
    EXPECT_EQ(idsOf(invoices.findArchived(), &InvoiceBean::invId), QList<qint64>({*b.invId, *a.invId, *undated.invId}));
    loose.status = 1;
    EXPECT_EQ(invoices.updateInvoice(loose), 1);
    // Only the loose invoice still holds the number among live ones.
    EXPECT_EQ(invoices.findWithNumber(QStringLiteral("N1"))->invId, loose.invId);

    invoices.deleteInvoice(loose);
    drainEvents();
    EXPECT_FALSE(watched.latest());
    // Updating a deleted invoice meets no row and returns 0; it does not bring the invoice back.
    EXPECT_EQ(invoices.updateInvoice(loose), 0);
    invoices.deleteInvoices(toArchive);
    EXPECT_TRUE(invoices.findArchived().isEmpty());
}

TEST_F(SideLedgerDaoTest, BudgetsByPeriodAndCategory)
{
    BudgetDao &budgets = dao<BudgetDao>();
    const QDateTime period(QDate(2024, 5, 1), QTime(0, 0));
    const qint64 ms = period.toMSecsSinceEpoch();
    // A budget is told apart by two things: with or without tid, and with or without a date. The
    // sort values then show which row a query has found.
    const auto make = [&](std::optional<qint64> tid, bool dated, qint64 sort) {
        BudgetBean budget;
        budget.type = 2;
        budget.bid = 1;
        budget.tid = tid;
        budget.amount = 100;
        budget.sort = sort;
        if (dated)
            budget.date = period;
        return budget;
    };
    announced();
    budgets.insertsFn({});
    EXPECT_EQ(announced(), QStringList());
    // Four rows, one announcement. They are the dated book budget, two dated category budgets, and
    // an undated one for category 5; the undated book budget follows below.
    budgets.insertsFn({make(std::nullopt, true, 9), make(5, true, 2), make(6, true, 1), make(5, false, 0)});
    EXPECT_EQ(announced(), QStringList({QStringLiteral("budget")}));
    const qint64 total = budgets.insertFn(make(std::nullopt, false, 0));

    EXPECT_EQ(budgets.budgetsOfType(1, 2).size(), 5);
    auto book = Emissions(budgets.bookBudgetStream(1, 2, ms));
    EXPECT_TRUE(book.latest());
    // The period must match to the millisecond. One more finds no budget, so the caller has to
    // pass the very start time that was stored.
    EXPECT_FALSE(Emissions(budgets.bookBudgetStream(1, 2, ms + 1)).latest());
    auto bookTotal = Emissions(budgets.bookTotalBudgetStream(1, 2));
    EXPECT_EQ(bookTotal.latest()->budgetId, total);
    // Category 5 has two budgets. The one for the period has sort 2 and the one without a date has
    // sort 0, so sort tells which of them came back.
    EXPECT_EQ(Emissions(budgets.bookTypeBudgetStream(1, 2, 5, ms)).latest()->sort, 2);
    EXPECT_EQ(Emissions(budgets.bookTotalTypeBudgetStream(1, 2, 5)).latest()->sort, 0);
    auto categories = Emissions(budgets.bookTypeBudgetsStream(1, 2, ms));
    QList<qint64> tids;
    // tid may be read without a check because this list leaves out the book budget, which has
    // none. The order follows sort: category 6 with 1, then category 5 with 2.
    for (const BudgetBean &budget : categories.latest())
        tids.append(*budget.tid);
    EXPECT_EQ(tids, QList<qint64>({6, 5}));
    EXPECT_EQ(Emissions(budgets.bookTypeTotalBudgetsStream(1, 2)).latest().size(), 1);

    // Starts from the watched budget, so it carries the id that the updates and the delete go by.
    BudgetBean changed = *bookTotal.latest();
    changed.amount = 300;
    budgets.updateFn(changed);
    budgets.updatesFn({changed});
    drainEvents();
    EXPECT_EQ(bookTotal.latest()->amount, 300);
    budgets.deleteFn(changed);
    drainEvents();
    EXPECT_FALSE(bookTotal.latest());
}

TEST_F(SideLedgerDaoTest, SavingPlans)
{
    SavingBankDao &plans = dao<SavingBankDao>();
    SavingBankBean plan;
    plan.name = QStringLiteral("旅行");
    plan.type = 2;
    plan.startMoney = 100;
    plan.increase = true;
    plan.sort = 1;
    plan.savingId = plans.insertFn(plan);
    // A plan without deposits is stored as an empty JSON list, not as a missing value, so a reader
    // can decode the column in the same way in both cases.
    EXPECT_EQ(DB::instance()
                  .sql()
                  .rawQuery(QStringLiteral("SELECT records FROM saving_bank"))
                  .first()
                  .text(QStringLiteral("records")),
              QStringLiteral("[]"));

    auto all = Emissions(plans.allSavingBanks());
    auto archived = Emissions(plans.archiveSavingBanksStream());
    auto one = Emissions(plans.savingBankOfAsStream(*plan.savingId));
    EXPECT_TRUE(one.latest()->records.isEmpty());
    EXPECT_EQ(one.latest()->increase, true);
    EXPECT_TRUE(archived.latest().isEmpty());

    SavingRecord deposit;
    deposit.money = 50;
    deposit.date = QDateTime::fromMSecsSinceEpoch(1700000000000);
    plan.records = {deposit};
    // As with assets, a set del archives the plan even when it is 0. The list of all plans goes on
    // showing it.
    plan.del = 0;
    plans.updateFn(plan);
    drainEvents();
    EXPECT_EQ(archived.latest().size(), 1);
    EXPECT_EQ(all.latest().size(), 1);
    ASSERT_EQ(one.latest()->records.size(), 1);
    EXPECT_EQ(one.latest()->records.first().date, deposit.date);
    plans.updatesFn({plan});

    // An object is valid JSON but no list of deposits, so the plan in this row can no longer be
    // read. At this point it is the only plan in the table.
    exec(QStringLiteral("UPDATE saving_bank SET records = '{}'"));
    // This insert does two jobs: it adds a readable plan, and it wakes the open streams, which the
    // raw update did not. The values go by position, so their order has to follow the fields of
    // the bean.
    plans.insertFn(SavingBankBean {std::nullopt, QStringLiteral("b"), {}, {}, 1, {}, {}, {}, 0, {}, {}, {}, {}});
    drainEvents();
    // A restored row whose deposits do not decode is left out; the others
    // still show.
    ASSERT_EQ(all.latest().size(), 1);
    EXPECT_EQ(all.latest().first().name, QStringLiteral("b"));
    EXPECT_TRUE(archived.latest().isEmpty()) << "the archived plan is the unreadable one";
    plans.deleteFn(plan);
}

TEST_F(SideLedgerDaoTest, ShoppingEntriesByList)
{
    ShoppingBeanDao &shopping = dao<ShoppingBeanDao>();
    // No cmgid is set, which puts the entry in the default group. bread names group 4 and must not
    // show there.
    ShoppingBean milk;
    milk.name = QStringLiteral("牛奶");
    milk.price = 3.5;
    milk.sid = shopping.insertFn(milk);
    ShoppingBean bread;
    bread.name = QStringLiteral("面包");
    bread.cmgid = 4;
    bread.sid = shopping.insertFn(bread);

    auto defaults = Emissions(shopping.allOfDefaultGroup());
    auto group = Emissions(shopping.allOfGroup(4));
    auto all = Emissions(shopping.allStream());
    EXPECT_EQ(idsOf(defaults.latest(), &ShoppingBean::sid), QList<qint64>({*milk.sid}));
    EXPECT_EQ(idsOf(group.latest(), &ShoppingBean::sid), QList<qint64>({*bread.sid}));
    EXPECT_EQ(all.latest().size(), 2);

    // Giving the entry a group moves it: the default list becomes empty and group 4 grows to two,
    // both seen by streams that were already open.
    milk.cmgid = 4;
    shopping.updateFn(milk);
    drainEvents();
    EXPECT_TRUE(defaults.latest().isEmpty());
    EXPECT_EQ(group.latest().size(), 2);
    announced();
    shopping.updatesFn({});
    EXPECT_EQ(announced(), QStringList());
    shopping.updatesFn({milk, bread});
    EXPECT_EQ(announced(), QStringList({QStringLiteral("shopping")}));
}

TEST_F(SideLedgerDaoTest, LoansByContact)
{
    LoanDao &loans = dao<LoanDao>();
    const auto make = [&](const QString &name, std::optional<qint64> date) {
        LoanBean loan;
        loan.name = name;
        loan.amount = 10;
        if (date)
            loan.date = QDateTime::fromMSecsSinceEpoch(*date);
        loan.notify = NotifyBean {QTime(9, 0), NotifyType::Before1, std::nullopt};
        loan.lid = loans.insertFn(loan);
        return loan;
    };
    // The name holds the contact as text. Two loans name 7 and one names 07, which is the same
    // number but another text and so another contact.
    const LoanBean older = make(QStringLiteral("7"), 1000);
    LoanBean newer = make(QStringLiteral("7"), 2000);
    const LoanBean other = make(QStringLiteral("07"), std::nullopt);

    // This form takes the contact as a number yet still finds two loans, not three, so it must
    // look for the text 7 and not compare numbers.
    EXPECT_EQ(idsOf(loans.findLoansWithContact(7), &LoanBean::lid).size(), 2);
    auto all = Emissions(loans.findLoanAsStream());
    auto contact = Emissions(loans.findLoanWithContactAsStream(QStringLiteral("7")));
    auto one = Emissions(loans.findLoanWithLidAsStream(*newer.lid));
    // Newest date first, 2000 before 1000, and the loan without a date at the end.
    EXPECT_EQ(idsOf(all.latest(), &LoanBean::lid), QList<qint64>({*newer.lid, *older.lid, *other.lid}));
    EXPECT_EQ(idsOf(contact.latest(), &LoanBean::lid), QList<qint64>({*newer.lid, *older.lid}));
    EXPECT_EQ(one.latest()->notify, newer.notify);

    newer.reckon = false;
    EXPECT_EQ(loans.updatesFn({newer}), 1);
    drainEvents();
    EXPECT_FALSE(one.latest()->reckon);
    loans.deleteFn(newer);
    drainEvents();
    EXPECT_FALSE(one.latest());
    // The loan was deleted above, so the batch meets no row and returns 0, where it returned 1
    // before.
    EXPECT_EQ(loans.updatesFn({newer}), 0);
}

TEST_F(SideLedgerDaoTest, RecurringBillsAndDeposits)
{
    RecycleBillDao &recycles = dao<RecycleBillDao>();
    // type tells deposits from ordinary recurring bills: 1 is a deposit, while 0 and unset are
    // both ordinary. state 0 is running and 1 is finished.
    const auto make = [&](std::optional<qint64> type, qint64 state, qint64 sort) {
        RecycleBillBean row;
        row.type = type;
        row.state = state;
        row.sort = sort;
        row.bill.amount = 30.0;
        row.date = {RecycleUnit::month, {1, 15}};
        row.startDate = QDateTime(QDate(2024, 1, 1), QTime(8, 0));
        row.rbid = recycles.insertFn(row);
        return row;
    };
    RecycleBillBean plain = make(std::nullopt, 0, 2);
    const RecycleBillBean zero = make(0, 0, 1);
    const RecycleBillBean deposit = make(1, 0, 0);
    const RecycleBillBean doneDeposit = make(1, 1, 3);

    auto running = Emissions(recycles.streamOfState(0));
    auto finished = Emissions(recycles.streamOfState(1));
    auto deposits = Emissions(recycles.streamOfFixedDeposits());
    auto one = Emissions(recycles.findRecycleBillWithLidAsStream(*plain.rbid));
    // Deposits are left out of the lists by state. That is why the running list has two rows, and
    // why the finished one is empty although a deposit with state 1 is stored.
    EXPECT_EQ(idsOf(running.latest(), &RecycleBillBean::rbid), QList<qint64>({*zero.rbid, *plain.rbid}));
    EXPECT_TRUE(finished.latest().isEmpty());
    // The list of deposits takes both states, in the order of their sorts, 0 and 3.
    EXPECT_EQ(idsOf(deposits.latest(), &RecycleBillBean::rbid), QList<qint64>({*deposit.rbid, *doneDeposit.rbid}));
    // This query looks at the state alone, so the running deposit is in it as well, first with
    // sort 0, followed by the ordinary bills with 1 and 2.
    EXPECT_EQ(idsOf(recycles.findAvailableRecycles(), &RecycleBillBean::rbid),
              QList<qint64>({*deposit.rbid, *zero.rbid, *plain.rbid}));
    EXPECT_EQ(one.latest()->date, plain.date);
    EXPECT_EQ(one.latest()->bill, plain.bill);
    EXPECT_EQ(one.latest()->startDate, plain.startDate);

    plain.state = 1;
    plain.endDate = QDateTime(QDate(2024, 6, 1), QTime(0, 0));
    // The change of state moves the bill between two open streams: one is left in the running
    // list, and the finished list now holds it.
    recycles.updateFn(plain);
    drainEvents();
    EXPECT_EQ(running.latest().size(), 1);
    EXPECT_EQ(idsOf(finished.latest(), &RecycleBillBean::rbid), QList<qint64>({*plain.rbid}));
    recycles.updatesFn({plain, zero});
    recycles.deleteFn(plain);
    drainEvents();
    EXPECT_FALSE(one.latest());
    EXPECT_FALSE(Emissions(recycles.findRecycleBillWithLidAsStream(999)).latest());
}

TEST_F(SideLedgerDaoTest, InstallmentPlans)
{
    InstallmentDao &plans = dao<InstallmentDao>();
    InstallmentBean plan;
    plan.amount = 1200;
    plan.periods = 12;
    plan.templateBill.amount = 100.0;
    plan.components = QList<InstallmentComponent> {{1, 100, 0, 5, false, false}};
    plan.extra = QStringLiteral(R"({"precision":1})");
    plan.sort = 1;
    plan.insId = plans.insertFn(plan);
    InstallmentBean second = plan;
    // The copy needs its own row, so the id goes. With sort 0 it comes before the first plan, and
    // without components it covers the case where that column has no value.
    second.insId.reset();
    second.sort = 0;
    second.components.reset();
    second.insId = plans.insertFn(second);

    auto running = Emissions(plans.allOf(0));
    auto one = Emissions(plans.ofStream(*plan.insId));
    EXPECT_EQ(idsOf(running.latest(), &InstallmentBean::insId), QList<qint64>({*second.insId, *plan.insId}));
    EXPECT_EQ(one.latest()->components, plan.components);
    EXPECT_EQ(one.latest()->templateBill, plan.templateBill);
    // reckon was not set on the plan, so this shows what it reads as when nobody has chosen.
    EXPECT_TRUE(one.latest()->reckon);

    exec(QStringLiteral("UPDATE installment SET components = '' WHERE insId = %1").arg(*second.insId));
    // Read through a new stream, since the raw update wakes no open one. The plan itself must
    // still come back, without components.
    EXPECT_FALSE(Emissions(plans.ofStream(*second.insId)).latest()->components);

    plan.state = 1;
    plans.updateFn(plan);
    plans.updatesFn({plan});
    drainEvents();
    // State 1 takes the plan out of the list for state 0, and the second plan remains.
    EXPECT_EQ(running.latest().size(), 1);
    // Read at once by id, whatever its state.
    ASSERT_TRUE(plans.of(*plan.insId));
    EXPECT_EQ(plans.of(*plan.insId)->state, 1);
    EXPECT_EQ(plans.of(*plan.insId)->components, plan.components);
    plans.deleteFn(plan);
    // of() asks the database at the time of the call, so the delete shows before any events have
    // run. The stream below needs drainEvents to catch up.
    EXPECT_FALSE(plans.of(*plan.insId));
    drainEvents();
    EXPECT_FALSE(one.latest());
}

TEST_F(SideLedgerDaoTest, TargetDays)
{
    TargetDayDao &days = dao<TargetDayDao>();
    auto all = Emissions(days.findAllStream());
    QList<qint64> ids;
    for (qint64 sort = 0; sort < 3; ++sort) {
        TargetDayBean day;
        day.name = QStringLiteral("d%1").arg(sort);
        day.sort = sort;
        day.repeat = RepeatBean {1, RepeatUnit::Month};
        day.notification = NotifyBean {QTime(8, 5), NotifyType::Before3, QStringLiteral("e")};
        day.foregroundColor = QColor(1, 2, 3, 4);
        // The flag is given to the middle day alone and left unset on the others, so the checks
        // below can tell true from not chosen.
        day.isNongli = sort == 1 ? std::optional<bool>(true) : std::nullopt;
        ids.append(days.insertFn(day));
    }
    drainEvents();
    // Here the highest sort comes first, the reverse of the other lists: 2, 1, 0. The last entry
    // is therefore the first day inserted, and the entry at place 1 is the one with the flag.
    EXPECT_EQ(idsOf(all.latest(), &TargetDayBean::targetId), QList<qint64>({ids[2], ids[1], ids[0]}));
    const TargetDayBean back = days.findAll().last();
    EXPECT_FALSE(back.isNongli);
    EXPECT_EQ(days.findAll()[1].isNongli, true);
    EXPECT_EQ(back.repeat, (RepeatBean {1, RepeatUnit::Month}));
    EXPECT_EQ(back.notification->notifyId, QStringLiteral("e"));
    EXPECT_EQ(back.foregroundColor, QColor(1, 2, 3, 4));

    auto missing = Emissions(days.findAsStream(999));
    EXPECT_FALSE(missing.latest());
    auto one = Emissions(days.findAsStream(ids[0]));
    TargetDayBean first = *one.latest();
    // 5 is above the remaining sorts of 1 and 2, so the day moves from the end of the list to its
    // front.
    first.sort = 5;
    days.updateFn(first);
    days.updatesFn({first});
    drainEvents();
    EXPECT_EQ(all.latest().first().targetId, ids[0]);
    days.deleteFn(first);
    drainEvents();
    EXPECT_FALSE(one.latest());

    exec(QStringLiteral("UPDATE target_day SET notification = ''"));
    // Here the error reaches the caller, unlike the lists of templates and saving plans, which
    // leave out a row they cannot decode and show the others.
    EXPECT_THROW(days.findAll(), std::exception);
}

TEST_F(SideLedgerDaoTest, StoredBillTextsSurviveReadAndWrite)
{
    // As the three bill columns hold it: every key of the bill map, flags as
    // 1 and 0, times as milliseconds, a single member as its id.
    const nlohmann::ordered_json full = nlohmann::ordered_json::parse(
        R"({"rid":null,"bid":1,"cid":3,"toCid":null,"tid":12,"income":2,"billTime":1704096000000,"amount":25.5,)"
        R"("remark":"早餐","photos":"file:.images/a.jpg","createTime":null,"modifyTime":null,"extend1":null,)"
        R"("extend2":null,"extend3":null,"extra":"{\"k\":1}","payState":null,"bnplPreCid":null,"bnplPaidTime":null,)"
        R"("merchantId":7,"canReimbursement":1,"refundAmount":null,"excludeBudget":0,"noStatistics":null,"rbid":null,)"
        R"("tags":"1,2","members":"5","discount":null,"baseCode":"CNY","currencyCode":"USD","exchangerate":0.14,)"
        R"("currencyAmount":3.57,"payCode":"USD","payAmount":3.57,"sRid":null,"cRid":null,"sBid":null,"unsync":null,)"
        R"("updator":null,"creator":null,"payer":null,"combine":null,"insId":null,"isAuto":null,)"
        R"("reimburseGroup":null,"contact":null,"splitFrom":null,"splitted":null,"relationId":null})");
    // An older, shorter text: what it holds must come back unchanged.
    const nlohmann::ordered_json sparse
        = nlohmann::ordered_json::parse(R"({"amount":30.0,"tid":1,"remark":"房租","billTime":1704096000000})");

    RecycleBillDao &recycles = dao<RecycleBillDao>();
    InstallmentDao &plans = dao<InstallmentDao>();
    TemplateBillDao &templates = dao<TemplateBillDao>();
    // One default row per table is enough, as the test puts its own text into the bill column
    // before each read. The ids are kept to address those rows.
    RecycleBillBean recycle;
    recycle.rbid = recycles.insertFn(recycle);
    InstallmentBean plan;
    plan.insId = plans.insertFn(plan);
    TemplateBillBean named;
    named.tbid = templates.insertFn(named);

    // One bill column to check: where it is stored, the name and value of the key that finds its
    // row, and a step that reads the row through its DAO and writes it back unchanged.
    struct Column
    {
        QString table;
        QString column;
        QString key;
        qint64 id;
        std::function<void()> readAndWrite;
    };
    const QList<Column> columns = {
        {QStringLiteral("recycle_bill"), QStringLiteral("bill"), QStringLiteral("rbid"), *recycle.rbid,
         [&] {
             const QList<RecycleBillBean> rows = recycles.findAvailableRecycles();
             // A failed ASSERT leaves just this function, not the test. The write is then skipped,
             // and the loop goes on with the next comparison.
             ASSERT_EQ(rows.size(), 1);
             recycles.updateFn(rows.first());
         }},
        {QStringLiteral("installment"), QStringLiteral("template"), QStringLiteral("insId"), *plan.insId,
         [&] {
             auto one = Emissions(plans.ofStream(*plan.insId));
             // The bean must be there before it is written back, as the next line dereferences it.
             ASSERT_TRUE(one.latest());
             plans.updateFn(*one.latest());
         }},
        {QStringLiteral("template_bill"), QStringLiteral("bill"), QStringLiteral("tbid"), *named.tbid,
         [&] {
             auto all = Emissions(templates.all());
             ASSERT_EQ(all.latest().size(), 1);
             templates.updateFn(all.latest().first());
         }},
    };
    for (const Column &c : columns) {
        const QString where = QStringLiteral(" WHERE %1 = ?1").arg(c.key);
        // Reads the column as raw text, past the DAO and its bean, so that the comparison sees
        // what was written and not what a reader makes of it.
        const auto storedText = [&] {
            const QList<SqlRow> rows = DB::instance().sql().rawQuery(
                QStringLiteral("SELECT %1 FROM %2").arg(c.column, c.table) + where, {c.id});
            return rows.isEmpty() ? QString() : rows.first().text(c.column);
        };
        // Three columns with two texts each make six rounds. The full text comes first, and the
        // sparse one then replaces it in the same row.
        for (const bool isFull : {true, false}) {
            const nlohmann::ordered_json &text = isFull ? full : sparse;
            SCOPED_TRACE((c.table + QLatin1Char(' ') + QString::fromStdString(text.dump())).toStdString());
            // The placeholders are numbered, so the id goes first in the list of values although
            // ?2 stands before ?1 in the finished statement.
            DB::instance().sql().execute(QStringLiteral("UPDATE %1 SET %2 = ?2").arg(c.table, c.column) + where,
                                         {c.id, QString::fromStdString(text.dump())});
            c.readAndWrite();
            const nlohmann::ordered_json written = nlohmann::ordered_json::parse(storedText().toStdString());
            if (isFull) {
                // The full text has to come back the same to the letter: null keys still present,
                // flags still 1 and 0, and the single member still a bare id.
                EXPECT_EQ(written.dump(), full.dump());
            }
            for (const auto &[key, value] : text.items()) {
                // Writing a sparse text back may add keys it did not have, so just the keys it
                // held are compared. A key that got lost reads as null here, which fails against
                // the sparse text, where all values are set.
                EXPECT_EQ(written.value(key, nlohmann::ordered_json()), value) << key;
            }
        }
    }
}
