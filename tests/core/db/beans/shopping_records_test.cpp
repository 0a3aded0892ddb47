/*
 * Exercises shopping entries on their own, then the JSON readers of several beans, and last the
 * price of an entry linked to a stored bill. The helper tests pass beans straight to static
 * functions and compare the returned numbers, texts or beans. The price test runs on a fresh
 * database, because totalPrice follows the entry's rid to a bill that BillController must have
 * saved first. Throughout, a missing value and a wrongly typed one are told apart: the first gives
 * an empty or placeholder result, the second a TypeError.
 */
#include "common/errors.h"
#include "common/num_extension.h"
#include "core/db/beans/shopping_records.h"
#include "core/managers/bill_controller.h"
#include "support/test_database.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

using Json = nlohmann::ordered_json;

namespace {

TEST(ShoppingRecords, TotalsPrioritiesAndDescriptions)
{
    ShoppingBean entry;
    entry.quantity = 4;
    // A quantity without a price gives no total at all rather than zero, so a caller has to handle
    // the empty result.
    EXPECT_FALSE(ShoppingRecords::total(entry).has_value());
    EXPECT_FALSE(ShoppingRecords::unboughtTotalPrice(entry).has_value());
    entry.price = 2.5;
    EXPECT_EQ(ShoppingRecords::total(entry), 10);
    // A missing quantity counts as one: the total falls from 4 × 2.5 = 10 to 2.5.
    entry.quantity.reset();
    EXPECT_EQ(ShoppingRecords::total(entry), 2.5);
    entry.quantity = 1.5;
    entry.unit = QStringLiteral("kg");
    EXPECT_TRUE(ShoppingRecords::shoppingDescription(entry).contains(QStringLiteral(", 数量 ×1.5kg")));
    EXPECT_TRUE(ShoppingRecords::shoppingDescription(ShoppingBean()).isEmpty());

    // Unset, 0 and the out-of-range 7 share one fallback colour and text, so a stray stored value
    // still gets a readable label.
    for (std::optional<qint64> high : {std::optional<qint64>(), std::optional<qint64>(0), std::optional<qint64>(7)}) {
        EXPECT_EQ(highColor(high), QColor::fromRgba(0xFFBDBDBD));
        EXPECT_EQ(highDescription(high), QStringLiteral("不重要不紧急"));
    }
    EXPECT_EQ(highColor(3), QColor::fromRgba(0xFFE53935));
    EXPECT_EQ(highDescription(2), QStringLiteral("重要不紧急"));
}

TEST(ShoppingRecords, TemplateBill)
{
    ShoppingBean entry;
    EXPECT_FALSE(ShoppingRecords::isBillSetted(entry));
    // Text that is not JSON must read as a blank bill, without an exception reaching the caller.
    entry.info = QStringLiteral("not json");
    EXPECT_FALSE(ShoppingRecords::templateBill(entry).rid.has_value());
    // This parses, but it is an array and not an object, and so counts as no bill.
    entry.info = QStringLiteral("[1]");
    EXPECT_FALSE(ShoppingRecords::isBillSetted(entry));

    BillBean reimbursable;
    reimbursable.canReimbursement = true;
    ShoppingRecords::setTemplateBill(entry, reimbursable);
    // Unset fields are left out of the stored text instead of being written as null.
    EXPECT_FALSE(entry.info->contains(QStringLiteral("null")));
    // The reimbursement flag alone is enough for the template to count as set.
    EXPECT_TRUE(ShoppingRecords::isBillSetted(entry));
    BillBean withAccount;
    withAccount.cid = 3;
    // The account id goes into the JSON text of info and is read back from it, which checks both
    // directions at once.
    ShoppingRecords::setTemplateBill(entry, withAccount);
    EXPECT_EQ(ShoppingRecords::templateBill(entry).cid, 3);
    EXPECT_TRUE(ShoppingRecords::isBillSetted(entry));
}

TEST(ShoppingRecords, MapReader)
{
    // A null info is accepted like an absent one, and the whole number 2 is read into a fractional
    // quantity.
    const ShoppingBean entry = ShoppingRecords::formJson(
        Json {{"sid", 1}, {"name", "牛奶"}, {"rid", 9}, {"quantity", 2}, {"price", 3.5}, {"info", nullptr}});
    EXPECT_EQ(entry.rid, 9);
    EXPECT_EQ(entry.quantity, 2.0);
    // The sid is required, and a price given as text is refused rather than converted.
    EXPECT_THROW(ShoppingRecords::formJson(Json {{"name", "x"}}), TypeError);
    EXPECT_THROW(ShoppingRecords::formJson(Json {{"sid", 1}, {"name", "x"}, {"price", "3"}}), TypeError);
}

TEST(BackupAndAnnounce, ServerMaps)
{
    const BackupBean bare = BackupBean::fromJson(Json::object());
    EXPECT_EQ(bare.backDate(), QStringLiteral("?"));
    EXPECT_EQ(bare.device(), QStringLiteral("其他设备"));
    EXPECT_FALSE(bare.isValid());
    EXPECT_EQ(bare.billCount, 0);
    // The time is built as local time and sent as epoch milliseconds; backDate prints it as local
    // time again, so the expected text holds in whatever zone the test runs.
    const QDateTime when(QDate(2024, 5, 1), QTime(8, 5));
    const BackupBean full = BackupBean::fromJson(Json {{"update_time", when.toMSecsSinceEpoch()},
                                                       {"url", "k"},
                                                       {"device_name", "PC"},
                                                       {"bill_count", 12},
                                                       {"encrypted", true}});
    EXPECT_EQ(full.backDate(), QStringLiteral("2024-05-01 08:05"));
    EXPECT_EQ(full.device(), QStringLiteral("PC"));
    EXPECT_TRUE(full.isValid());
    // Each map has a single field of the wrong type, so one check cannot hide the lack of another;
    // the dump names the map that failed.
    for (const Json &bad :
         {Json {{"bill_count", "3"}}, Json {{"url", 1}}, Json {{"update_time", "x"}}, Json {{"file_size", "big"}}})
        EXPECT_THROW(BackupBean::fromJson(bad), TypeError) << bad.dump();

    const AnnounceBean announce
        = AnnounceBean::fromJson(Json {{"id", 12}, {"date", "2024-05-01 08:00:00"}, {"extra_js", "alert(1)"}});
    // A numeric id is turned into text, and an absent one becomes the word "null" below.
    EXPECT_EQ(announce.id, QStringLiteral("12"));
    EXPECT_EQ(announce.date, QDateTime(QDate(2024, 5, 1), QTime(8, 0)));
    EXPECT_EQ(announce.extraJs, QStringLiteral("alert(1)"));
    // Text that is no date leaves the date empty, while a number in its place throws.
    EXPECT_FALSE(AnnounceBean::fromJson(Json {{"date", "soon"}}).date.has_value());
    EXPECT_EQ(AnnounceBean::fromJson(Json::object()).id, QStringLiteral("null"));
    EXPECT_THROW(AnnounceBean::fromJson(Json {{"date", 5}}), TypeError);
    EXPECT_THROW(AnnounceBean::fromJson(Json {{"banner", 5}}), TypeError);
}

} // namespace

using ShoppingTotalPriceTest = FreshDatabaseTest;

TEST_F(ShoppingTotalPriceTest, BoughtEntriesShowTheirBill)
{
    ShoppingBean entry;
    entry.name = QStringLiteral("牛奶");
    entry.quantity = 2.0;
    EXPECT_FALSE(ShoppingRecords::totalPrice(entry));
    entry.price = 2.5;
    // With no bill linked, the price comes from the entry itself: 2 × 2.5 = 5, formatted without a
    // currency code.
    EXPECT_EQ(ShoppingRecords::totalPrice(entry), NumExtension::numCurrencyWithCode(5.0, std::nullopt, true));

    // The bought entry shows what its bill cost after its refunds.
    BillBean bill;
    bill.tid = 1;
    bill.amount = 30.0;
    bill.currencyCode = QStringLiteral("USD");
    bill.currencyAmount = 30.0;
    // The bill is saved first because the refund needs its id in extend2. The bill is then saved
    // again with the refund's id, so that the two name each other.
    bill.rid = BillController::instance().createOrUpdateBill(bill, false).rid;
    BillBean refund;
    refund.tid = SystemTid::refund;
    refund.income = BillKind::income;
    refund.amount = 10.0;
    refund.extend2 = QString::number(*bill.rid);
    refund.rid = BillController::instance().createOrUpdateBill(refund, false).rid;
    bill.extend2 = QString::number(*refund.rid);
    BillController::instance().createOrUpdateBill(bill, false);
    entry.rid = bill.rid;
    // The linked bill wins over the entry's own 5.0: 30 − 10 refunded leaves 20, in the bill's
    // currency.
    EXPECT_EQ(ShoppingRecords::totalPrice(entry), NumExtension::numCurrencyWithCode(20.0, QStringLiteral("USD"), true));

    // An id with no stored bill gives no price; it does not fall back to quantity times price.
    entry.rid = 9999;
    EXPECT_FALSE(ShoppingRecords::totalPrice(entry));
}
