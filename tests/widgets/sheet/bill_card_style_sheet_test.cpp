// The bill list style sheet: the icon size range, the demo bills, and the
// save that writes only a change.
#include "widgets/sheet/bill_card_style_sheet.h"

#include "app/data_center.h"
#include "common/toast.h"
#include "core/managers/kv_manager.h"
#include "support/await_task.h"
#include "support/dialog_test_window.h"
#include "support/profile_server.h"
#include "support/queued_number_dialog.h"
#include "support/recording_toasts.h"
#include "support/settings_database_test.h"
#include "support/test_environment.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

// The range is checked before the fraction is cut off: 48.5 is refused although it would truncate
// to 48, while 14.5 passes and becomes 14.
TEST(BillCardStyleSheetValues, IconSizesOutsideTheRangeAreRefusedAndOthersTruncated)
{
    const struct
    {
        double entered;
        std::optional<int> size;
    } cases[] = {{13, std::nullopt}, {49, std::nullopt}, {48.5, std::nullopt}, {14.5, 14}, {14, 14}, {48, 48}};
    for (const auto &c : cases)
        EXPECT_EQ(BillCardStyleSheet::iconSizeFrom(c.entered), c.size) << c.entered;
}

TEST(BillCardStyleSheetValues, DemoBillsAreTheSameEveryTimeWithAtMostThreeDistinctPictures)
{
    // A fixed time makes the bill times comparable between the two calls.
    const QDateTime now(QDate(2026, 5, 1), QTime(9, 0));
    QList<BillTypeBean> types;
    // Ten types with the ids 10 to 19, which is where the bounds on each bill's type below come
    // from.
    for (qint64 tid = 10; tid < 20; ++tid) {
        BillTypeBean type;
        type.tid = tid;
        types.append(type);
    }
    const QList<BillBean> first = BillCardStyleSheet::createDemos(types, now);
    // The same arguments again: anything in the demos that these do not determine could differ
    // between the two lists.
    const QList<BillBean> again = BillCardStyleSheet::createDemos(types, now);
    ASSERT_EQ(first.size(), 10);
    QSet<QString> pictures;
    int withPicture = 0;
    for (int i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i].tid, again[i].tid);
        EXPECT_EQ(first[i].amount, again[i].amount);
        EXPECT_EQ(first[i].billTime, again[i].billTime);
        EXPECT_EQ(first[i].remark, again[i].remark);
        EXPECT_GE(*first[i].tid, 10);
        EXPECT_LT(*first[i].tid, 20);
        // Compares each bill with the one before it. Equal times are allowed.
        if (i > 0)
            EXPECT_GE(*first[i - 1].billTime, *first[i].billTime) << "newest first";
        if (!first[i].photos->isEmpty()) {
            ++withPicture;
            // A set keeps a repeated picture only once, so its size falls behind the counter if
            // two bills share one.
            pictures.insert(*first[i].photos);
        }
        if (first[i].canReimbursement.value_or(false)) {
            ASSERT_EQ(first[i].refundBills.size(), 1);
            // A refund may not exceed the bill it belongs to.
            EXPECT_LE(*first[i].refundBills.first().amount, *first[i].amount);
        }
    }
    EXPECT_LE(withPicture, 3);
    EXPECT_EQ(pictures.size(), withPicture) << "each picture goes to one bill at most";
    for (const BillBean &bill : BillCardStyleSheet::createDemos({}, now))
        EXPECT_EQ(bill.tid, 3) << "without bill types every demo takes type 3";
}

// Opens the sheet in a test window on top of the settings database. A test may open it several
// times, but has to wait until the window is clear before the next one.
class BillCardStyleSheetTest : public SettingsDatabaseTest
{
protected:
    BillCardStyleSheet *openSheet()
    {
        // Keeps the task of the open sheet while the test works with it. The next call replaces
        // it, and the pointer to the earlier sheet must not be used any more.
        opening.emplace(BillCardStyleSheet::show(window.get()));
        return window.settledView<BillCardStyleSheet>();
    }

    DialogTestWindow window;
    std::optional<QCoro::Task<>> opening;
};

// Goes through three openings in turn: a save without changes, a save with only the account icon
// changed, and a close by Escape. Each relies on the state the one before it left behind.
TEST_F(BillCardStyleSheetTest, SavingUnchangedWritesNothingAndTheAccountIconAloneWritesBoth)
{
    ProfileServer server;
    const QString key = QString::fromLatin1(KVManager::kBillCardShowCashIconKey);
    BillCardStyleSheet *sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->demos().size(), 10);
    awaitTask(sheet->onSave());
    window.waitUntilClear();
    // Gives a request sent late the chance to arrive, as otherwise the empty list below would
    // prove little.
    drainEvents();
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_FALSE(KVManager::instance().read<QString>(key).has_value());

    QueuedNumberDialog numbers;
    sheet = openSheet();
    // The answer has to be queued before the dialog asks for it. 13 lies just below the lowest
    // size, 14.
    numbers.answers = {13};
    awaitTask(sheet->chooseIconSize());
    EXPECT_EQ(sheet->editing().iconSize, 24) << "a refused size keeps the previous one";
    EXPECT_EQ(toasts.messages, QStringList {QStringLiteral("数值范围（14～48）")});
    // The only edit that reaches the save, since the refused size changed nothing.
    sheet->setShowCashIcon(false);
    awaitTask(sheet->onSave());
    window.waitUntilClear();
    // The flag is stored as the text "false", hence the read as a string and not as a bool.
    EXPECT_EQ(KVManager::instance().read<QString>(key), QStringLiteral("false"));
    EXPECT_FALSE(KVManager::instance().billCardShowCashIcon().get());
    // The request arrives through the event loop, some time after the save has returned.
    ASSERT_TRUE(processEventsUntil([&] { return server.requests().size() == 1; }))
        << "the profile is synchronised as well";

    sheet = openSheet();
    EXPECT_FALSE(sheet->editing().showCashIcon) << "opens on the stored flag";
    // These two edits live only in the sheet. The profile must still show style 0 after Escape.
    sheet->setStyle(4);
    sheet->setBillWeek(true);
    window.pressEscape();
    window.waitUntilClear();
    EXPECT_EQ(DataCenter::instance().profile().get().bill_setting.billStyle, 0) << "closing drops the edits";
}

} // namespace
