// The account page on a seeded database: the tabs and the periods they cut,
// the header's balance following saved bills, the credit row's dates, the
// menu by state and the card number that shows only its last digits.
#include "features/home/cash/cash_page.h"

#include "common/app_event_bus.h"
#include "common/app_events.h"
#include "common/clock.h"
#include "core/db/change_stream.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/managers/bill_controller.h"
#include "core/managers/cash_manager.h"
#include "features/home/cash/cash_bill_repository.h"
#include "features/home/cash/cash_stats_page.h"
#include "platform/key_value_store.h"
#include "support/await_task.h"
#include "support/bill_fixture.h"
#include "support/bill_rows.h"
#include "support/cash_fixture.h"
#include "support/recording_toasts.h"
#include "support/test_environment.h"
#include "widgets/bill_card/bill_list_model.h"
#include "widgets/bill_card/bill_list_view.h"
#include "widgets/bill_card/cash_bill_card.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Year and hour are fixed, so two bills made for the same month and day carry exactly the same
// time.
QDateTime cashPageAt(int month, int day)
{
    return QDateTime(QDate(2024, month, day), QTime(9, 0));
}

class CashPageTest : public CashPassTest
{
protected:
    // The chosen list tab is kept in the KeyValueStore singleton, outside the database, so it is
    // removed before a case and again after it. Otherwise a case that switches tabs would decide
    // which tab a later credit account opens on.
    void SetUp() override
    {
        CashPassTest::SetUp();
        setToastPresenter(&toasts);
        KeyValueStore::instance().remove(QString::fromLatin1(CashPage::kListTabKey));
    }
    // The presenter holds the address of the toasts member, so it is cleared while that member
    // still exists, and the base fixture is torn down last.
    void TearDown() override
    {
        KeyValueStore::instance().remove(QString::fromLatin1(CashPage::kListTabKey));
        setToastPresenter(nullptr);
        CashPassTest::TearDown();
    }

    // Runs the event loop until the list has read its last page of bills and the header has a
    // balance. Both conditions are needed: the row checks count the full history, and callers
    // dereference the optional balance right after this returns true.
    static bool loaded(const CashPage &page)
    {
        return processEventsUntil([&page] { return page.repository().noMore().get() && page.balance().has_value(); });
    }

    RecordingToasts toasts;
};

TEST_F(CashPageTest, CardNumberShowsItsLastFourDigitsUntilRevealedAndCopiesAsStored)
{
    struct Case
    {
        const char *cardNo;
        const char *masked;
        const char *revealed;
    };
    // Digits are grouped in fours from the left, but the mask counts digits and not groups. With
    // 18 digits the first 14 become stars, so the visible four straddle two groups: "**56" and
    // "78". A number of four digits has nothing to hide and reads the same both ways.
    const QList<Case> cases {
        {"1234567890123456", "****  ****  ****  3456", "1234  5678  9012  3456"},
        {"123456789012345678", "****  ****  ****  **56  78", "1234  5678  9012  3456  78"},
        {"6789", "6789", "6789"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(CashPageHeader::groupedCardNo(QString::fromLatin1(c.cardNo), true), QString::fromUtf8(c.masked));
        EXPECT_EQ(CashPageHeader::groupedCardNo(QString::fromLatin1(c.cardNo), false), QString::fromUtf8(c.revealed));
    }

    CashPageHeader header;
    CashBean cash = account(1, 0);
    cash.cardNo = QStringLiteral("1234567890123456");
    header.setCash(cash, 0);
    EXPECT_FALSE(header.isCardNoRevealed());
    EXPECT_EQ(header.cardNoText(), QStringLiteral("****  ****  ****  3456"));
    EXPECT_EQ(header.sizeHint().height(), 140);
    // Copied while the number is still masked: the clipboard gets the stored digits, without stars
    // and without the grouping spaces.
    header.copyCardNo();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("1234567890123456"));
    EXPECT_EQ(toasts.messages, QStringList {QStringLiteral("已复制剪贴板")});
    // Revealing changes the text of the card already set; the setCash below with a different
    // number is what hides it again.
    header.setCardNoRevealed(true);
    EXPECT_EQ(header.cardNoText(), QStringLiteral("1234  5678  9012  3456"));
    // Another card starts hidden again.
    cash.cardNo = QStringLiteral("9999888877776666");
    header.setCash(cash, 0);
    EXPECT_FALSE(header.isCardNoRevealed());

    // Without a card number the header gives up that line, 120 high instead of 140. The caption
    // turns to the debt wording at -12.5.
    cash.cardNo.reset();
    header.setCash(cash, -12.5);
    EXPECT_EQ(header.sizeHint().height(), 120);
    EXPECT_EQ(header.caption(), QStringLiteral("欠款"));
    // A balance this close to zero counts as zero, so rounding dust from summed doubles does not
    // label a settled account as owing.
    header.setCash(cash, -0.0000001);
    EXPECT_EQ(header.caption(), QStringLiteral("余额"));
}

TEST_F(CashPageTest, CreditRowShowsTheIssuedStatementWhileItsRepaymentIsDue)
{
    // Two days after the statement day, so 10 March and 10 April are the two dates the row could
    // show. The cases below differ in repayDay alone: 5 picks the March statement, 25 the April
    // one.
    ScopedFixedClock clock(QDateTime(QDate(2024, 3, 12), QTime(12, 0)));
    CashBean card = account(1, 5000);
    card.isCredit = true;
    card.creditLimit = 5000;
    card.outDay = 10;
    card.repayDay = 5;
    EXPECT_EQ(CashPage::shownStatementDate(card, QDate(2024, 3, 12)), QDate(2024, 3, 10));
    // Without the repayment before it, the next statement shows.
    card.repayDay = 25;
    EXPECT_EQ(CashPage::shownStatementDate(card, QDate(2024, 3, 12)), QDate(2024, 4, 10));

    // The account amount equals its limit, so the card starts out owing nothing. Bills of -300 and
    // the 1000 passed in both reduce what is left: 5000 - 300 - 1000 = 3700.
    card.billTotal = -300;
    EXPECT_DOUBLE_EQ(CashPage::remainingCredit(card, 1000), 3700);
}

TEST_F(CashPageTest, TabsChooseThePeriodsAndOnlyTheNewestPeriodOpens)
{
    CashBean card = account(1, 1000);
    card.isCredit = true;
    card.creditLimit = 1000;
    card.outDay = 10;
    addAccount(card);
    addAccount(account(2, 100));
    startManager();
    // With periods starting on the 10th, the bill of 9 March belongs to the period keyed 2024-02
    // and the one of 11 March to 2024-03. The bill on account 2 must show up in neither sum.
    insertBillRow({.income = 2, .tid = 1, .cid = 1, .amount = 10, .billTime = cashPageAt(3, 9)});
    insertBillRow({.income = 2, .tid = 1, .cid = 1, .amount = 20, .billTime = cashPageAt(3, 11)});
    insertBillRow({.income = 2, .tid = 1, .cid = 2, .amount = 5, .billTime = cashPageAt(3, 11)});

    {
        // A credit account opens on the statement tab the first time.
        CashPage page(manager().cashOf(1), true);
        ASSERT_TRUE(loaded(page));
        EXPECT_TRUE(page.statementTab());
        EXPECT_EQ(page.startDay(), 10);
        EXPECT_EQ(page.expandedMonths(), QSet<QString> {QStringLiteral("2024-03")});
        EXPECT_EQ(page.repository().monthIncome(QStringLiteral("2024-02")).payout, 10);
        // One bill of the open March period and one header row for the folded February period.
        EXPECT_EQ(page.list()->billModel()->bills().size(), 2);

        // Both cuts use keys such as 2024-03 for different days, so the open periods are dropped
        // with the switch. Under calendar months the two bills fall together, 10 + 20 = 30. No
        // events are processed in between: the regrouping has to be done when the call returns.
        page.setStatementTab(false);
        EXPECT_EQ(page.startDay(), 1);
        EXPECT_TRUE(page.expandedMonths().isEmpty());
        EXPECT_EQ(page.repository().monthIncome(QStringLiteral("2024-03")).payout, 30);
        page.togglePeriod(QStringLiteral("2024-03"));
        EXPECT_EQ(page.expandedMonths(), QSet<QString> {QStringLiteral("2024-03")});
        page.collapseAll();
        EXPECT_TRUE(page.expandedMonths().isEmpty());
    }
    // The tab chosen last holds for the next account; a plain account
    // always cuts calendar months.
    CashPage again(manager().cashOf(1), true);
    // Checked without waiting for a load, because the stored tab is applied while the page is
    // being constructed.
    EXPECT_FALSE(again.statementTab());
    // The statement tab is stored on purpose here, to show that an account without credit ignores
    // it: it starts on day 1 and has a plain caption in place of the tabs.
    KeyValueStore::instance().write(QString::fromLatin1(CashPage::kListTabKey), true);
    CashPage plain(manager().cashOf(2), true);
    ASSERT_TRUE(loaded(plain));
    EXPECT_EQ(plain.startDay(), 1);
    EXPECT_NE(plain.findChild<QLabel *>(QStringLiteral("CashPageListCaption")), nullptr);
    EXPECT_EQ(plain.findChild<QWidget *>(QStringLiteral("CashPageTabs")), nullptr);
}

TEST_F(CashPageTest, AFoldedPeriodIsItsHeaderRowAloneAndTheKeysWalkTheShownRows)
{
    addAccount(account(1, 0));
    startManager();
    // Amounts equal the day number, so a month sums to 1 + 2 + ... + 25 = 325 and any balance can
    // be worked out from its date.
    for (int month = 1; month <= 3; ++month) {
        for (int day = 1; day <= 25; ++day)
            insertBillRow({.income = 2, .tid = 1, .cid = 1, .amount = double(day), .billTime = cashPageAt(month, day)});
    }
    CashPage page(manager().cashOf(1), true);
    page.resize(440, 860);
    // The page is laid out and takes key events at its given size without a window appearing. The
    // qualified call below reaches QWidget's own show, whatever CashPage declares under that name.
    page.setAttribute(Qt::WA_DontShowOnScreen);
    page.QWidget::show();
    ASSERT_TRUE(loaded(page));
    drainEvents();
    const BillListModel &model = *page.list()->billModel();
    // March open, February and January one header row each.
    ASSERT_EQ(model.rowCount(), 25 + 2);
    for (int row = 0; row < model.rowCount(); ++row) {
        SCOPED_TRACE(row);
        const std::unique_ptr<NormalBillCard> card = model.cardAt(row);
        // The cast is unchecked and relies on this list making CashBillCard rows. The reference is
        // valid only as long as the owning card above it.
        const auto &cash = static_cast<const CashBillCard &>(*card);
        EXPECT_EQ(cash.cashOptions().collapsed, row >= 25);
        EXPECT_TRUE(cash.isMonthStart() == (row == 0 || row >= 25));
        if (row < 25) {
            // The whole bill with the balance after it: every older bill
            // of January and February (325 each) and of March up to it.
            const int day = 25 - row;
            EXPECT_EQ(card->bill().amount, double(day));
            EXPECT_EQ(card->bill().tid, 1);
            EXPECT_DOUBLE_EQ(card->bill().balance, -(650.0 + day * (day + 1) / 2));
        }
    }
    // A folded period's header row carries the newest bill of that period, here the 25th.
    EXPECT_EQ(model.cardAt(25)->bill().billTime, cashPageAt(2, 25));
    EXPECT_EQ(model.cardAt(26)->bill().billTime, cashPageAt(1, 25));

    // Down from March's last bill reaches February's header, then January's.
    BillListView &list = *page.list();
    list.setFocus();
    list.setKeyboardRow(24);
    QTest::keyClick(&list, Qt::Key_Down);
    EXPECT_EQ(list.keyboardRow(), 25);
    QTest::keyClick(&list, Qt::Key_Down);
    EXPECT_EQ(list.keyboardRow(), 26);
    // Row 26 is the last one, so another step down stays there and does not wrap.
    QTest::keyClick(&list, Qt::Key_Down);
    EXPECT_EQ(list.keyboardRow(), 26);

    // February opened: its 25 bills follow March's.
    page.togglePeriod(QStringLiteral("2024-02"));
    drainEvents();
    // February grows from one row to 25. Its first row is the same bill as the header row was,
    // while January's header moves from row 26 to row 50.
    ASSERT_EQ(model.rowCount(), 50 + 1);
    EXPECT_EQ(model.cardAt(25)->bill().billTime, cashPageAt(2, 25));
    EXPECT_FALSE(static_cast<const CashBillCard &>(*model.cardAt(49)).cashOptions().collapsed);
    // Row 49 is 1 February: January's 325 plus its own 1.
    EXPECT_DOUBLE_EQ(model.cardAt(49)->bill().balance, -(325.0 + 1));
    // The keyboard row stays with January's header, not with its old number: 24 rows were inserted
    // above it, 26 + 24 = 50.
    EXPECT_EQ(list.keyboardRow(), 50);
}

TEST_F(CashPageTest, ABillSavedIntoOrOutOfTheAccountUpdatesRowsBalanceAndHeader)
{
    addAccount(account(1, 100));
    addAccount(account(2, 0));
    startManager();
    // Written as the bill engine writes: the row, then its event.
    const qint64 first = insertBillRow({.income = 1, .tid = 30, .cid = 1, .amount = 50, .billTime = cashPageAt(3, 1)});
    AppEventBus::instance().post(EventBill {BillChange::created, {first}});
    DB::instance().streamController().announce(QStringLiteral("bill_record"));
    // The creation is worked off before the page exists, so the first balance of 100 + 50 comes
    // from the page's own load and not from an event.
    drainEvents();
    CashPage page(manager().cashOf(1), true);
    ASSERT_TRUE(loaded(page));
    EXPECT_DOUBLE_EQ(*page.balance(), 150);

    // A bill of the other account edited into this one.
    const qint64 moved = insertBillRow({.income = 2, .tid = 1, .cid = 2, .amount = 30, .billTime = cashPageAt(3, 2)});
    // A plain SQL update tells nobody. The bill event names the changed bill, and the announcement
    // below reports the table as changed.
    sql().update(QStringLiteral("bill_record"), {{QStringLiteral("cid"), 1}}, QStringLiteral("rid=?"), {moved});
    AppEventBus::instance().post(EventBill {BillChange::updatedOne, {moved}});
    DB::instance().streamController().announce(QStringLiteral("bill_record"));
    // Rows and balance are awaited together, since one may be up to date before the other. An
    // empty balance compares unequal to 120.0, so the wait also covers a header that is still
    // loading.
    ASSERT_TRUE(processEventsUntil([&] { return page.repository().rowCount() == 2 && page.balance() == 120.0; }));
    // The moved bill is a day newer and must be sorted in at the top, with the running balance 150
    // - 30 = 120.
    EXPECT_EQ(page.list()->billModel()->bills().first().rid, moved);
    EXPECT_DOUBLE_EQ(page.repository().row(0).balance, 120);

    // And out of it again.
    sql().update(QStringLiteral("bill_record"), {{QStringLiteral("cid"), 2}}, QStringLiteral("rid=?"), {moved});
    AppEventBus::instance().post(EventBill {BillChange::updatedMany, {moved}});
    DB::instance().streamController().announce(QStringLiteral("bill_record"));
    ASSERT_TRUE(processEventsUntil([&] { return page.repository().rowCount() == 1 && page.balance() == 150.0; }));
    EXPECT_EQ(page.list()->billModel()->bills().first().rid, first);
}

// The header's balance after saves through the bill engine, two at once
// included, and after a write that posts no bill event: each time the
// account's whole history summed, never the totals from before the write.
TEST_F(CashPageTest, TheHeaderBalanceFollowsEverySaveAndAWriteWithoutEvent)
{
    addAccount(account(1, 100));
    addAccount(account(2, 0));
    // Saved before the manager starts, so these 50 are part of the totals it begins with and not a
    // change it observes.
    saveBill(bill(1, 1, 1, 50));
    startManager();
    CashPage page(manager().cashOf(1), true);
    ASSERT_TRUE(loaded(page));
    EXPECT_DOUBLE_EQ(*page.balance(), 150);
    // Compares doubles exactly, which holds because the amounts here are whole numbers. An
    // optional without a value just keeps the wait going.
    const auto headerIs
        = [&page](double expected) { return processEventsUntil([&] { return page.balance() == expected; }); };

    BillController &bills = BillController::instance();
    // The second save is started without waiting for the first. The sum must contain both, in
    // whichever order they finish: 150 - 20 + 5 = 135.
    bills.createOrUpdateBill(bill(1, 2, 1, 20));
    bills.createOrUpdateBill(transfer(2, 1, 5));
    ASSERT_TRUE(headerIs(135));
    ASSERT_TRUE(processEventsUntil([&] { return page.repository().rowCount() == 3; }));

    // Not announced by any bill event: the header must still count it.
    saveBill(bill(1, 2, 1, 35));
    ASSERT_TRUE(headerIs(100));
    // One save through the engine and one written straight to the database right behind it. A
    // total read between the two would give 101 or 102; the header has to settle on 100 + 1 + 2 =
    // 103.
    bills.createOrUpdateBill(bill(1, 1, 1, 1));
    saveBill(bill(1, 1, 1, 2));
    ASSERT_TRUE(headerIs(103));
    drainEvents();
    // The manager's sum leaves out the 100 the account started with. Comparing against it shows
    // that header and manager agree after the remaining events have run.
    EXPECT_DOUBLE_EQ(*page.balance(), 100 + manager().billAmount(1));
}

// What each row of an account page shows: the bill and its balance, its
// neighbours, the totals and folding it was made with, and its height.
struct CashShownRow
{
    std::optional<qint64> rid;
    double balance = 0;
    // The neighbours are reduced to their rids and are empty where the card was given none, as at
    // the ends of the list.
    std::optional<qint64> previous;
    std::optional<qint64> next;
    bool collapsed = false;
    SQLIncomeBean dayTotal;
    SQLIncomeBean total;
    double height = 0;
    // Compares the doubles exactly, so a balance that drifted while being patched counts as a
    // difference.
    bool operator==(const CashShownRow &) const = default;
};

// Builds the card of each row from the model, as the view would, and measures it at the viewport's
// width. Two pages are comparable only at the same size, since the width goes into the height.
std::vector<CashShownRow> cashShownRows(const CashPage &page)
{
    const BillListModel &model = *page.list()->billModel();
    const QWidget *place = page.list()->viewport();
    std::vector<CashShownRow> rows;
    for (int row = 0; row < model.rowCount(); ++row) {
        const std::unique_ptr<NormalBillCard> card = model.cardAt(row);
        const CashBillCardOptions &options = static_cast<const CashBillCard &>(*card).cashOptions();
        rows.push_back({card->bill().rid, card->bill().balance,
                        options.previousBill ? options.previousBill->rid : std::nullopt,
                        options.nextBill ? options.nextBill->rid : std::nullopt, options.collapsed, options.dayTotal,
                        options.total, model.rowHeight(row, place->width(), place)});
    }
    return rows;
}

TEST_F(CashPageTest, AfterEveryBillEventTheRowsEqualThoseOfAFreshPage)
{
    addAccount(account(1, 100));
    addAccount(account(2, 0));
    startManager();
    QList<qint64> stored;
    for (int day = 1; day <= 12; ++day) {
        // Twelve bills over three months: 3 to 9 January, 11 to 19 February and 21 to 25 March,
        // two days apart within a month. Every third one is income, so balances go both up and
        // down.
        stored.append(insertBillRow({.income = day % 3 == 0 ? 1 : 2,
                                     .tid = day % 3 == 0 ? 30 : 1,
                                     .cid = 1,
                                     .amount = 10.0 + day,
                                     .billTime = QDateTime(QDate(2024, 1 + day / 5, 1 + day * 2), QTime(9, 0))}));
    }
    CashPage page(manager().cashOf(1), true);
    page.resize(440, 860);
    page.setAttribute(Qt::WA_DontShowOnScreen);
    page.QWidget::show();
    ASSERT_TRUE(loaded(page));
    // Every period open, so every row is measured.
    for (const CashBillPeriod &period : page.repository().periods()) {
        // The newest period is open after loading, and a toggle would fold it, so periods already
        // open are skipped.
        if (!page.expandedMonths().contains(period.key))
            page.togglePeriod(period.key);
    }
    drainEvents();
    // Attached after loading and unfolding, so resets from the setup are not counted.
    QSignalSpy resets(page.list()->billModel(), &QAbstractItemModel::modelReset);

    // Writes account and time together, so a caller that changes one must pass the other as it
    // should stay. An empty cid is stored as NULL.
    const auto edit = [&](qint64 rid, std::optional<qint64> cid, const QDateTime &time) {
        sql().update(QStringLiteral("bill_record"),
                     {{QStringLiteral("cid"), cid ? SqlValue(*cid) : SqlValue()},
                      {QStringLiteral("billTime"), time.toMSecsSinceEpoch()}},
                     QStringLiteral("rid=?"), {rid});
    };
    // Each step writes as the bill engine does and then sends its events.
    const struct
    {
        const char *name;
        // Does all of a step's writes first and returns the events to send. The rids in stored are
        // picked by position, so the order of the steps matters.
        std::function<QList<EventBill>()> write;
    } steps[] = {
        {"a newest bill",
         [&] {
             const qint64 rid
                 = insertBillRow({.income = 2, .tid = 1, .cid = 1, .amount = 4, .billTime = cashPageAt(6, 1)});
             stored.append(rid);
             return QList<EventBill> {{BillChange::created, {rid}}};
         }},
        {"a bill in an old period, under every newer balance",
         [&] {
             // Placed just after the oldest bill of 3 January, so nearly the whole list above it
             // has to shift its balance by 7.25.
             const qint64 rid
                 = insertBillRow({.income = 1, .tid = 30, .cid = 1, .amount = 7.25, .billTime = cashPageAt(1, 4)});
             stored.append(rid);
             return QList<EventBill> {{BillChange::created, {rid}}};
         }},
        {"a bill moved to another day of its period",
         [&] {
             // From 11 to 27 February: the bill passes the other February bills, which changes the
             // order and the day neighbours inside one period.
             edit(stored.at(4), 1, cashPageAt(2, 27));
             return QList<EventBill> {{BillChange::updatedOne, {stored.at(4)}}};
         }},
        {"a bill moved to another period",
         [&] {
             // From 5 January to 20 April, a month that had no bills: one period shrinks and a new
             // one appears between March and June.
             edit(stored.at(1), 1, cashPageAt(4, 20));
             return QList<EventBill> {{BillChange::updatedOne, {stored.at(1)}}};
         }},
        {"a bill moved out of the account",
         [&] {
             edit(stored.at(6), 2, cashPageAt(3, 3));
             return QList<EventBill> {{BillChange::updatedMany, {stored.at(6)}}};
         }},
        {"a bill deleted",
         [&] {
             // Taking the rid out moves the later ones down by one, so position 3 in the burst
             // below is the bill that was moved to 27 February.
             const qint64 rid = stored.takeAt(2);
             sql().remove(QStringLiteral("bill_record"), QStringLiteral("rid=?"), {rid});
             return QList<EventBill> {{BillChange::deleted, {rid}}};
         }},
        {"a burst of writes before the page hears of any",
         [&] {
             // Same time as the first step's bill, so the order of equal times has to match a
             // fresh load too.
             const qint64 first
                 = insertBillRow({.income = 2, .tid = 1, .cid = 1, .amount = 3, .billTime = cashPageAt(6, 1)});
             const qint64 second
                 = insertBillRow({.income = 2, .tid = 1, .cid = 1, .amount = 5, .billTime = cashPageAt(2, 9)});
             edit(stored.at(0), 1, cashPageAt(5, 5));
             const qint64 gone = stored.takeAt(3);
             sql().remove(QStringLiteral("bill_record"), QStringLiteral("rid=?"), {gone});
             stored << first << second;
             // When the first of these is handled, the database already holds the outcome of all
             // four. A page that reads the current state on the first event must not count the
             // later changes twice.
             return QList<EventBill> {{BillChange::created, {first}},
                                      {BillChange::created, {second}},
                                      {BillChange::updatedOne, {stored.at(0)}},
                                      {BillChange::deleted, {gone}}};
         }},
    };
    // A page opened now, its periods folded as the live page's, shows the
    // same rows.
    const auto expectSameAsFresh = [&] {
        CashPage fresh(manager().cashOf(1), true);
        fresh.resize(440, 860);
        fresh.setAttribute(Qt::WA_DontShowOnScreen);
        fresh.QWidget::show();
        ASSERT_TRUE(loaded(fresh));
        // The union catches a period open on either page. It is a copy, so toggling does not
        // disturb the loop over it.
        QSet<QString> periods = page.expandedMonths();
        periods.unite(fresh.expandedMonths());
        for (const QString &period : std::as_const(periods)) {
            if (page.expandedMonths().contains(period) != fresh.expandedMonths().contains(period))
                fresh.togglePeriod(period);
        }
        drainEvents();
        // The page takes the events one at a time: it may still be busy.
        processEventsUntil([&] { return cashShownRows(page) == cashShownRows(fresh); });
        ASSERT_EQ(cashShownRows(page), cashShownRows(fresh));
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.name);
        // The write runs once, before the first event is posted. Steps build on the database the
        // previous ones left behind.
        for (const EventBill &event : step.write())
            AppEventBus::instance().post(event);
        DB::instance().streamController().announce(QStringLiteral("bill_record"));
        drainEvents();
        expectSameAsFresh();
        // A model reset would make the view lose its current row and selection, so rows have to be
        // inserted, removed or changed in place.
        EXPECT_EQ(resets.size(), 0);
    }
    // Folding or opening a period makes its rows again, and still no reset.
    const QString newest = page.repository().periods().front().key;
    const bool wasOpen = page.expandedMonths().contains(newest);
    page.togglePeriod(newest);
    drainEvents();
    EXPECT_NE(page.expandedMonths().contains(newest), wasOpen);
    // The collapsed flag must now equal the earlier open state: a period that was open is folded,
    // and the other way round.
    EXPECT_EQ(static_cast<const CashBillCard &>(*page.list()->billModel()->cardAt(0)).cashOptions().collapsed, wasOpen);
    expectSameAsFresh();
    EXPECT_EQ(resets.size(), 0);
}

TEST_F(CashPageTest, MenuOffersTheStateActionsOfTheAccount)
{
    struct Case
    {
        std::optional<qint64> state;
        std::optional<QString> sBid;
        QStringList titles;
    };
    // State 1 and state 2 each replace both the archive and the hide entry by the one that undoes
    // the state. A shared account has neither. The comparison covers the order of the titles as
    // well.
    const QList<Case> cases {
        {std::nullopt, std::nullopt, {"编辑", "归档", "隐藏", "删除"}},
        {1, std::nullopt, {"编辑", "取消归档", "删除"}},
        {2, std::nullopt, {"编辑", "取消隐藏", "删除"}},
        {std::nullopt, QStringLiteral("shared"), {"编辑", "删除"}},
    };
    addAccount(account(1, 0));
    startManager();
    for (const Case &c : cases) {
        // State and share id are set on a copy in memory; the stored account stays as it was, so
        // the menu has to follow the bean the page was given.
        CashBean cash = manager().cashOf(1);
        cash.state = c.state;
        cash.sBid = c.sBid;
        CashPage page(cash, true);
        EXPECT_EQ(page.menuTitles(), c.titles);
        // A shared account has no installment button.
        EXPECT_EQ(page.findChild<QWidget *>(QStringLiteral("CashPageInstallments")) != nullptr, !c.sBid.has_value());
    }
}

TEST_F(CashPageTest, TrendTableClosesEachPeriodFromTheStartBalance)
{
    addAccount(account(1, 100));
    addAccount(account(2, 0));
    startManager();
    insertBillRow({.income = 1, .tid = 30, .cid = 1, .amount = 50, .billTime = cashPageAt(3, 4)});
    insertBillRow({.income = 2, .tid = 1, .cid = 1, .amount = 20, .billTime = cashPageAt(3, 8)});
    // A balance correction moves money; a transfer booked with its target amount counts that.
    insertBillRow({.income = 5, .tid = 498, .cid = 1, .amount = 5, .billTime = cashPageAt(5, 1)});
    // Account 1 is the target here, so the 90 of currencyAmount counts and not the 100 that left
    // account 2. With the correction of 5, May takes in 95.
    insertBillRow({.income = 3,
                   .tid = 497,
                   .cid = 2,
                   .toCid = 1,
                   .amount = 100,
                   .currencyAmount = 90,
                   .billTime = cashPageAt(5, 2)});

    CashStatsPage page(manager().cashOf(1));
    ASSERT_TRUE(processEventsUntil([&] { return !page.loading().get(); }));
    // A row holds period, money in, money out and closing balance: 100 + 50 - 20 = 130, then 130 +
    // 95 = 225. The table skips April, while the line below has a spot for it.
    EXPECT_EQ(
        page.rows(),
        (QList<CashStatsRow> {{QStringLiteral("2024-03"), 50, 20, 130}, {QStringLiteral("2024-05"), 95, 0, 225}}));
    // The month without bills carries March's balance.
    ASSERT_EQ(page.line().spots.size(), 3);
    EXPECT_DOUBLE_EQ(page.line().spots.at(1).value, 130);
    EXPECT_DOUBLE_EQ(page.line().spots.last().value, 225);

    page.setUnit(GroupUnit::year);
    ASSERT_TRUE(processEventsUntil([&] { return !page.loading().get(); }));
    // The year adds up both months, 50 + 95 = 145 in and 20 out, and closes at the same 225.
    EXPECT_EQ(page.rows(), (QList<CashStatsRow> {{QStringLiteral("2024"), 145, 20, 225}}));

    // Without bills: one row for today at the start balance, drawn from the period before.
    CashBean empty = account(3, 40);
    empty.isCredit = true;
    empty.creditLimit = 10;
    const QList<SQLNewAssetsAnalyseBean> today
        = CashStatsPage::periodsOrToday({}, GroupUnit::month, QDate(2024, 6, 18));
    ASSERT_EQ(today.size(), 1);
    EXPECT_EQ(today.first().date, QStringLiteral("2024-06"));
    EXPECT_EQ(CashStatsPage::tableRows(today, CashBillRepository::startBalance(empty)),
              (QList<CashStatsRow> {{QStringLiteral("2024-06"), 0, 0, 30}}));
}

} // namespace
