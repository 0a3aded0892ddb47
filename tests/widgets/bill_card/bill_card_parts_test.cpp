/*
 * Builds bills in memory and checks what the cards make of them: amounts, titles, subtitles,
 * remarks, and the views of an account page and of a loan. Small builders make the bill, its
 * refunds, its split among members and its accounts, and each test changes the fields it is about.
 * The amount tests run tables whose entries build a bill through a function and name the expected
 * result. No widget is painted; the tests read the values the cards return. The subtitle test also
 * fills the shared member manager and empties it at its end.
 */
#include "widgets/bill_card/base_bill_card.h"

#include "support/local_times.h"

#include "common/clock.h"
#include "common/num_extension.h"
#include "core/db/beans/cash_bean.h"
#include "core/db/beans/loan_bean.h"
#include "core/db/beans/member_bean.h"
#include "core/managers/member_manager.h"
#include "widgets/bill_card/cash_bill_card.h"
#include "widgets/bill_card/loan_bill_card.h"
#include "widgets/bill_card/normal_bill_card.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Expected texts go through the same formatter as the app's amounts, so the tests do not fix a
// number format of their own.
QString money(double value)
{
    return NumExtension::formatCurrency(value);
}

// Every bill starts with rid 1 and a fixed time. A test that needs a second bill changes the rid,
// and one that wants no time in the text resets billTime.
BillBean billOf(int income, double amount, std::optional<qint64> tid = 1)
{
    BillBean bill;
    bill.rid = 1;
    bill.income = income;
    bill.amount = amount;
    bill.tid = tid;
    bill.billTime = at(2024, 3, 5);
    return bill;
}

// A refund is an income bill marked by its tid. Its rid of 90 keeps it apart from the bill it
// belongs to, but two refunds made here would share that rid.
BillBean refundOf(double amount)
{
    BillBean refund = billOf(BillKind::income, amount, SystemTid::refund);
    refund.rid = 90;
    return refund;
}

// The total is summed from the shares, so the two always agree: {2, 40} and {3, 60} give a total
// of 100.
BillMembers splitOf(const QList<std::pair<qint64, double>> &shares)
{
    BillMembers split;
    split.calcType = 2;
    for (const auto &[mid, amount] : shares) {
        BillMember member;
        member.mid = mid;
        member.amount = amount;
        split.members.append(member);
        split.total += amount;
    }
    return split;
}

std::shared_ptr<const CashBean> account(qint64 cid, const QString &name)
{
    auto cash = std::make_shared<CashBean>();
    cash->cid = cid;
    cash->name = name;
    return cash;
}

// One line of the sign table. The bill is made by a function, so it is built when its case runs.
struct AmountCase
{
    const char *name;
    std::function<BillBean()> make;
    QString sign;
    // Signed, unlike the text on the card: when refunds exceed the expense it is negative.
    double value;
    // The amount shown struck through beside the value; nullopt means that none is shown.
    std::optional<double> gross;
    BillTone tone;
};

// The bill amount: refunds, combined sub-bills, discounts and the sign table.
TEST(BillCardAmount, BillAmountFormFollowsTheSignTable)
{
    const AmountCase cases[] = {
        {"expense refunded in part",
         [] {
             // 100 - 30 leaves 70, and the amount before the refund stays as the gross.
             BillBean bill = billOf(BillKind::expense, 100);
             bill.refundBills = {refundOf(30)};
             return bill;
         },
         "-", 70, 100, BillTone::expense},
        {"refunds beyond the expense",
         [] {
             // 100 - 120 is -20: the expense has turned into a gain, so it takes the plus sign and
             // the income tone, and the text reads 20.
             BillBean bill = billOf(BillKind::expense, 100);
             bill.refundBills = {refundOf(120)};
             return bill;
         },
         "+", -20, 100, BillTone::income},
        {"fully refunded",
         [] {
             // At exactly 0 there is no sign and no colour, but the gross of 100 still shows.
             BillBean bill = billOf(BillKind::expense, 100);
             bill.refundBills = {refundOf(100)};
             return bill;
         },
         "", 0, 100, BillTone::plain},
        {"discount",
         [] {
             // The amount is already net of the discount, so the discount is added to reach the
             // gross: 90 + 10 = 100.
             BillBean bill = billOf(BillKind::expense, 90);
             bill.discount = 10;
             return bill;
         },
         "-", 90, 100, BillTone::expense},
        {"gross within 1e-6 is not struck",
         [] {
             // The gross would be 90.0000005. It differs from the value by less than 1e-6, which
             // counts as equal, so none is shown.
             BillBean bill = billOf(BillKind::expense, 90);
             bill.discount = 0.0000005;
             return bill;
         },
         "-", 90, std::nullopt, BillTone::expense},
        {"gross just beyond 1e-6 is struck",
         [] {
             // A difference of 0.000002 passes the threshold even though it may not be visible in
             // the formatted text.
             BillBean bill = billOf(BillKind::expense, 90);
             bill.discount = 0.000002;
             return bill;
         },
         "-", 90, 90.000002, BillTone::expense},
        {"combined sub-bills add to value and gross",
         [] {
             // The part adds its amount to the value and its own gross to the gross: 60 + 40 =
             // 100, and 60 + (40 + 5) = 105.
             BillBean bill = billOf(BillKind::expense, 60);
             BillBean part = billOf(BillKind::expense, 40);
             part.discount = 5;
             bill.combineBills = QList<BillBean> {part};
             return bill;
         },
         "-", 100, 105, BillTone::expense},
        {"income not counted keeps its sign",
         [] {
             // Leaving a bill out of the statistics takes away its colour but not its sign.
             BillBean bill = billOf(BillKind::income, 50);
             bill.noStatistics = true;
             return bill;
         },
         "+", 50, std::nullopt, BillTone::plain},
        {"transfer", [] { return billOf(BillKind::transfer, 50); }, "", 50, std::nullopt, BillTone::plain},
        {"refund ignores its own refunds and parts",
         [] {
             // The value stays at 30: neither the nested refund of 10 nor the combined part of 5
             // is counted, and a refund has no sign.
             BillBean bill = billOf(BillKind::income, 30, SystemTid::refund);
             bill.refundBills = {refundOf(10)};
             bill.combineBills = QList<BillBean> {billOf(BillKind::expense, 5)};
             return bill;
         },
         "", 30, std::nullopt, BillTone::plain},
        {"loan collected", [] { return billOf(BillKind::loan, 20, SystemTid::collected); }, "+", 20, std::nullopt,
         BillTone::income},
        {"loan repaid", [] { return billOf(BillKind::loan, 20, SystemTid::repaid); }, "-", 20, std::nullopt,
         BillTone::expense},
        {"loan interest", [] { return billOf(BillKind::loan, 20, SystemTid::interestPaid); }, "", 20, std::nullopt,
         BillTone::plain},
    };
    for (const AmountCase &c : cases) {
        SCOPED_TRACE(c.name);
        const BaseBillCard card(c.make());
        const BillAmountView view = card.wAmount();
        EXPECT_EQ(view.form, BillAmountView::Form::billAmount);
        EXPECT_EQ(view.sign, c.sign);
        EXPECT_NEAR(view.value, c.value, 1e-9);
        // The text is written from the absolute value, as the sign is a field of its own.
        EXPECT_EQ(view.valueText, money(std::abs(c.value)));
        // Both sides are optional, so a missing gross must be nullopt and not an empty text.
        EXPECT_EQ(view.grossText, c.gross ? std::optional<QString>(money(*c.gross)) : std::nullopt);
        EXPECT_EQ(view.tone, c.tone);
    }
}

TEST(BillCardAmount, SettlementAndInstallmentBillsShowTheDetailsPill)
{
    // The tid picks the pill: both bills here are of the auxiliary kind, and 499 and 495 lead to
    // different texts. The creation bill's 1200 does not turn up in its pill.
    BillBean settlement = billOf(BillKind::auxiliary, 0, 499);
    EXPECT_EQ(BaseBillCard(settlement).wAmount().form, BillAmountView::Form::detailsButton);
    EXPECT_EQ(BaseBillCard(settlement).wAmount().buttonText, QStringLiteral("结算详情1"));
    BillBean creation = billOf(BillKind::auxiliary, 1200, 495);
    creation.insId = 7;
    EXPECT_EQ(BaseBillCard(creation).wAmount().buttonText, QStringLiteral("分期详情1"));
    // Another kind-5 bill writes its amount without sign.
    const BillAmountView other = BaseBillCard(billOf(BillKind::auxiliary, 12, 500)).wAmount();
    EXPECT_EQ(other.form, BillAmountView::Form::billAmount);
    EXPECT_EQ(other.sign, QString());
}

// One line of the member share table; every case runs with member 2 as the filter.
struct ShareCase
{
    const char *name;
    std::function<BillBean()> make;
    double share;
    BillTone tone;
};

// The filtered members' share: split shares, refunds by members, combined
// parts in mixed currencies, and the floor at 0.
TEST(BillCardAmount, MembersShareTakesOnlyTheFilteredMembers)
{
    const ShareCase cases[] = {
        {"two members, one filtered",
         [] {
             BillBean bill = billOf(BillKind::expense, 100);
             // Member 2 holds 40 of the 100, and the 60 of member 3 is left out.
             bill.members = splitOf({{2, 40}, {3, 60}});
             return bill;
         },
         40, BillTone::expense},
        {"a split refund takes off the filtered member's part",
         [] {
             BillBean bill = billOf(BillKind::expense, 100);
             bill.members = splitOf({{2, 40}, {3, 60}});
             BillBean refund = refundOf(50);
             // Member 2 got 10 of the refunded 50, so 40 - 10 = 30 remains.
             refund.members = splitOf({{2, 10}, {3, 40}});
             bill.refundBills = {refund};
             return bill;
         },
         30, BillTone::expense},
        {"a refund without members takes off nothing",
         [] {
             BillBean bill = billOf(BillKind::expense, 100);
             bill.members = splitOf({{2, 40}, {3, 60}});
             // Without a split there is no telling whose money came back, so the share stays at
             // 40.
             bill.refundBills = {refundOf(50)};
             return bill;
         },
         40, BillTone::expense},
        {"more refunded than the share gives 0",
         [] {
             BillBean bill = billOf(BillKind::expense, 100);
             bill.members = splitOf({{2, 40}, {3, 60}});
             BillBean refund = refundOf(100);
             // 40 - 70 would be -30; the share stops at 0 and, like a fully refunded bill, takes
             // the plain tone.
             refund.members = splitOf({{2, 70}, {3, 30}});
             bill.refundBills = {refund};
             return bill;
         },
         0, BillTone::plain},
        {"one member with parts in one currency",
         [] {
             BillBean bill = billOf(BillKind::expense, 30);
             // The single member's 50 already covers the bill's 30 and the part's 20, so the part
             // must not be added on top.
             bill.members = splitOf({{2, 50}});
             bill.combineBills = QList<BillBean> {billOf(BillKind::expense, 20)};
             return bill;
         },
         50, BillTone::expense},
        {"one member with a part in another currency counts base amounts",
         [] {
             BillBean bill = billOf(BillKind::expense, 30);
             bill.members = splitOf({{2, 50}});
             BillBean part = billOf(BillKind::expense, 70);
             part.currencyCode = QStringLiteral("USD");
             // Amounts in two currencies cannot be summed, so the base amounts are: 30 + 70 = 100.
             // Neither the member's 50 nor the part's 10 USD enters the result.
             part.currencyAmount = 10;
             bill.combineBills = QList<BillBean> {part};
             return bill;
         },
         100, BillTone::expense},
        {"one member, the own-currency amount",
         [] {
             BillBean bill = billOf(BillKind::income, 80);
             bill.currencyCode = QStringLiteral("USD");
             // With one member and no parts, the bill's own 12 USD is shown and not the 80 in the
             // base currency.
             bill.currencyAmount = 12;
             bill.members = splitOf({{2, 80}});
             return bill;
         },
         12, BillTone::income},
        {"a refund bill keeps the style colour",
         [] {
             // Although a refund is an income bill, its share does not take the income tone.
             BillBean bill = refundOf(30);
             bill.members = splitOf({{2, 30}});
             return bill;
         },
         30, BillTone::plain},
    };
    BillQueryFilter filter;
    filter.memberIds = {2};
    for (const ShareCase &c : cases) {
        SCOPED_TRACE(c.name);
        BaseBillCardOptions options;
        options.filter = filter;
        const BaseBillCard card(c.make(), options);
        const BillAmountView view = card.wAmount();
        EXPECT_EQ(view.form, BillAmountView::Form::memberShare);
        // A share has no sign and no gross in any of these cases; its tone alone tells expense
        // from income.
        EXPECT_EQ(view.sign, QString());
        EXPECT_NEAR(view.value, c.share, 1e-9);
        EXPECT_EQ(view.tone, c.tone);
        EXPECT_EQ(view.grossText, std::nullopt);
    }
    // Without a filtered member the bill amount shows.
    BillBean plain = billOf(BillKind::expense, 100);
    // The split alone does not switch the form: the same members as above, with no filter set,
    // still give the whole bill.
    plain.members = splitOf({{2, 40}, {3, 60}});
    EXPECT_EQ(BaseBillCard(plain).wAmount().form, BillAmountView::Form::billAmount);
}

TEST(BillCardTitle, TransfersAndLoansWriteTheirAccountsWithArrows)
{
    BillBean transfer = billOf(BillKind::transfer, 10);
    transfer.cash = account(1, QStringLiteral("现金"));
    // The target account is missing, so a slash between spaces stands in its place; the space
    // after the arrow is followed by the slash's own.
    EXPECT_EQ(BaseBillCard(transfer).wTitle(), QStringLiteral("现金 →  / "));
    transfer.toCash = account(2, QStringLiteral("银行卡"));
    EXPECT_EQ(BaseBillCard(transfer).wTitle(), QStringLiteral("现金 → 银行卡"));

    // Borrowed money comes from the lender into the account, so the loan is on the left and the
    // account on the right. A lent bill has them the other way round. The loan here has no name
    // and is written as a question mark.
    BillBean borrowed = billOf(BillKind::loan, 10, SystemTid::borrowed);
    borrowed.loan = std::make_shared<LoanBean>();
    EXPECT_EQ(BaseBillCard(borrowed).wTitle(), QStringLiteral("? →  / "));
    BillBean lent = billOf(BillKind::loan, 10, SystemTid::lent);
    lent.loan = std::make_shared<LoanBean>();
    lent.cash = account(1, QStringLiteral("现金"));
    EXPECT_EQ(BaseBillCard(lent).wTitle(), QStringLiteral("现金 → ?"));
    // The account line uses a plain "->" where the title uses the arrow character.
    EXPECT_EQ(BaseBillCard(lent).wCash().text, QStringLiteral("现金 -> ?"));
}

TEST(BillCardSubTitle, MarksAndPiecesFollowTheBill)
{
    QList<MemberBean> members;
    for (const auto &[mid, name] : QList<std::pair<qint64, QString>> {
             {2, QStringLiteral("小明")}, {3, QStringLiteral("小红")}, {4, QStringLiteral("小刚")}}) {
        MemberBean member;
        member.mid = mid;
        member.name = name;
        members.append(member);
    }
    // The bills carry member ids alone; the names in the subtitle come from this shared manager,
    // which is emptied again at the end so that the names do not reach other tests.
    MemberManager::instance().setMembers(members);
    BillBean bill = billOf(BillKind::expense, 10);
    // Without a time, the members are all that is left to make up the text.
    bill.billTime.reset();
    bill.members = splitOf({{2, 1}, {3, 1}, {4, 1}});
    BillSubTitleOptions options;
    BillSubTitle subTitle = BaseBillCard(bill).wSubTitle(options);
    EXPECT_TRUE(subTitle.present);
    // Three members are shortened to the first one's name and the total count, with 小明 himself
    // included in the 3.
    EXPECT_EQ(subTitle.text, QStringLiteral("小明 等3人"));

    // Nothing to show and not split: no line at all.
    bill.members.reset();
    EXPECT_FALSE(BaseBillCard(bill).wSubTitle(options).present);
    // A split bill still shows its mark.
    bill.splitted = true;
    subTitle = BaseBillCard(bill).wSubTitle(options);
    ASSERT_TRUE(subTitle.present);
    ASSERT_EQ(subTitle.marks.size(), 1);
    EXPECT_EQ(subTitle.marks.first().kind, BillSubTitleMark::Kind::split);

    // A shared bill not yet synchronised shows the crossed-out cloud without the book.
    bill.splitted.reset();
    bill.billTime = at(2024, 3, 5, 9);
    bill.sBid = QStringLiteral("s1");
    bill.unsync = 1;
    subTitle = BaseBillCard(bill).wSubTitle(options);
    ASSERT_TRUE(subTitle.present);
    ASSERT_FALSE(subTitle.marks.isEmpty());
    EXPECT_EQ(subTitle.marks.first().kind, BillSubTitleMark::Kind::cloudOff);
    bill.unsync = 0;
    // Once synchronised, a shared bill shows its cloud only if the book is asked for, whereas the
    // crossed-out cloud above showed without it.
    EXPECT_TRUE(BaseBillCard(bill).wSubTitle(options).marks.isEmpty());
    options.book = true;
    EXPECT_EQ(BaseBillCard(bill).wSubTitle(options).marks.first().kind, BillSubTitleMark::Kind::cloud);
    // Switched off again to keep the cloud out of the marks compared next.
    options.book = false;

    // Related bills share one mark colour.
    bill.relationId = QStringLiteral("r-1");
    // The copy differs in its rid alone, so equal colours show that the colour is not taken from
    // the rid.
    BillBean other = bill;
    other.rid = 2;
    EXPECT_EQ(BaseBillCard(bill).wSubTitle(options).marks.last().color,
              BaseBillCard(other).wSubTitle(options).marks.last().color);
    MemberManager::instance().setMembers({});
}

TEST(BillCardRemark, OnePhotoSitsLeftAndTwoGoBelow)
{
    BillBean bill = billOf(BillKind::expense, 10);
    bill.remark = QStringLiteral("  午饭 ");
    bill.photos = QStringLiteral("file:a.jpg");
    BillRemarkBlock block = BaseBillCard(bill).wRemarkAndImage();
    // The spaces around the remark are trimmed.
    EXPECT_EQ(block.remark, QStringLiteral("午饭"));
    EXPECT_FALSE(block.photosBelow());
    bill.photos = QStringLiteral("file:a.jpg,file:b.jpg");
    EXPECT_TRUE(BaseBillCard(bill).wRemarkAndImage().photosBelow());
    // A bill with neither remark nor photos gives an empty block.
    EXPECT_TRUE(BaseBillCard(BillBean()).wRemarkAndImage().isEmpty());
}

// The account page sees each bill from its account.
TEST(CashBillCardAmount, TransfersAndPendingBillsAsTheAccountSeesThem)
{
    // One transfer of 100 from A to B is put on two cards that differ only in the account they are
    // opened from. A sees the money leave and B sees it arrive.
    const auto a = account(1, QStringLiteral("A"));
    const auto b = account(2, QStringLiteral("B"));
    BillBean transfer = billOf(BillKind::transfer, 100);
    transfer.cid = 1;
    transfer.toCid = 2;
    transfer.cash = a;
    transfer.toCash = b;
    CashBillCardOptions onA;
    onA.cash = *a;
    CashBillCardOptions onB;
    onB.cash = *b;
    const CashBillCard fromA(transfer, onA);
    const CashBillCard fromB(transfer, onB);
    EXPECT_EQ(fromA.wAmount().text(), QStringLiteral("-") + money(100));
    // The amount is written in the body tone although amountColor on the same card reports expense
    // or income; the two are asked for separately.
    EXPECT_EQ(fromA.wAmount().tone, BillTone::body);
    EXPECT_EQ(fromB.wAmount().text(), QStringLiteral("+") + money(100));
    EXPECT_EQ(fromA.amountColor(), BillTone::expense);
    EXPECT_EQ(fromB.amountColor(), BillTone::income);
    EXPECT_EQ(fromA.wTitle(), QStringLiteral("A → B"));
    // The title keeps the direction of the transfer, whichever account is looking.
    EXPECT_EQ(fromB.wTitle(), fromA.wTitle());

    BillBean pending = billOf(BillKind::expense, 40);
    pending.payState = 1;
    const CashBillCard pendingRow(pending, onA);
    EXPECT_EQ(pendingRow.wAmount().tone, BillTone::secondary);
    ASSERT_TRUE(pendingRow.wAmountExt());
    EXPECT_EQ(pendingRow.wAmountExt()->text, QStringLiteral("待支付"));
    EXPECT_EQ(pendingRow.wAmountExt()->tone, BillTone::orange);
    // Refunding all 40 replaces the pending note, although payState is still 1, and the sign goes
    // as well since nothing is left to pay.
    pending.refundBills = {refundOf(40)};
    EXPECT_EQ(CashBillCard(pending, onA).wAmountExt()->text, QStringLiteral("全额退款"));
    EXPECT_EQ(CashBillCard(pending, onA).wAmount().sign, QString());

    BillBean discounted = billOf(BillKind::expense, 90);
    discounted.discount = 10;
    // The gross rule of the base card holds here too: 90 + 10 = 100.
    EXPECT_EQ(CashBillCard(discounted, onA).wAmount().grossText, money(100));
    BillBean creation = billOf(BillKind::auxiliary, 0, 495);
    // On the account page this tid leaves the amount empty, where the base card shows a details
    // pill for it.
    EXPECT_EQ(CashBillCard(creation, onA).wAmount().form, BillAmountView::Form::none);
    EXPECT_FALSE(CashBillCard(creation, onA).wAmountExt());
}

TEST(LoanBillCardAmount, WritesInTheLoanCurrencyOrFallsBackToTheBase)
{
    // The bill carries two amounts, 700 in its base currency CNY and 100 in its own currency USD;
    // the loan's currency decides which one is written.
    BillBean bill = billOf(BillKind::loan, 700, SystemTid::borrowed);
    bill.baseCode = QStringLiteral("CNY");
    bill.currencyCode = QStringLiteral("USD");
    bill.currencyAmount = 100;
    LoanBillCardOptions options;
    options.loanCurrencyCode = QStringLiteral("CNY");
    EXPECT_EQ(LoanBillCard(bill, options).wAmount().value, 700);
    EXPECT_EQ(LoanBillCard(bill, options).wAmount().sign, QStringLiteral("+"));
    options.loanCurrencyCode = QStringLiteral("USD");
    EXPECT_EQ(LoanBillCard(bill, options).wAmount().value, 100);
    options.loanCurrencyCode = QStringLiteral("EUR");
    // EUR matches neither of the bill's currencies, so the base pair comes back: the code changes
    // to CNY together with the amount, and 700 is not labelled as EUR.
    EXPECT_EQ(LoanBillCard::displayInCode(bill, QStringLiteral("EUR")), std::make_pair(QStringLiteral("CNY"), 700.0));
    // Without a loan currency the bill's own currency is used.
    options.loanCurrencyCode.reset();
    EXPECT_EQ(LoanBillCard(bill, options).displayCode(), QStringLiteral("USD"));
}

} // namespace
