// The rules behind the bill editor's parameter strip and transfer view, on
// plain records.
#include "widgets/bill_param_rules.h"

#include "core/beans/payment_cash_group.h"
#include "core/db/beans/bill_members.h"
#include "core/db/beans/invoice_bean.h"
#include "core/managers/cash_manager.h"
#include "core/managers/member_manager.h"
#include "support/dictionary_builders.h"

#include <gtest/gtest.h>

namespace {

using M = BillEditMenu;
using BillParamRules::BnplAction;

// Initialised at namespace scope, ahead of the tests, so defaultEditMenus() has to work without
// anything a test sets up.
const QList<M> kDefault = BillSetting::defaultEditMenus();
// Holds every row the cases below filter, so a row missing from a result was removed by the rules
// and not just left unconfigured. The order matters too: the results are compared in sequence, and
// a removed row must not shift the others.
const QList<M> kEverything
    = {M::fav,     M::time,    M::book, M::cash,     M::picture,   M::payer, M::member,  M::tag,
       M::baoxiao, M::invoice, M::bnpl, M::discount, M::shouxufei, M::more,  M::contact, M::merchant};

// Without sBid the book counts as local, and with one as shared. In the cases below a bookType of
// 1 stands for an AA book and 0 for an ordinary one.
BillBookBean book(std::optional<qint64> bookType = 0, std::optional<QString> sBid = std::nullopt)
{
    BillBookBean made = DictionaryBuilders::makeBook(1, sBid);
    made.bookType = bookType;
    return made;
}

// The kinds used throughout are 1 for income, 2 for expense and 3 for transfer. The other fields
// keep their BillBean defaults, so a test sets just the fields its rule reads.
BillBean bill(int income)
{
    BillBean made;
    made.income = income;
    return made;
}

// Runs stripMenus over configuration, book and bill together, because the rules overlap: the kind
// and the book each remove rows, an AA book can add one, and a contact or merchant on the bill
// brings its row back after the removals.
TEST(BillParamRules, StripRowsByKindAndBook)
{
    // The three carried values sit on bills whose kind or book would drop the row. The configured
    // lists in their cases don't name the row either, so it can only come from the bill, and it
    // lands at the end.
    BillBean withContact = bill(3);
    withContact.contact = 7;
    BillBean withMerchant = bill(1);
    withMerchant.merchantId = 9;
    BillBean sharedMerchant = bill(2);
    sharedMerchant.merchantId = 9;
    // QList equality checks the order as well as the content. That pins where an added row goes:
    // the payer in front for an AA book, a carried contact or merchant at the back.
    const struct
    {
        const char *name;
        QList<M> editMenu;
        BillBookBean book;
        BillBean bill;
        QList<M> expected;
    } cases[] = {
        {"default expense, local book",
         kDefault,
         book(),
         bill(2),
         {M::fav, M::time, M::book, M::cash, M::payer, M::member, M::tag, M::baoxiao, M::invoice, M::bnpl, M::discount,
          M::more, M::contact, M::merchant}},
        {"income: no invoice, no pay-later, no fee",
         kDefault,
         book(),
         bill(1),
         {M::fav, M::time, M::book, M::cash, M::payer, M::member, M::tag, M::baoxiao, M::discount, M::more, M::contact,
          M::merchant}},
        {"transfer keeps only the plain rows and the fee",
         kEverything,
         book(),
         bill(3),
         {M::fav, M::time, M::book, M::picture, M::tag, M::discount, M::shouxufei}},
        {"shared book: no fee, reimbursement, contact, invoice, pay-later or merchant",
         kEverything,
         book(0, QStringLiteral("S1")),
         bill(2),
         {M::fav, M::time, M::book, M::cash, M::picture, M::payer, M::member, M::tag, M::discount, M::more}},
        {"AA book puts the payer first",
         {M::time, M::tag, M::member},
         book(1),
         bill(2),
         {M::payer, M::time, M::tag, M::member}},
        {"AA book keeps a configured payer where it is", {M::time, M::payer}, book(1), bill(2), {M::time, M::payer}},
        {"AA transfer: the payer comes and goes again, no fee", {M::shouxufei, M::time}, book(1), bill(3), {M::time}},
        {"a carried contact returns on a transfer", {M::time}, book(), withContact, {M::time, M::contact}},
        {"a carried merchant returns on an income", {M::tag}, book(), withMerchant, {M::tag, M::merchant}},
        {"a carried merchant returns even in a shared book",
         {M::tag},
         book(0, QStringLiteral("S1")),
         sharedMerchant,
         {M::tag, M::merchant}},
        {"none never shows", {M::none, M::tag}, book(), bill(2), {M::tag}},
        {"empty configuration", {}, book(), bill(2), {}},
    };
    // The case name is streamed into the failure, as one loop covers the whole table.
    for (const auto &c : cases)
        EXPECT_EQ(BillParamRules::stripMenus(c.editMenu, c.book, c.bill), c.expected) << c.name;
}

// The clamp comes before the factor of 1.2. Scaling first would give 12 for an input of 10, and
// clamping that to 20 would miss the expected 24.
TEST(BillParamRules, ButtonHeightIsClampedThenScaled)
{
    // 26 lies inside the range of 20 to 48, so only the factor applies: 26 * 1.2 = 31.2.
    EXPECT_DOUBLE_EQ(BillParamRules::buttonHeight(26), 31.2);
    // 10 is raised to 20, then 20 * 1.2 = 24.
    EXPECT_DOUBLE_EQ(BillParamRules::buttonHeight(10), 24.0);
    // 60 is cut to 48, then 48 * 1.2 = 57.6. The result may therefore exceed 48, which limits the
    // input and not the height.
    EXPECT_DOUBLE_EQ(BillParamRules::buttonHeight(60), 57.6);
}

// The pay-later menu: every entry from every state, with the account shown
// before (the planned one while pending).
TEST(BillParamRules, PayLaterStateMachine)
{
    // Two different times, so that paying again can be told from keeping the old date.
    const QDateTime paidAt(QDate(2026, 3, 4), QTime(9, 30));
    const QDateTime earlier(QDate(2026, 1, 1), QTime(8, 0));
    // The four bill fields that applyBnpl moves between states. Each case compares all four
    // afterwards, so a field left over from the previous state fails the test.
    struct State
    {
        std::optional<qint64> payState, cid, bnplPreCid;
        std::optional<QDateTime> paidTime;
    };
    // The account id sits in cid unless the bill is pending.
    const State unset {std::nullopt, 5, std::nullopt, std::nullopt};
    // While pending, cid is empty and the planned account waits in bnplPreCid. Whoever reads cid
    // alone sees a pending bill as having no account.
    const State pending {1, std::nullopt, 5, std::nullopt};
    // Paid has the account back in cid and is the one state here that carries a paid time.
    const State paid {2, 5, std::nullopt, earlier};
    const State noAccount {std::nullopt, std::nullopt, std::nullopt, std::nullopt};
    // Each row runs one action from one state. For pending to paid, payState goes from 1 to 2,
    // account 5 returns to cid, bnplPreCid empties and the chosen date becomes the paid time.
    const struct
    {
        const char *name;
        State from;
        // The account is handed in separately from the bill, since a pending bill has no cid to
        // read it from. Both nullopt and 0 count as no account.
        std::optional<qint64> shown;
        BnplAction action;
        // The answer of the date picker, which matters for the paid action only. Empty there means
        // the picker was dismissed.
        std::optional<QDateTime> chosen;
        // False means the bill must come out exactly as it went in, which is why those rows repeat
        // their starting state as the target.
        bool applied;
        // True when the bill becomes pending or paid, and false when pay-later is cleared or the
        // action is not applied.
        bool dropsGroup;
        State to;
        QString toast;
    } cases[] = {
        {"unset -> pending", unset, 5, BnplAction::pending, {}, true, true, {1, {}, 5, {}}, {}},
        {"pending -> not used gives the account back",
         pending,
         5,
         BnplAction::clear,
         {},
         true,
         false,
         {{}, 5, {}, {}},
         {}},
        {"pending -> paid", pending, 5, BnplAction::paid, paidAt, true, true, {2, 5, {}, paidAt}, {}},
        {"paid -> pending", paid, 5, BnplAction::pending, {}, true, true, {1, {}, 5, {}}, {}},
        {"paid -> paid again takes the new date",
         paid,
         5,
         BnplAction::paid,
         paidAt,
         true,
         true,
         {2, 5, {}, paidAt},
         {}},
        {"paid -> not used", paid, 5, BnplAction::clear, {}, true, false, {{}, 5, {}, {}}, {}},
        {"unset -> not used keeps the account", unset, 5, BnplAction::clear, {}, true, false, {{}, 5, {}, {}}, {}},
        {"no account: paid is refused", noAccount, std::nullopt, BnplAction::paid, paidAt, false, false, noAccount,
         QStringLiteral("请先选择账户")},
        {"account id 0 counts as none", noAccount, 0, BnplAction::paid, paidAt, false, false, noAccount,
         QStringLiteral("请先选择账户")},
        {"a dismissed date picker changes nothing",
         pending,
         5,
         BnplAction::paid,
         std::nullopt,
         false,
         false,
         pending,
         {}},
        {"pending without an account still works",
         noAccount,
         std::nullopt,
         BnplAction::pending,
         {},
         true,
         true,
         {1, {}, {}, {}},
         {}},
    };
    // The bill is rebuilt for each case, since applyBnpl edits it in place and one result would
    // otherwise leak into the next.
    for (const auto &c : cases) {
        BillBean edited = bill(2);
        edited.payState = c.from.payState;
        edited.cid = c.from.cid;
        edited.bnplPreCid = c.from.bnplPreCid;
        edited.bnplPaidTime = c.from.paidTime;
        const BillParamRules::BnplOutcome outcome = BillParamRules::applyBnpl(edited, c.action, c.shown, c.chosen);
        EXPECT_EQ(outcome.applied, c.applied) << c.name;
        EXPECT_EQ(outcome.dropsPaymentGroup, c.dropsGroup) << c.name;
        // A missing account is refused with a message, while a dismissed date picker is refused
        // silently. Both have applied false, so the toast is what tells them apart.
        EXPECT_EQ(outcome.toast, c.toast) << c.name;
        EXPECT_EQ(edited.payState, c.to.payState) << c.name;
        EXPECT_EQ(edited.cid, c.to.cid) << c.name;
        EXPECT_EQ(edited.bnplPreCid, c.to.bnplPreCid) << c.name;
        EXPECT_EQ(edited.bnplPaidTime, c.to.paidTime) << c.name;
    }
}

// Only the states 1 and 2 have a label and highlight of their own. Unset, 0 and an unknown value
// such as 3 all read as not used, so an unexpected stored number still gives a valid entry.
TEST(BillParamRules, PayLaterLabelsAndCurrentEntry)
{
    const struct
    {
        std::optional<qint64> payState;
        QString label;
        bool highlighted;
        BnplAction current;
    } cases[] = {
        {std::nullopt, QStringLiteral("先用后付"), false, BnplAction::clear},
        {0, QStringLiteral("先用后付"), false, BnplAction::clear},
        {3, QStringLiteral("先用后付"), false, BnplAction::clear},
        {1, QStringLiteral("待支付"), true, BnplAction::pending},
        {2, QStringLiteral("已支付"), true, BnplAction::paid},
    };
    for (const auto &c : cases) {
        BillBean edited = bill(2);
        edited.payState = c.payState;
        EXPECT_EQ(BillParamRules::bnplLabel(edited), c.label);
        EXPECT_EQ(BillParamRules::isHighlightedBnpl(edited), c.highlighted);
        // Asks about all three actions, so exactly one menu entry is current for each state, never
        // two and never none.
        for (BnplAction action : {BnplAction::clear, BnplAction::pending, BnplAction::paid})
            EXPECT_EQ(BillParamRules::isBnplState(edited, action), action == c.current) << c.label.toStdString();
    }
}

// The two exclusion flags are independent, and an unset flag reads the same as false. With both
// set the label joins them instead of preferring one.
TEST(BillParamRules, ExclusionAndReimbursementLabels)
{
    const struct
    {
        std::optional<bool> budget, statistics;
        QString label;
    } cases[] = {
        {{}, {}, QStringLiteral("不计入")},
        {false, false, QStringLiteral("不计入")},
        {true, {}, QStringLiteral("不计入预算")},
        {{}, true, QStringLiteral("不计入收支")},
        {true, true, QStringLiteral("不计入预算&收支")},
    };
    for (const auto &c : cases) {
        BillBean edited = bill(2);
        edited.excludeBudget = c.budget;
        edited.noStatistics = c.statistics;
        EXPECT_EQ(BillParamRules::moreLabel(edited), c.label);
    }
    BillBean reimbursed = bill(2);
    EXPECT_EQ(BillParamRules::baoxiaoLabel(reimbursed), QStringLiteral("报销"));
    reimbursed.canReimbursement = true;
    EXPECT_EQ(BillParamRules::baoxiaoLabel(reimbursed), QStringLiteral("待报销"));
    // A missing project name still gives a full label, with a word for "none" after the dash.
    EXPECT_EQ(BillParamRules::reimburseGroupLabel(std::nullopt), QStringLiteral("项目-无"));
    EXPECT_EQ(BillParamRules::reimburseGroupLabel(QStringLiteral("差旅")), QStringLiteral("项目-差旅"));
}

// A new bill's statistics flag follows the reimbursement toggle unless the
// user set it, the bill is stored, or the setting says otherwise.
TEST(BillParamRules, ReimbursementToggleAndTheStatisticsFlag)
{
    // Each case toggles twice and checks the flag after both steps, because switching off has to
    // undo what switching on did.
    const struct
    {
        const char *name;
        // A bill with an rid counts as stored, and the toggle then leaves its statistics flag
        // alone.
        std::optional<qint64> rid;
        bool touched;
        // Unset behaves like true: only an explicit false stops the flag from following the
        // toggle.
        std::optional<bool> reckonOut;
        // The case set by hand starts at false, since the toggle would turn that into true if it
        // ignored the user's choice.
        std::optional<bool> before;
        std::optional<bool> afterOn;
        std::optional<bool> afterOff;
    } cases[] = {
        {"new bill, setting unset", {}, false, {}, {}, true, false},
        {"new bill, setting on", {}, false, true, {}, true, false},
        {"new bill, setting off", {}, false, false, {}, {}, {}},
        {"flag set by hand", {}, true, {}, false, false, false},
        {"stored bill", 12, false, {}, {}, {}, {}},
    };
    for (const auto &c : cases) {
        BillBean edited = bill(2);
        edited.rid = c.rid;
        edited.noStatistics = c.before;
        BillParamRules::toggleReimbursement(edited, c.touched, c.reckonOut);
        EXPECT_EQ(edited.canReimbursement, std::optional<bool>(true)) << c.name;
        EXPECT_EQ(edited.noStatistics, c.afterOn) << c.name;
        // On a new bill the second toggle writes false rather than going back to unset. Where the
        // flag does not follow, it keeps its starting value, which may be unset.
        BillParamRules::toggleReimbursement(edited, c.touched, c.reckonOut);
        EXPECT_EQ(edited.canReimbursement, std::optional<bool>(false)) << c.name;
        EXPECT_EQ(edited.noStatistics, c.afterOff) << c.name;
    }
}

// Each label falls back to its bare word when there is nothing to show. Amounts get two decimals,
// directly after the word for a fee and after a space for a discount.
TEST(BillParamRules, InvoiceFeeAndDiscountLabels)
{
    EXPECT_EQ(BillParamRules::invoiceLabel(std::nullopt), QStringLiteral("发票"));
    InvoiceBean invoice;
    invoice.status = 1;
    EXPECT_EQ(BillParamRules::invoiceLabel(invoice), QStringLiteral("已开票"));
    invoice.status = 0;
    EXPECT_EQ(BillParamRules::invoiceLabel(invoice), QStringLiteral("待开票"));

    BillBean transfer = bill(3);
    EXPECT_EQ(BillParamRules::feeLabel(transfer, 0, false), QStringLiteral("手续费"));
    EXPECT_EQ(BillParamRules::feeLabel(transfer, 2.5, false), QStringLiteral("手续费2.50"));
    EXPECT_EQ(BillParamRules::discountLabel(transfer, std::nullopt), QStringLiteral("优惠"));
    // Amounts this close to zero count as zero, so the label does not turn into a discount of
    // 0.00.
    transfer.discount = 0.0000001;
    EXPECT_EQ(BillParamRules::discountLabel(transfer, std::nullopt), QStringLiteral("优惠")) << "zero is no discount";
    transfer.discount = 3;
    EXPECT_EQ(BillParamRules::discountLabel(transfer, std::nullopt), QStringLiteral("优惠 3.00"));
    // The bill still carries its discount of 3 here, so a result of 1.50 can only come from the
    // group.
    PaymentCashGroup group;
    group.discount = 1.5;
    EXPECT_EQ(BillParamRules::discountLabel(transfer, group), QStringLiteral("优惠 1.50"))
        << "a combined payment's discount wins";
}

// Some labels get their names from the account and member managers by id, so both have to be
// filled before the first label is asked for.
TEST(BillParamRules, AccountPayerAndMemberLabels)
{
    CashBean card = DictionaryBuilders::makeCash(8);
    card.name = QStringLiteral("招行卡");
    // A credit account gets a prefix before its name, and the wallet shows the same label without
    // it.
    card.isCredit = true;
    CashBean wallet = DictionaryBuilders::makeCash(7);
    wallet.name = QStringLiteral("钱包");
    CashManager::instance().setCashes({card, wallet});
    MemberBean anna;
    anna.mid = 3;
    anna.name = QStringLiteral("Anna");
    MemberManager::instance().setMembers({anna});

    BillBean expense = bill(2);
    EXPECT_EQ(BillParamRules::cashLabel(expense, std::nullopt, std::nullopt), QStringLiteral("无账户"));
    EXPECT_EQ(BillParamRules::cashLabel(expense, card, std::nullopt), QStringLiteral("信·招行卡"));
    // The payment holds just the id 7, so the name has to come from CashManager. A group with one
    // payment reads like a plain account.
    PaymentCashGroup one;
    one.payments = {PaymentCash {7}};
    EXPECT_EQ(BillParamRules::cashLabel(expense, std::nullopt, one), QStringLiteral("钱包"));
    // From two payments on, the label names the combination and not the accounts, with different
    // wording for paying and receiving.
    PaymentCashGroup two;
    two.payments = {PaymentCash {7}, PaymentCash {8}};
    EXPECT_EQ(BillParamRules::cashLabel(expense, std::nullopt, two), QStringLiteral("[组合付款]"));
    EXPECT_EQ(BillParamRules::cashLabel(bill(1), std::nullopt, two), QStringLiteral("[组合收款]"));

    EXPECT_EQ(BillParamRules::payerLabel(expense), QStringLiteral("付款人"));
    expense.payer = QStringLiteral("0");
    EXPECT_EQ(BillParamRules::payerLabel(expense), QStringLiteral("付款人")) << "\"0\" reads as no payer";
    BillBean income = bill(1);
    income.payer = QStringLiteral("0");
    EXPECT_EQ(BillParamRules::payerLabel(income), QStringLiteral("收款人"));
    // The payer is stored as text but names a member id: "3" finds Anna, while "44" finds nobody
    // and shows a question mark instead of the raw id.
    expense.payer = QStringLiteral("3");
    EXPECT_EQ(BillParamRules::payerLabel(expense), QStringLiteral("Anna"));
    expense.payer = QStringLiteral("44");
    EXPECT_EQ(BillParamRules::payerLabel(expense), QStringLiteral("？")) << "a member that is gone";

    EXPECT_EQ(BillParamRules::memberLabel(expense), QStringLiteral("无成员"));
    expense.members = BillMembers::fromMember(3, 10);
    EXPECT_EQ(BillParamRules::memberLabel(expense), QStringLiteral("Anna"));
    // Members 4 and 5 are not in the manager. The label still works because for several members it
    // shows only their count, 3.
    expense.members = BillMembers::fromMembers({3, 4, 5}, 30);
    EXPECT_EQ(BillParamRules::memberLabel(expense), QStringLiteral("等3人"));

    // The managers are shared by the whole process, so they are emptied for later tests. The
    // checks above are all EXPECT, which lets a failing one still reach these lines.
    CashManager::instance().setCashes({});
    MemberManager::instance().setMembers({});
}

TEST(BillParamRules, BookChangeAndMemberResult)
{
    // Only a stored transfer, one with an rid, is refused for an AA book. The same move with a new
    // transfer returns no refusal.
    BillBean savedTransfer = bill(3);
    savedTransfer.rid = 4;
    EXPECT_EQ(BillParamRules::bookChangeRefusal(savedTransfer, book(1)), QStringLiteral("AA账本不支持记录转账账单"));
    EXPECT_EQ(BillParamRules::bookChangeRefusal(bill(3), book(1)), std::nullopt) << "a new transfer is passed on";
    // A non-empty extend2 marks the bill here, and it blocks only a move into a shared book. The
    // same bill may still go to a local one.
    BillBean refunded = bill(2);
    refunded.extend2 = QStringLiteral("9");
    EXPECT_EQ(BillParamRules::bookChangeRefusal(refunded, book(0, QStringLiteral("S1"))),
              QStringLiteral("已报销或退款的账单不支持更改到共享账本"));
    EXPECT_EQ(BillParamRules::bookChangeRefusal(refunded, book()), std::nullopt);

    // With no amount on the bill, the fixed split supplies it: 12 + 8 = 20.
    BillBean edited = bill(2);
    edited.amount = 0;
    // Splitting 0 creates the two member entries, and their amounts are then set by hand as a
    // fixed split would have them.
    BillMembers fixed = BillMembers::fromMembers({3, 4}, 0);
    fixed.calcType = 2;
    fixed.members[0].amount = 12;
    fixed.members[1].amount = 8;
    EXPECT_TRUE(BillParamRules::applyMemberResult(edited, fixed));
    EXPECT_EQ(edited.amount, std::optional<double>(20)) << "a fixed split over no amount sets the amount";
    EXPECT_EQ(edited.members->members.size(), 2);

    // Member id 0 is the choice of no member. It counts as an answer, so the call returns true
    // although the members end up empty, whereas a split without entries returns false.
    EXPECT_TRUE(BillParamRules::applyMemberResult(edited, BillMembers::fromMember(0, 20)));
    EXPECT_FALSE(edited.members.has_value()) << "\"不选择\" clears the members";
    EXPECT_FALSE(BillParamRules::applyMemberResult(edited, BillMembers())) << "an empty split does not count";
}

// Covers what leaves one account and what reaches the other. The fee, the discount and the rate
// each touch only some of the four results, so every case checks both amounts and both currencies.
TEST(BillParamRules, TransferAmounts)
{
    // With amount 100 and fee 2, a fee from the account gives 102 out and 100 in, and a fee from
    // the amount gives 100 out and 98 in. A discount lowers only the outgoing side and stops at 0:
    // 10 less 25 gives 0 out, while 10 still arrives.
    const struct
    {
        const char *name;
        double amount, fee;
        bool feeFromAmount, currencyEnable;
        // With multi-currency on, a rate of 7 turns 10 into 70 going out, and 10 arrives. With it
        // off, the rate counts as 1.
        std::optional<double> rate, discount;
        double out, in;
        QString outCode;
    } cases[] = {
        {"fee from the account", 100, 2, false, false, {}, {}, 102, 100, QStringLiteral("CNY")},
        {"fee from the amount", 100, 2, true, false, {}, {}, 100, 98, QStringLiteral("CNY")},
        {"discount larger than the amount", 10, 0, false, false, {}, 25, 0, 10, QStringLiteral("CNY")},
        {"rate on with multi-currency", 10, 0, false, true, 7, {}, 70, 10, QStringLiteral("HKD")},
        {"rate counts 1 without multi-currency, pay code kept",
         10,
         0,
         false,
         false,
         7,
         {},
         10,
         10,
         QStringLiteral("HKD")},
    };
    for (const auto &c : cases) {
        BillBean transfer = bill(3);
        transfer.currencyCode = QStringLiteral("CNY");
        // Set in every case, yet the cases without a rate expect CNY going out. The pay code shows
        // up only when the bill has a rate, even if that rate is not applied.
        transfer.payCode = QStringLiteral("HKD");
        transfer.exchangerate = c.rate;
        transfer.discount = c.discount;
        const BillParamRules::TransferAmounts amounts
            = BillParamRules::transferAmounts(transfer, c.amount, c.fee, c.feeFromAmount, c.currencyEnable);
        EXPECT_DOUBLE_EQ(amounts.out, c.out) << c.name;
        EXPECT_DOUBLE_EQ(amounts.in, c.in) << c.name;
        EXPECT_EQ(amounts.outCode, c.outCode) << c.name;
        EXPECT_EQ(amounts.inCode, QStringLiteral("CNY")) << c.name;
    }
}

// Groups are joined by two spaces, the last one may be shorter, and no separator follows a full
// last group: "1234" stays as it is.
TEST(BillParamRules, CardNumbersInGroupsOfFour)
{
    EXPECT_EQ(BillParamRules::formatCardNo(QStringLiteral("6222020200112233")),
              QStringLiteral("6222  0202  0011  2233"));
    EXPECT_EQ(BillParamRules::formatCardNo(QStringLiteral("123456")), QStringLiteral("1234  56"));
    EXPECT_EQ(BillParamRules::formatCardNo(QStringLiteral("1234")), QStringLiteral("1234"));
    EXPECT_EQ(BillParamRules::formatCardNo(QStringLiteral("12")), QStringLiteral("12"));
}

} // namespace
