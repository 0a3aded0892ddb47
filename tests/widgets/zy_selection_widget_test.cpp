/*
 * Checks the selection widget, which turns a type into a fixed table of titles and values and
 * shows the entry that matches its value in a combo box. The first two tests read the table and
 * the options handed to that combo box. The last one opens the list in a real window and follows a
 * choice from the key press to the callback. The widget keeps showing the value it was given,
 * since the callback here only records.
 */
#include "core/beans/profile/bill_setting.h"
#include "support/dialog_test_window.h"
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
    // No value means no entry: the index is -1 and the title empty, rather than the first entry of
    // the table.
    EXPECT_EQ(none.currentIndex(), -1);
    EXPECT_TRUE(none.currentTitle().isEmpty());
}

TEST(ZySelectionWidget, ShowsItsTitleInAComboBoxWithTheChevron)
{
    ZySelectionWidget<int> mode(2, {}, ZySelectionBase::Type::hotMap);
    const ZyComboBox::Options &options = mode.comboBox()->options();
    ASSERT_EQ(options.items.size(), 4);
    EXPECT_EQ(options.items.at(1).child, QStringLiteral("收入"));
    EXPECT_EQ(options.items.at(1).value, QVariant(1));
    // The combo box is given the entry's value, not its position; in this table the two agree, as
    // entry 1 carries the value 1.
    EXPECT_EQ(options.value, QVariant(2));
    EXPECT_EQ(options.icon, AppIcon::chevronRight);
    EXPECT_EQ(options.style.size, std::optional<double>(14));
    EXPECT_EQ(options.style.weight, std::optional<int>(QFont::Bold));
}

TEST(ZySelectionWidget, ChoosingReportsTheValueAlsoWhenUnchanged)
{
    DialogTestWindow window {QSize(600, 600)};
    QList<int> chosen;
    auto *mode = new ZySelectionWidget<int>(
        3, [&](std::optional<int> value) { chosen.append(value.value_or(-1)); }, ZySelectionBase::Type::hotMap,
        window.get());
    mode->move(200, 200);
    mode->resize(mode->sizeHint());
    mode->show();
    // Looked up again for each key, because opening the list moves the focus to another widget.
    const auto focused = [] { return QApplication::focusWidget(); };

    // The caller's handle opens the list from elsewhere: the shown entry
    // has the keyboard, two up is "收入".
    mode->openPopup();
    ASSERT_NE(mode->popup(), nullptr);
    QTest::keyClick(focused(), Qt::Key_Up);
    QTest::keyClick(focused(), Qt::Key_Up);
    QTest::keyClick(focused(), Qt::Key_Return);
    // The report may come after the key press has returned, so events run until it is there.
    EXPECT_TRUE(processEventsUntil([&] { return !chosen.isEmpty(); }));
    EXPECT_EQ(chosen, QList<int> {1});
    EXPECT_EQ(mode->popup(), nullptr);

    // A click on the selector opens it too; the shown value chosen again is
    // still reported.
    QTest::mouseClick(mode->comboBox(), Qt::LeftButton);
    ASSERT_NE(mode->popup(), nullptr);
    QTest::keyClick(focused(), Qt::Key_Return);
    EXPECT_TRUE(processEventsUntil([&] { return chosen.size() == 2; }));
    // The 3 shows that the earlier choice of 1 did not change the widget's own value: the list
    // opened on 3 again.
    EXPECT_EQ(chosen, (QList<int> {1, 3}));

    // Escape closes it without a choice.
    mode->openPopup();
    ASSERT_NE(mode->popup(), nullptr);
    QTest::keyClick(focused(), Qt::Key_Escape);
    EXPECT_EQ(mode->popup(), nullptr);
    // Lets a late report arrive first, so that the unchanged count means something.
    drainEvents();
    EXPECT_EQ(chosen.size(), 2);
}

} // namespace
