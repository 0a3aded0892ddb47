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

TEST(StructuredConvertersTest, BillTextRoundTripsAndMustBeAnObject)
{
    const BillConverter &converter = BillConverter::instance();
    const nlohmann::ordered_json bill = nlohmann::ordered_json::parse(R"({"rid":null,"amount":100.0,"remark":"早"})");
    EXPECT_EQ(converter.encode(bill), QStringLiteral(R"({"rid":null,"amount":100.0,"remark":"早"})"));
    EXPECT_EQ(converter.decode(converter.encode(bill)), bill);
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
    EXPECT_EQ(LedgerJson::storedBillText(LedgerJson::storedBill(text)), text);

    EXPECT_THROW(LedgerJson::storedBill(QStringLiteral("[]")), std::exception);
    EXPECT_THROW(LedgerJson::storedBill(QStringLiteral(R"({"amount":"12"})")), TypeError);
    EXPECT_THROW(LedgerJson::storedBill(deepText(objectWithDeepMember("members"))), FormatError);
    EXPECT_THROW(LedgerJson::parseArray(deepText(deepArrayText())), FormatError);
}

TEST(StructuredConvertersTest, EmptyAndNullText)
{
    EXPECT_FALSE(InstallmentComponentsConverter::instance().decode(QString()));
    EXPECT_THROW(NotifyConverter::instance().decode(QString()), std::exception);
    EXPECT_THROW(RepeatConverter::instance().decode(QString()), std::exception);
    EXPECT_THROW(RepeatConverter::instance().decode(QStringLiteral("nope")), std::exception);
    EXPECT_FALSE(RepeatConverter::instance().decode(std::nullopt));
    EXPECT_FALSE(NotifyConverter::instance().encode(std::nullopt));

    const RecycleDate rule {RecycleUnit::week, {1, 7}};
    EXPECT_EQ(RecycleDateConverter::instance().encode(rule),
              QStringLiteral(R"({"unit":"RecycleUnit.week","values":[1,7]})"));
    EXPECT_EQ(RecycleDateConverter::instance().decode(RecycleDateConverter::instance().encode(rule)), rule);
    EXPECT_THROW(RecycleDateConverter::instance().decode(QStringLiteral("1")), std::exception);
}
