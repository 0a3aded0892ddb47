// The bill edit controller's start and its reactions to the user's choices,
// on a real database and the managers' caches.
#include "features/functions/bill_edit/bill_edit_controller.h"

#include "app/app_navigator.h"
#include "app/data_center.h"
#include "core/controllers/user_controller.h"
#include "core/db/app_database.h"
#include "core/db/beans/invoice_bean.h"
#include "core/db/daos/invoice_dao.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/http/http_controller.h"
#include "core/managers/bill_controller.h"
#include "core/managers/bill_default_params.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"
#include "core/managers/cash_manager.h"
#include "core/managers/kv_manager.h"
#include "core/managers/member_manager.h"
#include "core/managers/tag_manager.h"
#include "support/await_task.h"
#include "support/signed_in_user.h"
#include "support/bill_fixture.h"
#include "support/dictionary_builders.h"
#include "support/fake_server.h"
#include "support/scoped_time_zone.h"
#include "support/test_database.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <memory>

namespace {

using namespace DictionaryBuilders;
using Json = nlohmann::ordered_json;

const QString kRatePath = QStringLiteral("/common/exchangerate");
const QString kGet = QStringLiteral("GET");

// Changes a copy of the profile and sets it back as a whole. The home currency is CNY in both
// cases; the flag turns the use of several currencies on or off.
void setProfileCurrency(bool multiCurrency)
{
    ProfileBean profile = DataCenter::instance().profile().get();
    profile.ext_setting.currency = QStringLiteral("CNY");
    profile.ext_setting.currencyEnable = multiCurrency;
    DataCenter::instance().profile().set(profile);
}

// Fills the managers' caches with a small fixed cast that the tests refer to by number: local
// books 1 and 3, shared book 5 (S5), AA book 6 (S6), types 20, 21, 22, 60 and 497, accounts 7, 8
// and 9, tags 31 and 32. The managers outlive a test, so TearDown has to empty what SetUp put
// there.
class BillEditControllerTest : public FreshDatabaseTest
{
protected:
    void SetUp() override
    {
        FreshDatabaseTest::SetUp();
        // The default settings are stored through this manager, so it is started on the new
        // database before a test saves any.
        awaitTask(KVManager::instance().init());
        BillBookBean local1 = makeBook(1);
        BillBookBean local3 = makeBook(3);
        BillBookBean shared = makeBook(5, QStringLiteral("S5"));
        shared.types = QStringLiteral("60,61");
        BillBookBean aa = makeBook(6, QStringLiteral("S6"));
        // Book type 1 is what makes this shared book an AA book.
        aa.bookType = 1;
        BookManager::instance().setBookListForTest({local1, local3, shared, aa});

        // The second argument is the kind: 2 for expense, 1 for income, 3 for the system type
        // below.
        BillTypeBean food = makeType(20, 2);
        BillTypeBean salary = makeType(21, 1);
        BillTypeBean noBudget = makeType(22, 2);
        // This value puts type 22 outside budgets, from which a new bill's excludeBudget flag is
        // derived.
        noBudget.extend2 = QStringLiteral("1");
        BillTypeBean sharedFood = makeType(60, 2);
        // These two tie type 60 to the shared book S5. In book 1 it is a foreign type and is
        // dropped from a bill.
        sharedFood.sTid = QStringLiteral("T60");
        sharedFood.sBid = QStringLiteral("S5");
        BillTypeBean system = makeType(497, 3);
        BillTypeManager::instance().setTypesForTest({food, salary, noBudget, sharedFood, system});

        CashBean wallet = makeCash(7);
        wallet.name = QStringLiteral("钱包");
        CashBean card = makeCash(8);
        card.name = QStringLiteral("卡");
        CashBean dollars = makeCash(9);
        dollars.name = QStringLiteral("美元");
        // The one account that is not in the home currency.
        dollars.currency = QStringLiteral("USD");
        CashManager::instance().setCashes({wallet, card, dollars});

        // The tags are put both into the table and into the manager's cache, under the same ids.
        for (const auto &[id, name] : {std::pair {31, "早餐"}, std::pair {32, "出差"}})
            DB::instance().sql().execute(QStringLiteral("INSERT INTO tag (tagId, name, type) VALUES (?1, ?2, 1)"),
                                         {id, QString::fromUtf8(name)});
        TagManager::instance().setTags({tag(31, "早餐"), tag(32, "出差")});
        DataCenter::instance().currentBookId().set(1);
        setProfileCurrency(false);
        // Requests go to the local fake server, which each test gets anew.
        HttpController::instance().setBaseUrl(server.baseUrl());
    }

    void TearDown() override
    {
        // Controllers are destroyed first, while the caches they work with are still filled.
        // Clearing them also ends what they have placed in the route parameters.
        PageControllerRegistry::instance().clear();
        AppNavigator::routeParameters().clear();
        signInForTest(0);
        MemberManager::instance().setMembers({});
        TagManager::instance().setTags({});
        CashManager::instance().setCashes({});
        BillTypeManager::instance().setTypesForTest({});
        BookManager::instance().setBookListForTest({});
        setProfileCurrency(false);
        // Runs after the controllers are gone and before the database goes, so a request still
        // under way is reported in the test that started it.
        EXPECT_TRUE(releaseNetworkAfterTest(HttpController::instance().network())) << "a reply outlived its test";
        FreshDatabaseTest::TearDown();
    }

    static TagBean tag(qint64 id, const char *name)
    {
        TagBean bean;
        bean.tagId = id;
        bean.name = QString::fromUtf8(name);
        return bean;
    }

    // Registers a controller (which starts it) and waits for its loads.
    static BillEditController &open(std::optional<BillBean> bill, bool copy = false,
                                    std::optional<qint64> invoice = std::nullopt, bool pinIncome = false,
                                    bool pinCash = false)
    {
        // The registry owns the controller. The returned reference is valid until the registry is
        // cleared, which is why tests read all they need before each clear().
        BillEditController &ctl = PageControllerRegistry::instance().put(
            std::make_unique<BillEditController>(bill, copy, std::nullopt, invoice, pinCash, pinIncome));
        // Defaults, tags and rates load asynchronously; without this wait a test would look at a
        // half-started controller.
        awaitTask(ctl.settled());
        return ctl;
    }

    // The least a bill needs: a kind (1 income, 2 expense, 3 transfer), perhaps an amount, and a
    // book, which is book 1 unless told otherwise. There is no type and no rid, so the bill counts
    // as new.
    static BillBean bill(int income, std::optional<double> amount = std::nullopt, std::optional<qint64> bid = 1)
    {
        BillBean b;
        b.income = income;
        b.amount = amount;
        b.bid = bid;
        return b;
    }

    static void storeDefaults(qint64 bookId, BillDefaultParams params)
    {
        BillDefaultParams::saveSetting({{QString::number(bookId), params}});
        // The write is asynchronous. A controller opened before it has ended could still start
        // from the old settings.
        awaitTask(KVManager::instance().waitForPendingWrites());
    }

    // Defaults that leave the account, members, payer and tags alone.
    static BillDefaultParams quietDefaults()
    {
        // Here 0, an empty text and -1 mean "take nothing from the defaults". For the type, -1
        // differs from 0, which asks for the last used one.
        BillDefaultParams params;
        params.cash = 0;
        params.member = QString();
        params.payer = 0;
        params.tag = QString();
        params.billType = -1;
        return params;
    }

    FakeServer server;
};

TEST_F(BillEditControllerTest, StartPutsTheBillIntoARealBookAndKind)
{
    // Opened in the all-books view: book 1.
    DataCenter::instance().currentBookId().set(0);
    BillEditController &fromAll = open(std::nullopt);
    EXPECT_EQ(fromAll.bill().get().bid, std::optional<qint64>(1));
    EXPECT_EQ(fromAll.book().get().bid, std::optional<qint64>(1));
    PageControllerRegistry::instance().clear();

    // A transfer in an AA book starts as an expense.
    BillBean transfer = bill(3, 50, 6);
    BillEditController &aa = open(transfer);
    EXPECT_EQ(aa.bill().get().income, 2);
    EXPECT_EQ(aa.tabIndex().get(), 0);
    EXPECT_EQ(aa.bill().get().sBid, std::optional<QString>(QStringLiteral("S6")));
    PageControllerRegistry::instance().clear();

    // Without a type, the book's default kind is taken unless the kind is pinned.
    BillDefaultParams incomeFirst = quietDefaults();
    // Only the kind is set here, on top of defaults that leave the rest alone.
    incomeFirst.income = 1;
    storeDefaults(1, incomeFirst);
    // The bill says expense, yet the book's default income wins and tab 1 opens. With the kind
    // pinned, in the last argument below, the same bill stays at tab 0.
    EXPECT_EQ(open(bill(2)).tabIndex().get(), 1);
    PageControllerRegistry::instance().clear();
    EXPECT_EQ(open(bill(2), false, std::nullopt, true).tabIndex().get(), 0);
}

TEST_F(BillEditControllerTest, StartShowsTheAmountWithTheDiscount)
{
    storeDefaults(1, quietDefaults());
    // The stored amount is what was paid, and the page shows the amount before the discount: 80
    // paid with 20 off gives 100. A transfer shows its 80 as it is. Missing, zero and negative
    // amounts all show 0 with an empty keyboard text, and whole numbers are written without a
    // decimal point.
    const struct
    {
        const char *name;
        int income;
        std::optional<double> amount;
        std::optional<double> discount;
        double expected;
        const char *express;
    } cases[] = {
        {"nothing", 2, std::nullopt, std::nullopt, 0, ""},
        {"zero", 2, 0.0, std::nullopt, 0, ""},
        {"negative", 2, -5.0, std::nullopt, 0, ""},
        {"trailing zero", 2, 12.5, std::nullopt, 12.5, "12.5"},
        {"expense with discount", 2, 80.0, 20.0, 100, "100"},
        {"transfer leaves the discount out", 3, 80.0, 20.0, 80, "80"},
    };
    for (const auto &c : cases) {
        BillBean given = bill(c.income, c.amount);
        // Type 20 is an expense type, so the transfer goes without one.
        given.tid = c.income == 3 ? std::nullopt : std::optional<qint64>(20);
        given.discount = c.discount;
        // A bill without type takes the book's default kind unless pinned.
        BillEditController &ctl = open(given, false, std::nullopt, true);
        EXPECT_DOUBLE_EQ(ctl.amount().get(), c.expected) << c.name;
        EXPECT_EQ(ctl.keyboardController().express, QString::fromUtf8(c.express)) << c.name;
        PageControllerRegistry::instance().clear();
    }
}

TEST_F(BillEditControllerTest, StartRebuildsTheFeeAndTheCombinedPaymentOfAStoredBill)
{
    // A transfer of 98 whose fee of 2 left the same account: 100 typed, fee
    // from the amount. The fee source saved with the transfer wins over the
    // account, which every saved fee bill shares with its transfer.
    const struct
    {
        bool sameAccount;
        std::optional<bool> savedFromAmount;
        bool fromAmount;
    } cases[] = {{true, std::nullopt, true}, {false, std::nullopt, false}, {true, false, false}, {true, true, true}};
    // With the fee taken from the amount, the typed amount is 98 + 2 = 100; otherwise it stays 98.
    // The third case has the same account for both bills but a saved false, and the saved value
    // decides.
    for (const auto &c : cases) {
        BillBean transfer = bill(3, 98);
        transfer.tid = 497;
        transfer.cid = 7;
        transfer.toCid = 8;
        // Without a value nothing is stored about the fee's source, and the controller has to tell
        // it from the accounts.
        transfer.setExtraValue(c.savedFromAmount);
        BillBean fee = bill(2, 2);
        fee.tid = 505;
        fee.cid = c.sameAccount ? 7 : 8;
        // Saves both bills and links them to each other through extend1, which is how the fee is
        // found when the transfer is opened.
        saveLinked(transfer, fee, &BillBean::extend1, &BillBean::extend1);
        BillEditController &ctl = open(transfer);
        EXPECT_EQ(ctl.feeFromAmount().get(), c.fromAmount) << c.sameAccount;
        EXPECT_DOUBLE_EQ(ctl.feeAmount().get(), 2);
        EXPECT_DOUBLE_EQ(ctl.amount().get(), c.fromAmount ? 100 : 98);
        PageControllerRegistry::instance().clear();
    }

    // The head of a combined payment lists itself and its part; one entry per
    // listed row with an account, in row order.
    BillBean head = bill(2, 60);
    head.tid = 20;
    head.cid = 8;
    head.discount = 5;
    // The head is saved twice: its combined list contains its own id, which is known only after
    // the first save.
    const qint64 headId = saveBill(head);
    BillBean part = bill(2, 40);
    part.tid = 20;
    part.cid = 7;
    const qint64 partId = saveBill(part);
    head.rid = headId;
    // The part is listed before the head, and the "x" is no id at all. Neither may matter: entries
    // follow the rows, and what is not a number gives no entry.
    head.combine = QStringLiteral("%1,%2,x").arg(partId).arg(headId);
    saveBill(head);
    BillEditController &ctl = open(BillController::instance().billOf(headId));
    ASSERT_TRUE(ctl.paymentCashGroup().get().has_value());
    const PaymentCashGroup &group = *ctl.paymentCashGroup().get();
    ASSERT_EQ(group.payments.size(), 2);
    EXPECT_EQ(group.payments[0].cid, 8) << "row order, not the listed order";
    // The head's entry is 60 paid plus 5 discount, 65. With the part's 40 that makes 105 for the
    // group, for the amount and for the keyboard text.
    EXPECT_DOUBLE_EQ(group.payments[0].amount, 65);
    EXPECT_EQ(group.payments[0].discount, std::optional<double>(5));
    EXPECT_EQ(group.payments[1].cid, 7);
    EXPECT_DOUBLE_EQ(group.amount, 105);
    EXPECT_DOUBLE_EQ(ctl.amount().get(), 105);
    EXPECT_EQ(ctl.keyboardController().express, QStringLiteral("105"));
}

TEST_F(BillEditControllerTest, AutoModeNeedsANewUncopiedBillWithAnAmount)
{
    storeDefaults(1, quietDefaults());
    BillBean stored = bill(2, 30);
    stored.tid = 20;
    // The rid is what makes this bill a stored one; the amount alone would put it into auto mode.
    stored.rid = saveBill(stored);
    const struct
    {
        const char *name;
        std::optional<BillBean> bill;
        bool copy;
        bool autoMode;
    } cases[] = {
        {"new with amount", bill(2, 30), false, true}, {"new without amount", bill(2), false, false},
        {"a copy", bill(2, 30), true, false},          {"stored", stored, false, false},
        {"nothing given", std::nullopt, false, false},
    };
    for (const auto &c : cases) {
        // Auto mode needs all three at once: an amount, no rid and no copy flag. Each false case
        // misses at least one of them.
        EXPECT_EQ(open(c.bill, c.copy).isAutoMode(), c.autoMode) << c.name;
        PageControllerRegistry::instance().clear();
    }
}

TEST_F(BillEditControllerTest, AGivenInvoiceIsNeverReplacedByTheStoredLink)
{
    BillBean stored = bill(2, 30);
    stored.tid = 20;
    stored.rid = saveBill(stored);
    InvoiceDao &invoices = dbInstance().dao<InvoiceDao>();
    // Three invoices point to the same bill: January, February and a deleted one from March. The
    // March one is newer than the others but must be passed over, so February's is expected.
    InvoiceBean older;
    older.billId = stored.rid;
    older.invoiceTime = QDateTime(QDate(2026, 1, 1), QTime(9, 0));
    const qint64 olderId = invoices.insertInvoice(older);
    InvoiceBean newer = older;
    newer.invoiceTime = QDateTime(QDate(2026, 2, 1), QTime(9, 0));
    const qint64 newerId = invoices.insertInvoice(newer);
    InvoiceBean deleted = older;
    deleted.invoiceTime = QDateTime(QDate(2026, 3, 1), QTime(9, 0));
    deleted.del = 1;
    invoices.insertInvoice(deleted);
    ASSERT_GT(olderId, 0);

    EXPECT_EQ(open(stored).invoiceId().get(), std::optional<qint64>(newerId)) << "the newest live invoice";
    PageControllerRegistry::instance().clear();
    // An id handed to the controller wins over the lookup, although the bill has live invoices of
    // its own.
    EXPECT_EQ(open(stored, false, 99).invoiceId().get(), std::optional<qint64>(99));
}

TEST_F(BillEditControllerTest, ANewBillTakesTheLastUsedTypeUnlessOneWasGiven)
{
    BillDefaultParams lastType = quietDefaults();
    // 0 asks for the type used last, in place of the -1 that leaves the type empty.
    lastType.billType = 0;
    storeDefaults(1, lastType);
    BillBean older = bill(2, 10);
    older.tid = 20;
    older.billTime = QDateTime(QDate(2026, 1, 1), QTime(8, 0));
    saveBill(older);
    // Has the same bill time as the older one, so the time cannot decide; the row saved later has
    // to win.
    BillBean newer = older;
    newer.tid = 22;
    saveBill(newer);

    EXPECT_EQ(open(bill(2)).bill().get().tid, std::optional<qint64>(22)) << "the newest row of the kind";
    PageControllerRegistry::instance().clear();
    BillBean typed = bill(2);
    typed.tid = 20;
    EXPECT_EQ(open(typed).bill().get().tid, std::optional<qint64>(20));
    PageControllerRegistry::instance().clear();
    // Type 60 belongs to the shared book S5 and the bill to book 1. The type is dropped, and the
    // last used one does not take its place.
    BillBean unlisted = bill(2);
    unlisted.tid = 60;
    EXPECT_EQ(open(unlisted).bill().get().tid, std::nullopt) << "a type of another book is dropped";
}

TEST_F(BillEditControllerTest, TheRouteTypeChoosesKindAndIsRemovedOnClose)
{
    storeDefaults(1, quietDefaults());
    // The controller is given no bill here, so type and kind can come only from the route: 21 is
    // an income type, hence income 1 and tab 1.
    AppNavigator::routeParameters().insert(QStringLiteral("type"), QStringLiteral("21"));
    BillEditController &ctl = open(std::nullopt);
    EXPECT_EQ(ctl.bill().get().tid, std::optional<qint64>(21));
    EXPECT_EQ(ctl.bill().get().income, 1);
    EXPECT_EQ(ctl.tabIndex().get(), 1);
    PageControllerRegistry::instance().clear();
    // Destroying the controller removes the parameter; left in place, it would choose the type of
    // the next bill opened.
    EXPECT_FALSE(AppNavigator::routeParameters().contains(QStringLiteral("type")));

    // A shared book's type moves the bill into that book.
    AppNavigator::routeParameters().insert(QStringLiteral("type"), QStringLiteral("60"));
    EXPECT_EQ(open(std::nullopt).bill().get().bid, std::optional<qint64>(5));
}

TEST_F(BillEditControllerTest, MovingBetweenLocalAndSharedBooks)
{
    storeDefaults(1, quietDefaults());
    storeDefaults(3, quietDefaults());
    BillDefaultParams noMembers = quietDefaults();
    storeDefaults(5, noMembers);
    // User 900 is member 41 in S5 and member 43 in S6, and user 901 is member 42 in S6. A member
    // id is therefore valid in one book only and has to be looked up again when the bill changes
    // books.
    MemberBean me;
    me.mid = 41;
    me.sBid = QStringLiteral("S5");
    me.userId = 900;
    MemberBean other;
    other.mid = 42;
    other.sBid = QStringLiteral("S6");
    other.userId = 901;
    MemberBean meInAa = me;
    meInAa.mid = 43;
    meInAa.sBid = QStringLiteral("S6");
    MemberManager::instance().setMembers({me, other, meInAa});
    // The signed-in user decides which member counts as "me" in the target book.
    signInForTest(900);

    // A bill with a value in each field that a move may drop, so that a field left standing or
    // cleared by mistake is noticed. Each move starts from a new copy.
    const auto prepared = [] {
        BillBean b = bill(2, 30);
        b.tid = 20;
        b.payer = QStringLiteral("3");
        b.merchantId = 4;
        b.tags = QStringLiteral("31");
        b.currencyCode = QStringLiteral("USD");
        b.canReimbursement = true;
        b.extend1 = QStringLiteral("x");
        return b;
    };

    // Local to local: everything stays.
    BillEditController &local = open(prepared());
    awaitTask(local.onBookChanged(BookManager::instance().bookOf(3)));
    EXPECT_EQ(local.bill().get().bid, std::optional<qint64>(3));
    EXPECT_EQ(local.bill().get().tid, std::optional<qint64>(20));
    EXPECT_EQ(local.bill().get().payer, std::optional<QString>(QStringLiteral("3")));
    EXPECT_EQ(local.bill().get().currencyCode, std::optional<QString>(QStringLiteral("USD")));
    EXPECT_EQ(local.selectedTags().get().size(), 1);
    PageControllerRegistry::instance().clear();

    // Local to shared: what belongs to the local book goes; the signed-in
    // user becomes the only member.
    BillEditController &shared = open(prepared());
    awaitTask(shared.onBookChanged(BookManager::instance().bookOf(5)));
    // A reference to the controller's current bill, taken after the change has been awaited.
    const BillBean &moved = shared.bill().get();
    EXPECT_EQ(moved.sBid, std::optional<QString>(QStringLiteral("S5")));
    EXPECT_EQ(moved.tid, std::nullopt);
    EXPECT_EQ(moved.payer, std::nullopt);
    EXPECT_EQ(moved.merchantId, std::nullopt);
    EXPECT_EQ(moved.tags, std::nullopt);
    EXPECT_TRUE(shared.selectedTags().get().isEmpty());
    EXPECT_EQ(moved.currencyCode, std::nullopt);
    EXPECT_EQ(moved.canReimbursement, std::nullopt);
    EXPECT_EQ(moved.extend1, std::nullopt);
    // Asserted before the access below, since reading an empty optional is undefined.
    ASSERT_TRUE(moved.members.has_value());
    ASSERT_EQ(moved.members->members.size(), 1);
    // The user 900 as a member of S5, not the 43 of the other book.
    EXPECT_EQ(moved.members->members[0].mid, 41);
    PageControllerRegistry::instance().clear();

    // Into an AA book, also for a stored bill: the user pays and every
    // member of the book shares.
    BillBean stored = prepared();
    // The rid makes this an existing bill; payer and members are still set anew for the AA book.
    stored.rid = saveBill(stored);
    BillEditController &aa = open(stored);
    awaitTask(aa.onBookChanged(BookManager::instance().bookOf(6)));
    // The payer is stored as text: the user's member id in S6.
    EXPECT_EQ(aa.bill().get().payer, std::optional<QString>(QStringLiteral("43")));
    ASSERT_TRUE(aa.bill().get().members.has_value());
    // Members 42 and 43, the two of S6. Member 41 belongs to S5 and has no share.
    EXPECT_EQ(aa.bill().get().members->members.size(), 2);
}

TEST_F(BillEditControllerTest, TypeChoiceDropsSystemAndForeignTypesAndDerivesTheBudgetFlag)
{
    storeDefaults(1, quietDefaults());
    BillEditController &ctl = open(bill(2, 10));
    // The system range is tried at both ends, 495 and 512, and with 497, which is in the type
    // cache and is still refused. 60 belongs to another book, and no choice clears the type.
    const struct
    {
        std::optional<qint64> chosen;
        std::optional<qint64> kept;
    } cases[] = {{20, 20},           {495, std::nullopt},         {497, std::nullopt}, {512, std::nullopt},
                 {60, std::nullopt}, {std::nullopt, std::nullopt}};
    // One controller goes through all cases, so a refused choice has to clear the type and not
    // just leave the previous one.
    for (const auto &c : cases) {
        awaitTask(ctl.onTypeChanged(c.chosen));
        EXPECT_EQ(ctl.bill().get().tid, c.kept) << c.chosen.value_or(-1);
    }

    awaitTask(ctl.onTypeChanged(22));
    EXPECT_EQ(ctl.bill().get().excludeBudget, std::optional<bool>(true)) << "a type outside budgets";
    awaitTask(ctl.onTypeChanged(20));
    EXPECT_EQ(ctl.bill().get().excludeBudget, std::optional<bool>(false));
    // Marks the flag as set by hand. From here on a new type no longer derives it, so it stays
    // false although type 22 would make it true.
    ctl.excludeBudgetTouched = true;
    awaitTask(ctl.onTypeChanged(22));
    EXPECT_EQ(ctl.bill().get().excludeBudget, std::optional<bool>(false)) << "the user's choice stays";
    PageControllerRegistry::instance().clear();

    BillBean stored = bill(2, 10);
    stored.tid = 20;
    stored.rid = saveBill(stored);
    BillEditController &existing = open(stored);
    awaitTask(existing.onTypeChanged(22));
    // Unset and false are both accepted; what must not happen is that the new type turns the flag
    // on.
    EXPECT_NE(existing.bill().get().excludeBudget, std::optional<bool>(true)) << "a stored bill keeps its flag";
}

TEST_F(BillEditControllerTest, ACopyKeepsItsAccountMembersPayerAndTagsWhenTheTypeChanges)
{
    // Defaults that would replace all four.
    BillDefaultParams loud;
    loud.cash = 8;
    loud.member = QStringLiteral("0");
    loud.payer = 0;
    loud.tag = QStringLiteral("32");
    loud.billType = -1;
    storeDefaults(1, loud);

    BillBean copied = bill(2, 10);
    copied.cid = 7;
    copied.payer = QStringLiteral("5");
    copied.members = BillMembers::fromMember(5, 10);
    copied.tags = QStringLiteral("31");
    BillEditController &copy = open(copied, true);
    // Choosing a type is the moment at which a book's defaults are applied to the bill.
    awaitTask(copy.onTypeChanged(20));
    EXPECT_EQ(copy.bill().get().cid, std::optional<qint64>(7));
    EXPECT_EQ(copy.bill().get().payer, std::optional<QString>(QStringLiteral("5")));
    EXPECT_EQ(copy.bill().get().tags, std::optional<QString>(QStringLiteral("31")));
    PageControllerRegistry::instance().clear();

    // The same bill without the copy flag. That the defaults do replace its values here shows that
    // the checks on the copy mean something.
    BillEditController &fresh = open(copied);
    awaitTask(fresh.onTypeChanged(20));
    EXPECT_EQ(fresh.bill().get().cid, std::optional<qint64>(8)) << "a new bill takes the defaults";
    EXPECT_EQ(fresh.bill().get().tags, std::optional<QString>(QStringLiteral("32")));
    ASSERT_EQ(fresh.selectedTags().get().size(), 1);
    // The list of selected tags has to follow the bill's tag text.
    EXPECT_EQ(fresh.selectedTags().get()[0].tagId, std::optional<qint64>(32));
}

TEST_F(BillEditControllerTest, TheExchangeRateStaysUnsetUntilTheServerGivesARealOne)
{
    storeDefaults(1, quietDefaults());
    setProfileCurrency(true);
    // The handler captures these three by reference, so the test can count the requests and change
    // the server's answer between them without registering it again.
    int asked = 0;
    double answer = 7.1;
    bool fail = false;
    server.on(kGet, kRatePath, [&](const FakeRequest &request) {
        ++asked;
        // The rate is asked from the bill's currency to the account's: USD to CNY, cached as
        // "USD-CNY".
        EXPECT_EQ(request.query.queryItemValue(QStringLiteral("f")), QStringLiteral("USD"));
        EXPECT_EQ(request.query.queryItemValue(QStringLiteral("t")), QStringLiteral("CNY"));
        if (fail)
            return FakeResponse {.status = 500, .body = "down"};
        // The rate sits in the "r" field inside the envelope's data.
        Json envelope = {{"state", "ok"}, {"msg", ""}, {"data", {{"r", answer}}}};
        return FakeResponse {.body = QByteArray::fromStdString(envelope.dump())};
    });

    BillBean foreign = bill(2, 10);
    foreign.tid = 20;
    foreign.cid = 7;
    foreign.currencyCode = QStringLiteral("USD");
    // The account is pinned so that no default replaces it; the start asks
    // for the pair and nothing stands in for the rate meanwhile.
    const auto start = [&foreign]() -> BillEditController & {
        return PageControllerRegistry::instance().put(
            std::make_unique<BillEditController>(foreign, false, std::nullopt, std::nullopt, true, false));
    };
    BillEditController &ctl = start();
    EXPECT_EQ(ctl.bill().get().payCode, std::optional<QString>(QStringLiteral("CNY")));
    EXPECT_EQ(ctl.bill().get().exchangerate, std::nullopt) << "no made-up rate while the server is asked";
    awaitTask(ctl.settled());
    EXPECT_EQ(ctl.bill().get().exchangerate, std::optional<double>(7.1));
    EXPECT_EQ(asked, 1);
    // A second look at the same pair is answered from the controller's cache: the request count
    // stays at 1.
    awaitTask(ctl.reloadCash());
    EXPECT_EQ(ctl.bill().get().exchangerate, std::optional<double>(7.1)) << "cached";
    EXPECT_EQ(asked, 1);

    // A failure leaves the rate unset and the next reload asks again.
    PageControllerRegistry::instance().clear();
    fail = true;
    BillEditController &offline = start();
    awaitTask(offline.settled());
    EXPECT_EQ(offline.bill().get().exchangerate, std::nullopt);
    // A failure must not leave an entry in the cache, or the next reload would not ask again.
    EXPECT_FALSE(offline.exchangeRates().contains(QStringLiteral("USD-CNY")));
    fail = false;
    answer = 1.0;
    awaitTask(offline.reloadCash());
    awaitTask(offline.settled());
    EXPECT_EQ(offline.bill().get().exchangerate, std::optional<double>(1.0)) << "a real answer of 1";
    // A rate of 1 is used for the bill but not kept, so the next reload sends one more request,
    // counted below.
    EXPECT_FALSE(offline.exchangeRates().contains(QStringLiteral("USD-CNY"))) << "1 is asked again next time";
    const int before = asked;
    awaitTask(offline.reloadCash());
    awaitTask(offline.settled());
    EXPECT_EQ(asked, before + 1);

    // The pair changes while the request runs: the late answer is cached
    // but not applied.
    PageControllerRegistry::instance().clear();
    answer = 7.2;
    BillEditController &switched = start();
    // The bill is changed before the answer is waited for. Its currency now equals the account's,
    // so the 7.2 that arrives for USD-CNY no longer fits the bill.
    BillBean local = switched.bill().get();
    local.currencyCode = QStringLiteral("CNY");
    switched.bill().replace(local);
    awaitTask(switched.settled());
    EXPECT_EQ(switched.bill().get().exchangerate, std::nullopt);
    // The answer is still right for its pair and is kept for later use.
    EXPECT_EQ(switched.exchangeRates().value(QStringLiteral("USD-CNY")), std::optional<double>(7.2));
}

TEST_F(BillEditControllerTest, TheAccountChoosersAnswer)
{
    storeDefaults(1, quietDefaults());
    BillBean given = bill(2, 10);
    given.tid = 20;
    given.cid = 7;
    BillEditController &ctl = open(given);

    // A combined payment of one entry is a plain account with its amounts.
    PaymentCash entry;
    entry.cid = 8;
    entry.amount = 55;
    entry.discount = 5;
    entry.payAmount = 55;
    PaymentCashGroup one;
    one.payments = {entry};
    // The account of the choice is empty, and the group decides. With a single entry the group is
    // dissolved: its account, amount and discount go to the bill itself.
    awaitTask(ctl.applyCashResult(BillCashChoice {CashBean(), one}));
    EXPECT_EQ(ctl.paymentCashGroup().get(), std::nullopt);
    EXPECT_EQ(ctl.bill().get().cid, std::optional<qint64>(8));
    ASSERT_TRUE(ctl.cash().get().has_value());
    EXPECT_EQ(ctl.cash().get()->cid, std::optional<qint64>(8));
    EXPECT_DOUBLE_EQ(ctl.amount().get(), 55);
    EXPECT_EQ(ctl.bill().get().discount, std::optional<double>(5));
    // Records that the account was chosen by hand.
    EXPECT_TRUE(ctl.cashTouched);

    // Two entries: the group with its sums; no single account.
    PaymentCash second = entry;
    second.cid = 7;
    second.amount = 20;
    second.discount.reset();
    PaymentCashGroup two;
    two.payments = {entry, second};
    // The group arrives without a sum of its own and the controller works it out: 55 + 20 = 75.
    // The single account is emptied, because the entries now hold the accounts.
    awaitTask(ctl.applyCashResult(BillCashChoice {CashBean(), two}));
    ASSERT_TRUE(ctl.paymentCashGroup().get().has_value());
    EXPECT_DOUBLE_EQ(ctl.paymentCashGroup().get()->amount, 75);
    EXPECT_EQ(ctl.cash().get(), std::nullopt);
    EXPECT_DOUBLE_EQ(ctl.amount().get(), 75);
    EXPECT_EQ(ctl.keyboardController().express, QStringLiteral("75"));

    // No entries: no account and no pay currency.
    awaitTask(ctl.applyCashResult(BillCashChoice {CashBean(), PaymentCashGroup()}));
    EXPECT_EQ(ctl.paymentCashGroup().get(), std::nullopt);
    EXPECT_EQ(ctl.bill().get().cid, std::nullopt);
    EXPECT_EQ(ctl.bill().get().payCode, std::nullopt);

    // A pending pay-later bill keeps the chosen account as its plan.
    BillBean pending = ctl.bill().get();
    // This state marks the bill as pay-later and not yet paid, so no account has been charged.
    pending.payState = 1;
    ctl.bill().replace(pending);
    awaitTask(ctl.applyCashResult(BillCashChoice {CashManager::instance().cashOf(9), std::nullopt}));
    // The account goes into the plan field and cid stays empty. displayCashCid still gives 9, so
    // the page can show the planned account.
    EXPECT_EQ(ctl.bill().get().bnplPreCid, std::optional<qint64>(9));
    EXPECT_EQ(ctl.bill().get().cid, std::nullopt);
    EXPECT_EQ(ctl.displayCashCid(), std::optional<qint64>(9));
}

TEST_F(BillEditControllerTest, ATemplateKeepsTheBillsDayAndTakesItsTimeOfDay)
{
    // A zone away from UTC, with summer time, shows a wrong conversion. Berlin was one hour ahead
    // of UTC in January 1970 and is two ahead in July.
    const ScopedTimeZone berlin("Europe/Berlin");
    storeDefaults(1, quietDefaults());
    BillBean given = bill(2, 10);
    given.tid = 20;
    given.billTime = QDateTime(QDate(2026, 7, 3), QTime(21, 15));
    // The template brings no photos, so these must survive when it is applied.
    given.photos = QStringLiteral("https://img/a.jpg");
    BillEditController &ctl = open(given);

    TemplateBillBean favorite;
    favorite.bill = bill(1, 88);
    favorite.bill.tid = 21;
    favorite.bill.remark = QStringLiteral("工资");
    favorite.bill.tags = QStringLiteral("32");
    // A template's time is a time of day counted from midnight UTC on 1 January 1970: 8:30 is 510
    // minutes, or 30,600,000 ms. Read as local Berlin time it would come out as 9:30.
    favorite.bill.billTime = QDateTime::fromMSecsSinceEpoch((8 * 60 + 30) * 60 * 1000, Qt::UTC);
    awaitTask(ctl.onFavTap(nullptr, favorite));
    const BillBean &applied = ctl.bill().get();
    // The day is the bill's own 3 July, and the 8:30 is the template's, unshifted by the zone.
    EXPECT_EQ(applied.billTime, QDateTime(QDate(2026, 7, 3), QTime(8, 30)));
    EXPECT_EQ(applied.tid, std::optional<qint64>(21));
    EXPECT_EQ(applied.photos, given.photos) << "the edited bill's photos stay";
    // The template is an income, so the page changes from the expense tab to tab 1.
    EXPECT_EQ(ctl.tabIndex().get(), 1);
    EXPECT_DOUBLE_EQ(ctl.amount().get(), 88);
    EXPECT_EQ(ctl.remarkController().get(), QStringLiteral("工资"));
    ASSERT_EQ(ctl.selectedTags().get().size(), 1);
    // Both marks are set, so what the template brought counts as the user's choice and is not
    // derived again when a type is chosen.
    EXPECT_TRUE(ctl.excludeBudgetTouched);
    EXPECT_TRUE(ctl.cashTouched);
}

TEST_F(BillEditControllerTest, DiscountAndRecognisedBill)
{
    storeDefaults(1, quietDefaults());
    storeDefaults(3, quietDefaults());
    BillEditController &ctl = open(bill(2, 10));
    ctl.onDiscountTap(3.5);
    EXPECT_EQ(ctl.bill().get().discount, std::optional<double>(3.5));
    // An amount this small counts as zero, and a zero discount is stored as no discount at all.
    ctl.onDiscountTap(1e-12);
    EXPECT_EQ(ctl.bill().get().discount, std::nullopt);

    // The recognised bill names book 3 while the page is open on book 1, so taking it over has to
    // change the book as well.
    BillBean recognised = bill(2, 42.8, 3);
    recognised.tid = 20;
    ctl.updateBill(recognised);
    // updateBill returns before its follow-up work is done, so the results are read after the
    // controller has settled.
    awaitTask(ctl.settled());
    EXPECT_DOUBLE_EQ(ctl.amount().get(), 42.8);
    // The keyboard text is set along with the amount; otherwise the next key typed would go on
    // from the old 10.
    EXPECT_EQ(ctl.keyboardController().express, QStringLiteral("42.8"));
    EXPECT_EQ(ctl.book().get().bid, std::optional<qint64>(3));
}

} // namespace
