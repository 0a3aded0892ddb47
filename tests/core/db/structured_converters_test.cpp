// The converters of the structured columns: what reads as none and what fails.
#include "core/db/beans/bill_bean.h"
#include "core/db/beans/installment_bean.h"
#include "core/db/beans/ledger_json.h"
#include "core/db/beans/notify_bean.h"
#include "core/db/beans/record_equality.h"
#include "core/db/beans/recycle_date.h"
#include "core/db/beans/repeat_bean.h"
#include "core/db/structured_converters.h"

#include "common/errors.h"
#include "support/deep_json.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <cmath>
#include <random>

TEST(StructuredConvertersTest, BillTextRoundTripsAndMustBeAnObject)
{
    const BillConverter &converter = BillConverter::instance();
    // The ordered JSON type keeps the keys as written, which lets the encoded text be compared
    // character for character; 100.0 must also keep its fraction.
    const nlohmann::ordered_json bill = nlohmann::ordered_json::parse(R"({"rid":null,"amount":100.0,"remark":"早"})");
    EXPECT_EQ(converter.encode(bill), QStringLiteral(R"({"rid":null,"amount":100.0,"remark":"早"})"));
    EXPECT_EQ(converter.decode(converter.encode(bill)), bill);
    // An array is valid JSON, so this failure comes from the demand for an object and not from the
    // parser.
    EXPECT_THROW(converter.decode(QStringLiteral("[]")), std::exception);
    EXPECT_THROW(converter.decode(QString()), std::exception);
}

TEST(StructuredConvertersTest, StoredBillReadsBackAsTheSameBill)
{
    BillBean bill;
    bill.bid = 2;
    bill.tid = 30;
    bill.billTime = QDateTime(QDate(2024, 3, 5), QTime(9, 30));
    bill.remark = QStringLiteral("房租");
    bill.excludeBudget = false;
    bill.setAmount(1500.0);
    bill.members = BillMembers::fromMember(4, 1500.0);
    const QString text = LedgerJson::storedBillText(bill);
    EXPECT_EQ(LedgerJson::storedBill(text), bill);
    // Comparing the text a second time shows that writing is stable: reading a stored bill and
    // storing it again changes no character.
    EXPECT_EQ(LedgerJson::storedBillText(LedgerJson::storedBill(text)), text);

    EXPECT_THROW(LedgerJson::storedBill(QStringLiteral("[]")), std::exception);
    // The amount is well-formed JSON of the wrong type, which is reported as a TypeError, while
    // the overly deep texts below give a FormatError.
    EXPECT_THROW(LedgerJson::storedBill(QStringLiteral(R"({"amount":"12"})")), TypeError);
    EXPECT_THROW(LedgerJson::storedBill(deepText(objectWithDeepMember("members"))), FormatError);
    EXPECT_THROW(LedgerJson::parseArray(deepText(deepArrayText())), FormatError);
}

namespace {

// The bill the full JSON reader makes of `text`, none when it raises.
std::optional<BillBean> fullyReadBill(const QString &text)
{
    // Decoding and building the bean share one try block, so malformed JSON and a wrongly typed
    // member both come back as none. That lets a refusal be compared like any other result.
    try {
        return BillBean::formJson(BillConverter::instance().decode(text));
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

void expectSameBill(const std::optional<BillBean> &read, const std::optional<BillBean> &expected, const QString &text)
{
    // Both readers must agree on refusing as well as on accepting. A failed ASSERT leaves only
    // this helper, so the dereferences below are not reached with one side empty.
    ASSERT_EQ(read.has_value(), expected.has_value()) << text.toStdString();
    if (!read)
        return;
    EXPECT_EQ(*read, *expected) << text.toStdString();
    // Bit for bit, -0 included, through the written form.
    EXPECT_EQ(LedgerJson::storedBillText(*read), LedgerJson::storedBillText(*expected)) << text.toStdString();
}

} // namespace

// The written form of a stored bill is read without a JSON tree; every other
// form through the full reader. Both must give the same bill for any text.
TEST(StructuredConvertersTest, AWrittenBillReadsAsTheFullReaderReadsIt)
{
    BillBean sample;
    sample.rid = 12;
    sample.bid = 1;
    sample.tid = 20;
    sample.income = 2;
    sample.billTime = QDateTime(QDate(2024, 3, 5), QTime(9, 30));
    sample.setAmount(12.5);
    sample.remark = QStringLiteral("早");
    sample.excludeBudget = true;
    sample.members = BillMembers::fromMember(4, 12.5);
    // The cases below are made by editing this one text, so the values set above must match the
    // fragments they search for, such as "rid":12 or "amount":12.5.
    const QString written = LedgerJson::storedBillText(sample);
    ASSERT_TRUE(written.startsWith(QStringLiteral(R"({"rid":12,"bid":1,"cid":null,)"))) << written.toStdString();
    // Swaps one fragment of the written bill for another. The check that the fragment is present
    // keeps a case from silently testing the unedited text if the written form changes.
    const auto with = [&written](const char *from, const char *to) {
        QString text = written;
        const QString fragment = QString::fromUtf8(from);
        EXPECT_TRUE(text.contains(fragment)) << from;
        return text.replace(fragment, QString::fromUtf8(to));
    };
    struct Case
    {
        QString text;
        // Read by the quick path (else it is left to the full reader).
        bool quick;
    };
    // The flag says which path must take the text, not whether the text is valid. A space after a
    // colon or two swapped keys are still good JSON, yet the quick path must leave them to the
    // full reader. The id 9223372036854775807 is the largest qint64 and stays quick; one more does
    // not fit and is left.
    const QList<Case> cases {
        {written, true},
        // Escapes, characters beyond the basic plane, the flags' other forms.
        {with(R"("remark":"早")", R"("remark":"a\"b\\c\/d\b\f\n\r\t\u0000\u00e9\ud83d\ude00😀")"), true},
        {with(R"("excludeBudget":1)", R"("excludeBudget":true)"), true},
        {with(R"("excludeBudget":1)", R"("excludeBudget":7)"), true},
        {with(R"("noStatistics":null)", R"("noStatistics":false)"), true},
        {with(R"("rid":12)", R"("rid":-0)"), true},
        {with(R"("amount":12.5)", R"("amount":1.25E1)"), true},
        {with(R"("amount":12.5)", R"("amount":-0.0)"), true},
        {with(R"("amount":12.5)", R"("amount":null)"), true},
        {with(R"("income":2)", R"("income":null)"), true},
        {with(R"("rid":12)", R"("rid":9223372036854775807)"), true},
        {with(R"("members":"4")", R"("members":"{\"calcType\":1,\"total\":2.0,\"members\":[{\"mid\":1,\"amount\":1.0,\"portion\":1.0},{\"mid\":2,\"amount\":1.0,\"portion\":1.0}]}")"), true},
        // What the full reader refuses, or reads in its own way.
        {with(R"("amount":12.5)", R"("amount":12)"), false},
        {with(R"("tid":20)", R"("tid":20.0)"), false},
        {with(R"("rid":12)", R"("rid":9223372036854775808)"), false},
        {with(R"("amount":12.5)", R"("amount":1e400)"), false},
        {with(R"("remark":"早")", R"("remark":"\ud800")"), false},
        {with(R"("remark":"早")", "\"remark\":\"a\nb\""), false},
        {with(R"("remark":"早")", R"("remark":"\x")"), false},
        {with(R"("remark":"早")", R"("remark":12)"), false},
        {with(R"("excludeBudget":1)", R"("excludeBudget":"1")"), false},
        {with(R"("excludeBudget":1)", R"("excludeBudget":1.0)"), false},
        {with(R"("rid":12,"bid":1)", R"("bid":1,"rid":12)"), false},
        {with(R"("rid":12,"bid":1)", R"("rid": 12,"bid":1)"), false},
        {with(R"("relationId":null})", R"("relationId":null,"more":1})"), false},
        {with(R"(,"relationId":null})", R"(})"), false},
        {written + QStringLiteral(" "), false},
        {written.chopped(1), false},
    };
    // Times up to the range of dates, and no further.
    const auto timed = [&written](const char *millis) {
        // The time is matched by pattern because its milliseconds depend on the local time zone in
        // which the sample's date was built.
        return QString(written).replace(QRegularExpression(QStringLiteral(R"("billTime":\d+)")),
                                        QStringLiteral(R"("billTime":)") + QLatin1String(millis));
    };
    // The limit of 8640000000000000 ms is 100,000,000 days of 86,400,000 ms. It is accepted on
    // both sides of the epoch, and one millisecond beyond it is left to the full reader.
    for (const Case &item : cases
             + QList<Case> {{timed("8640000000000000"), true}, {timed("-8640000000000000"), true},
                            {timed("8640000000000001"), false}}) {
        SCOPED_TRACE(item.text.toStdString());
        // The quick reader is called directly first, since storedBill alone would not reveal which
        // path had produced the bill.
        const std::optional<BillBean> quick = LedgerJson::readWrittenBill(item.text);
        EXPECT_EQ(quick.has_value(), item.quick);
        if (quick)
            expectSameBill(quick, fullyReadBill(item.text), item.text);
        std::optional<BillBean> stored;
        try {
            // The public entry point is checked for every case, including those the quick path
            // leaves. An exception leaves the result empty, to match what fullyReadBill returns on
            // failure.
            stored = LedgerJson::storedBill(item.text);
        } catch (const std::exception &) {
        }
        expectSameBill(stored, fullyReadBill(item.text), item.text);
    }

    // What the program writes, over random bills, takes the quick path and
    // reads back as the full reader reads it.
    std::mt19937_64 random(20261217);
    // The generator above has a fixed seed, so a failing round comes up again on the next run with
    // the same library.
    std::uniform_real_distribution<double> amounts(-1e9, 1e9);
    // True about two times in three, so that most rounds mix present and null columns.
    const auto maybe = [&random] { return random() % 3 != 0; };
    // The pieces hold what the writer must escape or encode with care: quotes, a backslash, a
    // newline and tab, a character outside the basic plane, and the control character 0x1f.
    const QString pieces[] = {QStringLiteral("房租"), QStringLiteral("\"q\""), QStringLiteral("a\\b"),
                              QStringLiteral("line\nnext\t"), QStringLiteral("😀"), QString(QChar(0x1f))};
    for (int round = 0; round < 300; ++round) {
        BillBean bill;
        const auto id = [&]() -> std::optional<qint64> {
            // The shift clears the top bit, so the value fits a qint64 and can be negated without
            // overflow.
            return maybe() ? std::optional(qint64(random() >> 1) * (random() % 2 ? -1 : 1)) : std::nullopt;
        };
        const auto text = [&]() -> std::optional<QString> {
            if (!maybe())
                return std::nullopt;
            return pieces[random() % std::size(pieces)] + QString::number(random() % 100);
        };
        const auto real = [&]() -> std::optional<double> {
            // Every seventh round scales the amounts down to subnormal numbers: 1e9 is about 2^30,
            // and 2^(30-1070) = 2^-1040 lies below the smallest normal double, 2^-1022. These test
            // that the shortest printed digits read back exactly.
            return maybe() ? std::optional(round % 7 == 0 ? std::ldexp(amounts(random), -1070) : amounts(random))
                           : std::nullopt;
        };
        const auto time = [&]() -> std::optional<QDateTime> {
            // The times run from 1970 to about 2096, well inside the accepted range, so a refusal
            // here cannot be blamed on the limit.
            return maybe() ? std::optional(QDateTime::fromMSecsSinceEpoch(qint64(random() % 4'000'000'000'000)))
                           : std::nullopt;
        };
        const auto flag = [&]() -> std::optional<bool> {
            return maybe() ? std::optional(bool(random() % 2)) : std::nullopt;
        };
        bill.rid = id();
        bill.bid = id();
        bill.cid = id();
        bill.toCid = id();
        bill.tid = id();
        bill.income = int(random() % 5) + 1;
        bill.billTime = time();
        bill.amount = real();
        bill.remark = text();
        bill.photos = text();
        bill.createTime = time();
        bill.modifyTime = time();
        bill.extra = text();
        bill.payState = id();
        bill.bnplPaidTime = time();
        bill.canReimbursement = flag();
        bill.refundAmount = real();
        bill.excludeBudget = flag();
        bill.noStatistics = flag();
        bill.rbid = id();
        bill.tags = text();
        // The rounds rotate through three shapes: a split between two members, a single member,
        // and no split at all. The first is written as JSON inside a string, the second as a bare
        // id.
        if (round % 3 == 0) {
            BillMembers split;
            split.calcType = 1;
            split.total = 10.0;
            for (qint64 mid : {qint64(2), qint64(5)}) {
                BillMember member;
                member.mid = mid;
                member.amount = 5.0;
                member.portion = 1.0;
                split.members.append(member);
            }
            bill.members = split;
        } else if (round % 3 == 1) {
            // The amount may have been drawn as none, in which case the member gets 0.0.
            bill.members = BillMembers::fromMember(3, bill.amount.value_or(0.0));
        }
        bill.discount = real();
        bill.currencyCode = text();
        bill.exchangerate = real();
        bill.sBid = text();
        bill.creator = id();
        bill.payer = text();
        bill.insId = id();
        bill.splitted = flag();
        bill.relationId = text();
        const QString stored = LedgerJson::storedBillText(bill);
        const std::optional<BillBean> quick = LedgerJson::readWrittenBill(stored);
        // Any text that storedBillText writes must be taken by the quick path, so falling back to
        // the full reader counts as a failure here even if the bill would come out right.
        ASSERT_TRUE(quick.has_value()) << stored.toStdString();
        expectSameBill(quick, fullyReadBill(stored), stored);
    }
}

TEST(StructuredConvertersTest, EmptyAndNullText)
{
    // A null QString still counts as a text that is present, unlike nullopt. For instalment
    // components it reads as none, whereas the notify and repeat converters raise on it.
    EXPECT_FALSE(InstallmentComponentsConverter::instance().decode(QString()));
    EXPECT_THROW(NotifyConverter::instance().decode(QString()), std::exception);
    EXPECT_THROW(RepeatConverter::instance().decode(QString()), std::exception);
    EXPECT_THROW(RepeatConverter::instance().decode(QStringLiteral("nope")), std::exception);
    // With nullopt there is no text to parse, so the converters pass it through as none in either
    // direction.
    EXPECT_FALSE(RepeatConverter::instance().decode(std::nullopt));
    EXPECT_FALSE(NotifyConverter::instance().encode(std::nullopt));

    // The unit is stored with its type name in front, as "RecycleUnit.week", so renaming it would
    // change the stored text.
    const RecycleDate rule {RecycleUnit::week, {1, 7}};
    EXPECT_EQ(RecycleDateConverter::instance().encode(rule),
              QStringLiteral(R"({"unit":"RecycleUnit.week","values":[1,7]})"));
    EXPECT_EQ(RecycleDateConverter::instance().decode(RecycleDateConverter::instance().encode(rule)), rule);
    // The text 1 parses as JSON but is a number, not the object that holds unit and values.
    EXPECT_THROW(RecycleDateConverter::instance().decode(QStringLiteral("1")), std::exception);
}
