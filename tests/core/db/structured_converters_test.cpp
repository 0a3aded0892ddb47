// The converters of the structured columns: what reads as none and what fails.
#include "core/db/beans/installment_bean.h"
#include "core/db/beans/notify_bean.h"
#include "core/db/beans/recycle_date.h"
#include "core/db/beans/repeat_bean.h"
#include "core/db/structured_converters.h"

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

TEST(StructuredConvertersTest, EmptyAndNullText)
{
    EXPECT_FALSE(InstallmentComponentsConverter::instance().decode(QString()));
    EXPECT_THROW(NotifyConverter::instance().decode(QString()), std::exception);
    EXPECT_THROW(RepeatConverter::instance().decode(QStringLiteral("nope")), std::exception);
    EXPECT_FALSE(NotifyConverter::instance().encode(std::nullopt));

    const RecycleDate rule {RecycleUnit::week, {1, 7}};
    EXPECT_EQ(RecycleDateConverter::instance().encode(rule),
              QStringLiteral(R"({"unit":"RecycleUnit.week","values":[1,7]})"));
    EXPECT_EQ(RecycleDateConverter::instance().decode(RecycleDateConverter::instance().encode(rule)), rule);
    EXPECT_THROW(RecycleDateConverter::instance().decode(QStringLiteral("1")), std::exception);
}
