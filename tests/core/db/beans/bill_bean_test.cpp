/*
 * Checks how bills and the records around them are written to JSON and read back, and how a bill's
 * amounts are derived from currency, discount, members and refunds. The JSON tests turn a record
 * into its map, pass it through text and compare the second map with the first. The amount tests
 * take their settings from BillAmountEnvironment, which falls back to the user profile and the
 * book list when nothing is set there. That environment is shared by the process, so its tests use
 * a fixture that resets it. Books, merchant groups and the profile live in singletons, which the
 * tests fill before reading.
 */
#include "app/data_center.h"
#include "common/errors.h"
#include "core/beans/others/currency_bean.h"
#include "core/db/beans/bill_bean.h"
#include "core/db/beans/bill_book_bean.h"
#include "core/db/beans/bill_type_bean.h"
#include "core/db/beans/cash_bean.h"
#include "core/db/beans/common_group_bean.h"
#include "core/db/beans/member_bean.h"
#include "core/db/beans/tag_bean.h"
#include "core/managers/book_manager.h"
#include "core/managers/common_group_manager.h"
#include "support/deep_json.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

using Json = nlohmann::ordered_json;

namespace {

// A bill with its stored fields filled, used where a field lost in writing, reading or copying
// must show up. A new column should get a value here too, or the round trip would compare two
// nulls and prove nothing.
BillBean fullBill()
{
    BillBean bill;
    bill.rid = 7;
    bill.bid = 2;
    bill.cid = 3;
    bill.toCid = 4;
    bill.tid = 11;
    bill.income = 3;
    // The odd 123 milliseconds reveal a time that is cut to whole seconds on its way through the
    // map.
    bill.billTime = QDateTime::fromMSecsSinceEpoch(1700000000123);
    bill.amount = 100.0;
    bill.remark = QStringLiteral("午饭");
    bill.photos = QStringLiteral("a.jpg,b.jpg");
    bill.createTime = QDateTime::fromMSecsSinceEpoch(1700000000000);
    bill.modifyTime = QDateTime::fromMSecsSinceEpoch(1700000001000);
    bill.extend1 = QStringLiteral("9");
    bill.extend2 = QStringLiteral("10,12");
    bill.extend3 = QStringLiteral("5");
    bill.extra = QStringLiteral("{\"k\":1}");
    bill.payState = 2;
    bill.bnplPreCid = 8;
    bill.bnplPaidTime = QDateTime::fromMSecsSinceEpoch(1700000002000);
    bill.merchantId = 6;
    bill.canReimbursement = true;
    bill.refundAmount = 12.5;
    // Set to false rather than left empty, so that the written 0 can be told from a null.
    bill.excludeBudget = false;
    bill.noStatistics = true;
    bill.rbid = 13;
    bill.tags = QStringLiteral("1,2");
    bill.members = BillMembers::fromMembers({1, 2}, 100.0);
    bill.discount = 1.5;
    bill.baseCode = QStringLiteral("CNY");
    bill.currencyCode = QStringLiteral("USD");
    // The figures are stored as they are and not recomputed on reading: 14.0 at rate 7.0 makes the
    // 98.0 of payAmount, while amount stays 100.0 after a round trip.
    bill.exchangerate = 7.0;
    bill.currencyAmount = 14.0;
    bill.payCode = QStringLiteral("CNY");
    bill.payAmount = 98.0;
    bill.sRid = QStringLiteral("s1");
    bill.cRid = QStringLiteral("c1");
    bill.sBid = QStringLiteral("b1");
    bill.unsync = 1;
    bill.updator = 3;
    bill.creator = 4;
    bill.payer = QStringLiteral("2");
    bill.combine = QStringLiteral("7,8");
    bill.insId = 15;
    bill.isAuto = 1;
    bill.reimburseGroup = 16;
    bill.contact = 17;
    bill.splitFrom = 18;
    bill.splitted = true;
    bill.relationId = QStringLiteral("r-1");
    return bill;
}

// Hides the type of the record behind two functions from and to JSON, so that one loop can handle
// different beans. Comparison takes place between maps, not between beans.
struct RoundTripCase
{
    const char *name;
    std::function<Json()> write;
    std::function<Json(const Json &)> reread;
};

} // namespace

TEST(BillBeanJson, EveryRecordSurvivesItsMapForm)
{
    BillTypeBean type;
    type.tid = 3;
    type.fatherTid = 1;
    type.name = QStringLiteral("早餐");
    type.icon = QStringLiteral("zaocan");
    type.income = 2;
    type.createTime = QDateTime::fromMSecsSinceEpoch(1600000000000);
    type.extend1 = QStringLiteral("1");
    type.sTid = QStringLiteral("t1");
    TagBean tag(QStringLiteral("旅行"));
    tag.tagId = 4;
    // The half-transparent alpha makes sure that all four channels survive, not just the colour.
    tag.color = QColor::fromRgba(0x80FF0000);
    tag.sTagId = QStringLiteral("g1");
    MemberBean member;
    member.mid = 5;
    member.name = QStringLiteral("我");
    member.sMid = QStringLiteral("m1");
    member.userId = 42;

    // The lambdas refer to the records above and run later in the loop, so those must be complete
    // and in scope until it ends.
    const RoundTripCase cases[] = {
        {"bill", [] { return fullBill().toJson(); }, [](const Json &j) { return BillBean::formJson(j).toJson(); }},
        {"empty bill", [] { return BillBean().toJson(); },
         [](const Json &j) { return BillBean::formJson(j).toJson(); }},
        {"bill type", [&] { return type.toJson(); }, [](const Json &j) { return BillTypeBean::fromJson(j).toJson(); }},
        {"tag", [&] { return tag.toJson(); }, [](const Json &j) { return TagBean::formJson(j).toJson(); }},
        {"member", [&] { return member.toJson(); }, [](const Json &j) { return MemberBean::fromJson(j).toJson(); }},
    };
    for (const RoundTripCase &c : cases) {
        SCOPED_TRACE(c.name);
        const Json first = c.write();
        // Going through text instead of handing over the value in memory also catches numbers
        // whose kind changes, such as a real that loses its fraction and comes back as an integer.
        const Json again = c.reread(Json::parse(first.dump()));
        if (std::string(c.name) == "empty bill") {
            // An unset amount comes back as 0.0; everything else is unchanged.
            Json expected = first;
            // Replacing the value of an existing key keeps its place in an ordered map. The
            // comparison of the dumps therefore also proves that an unset amount is written under
            // its key and not left out.
            expected["amount"] = 0.0;
            EXPECT_EQ(again.dump(), expected.dump());
        } else {
            EXPECT_EQ(again.dump(), first.dump());
        }
    }
}

// Pins the shape of the written map: the number of keys, the first and last one, and the way
// reals, flags and times appear in the text.
TEST(BillBeanJson, KeysInColumnOrderAndRealsKeepTheirFraction)
{
    const Json json = fullBill().toJson();
    // The number has to be raised along with each new key. A mismatch ends the test before the
    // ends of the map are looked at.
    ASSERT_EQ(json.size(), 49u);
    EXPECT_EQ(json.begin().key(), "rid");
    EXPECT_EQ(std::prev(json.end()).key(), "relationId");
    const std::string text = json.dump();
    // The fraction is not cosmetic: formJson throws for an amount of 100 without one, so a bill
    // written that way could not be read again.
    EXPECT_NE(text.find("\"amount\":100.0"), std::string::npos);
    // Flags are written as 1 and 0, not as true and false. Reading takes both forms.
    EXPECT_NE(text.find("\"canReimbursement\":1"), std::string::npos);
    EXPECT_NE(text.find("\"excludeBudget\":0"), std::string::npos);
    EXPECT_NE(text.find("\"billTime\":1700000000123"), std::string::npos);
}

// Reading follows two rules. A missing key gives the default, and a wrong kind throws, except for
// flags, where an unusable value just leaves the flag unset.
TEST(BillBeanJson, StrictKindsAndDefaults)
{
    const BillBean empty = BillBean::formJson(Json::object());
    EXPECT_EQ(empty.income, 2);
    EXPECT_EQ(empty.amount, 0.0);

    struct Bad
    {
        const char *json;
    };
    // There is no conversion between kinds: an integer is not accepted as a real, a text not as an
    // id, and a fraction not as a time in milliseconds.
    const Bad bad[] = {{R"({"amount":100})"}, {R"({"rid":"1"})"},      {R"({"remark":5})"},
                       {R"({"discount":1})"}, {R"({"billTime":1.5})"}, {R"({"tags":[1]})"}};
    for (const Bad &b : bad) {
        SCOPED_TRACE(b.json);
        EXPECT_THROW(BillBean::formJson(Json::parse(b.json)), TypeError);
    }

    struct FlagCase
    {
        const char *json;
        std::optional<bool> expected;
    };
    // Integer and boolean are both understood. The text "1" and the real 1.0 are not, and they
    // give an empty optional instead of false, so that unknown stays distinct from no.
    const FlagCase flags[]
        = {{R"({"canReimbursement":1})", true},           {R"({"canReimbursement":true})", true},
           {R"({"canReimbursement":0})", false},          {R"({"canReimbursement":"1"})", std::nullopt},
           {R"({"canReimbursement":1.0})", std::nullopt}, {R"({"canReimbursement":null})", std::nullopt}};
    for (const FlagCase &f : flags) {
        SCOPED_TRACE(f.json);
        EXPECT_EQ(BillBean::formJson(Json::parse(f.json)).canReimbursement, f.expected);
    }
}

// A members value that is just an id carries no share of its own. The share has to come from the
// bill's amount, here the full 80.0 for member 3.
TEST(BillBeanJson, OneMemberSplitHoldsTheWholeAmount)
{
    const BillBean bill = BillBean::formJson(Json::parse(R"({"amount":80.0,"members":"3"})"));
    ASSERT_TRUE(bill.members);
    // Must hold before first() is used, which is not allowed on an empty list.
    ASSERT_EQ(bill.members->members.size(), 1);
    EXPECT_EQ(bill.members->members.first().mid, 3);
    EXPECT_DOUBLE_EQ(bill.members->members.first().amount, 80.0);
}

// The balance and the attached refunds are worked out for display and are not part of the stored
// record. The equal dumps at the end confirm it: they match although these two fields differ
// between the bill and its copy.
TEST(BillBean, CopyDropsTransientFields)
{
    BillBean bill = fullBill();
    bill.balance = 12.0;
    bill.refundBills.append(BillBean());
    const BillBean copied = bill.copy();
    EXPECT_TRUE(copied.refundBills.isEmpty());
    EXPECT_EQ(copied.balance, 0.0);
    EXPECT_EQ(copied.toJson().dump(), bill.toJson().dump());
}

TEST(BillBean, Accessors)
{
    BillBean bill;
    bill.photos = QStringLiteral("a.jpg,b.jpg");
    EXPECT_EQ(bill.photoUrls().size(), 2);
    // With insId set the photo list is empty, even though the photos text is unchanged.
    bill.insId = 3;
    EXPECT_TRUE(bill.photoUrls().isEmpty());
    // A payer that is not a number gives member id 0 instead of an error.
    bill.payer = QStringLiteral("x");
    EXPECT_EQ(bill.payerMid(), 0);

    // Unreadable extra text counts as empty, so one damaged bill does not stop the caller. The
    // nested text built next is handled in the same way.
    bill.extra = QStringLiteral("not json");
    EXPECT_TRUE(bill.extraData().isEmpty());
    bill.extra = deepText(objectWithDeepMember("transferServiceChargeFromAmount"));
    EXPECT_TRUE(bill.extraData().isEmpty());
    // The text still in place could not be read, so the setter starts from an empty object, and
    // the result holds this one key and nothing of the old content.
    bill.setExtraValue(true);
    EXPECT_EQ(bill.extra, QStringLiteral("{\"transferServiceChargeFromAmount\":true}"));
    // Removing the last key unsets the whole field rather than leaving an empty object behind.
    bill.setExtraValue(std::nullopt);
    EXPECT_FALSE(bill.extra);

    BillBean shared = fullBill();
    // Clears the links to the shared copy, namely sBid, sRid and the unsync mark, but keeps cRid.
    shared.resetShare();
    EXPECT_FALSE(shared.sBid);
    EXPECT_FALSE(shared.sRid);
    EXPECT_FALSE(shared.unsync);
    EXPECT_EQ(shared.cRid, QStringLiteral("c1"));
}

// A bill stores just the ids. The book and the merchant are looked up in the managers on request,
// so these have to be filled first.
TEST(BillBean, BookAndMerchantComeFromTheCaches)
{
    BillBookBean home;
    home.bid = 4;
    home.name = QStringLiteral("家");
    BookManager::instance().setBookListForTest({home});
    CommonGroupBean shop;
    shop.cmgid = 9;
    shop.type = 4;
    shop.name = QStringLiteral("超市");
    CommonGroupManager::instance().setGroups({shop});

    BillBean bill;
    // Without a book id the result is a placeholder named ？ with no id of its own. A caller gets a
    // usable book and has to look at bid to tell the difference, while a missing merchant is an
    // empty optional.
    const BillBookBean none = bill.book();
    EXPECT_EQ(none.name, QStringLiteral("？"));
    EXPECT_FALSE(none.bid);
    EXPECT_FALSE(bill.merchantGroup());
    EXPECT_FALSE(bill.merchantName());

    bill.bid = 4;
    bill.merchantId = 9;
    EXPECT_EQ(bill.book().name, QStringLiteral("家"));
    EXPECT_EQ(bill.merchantGroup()->cmgid, 9);
    EXPECT_EQ(bill.merchantName(), QStringLiteral("超市"));
    // The id is set but the list has no such group, which gives no name, just like a bill without
    // a merchant.
    bill.merchantId = 10;
    EXPECT_FALSE(bill.merchantName());
}

// Restores the shared amount settings after each test. TearDown also runs when an ASSERT has ended
// a test early, so currencyEnable or a callback cannot leak into the next one.
class BillAmountTest : public ::testing::Test
{
protected:
    // This also drops rateOf callbacks that refer to a local variable of the finished test, which
    // must not be called any more.
    void TearDown() override { BillAmountEnvironment::current() = BillAmountEnvironment(); }
};

TEST_F(BillAmountTest, SingleCurrencyDiscounts)
{
    BillBean expense;
    expense.currencyCode = QStringLiteral("USD");
    expense.exchangerate = 7.0;
    // A discount of 10.0 is taken off an expense before all three amounts are set, so each is
    // 90.0. With multi-currency off, the code and rate set above are cleared.
    expense.setAmount(100.0, 10.0);
    EXPECT_EQ(expense.currencyAmount, 90.0);
    EXPECT_EQ(expense.payAmount, 90.0);
    EXPECT_EQ(expense.amount, 90.0);
    EXPECT_FALSE(expense.currencyCode);
    EXPECT_FALSE(expense.exchangerate);

    BillBean transfer;
    transfer.income = 3;
    transfer.setAmount(100.0, 10.0);
    // For a transfer the full 100.0 stays in currencyAmount, and the discount lowers only what is
    // paid, so payAmount and amount are 90.0.
    EXPECT_EQ(transfer.currencyAmount, 100.0);
    EXPECT_EQ(transfer.payAmount, 90.0);
    EXPECT_EQ(transfer.amount, 90.0);

    BillBean rounded;
    // Amounts are rounded to two decimals, with halves going away from zero. 0.125 is exact in
    // binary and so a true tie: it becomes 0.13, and its negative becomes -0.13.
    rounded.setAmount(0.125);
    EXPECT_EQ(rounded.amount, 0.13);
    rounded.setAmount(-0.125);
    EXPECT_EQ(rounded.amount, -0.13);
    // A value that is not finite cannot be rounded or stored sensibly, so it is refused with an
    // exception instead of reaching the record.
    EXPECT_THROW(rounded.setAmount(std::numeric_limits<double>::infinity()), ArgumentError);
}

TEST_F(BillAmountTest, MultiCurrencyAndUnusableRates)
{
    BillAmountEnvironment &environment = BillAmountEnvironment::current();
    environment.currencyEnable = true;
    std::optional<double> rate = 0.5;
    // The callback reads the local variable by reference, so assigning a new rate below takes
    // effect at the next calculation without setting it again.
    environment.rateOf = [&](const QString &) { return rate; };

    BillBean bill;
    bill.currencyCode = QStringLiteral("HKD");
    bill.currencyAmount = 10.0;
    bill.calculateBaseAmount();
    // The rate says how much foreign currency one unit of the base currency buys, so the amount is
    // divided: 10.0 / 0.5 = 20.0. This is why a rate of zero would lead to infinity.
    EXPECT_EQ(bill.amount, 20.0);
    EXPECT_EQ(bill.baseCode, QStringLiteral("CNY"));

    // A zero, negative, missing or non-finite rate is unknown: the amount
    // stays unconverted instead of becoming an infinity.
    for (const std::optional<double> bad : {std::optional<double>(0.0), std::optional<double>(-2.0),
                                            std::optional<double>(), std::optional<double>(std::nan(""))}) {
        rate = bad;
        BillBean foreign;
        foreign.currencyCode = QStringLiteral("HKD");
        foreign.currencyAmount = 10.0;
        foreign.calculateBaseAmount();
        ASSERT_TRUE(foreign.amount);
        EXPECT_TRUE(std::isfinite(*foreign.amount));
        EXPECT_EQ(foreign.amount, 10.0);

        // The same rule on the other path, through setAmount and with a paying currency that
        // differs from the bill's. Neither rate is usable, so the typed 10.0 is kept.
        BillBean typed;
        typed.currencyCode = QStringLiteral("HKD");
        typed.payCode = QStringLiteral("USD");
        typed.setAmount(10.0);
        EXPECT_EQ(typed.amount, 10.0);
    }

    // A valid rate again, so the unchanged 30.0 of the next bill is due to its missing currency
    // and not to a bad rate.
    rate = 0.5;
    BillBean local;
    local.setAmount(30.0);
    EXPECT_EQ(local.amount, 30.0);
    EXPECT_EQ(local.baseCode, QStringLiteral("CNY"));

    environment.isShareBook = [](std::optional<qint64> bid) { return bid == 9; };
    BillBean shared;
    shared.bid = 9;
    shared.currencyCode = QStringLiteral("HKD");
    shared.setAmount(30.0, 5.0);
    // 30.0 less the discount of 5.0, without conversion. In a private book the rate of 0.5 would
    // double it, so the result shows that the shared book is handled in a single currency.
    EXPECT_EQ(shared.amount, 25.0);
    EXPECT_FALSE(shared.currencyCode);
}

// Goes through the sources in order of priority: the explicit setting, then whether the book is
// shared, then the profile. When the profile names no currency, the base is CNY.
TEST_F(BillAmountTest, SettingsFollowTheProfileAndTheBooks)
{
    DataCenter &center = DataCenter::instance();
    // A copy is changed and must be handed back with set() to take effect, here and again near the
    // end.
    ProfileBean profile = center.profile().get();
    profile.ext_setting.currency = QStringLiteral("USD");
    profile.ext_setting.currencyEnable = true;
    center.profile().set(profile);

    // With the profile's switch on, a bill in the profile's base currency
    // keeps its currency instead of being reset to a single-currency bill.
    BillBean bill;
    bill.currencyCode = QStringLiteral("USD");
    bill.setAmount(12.0);
    EXPECT_EQ(bill.currencyCode, QStringLiteral("USD"));
    EXPECT_EQ(bill.baseCode, QStringLiteral("USD"));
    EXPECT_EQ(bill.baseCodeNotNull(), QStringLiteral("USD"));
    BillBean plain;
    // The bill has neither code, so the base currency is looked up at the time of the call. The
    // same object answers CNY at the end, after the profile has lost its currency.
    EXPECT_EQ(plain.currencyCodeOrBaseCode(), QStringLiteral("USD"));

    // A shared book of the book manager turns the switch off for its bills.
    BillBookBean shared;
    shared.bid = 3;
    // The sBid is what marks this book as shared. No isShareBook callback is set in this test, so
    // the answer comes from the book manager.
    shared.sBid = QStringLiteral("B3");
    BookManager::instance().setBookListForTest({shared});
    BillBean inShared;
    inShared.bid = 3;
    inShared.currencyCode = QStringLiteral("USD");
    inShared.setAmount(12.0);
    EXPECT_FALSE(inShared.currencyCode);
    EXPECT_EQ(inShared.amount, 12.0);

    // An explicit setting wins over the profile.
    BillAmountEnvironment::current().currencyEnable = false;
    BillBean forced;
    forced.currencyCode = QStringLiteral("USD");
    forced.setAmount(12.0);
    EXPECT_FALSE(forced.currencyCode);

    profile.ext_setting.currency.reset();
    center.profile().set(profile);
    EXPECT_EQ(plain.currencyCodeOrBaseCode(), QStringLiteral("CNY"));
}

// Covers values derived from several fields of a bill: the amount after refunds, the side of a
// chart it belongs to, and the time at which the money moves.
TEST_F(BillAmountTest, EffectiveAmountsAndCharts)
{
    BillBean expense;
    expense.amount = 100.0;
    BillBean refund;
    refund.tid = 506;
    refund.amount = 30.0;
    expense.refundBills = {refund};
    // The attached refund is subtracted: 100.0 - 30.0 = 70.0. The refund bill itself has none
    // attached and keeps its full amount.
    EXPECT_EQ(expense.realAmount(), 70.0);
    EXPECT_EQ(refund.realAmount(), 30.0);

    BillBean charted;
    charted.amount = 50.0;
    charted.extend2 = QStringLiteral("4");
    // Refunds of 60.0 exceed the 50.0 spent, so the bill has brought money in and counts as
    // income. At exactly 50.0 nothing is left over and it does not.
    charted.refundAmount = 60.0;
    EXPECT_TRUE(charted.matchesChartIncomeAggregate());
    charted.refundAmount = 50.0;
    EXPECT_FALSE(charted.matchesChartIncomeAggregate());

    BillBean pending;
    pending.billTime = QDateTime::fromMSecsSinceEpoch(1000);
    pending.markBnplPending(3);
    // Set after the call, so a paid time is surely present. As long as the bill is pending it is
    // ignored, and the bill's own time of 1000 is used instead of 5000.
    pending.bnplPaidTime = QDateTime::fromMSecsSinceEpoch(5000);
    EXPECT_EQ(pending.effectiveCashTime(), pending.billTime);
}

// The shares of the members should add up to the amount. An expense is adjusted to fit, whereas a
// transfer is left alone or rejected, depending on the argument.
TEST_F(BillAmountTest, MembersFollowTheAmount)
{
    BillBean transfer;
    transfer.income = 3;
    transfer.amount = 100.0;
    transfer.members = BillMembers::fromMembers({1, 2}, 40.0);
    // Taken as JSON because ensureMembers works on the bill itself, so there would be nothing left
    // to compare with afterwards.
    const Json before = transfer.members->toJson();
    EXPECT_NO_THROW(transfer.ensureMembers(false));
    EXPECT_EQ(transfer.members->toJson(), before);
    EXPECT_THROW(transfer.ensureMembers(true), AppException);

    BillBean expense;
    expense.amount = 90.0;
    expense.members = BillMembers::fromMembers({1, 2}, 40.0);
    // Rescales the shares from a total of 40.0 to the 90.0 of the bill. The sum is checked next to
    // the total, since changing the total alone would leave the shares behind.
    expense.ensureMembers();
    EXPECT_DOUBLE_EQ(expense.members->total, 90.0);
    EXPECT_DOUBLE_EQ(expense.members->sumAmount(), 90.0);
}

namespace {

// The type id is optional because just the refunds need one: the vectors below pass 506 for them,
// the same id as the refund bill above.
BillBean billOf(double amount, std::optional<qint64> tid = std::nullopt)
{
    BillBean bill;
    bill.amount = amount;
    bill.tid = tid;
    return bill;
}

} // namespace

// Refunds first fill the original bill up to its amount, then the other bills of a combined
// payment up to theirs, and any excess goes back to the original. With 60 and 40 paid and 120
// refunded, 60 and 40 are filled and the remaining 20 raises the original to 80.
TEST(RefundRedistribution, Vectors)
{
    struct Case
    {
        const char *name;
        double origin;
        QList<double> combines;
        QList<double> childrenNewestFirst;
        double originRefund;
        QList<double> combineRefunds;
        // For a refund this is what was still refundable before it, counted from the oldest. With
        // 100 paid, the older refund of 30 gets 100 and the newer one of 50 gets 70.
        QList<double> childRefundsNewestFirst;
    };
    const Case cases[] = {
        {"two refunds within the amount", 100, {}, {50, 30}, 80, {}, {70, 100}},
        {"refunds beyond the amount", 100, {}, {60, 70}, 130, {}, {30, 100}},
        {"combined payment partly refunded", 60, {40}, {80}, 60, {20}, {100}},
        {"combined payment over-refunded", 60, {40}, {70, 50}, 80, {40}, {50, 100}},
        {"no refunds", 100, {}, {}, 0, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        BillBean origin = billOf(c.origin);
        QList<BillBean> combines;
        for (const double amount : c.combines)
            combines.append(billOf(amount));
        QList<BillBean> children;
        for (const double amount : c.childrenNewestFirst)
            children.append(billOf(amount, 506));
        // Fills in refundAmount on the very objects passed in, which is why they are checked
        // below. The returned list holds the refunds and the combined bills; the original is not
        // in it.
        const QList<BillBean> written = redistributeRefunds(origin, combines, children);
        EXPECT_DOUBLE_EQ(*origin.refundAmount, c.originRefund);
        for (qsizetype i = 0; i < combines.size(); ++i)
            EXPECT_DOUBLE_EQ(*combines[i].refundAmount, c.combineRefunds[i]);
        for (qsizetype i = 0; i < children.size(); ++i)
            EXPECT_DOUBLE_EQ(*children[i].refundAmount, c.childRefundsNewestFirst[i]);
        // Children oldest first, then the other bills of the payment.
        ASSERT_EQ(written.size(), children.size() + combines.size());
        if (!children.isEmpty()) {
            // The input is ordered newest first and the result oldest first, so the first one
            // written is the last child.
            EXPECT_EQ(written.first().amount, children.last().amount);
        }
    }
}

TEST(DictionaryRecords, ComputedValuesAndStrictness)
{
    BillTypeBean type;
    type.extend1 = QStringLiteral("1");
    // The family sign consists of several code points joined together. It has to be skipped as a
    // whole: cutting by characters would leave a broken piece instead of the A.
    type.name = QStringLiteral("👨‍👩‍👧A");
    EXPECT_EQ(type.shortname(), QStringLiteral("A"));
    type.name = QStringLiteral("食");
    EXPECT_EQ(type.shortname(), QStringLiteral("食"));
    type.name = QString();
    EXPECT_EQ(type.shortname(), QStringLiteral("unknow"));

    BillTypeBean sub;
    sub.name = QStringLiteral("早餐");
    sub.fatherTid = 1;
    // The father's name comes from a lookup passed in by the caller, so the record needs no access
    // to a type list. Whatever name it returns is put in front, even a placeholder.
    EXPECT_EQ(sub.fullname([](qint64) {
        BillTypeBean placeholder;
        placeholder.name = QStringLiteral("未知");
        return placeholder;
    }),
              QStringLiteral("未知·早餐"));

    // The credit limit is not the user's own money: 500 - 120 - 500 = -120, the sum that is owed.
    CashBean credit;
    credit.isCredit = true;
    credit.amount = 500;
    credit.creditLimit = 500;
    credit.billTotal = -120;
    EXPECT_EQ(credit.balance(), -120);
    CashBean plain;
    plain.amount = 100;
    // Adding the two leaves about -0.00000000001, a trace of floating-point arithmetic. It must
    // come out as plain zero and not as a tiny debt.
    plain.billTotal = -100.00000000001;
    EXPECT_EQ(plain.balance(), 0.0);
    EXPECT_FALSE(plain.isNotBaseCurrency(QString()));
    plain.currency = QStringLiteral("USD");
    EXPECT_TRUE(plain.isNotBaseCurrency(QString()));

    const MemberBean member = MemberBean::fromJson(Json::object());
    EXPECT_EQ(member.mid, 0);
    EXPECT_EQ(member.name, QStringLiteral("??"));
    EXPECT_THROW(TagBean::formJson(Json::parse(R"({"type":1,"name":"x"})")), TypeError);
    EXPECT_THROW(BillTypeBean::fromJson(Json::parse(R"({"tid":"3"})")), TypeError);
}

TEST(CurrencyRecord, RatesAreStrictRealsAndNest)
{
    // Rates are as strict as the amounts of a bill: 7 is refused and 7.0 accepted. A missing rate
    // reads as 0.0, which the bill calculation treats as unknown.
    EXPECT_THROW(CurrencyBean::fromJson(Json::parse(R"({"rate":7})")), TypeError);
    EXPECT_EQ(CurrencyBean::fromJson(Json::parse(R"({"rate":7.0})")).rate, 7.0);
    EXPECT_EQ(CurrencyBean::fromJson(Json::object()).rate, 0.0);

    CurrencyBean base(QStringLiteral("CNY"));
    base.updateTime = 99;
    CurrencyBean usd(QStringLiteral("USD"));
    usd.rate = 0.14;
    base.rates = {usd};
    const CurrencyBean again = CurrencyBean::fromJson(Json::parse(base.toJson().dump()));
    // The update time is not written to the map. It returns as 0 instead of 99, and the dumps
    // compared below are still equal.
    EXPECT_EQ(again.updateTime, 0);
    ASSERT_EQ(again.rates.size(), 1);
    EXPECT_EQ(again.rates.first().code, QStringLiteral("USD"));
    EXPECT_EQ(again.toJson().dump(), base.toJson().dump());
}
