#include "core/beans/profile/bill_setting.h"
#include "support/test_environment.h"
#include "widgets/zy_selection_widget.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

namespace {

TEST(ZySelectionWidget, ShowsTheTitleOfTheValueAndListsItsTable)
{
    ZySelectionWidget<Qt::DayOfWeek> week(Qt::Sunday, {}, ZySelectionBase::Type::week);
    EXPECT_EQ(week.currentTitle(), QStringLiteral("周日"));
    const auto days = week.itemData();
    ASSERT_EQ(days.size(), 7);
    EXPECT_EQ(days.first().title, QStringLiteral("周一"));
    EXPECT_EQ(days.first().value, Qt::Monday);
    EXPECT_EQ(days.last().value, Qt::Sunday);

    ZySelectionWidget<CalendarFormat> format(CalendarFormat::twoWeeks, {}, ZySelectionBase::Type::calendarView);
    EXPECT_EQ(format.currentTitle(), QStringLiteral("两周"));
    EXPECT_EQ(format.itemData().size(), 3);

    ZySelectionWidget<int> mode(3, {}, ZySelectionBase::Type::hotMap);
    EXPECT_EQ(mode.currentTitle(), QStringLiteral("结余"));
    ZySelectionWidget<int> none(std::nullopt, {}, ZySelectionBase::Type::hotMap);
    EXPECT_EQ(none.currentIndex(), -1);
    EXPECT_TRUE(none.currentTitle().isEmpty());
}

TEST(ZySelectionWidget, ChoosingReportsTheValueAlsoWhenUnchanged)
{
    QList<int> chosen;
    ZySelectionWidget<int> mode(
        3, [&](std::optional<int> value) { chosen.append(value.value_or(-1)); }, ZySelectionBase::Type::hotMap);
    mode.resize(mode.sizeHint());
    mode.show();

    // The caller's handle opens the list from elsewhere.
    mode.openPopup();
    ASSERT_NE(mode.popup(), nullptr);
    QTest::keyClick(mode.popup(), Qt::Key_Up);
    QTest::keyClick(mode.popup(), Qt::Key_Up);
    QTest::keyClick(mode.popup(), Qt::Key_Return);
    EXPECT_EQ(chosen, QList<int> {1});
    QApplication::processEvents();
    EXPECT_EQ(mode.popup(), nullptr);

    // A tap on the selector opens it too; the shown value chosen again is
    // still reported.
    QTest::mouseClick(&mode, Qt::LeftButton);
    ASSERT_NE(mode.popup(), nullptr);
    QTest::keyClick(mode.popup(), Qt::Key_Return);
    EXPECT_EQ(chosen, (QList<int> {1, 3}));

    // Escape closes it without a choice.
    mode.openPopup();
    QTest::keyClick(mode.popup(), Qt::Key_Escape);
    EXPECT_EQ(chosen.size(), 2);
}

} // namespace
