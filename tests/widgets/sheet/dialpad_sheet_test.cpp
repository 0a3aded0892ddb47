// The keypad sheet: switches stored at once, an order stored and closing.
#include "widgets/sheet/dialpad_sheet.h"

#include "app/data_center.h"
#include "support/await_task.h"
#include "support/dialog_test_window.h"
#include "support/profile_server.h"
#include "support/test_database.h"
#include "support/test_environment.h"
#include "widgets/zy_cupertino_switch.h"
#include "widgets/zy_ink_well.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

using DialpadSheetTest = FreshDatabaseTest;

TEST_F(DialpadSheetTest, SwitchesSynchroniseEachTimeAndAnOrderClickStoresAndCloses)
{
    DialogTestWindow window;
    ProfileServer server;
    std::optional<int> result;
    bool closed = false;
    // The lambda has a name because the coroutine reads its captures through the closure object,
    // which has to live until the coroutine ends. `result` and `closed` are declared before
    // `opening` for the same reason: they outlive the task that writes them.
    auto run = [&]() -> QCoro::Task<> {
        result = co_await DialpadSheet::show(window.get());
        closed = true;
    };
    QCoro::Task<> opening = run();
    auto *sheet = window.settledView<DialpadSheet>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->framedOrder(), 1) << "no stored order frames the first";
    auto *calc = sheet->findChild<ZyCupertinoSwitch *>(QStringLiteral("calcRowSwitch"));
    // With nothing stored the switch starts on, so the first click turns it off. The profile is
    // read straight after each click, with no events processed between, so the store must happen
    // within the click.
    clickCentre(calc);
    EXPECT_FALSE(DataCenter::instance().profile().get().bill_setting.calc);
    clickCentre(calc);
    EXPECT_TRUE(DataCenter::instance().profile().get().bill_setting.calc);
    ASSERT_TRUE(processEventsUntil([&] { return server.requests().size() == 2; })) << "one synchronisation per turn";

    auto *second = sheet->findChild<ZyInkWell *>(QStringLiteral("dialpadOrder_2"));
    second->setFocus(Qt::TabFocusReason);
    QTest::keyClick(second, Qt::Key_Return);
    ASSERT_TRUE(processEventsUntil([&] { return closed; }));
    EXPECT_EQ(result, 2);
    EXPECT_EQ(DataCenter::instance().profile().get().bill_setting.dialpad, 2);
    // Read in threes the text gives the rows 789, 456 and 123, then 0 between two blanks.
    EXPECT_EQ(DialpadSheet::gridText(2), QStringLiteral("789456123 0 "));
}

} // namespace
